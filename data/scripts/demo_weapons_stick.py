# The throwing stick: as the leader steps onto its mark, the stick lies a step to the east
# and a grub waits further east, where a throw from the mark reaches it.
spawn("stick_mark", "throwing_stick", "throwing_stick_1", "25 0 0", "0 0 0")
spawn("stick_mark", "stick_grub", "stick_grub_1", "200 0 0", "0 0 0")
