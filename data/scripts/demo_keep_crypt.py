# The Keep's Crypt's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them.
cameraFade(0.0, 1.0)
waittimed(1.0)
immediateObjective("crypt_trials")
objective("crypt_tale", "EOBJCMD_SHOW")
