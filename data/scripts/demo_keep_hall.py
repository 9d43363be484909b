# The Keep's Great Hall's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them.
cameraFade(0.0, 1.0)
waittimed(1.0)
immediateObjective("hall_trials")
objective("hall_tale", "EOBJCMD_SHOW")
