# Nobody answered the ice bell in time: it falls silent, and a moment later it wakes again
# for six seconds.
hudMessage(11172, 3.0, "0.6 0.7 0.8")
waittimed(1.0)
startButtonComboChallenge(4, 6.0, "cold_bell", "cold_bell_silent")
