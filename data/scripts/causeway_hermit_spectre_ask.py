# The hermit calls up a spectre once he has shown his carvings.
task = getGameVar("hermit_task")
if task == 7
    allowConversation("TRUE")
else
    allowConversation("FALSE")
endif
