# The guard lets the party pass and leaves both sides: it stops taking aim at anyone and
# backs away from the stage; talking the guard down earns the team some renown.
setteam("BEHAVED_TEAM_NONE", "stage_guard")
setNoTarget("stage_guard", "TRUE")
setFlee("stage_guard", "TRUE")
awardReputation("", 10)
# Nobody strikes a guard that has stood down.
setInvulnerable("stage_guard", "TRUE")
