# A fresh start of the road: the players choose its difficulty and the first mission begins.
waittimed(0.5)
startGameDiffDialog()
