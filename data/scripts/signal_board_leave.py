# The way back to the main menu: the players are asked first.
waittimed(0.5)
mainMenuExitDialog()
