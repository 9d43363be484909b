# The Hollow Keep's script: the zone opens black and fades in over a second, then its trials are
# shown and the wing's side mission with them. The fen's tide is behind the party now; the
# party's light takes the colour of the keep's torches and its bosses fight under a red
# light; a party that has seen the marsh, the landing, the
# fen and the keep has earned its renown.
cameraFade(0.0, 1.0)
timerStart(0.0, 0.0, "")
setBossPartyLightColor("1.0 0.45 0.35")
setPartyLightColorNG("0.95 0.75 0.6", "2.0", "0.95 0.75 0.6", "2.0")
setGameFlag("demo_places", 4, 1)
waittimed(1.0)
immediateObjective("keep_trials")
objective("keep_tale", "EOBJCMD_SHOW")
seen = getGameVarBitCount("demo_places")
if seen > 3
    awardReputation("", 50)
endif
