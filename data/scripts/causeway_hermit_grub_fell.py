# The pack grub fell. While the party is on the hermit's errand that completes it: the zone
# tells it, and the hermit has his thanks ready. At any other time its fall means nothing
# to the hermit.
task = getGameVar("hermit_task")
if task == 1
    objective("hermit_grub", "EOBJCMD_COMPLETE")
    setGameVar("hermit_task", 2)
    hudMessage(11091, 3.0, "0.6 1.0 0.6")
endif
