# The guard lets the party pass and leaves both sides.
setteam("BEHAVED_TEAM_NONE", "stage_guard")
