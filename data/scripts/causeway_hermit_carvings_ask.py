# The hermit shows his carvings once his charm has been offered.
task = getGameVar("hermit_task")
if task == 6
    allowConversation("TRUE")
else
    allowConversation("FALSE")
endif
