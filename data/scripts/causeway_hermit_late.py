# The mire's clock ran out before the riddle was answered: the riddle is lost.
task = getGameVar("hermit_task")
if task == 5
    setGameVar("hermit_task", 9)
    objective("hermit_riddle", "EOBJCMD_HIDE")
    hudMessage(11096, 3.0, "1.0 0.5 0.4")
    cameraReset()
    setallaiactive(1)
endif
