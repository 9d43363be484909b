# The road by the keep's gate: the gate is reached and the game keeps a checkpoint here.
# A party that beat the tide by half a minute earns renown; the spring by the gate heals a
# leader that arrives below half its health, and the whole party with it; heroes that
# fell on the way rise again here.
objective("fen_keep_gate", "EOBJCMD_COMPLETE")
checkpointSave()
left = getTimeRemaining()
timerStart(0.0, 0.0, "")
if left > 30.0
    awardReputation("", 20)
endif
health = getHealth("_ACTIVE_HERO_")
most = getHealthMax("_ACTIVE_HERO_")
half = fmul(most, 0.5)
if health < half
    restoreHealth()
    restoreEnergy()
endif
reviveHeroes("TRUE")
