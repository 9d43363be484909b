# The ember draught, drunk as it is taken up: its warmth runs through the party, which learns
# from it.
hudMessage(11300, 3.0, "1.0 0.7 0.3")
awardXPToPlayable(30)
