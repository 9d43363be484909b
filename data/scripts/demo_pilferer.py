# The pilferer's ground: as the leader steps onto its mark, a throwing stick lies a step to
# the east, for her to take up before she goes on over the pilferer's lair.
spawn("pilferer_mark", "pilferer_stick", "pilferer_stick_1", "25 0 0", "0 0 0")
