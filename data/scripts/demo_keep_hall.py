# The Keep's Great Hall's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them. The hall's bosses fight under the amber of its
# braziers, and the party's light reaches further under its high windows. Two lamps burn by
# the south gate.
cameraFade(0.0, 1.0)
setBossPartyLightColorNG("", "0.95 0.6 0.3")
setPartyLightRadiusScaleNG(0.0, 0.0, 1.2, 2.0)
waittimed(1.0)
# The lamps by the south gate light once the hall has faded in.
spawnEffect("hall_lamp_w", "demo/hall_lamp", "", "")
spawnEffect("hall_lamp_e", "demo/hall_lamp", "", "")
immediateObjective("hall_trials")
objective("hall_tale", "EOBJCMD_SHOW")
