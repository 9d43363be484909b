# The Keep's Crypt's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them. The crypt's dark closes the party's light in,
# and its bosses fight under a cold blue light.
cameraFade(0.0, 1.0)
setPartyLightRadiusScaleNG(0.0, 0.0, 0.8, 2.0)
setBossPartyLightColorNG("", "0.45 0.55 1.0")
waittimed(1.0)
# The grave ring's wisps rise once the crypt has faded in.
spawnEffect("crypt_ring", "demo/crypt_wisps", "", "")
immediateObjective("crypt_trials")
objective("crypt_tale", "EOBJCMD_SHOW")
