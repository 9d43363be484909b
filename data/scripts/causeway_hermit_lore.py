# The hermit's lore: every playable hero gains experience, once; a later grub's fall means
# nothing to his errand any more.
setGameVar("hermit_task", 3)
setEnable("hermit_grub_fell", "FALSE")
awardXPToPlayable(60)
hudMessage(11092, 3.0, "0.8 0.8 1.0")
