# The frost's count has run out: the ice bell wakes, the party's light turns ice-blue and
# gathers over the leader, and for four seconds the bell asks the party for its four
# buttons at once; a hero who strikes them rings it (cold_bell), else it falls silent
# (cold_bell_silent).
timerStart(0.0, 0.0, "")
hudMessage(11171, 3.0, "0.7 0.85 1.0")
setBossPartyLightColor("0.55 0.75 1.0")
setBossPartyLightEntity("_ACTIVE_HERO_")
startButtonComboChallenge(4, 4.0, "cold_bell", "cold_bell_silent")
