# The party gives up the road: the game is over a few seconds later, and its dialog offers
# the last checkpoint, a saved game or the main menu.
waittimed(0.5)
gameover("GAMEOVER_DEFAULT")
