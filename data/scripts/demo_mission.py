# The demo mission's end: the stage's cue is done, which completes the show, and the
# mission is complete.
objective("stage_cue", "EOBJCMD_COMPLETE")
missionComplete("stage_show")
