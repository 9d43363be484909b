# The pilferer's ground: as the leader steps onto its mark, a throwing stick lies a step to
# the east and the pilferer waits further east, by the landing's edge.
spawn("pilferer_mark", "throwing_stick", "pilferer_stick_1", "25 0 0", "0 0 0")
spawn("pilferer_mark", "pilferer_grub", "pilferer_grub_1", "60 0 0", "0 0 0")
