# The party asked about the flood: remembered for the rest of the game.
setGameVar("ferry_flood", 1)
