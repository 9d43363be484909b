# Odo is called back to the roll (the yard hears that he joins the roster), and a full
# roll opens the hard drills: the roll call is won.
game.unlockCharacter("odo", '_activator_')
level = getDifficultyLevel()
if level < 2
    unlockHardDifficulty()
    hudMessage(11241, 3.0, "0.9 0.8 0.5")
endif
setSparhallSuccess()
