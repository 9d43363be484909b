# A wrong answer: the mire's clock runs ten seconds shorter and the hermit asks again at the
# next talk.
timerAdd(-10.0)
setGameVar("hermit_task", 3)
hudMessage(11097, 3.0, "1.0 0.6 0.4")
cameraReset()
