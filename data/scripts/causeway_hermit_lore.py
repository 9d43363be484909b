# The hermit's lore: every playable hero gains experience, once.
setGameVar("hermit_task", 3)
awardXPToPlayable(60)
hudMessage(11092, 3.0, "0.8 0.8 1.0")
