# The hermit asks his favour until the party has taken on his errand.
task = getGameVar("hermit_task")
if task == 0
    allowConversation("TRUE")
else
    allowConversation("FALSE")
endif
