# The guard salutes travellers who know the road: it leaves both sides, turns to the
# leader, and the team's renown grows.
setteam("BEHAVED_TEAM_NONE", "stage_guard")
faceEntity("stage_guard", "_ACTIVE_HERO_")
awardReputation("", 25)
setInvulnerable("stage_guard", "TRUE")
