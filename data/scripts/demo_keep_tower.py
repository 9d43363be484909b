# The Keep's Tower's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them. A beacon burns east of the arrival.
cameraFade(0.0, 1.0)
waittimed(1.0)
# The beacon's rune stone starts circling once the tower has faded in.
spawnEffect("tower_beacon", "demo/tower_beacon", "", "")
immediateObjective("tower_trials")
objective("tower_tale", "EOBJCMD_SHOW")
