# The ice bell rings: its charge plays over it and its ring shudders the view, the party's
# light lets go of its ice-blue and hangs over the party again, the heroes share what the
# ledge taught them and the ledge remembers the bell was rung.
spawnEffect("cold_bell", "demo/pylon_arc", "", "")
spawnEffect("cold_bell", "demo/bell_ring", "", "")
hudMessage(11173, 3.0, "0.8 0.95 1.0")
setBossPartyLightColor("0 0 0")
awardXPToPlayable(40)
setGameVar("bell_rung", 1)
# The ledge is won: the game keeps a checkpoint by the bell and says so.
checkpointSave()
newMissionBriefing()
