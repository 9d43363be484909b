# The hermit offers his thanks once his lurker has fallen, and only until he has given them.
task = getGameVar("hermit_task")
if task == 2
    allowConversation("TRUE")
else
    allowConversation("FALSE")
endif
