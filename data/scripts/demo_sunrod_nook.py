# The sunrod's nook: as the leader steps onto its mark, an ember draught stands a step north
# and the sunrod lies beside it to the east; a few seconds later, time enough to take up
# both, a grub comes up to the east in the rod's reach.
spawn("sunrod_mark", "ember_draught", "ember_draught_1", "0 35 0", "0 0 0")
spawn("sunrod_mark", "sunrod", "sunrod_1", "30 25 0", "0 0 0")
waittimed(4.5)
spawn("sunrod_mark", "sunrod_grub", "sunrod_grub_1", "180 37 0", "0 0 3.1415927")
