# Once the hermit has given his lore, he asks his riddle, until it is set.
task = getGameVar("hermit_task")
if task == 3
    allowConversation("TRUE")
else
    allowConversation("FALSE")
endif
