# The party asked about the flood: remembered for the rest of the game, and the tale is
# worth some experience to every playable hero.
setGameVar("ferry_flood", 1)
awardXPToPlayable(25)
