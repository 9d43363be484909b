# The frost's count has run out: the ice bell wakes and, for four seconds, asks the party
# for its four buttons at once; a hero who strikes them rings it (cold_bell), else it falls
# silent (cold_bell_silent).
timerStart(0.0, 0.0, "")
hudMessage(11171, 3.0, "0.7 0.85 1.0")
startButtonComboChallenge(4, 4.0, "cold_bell", "cold_bell_silent")
