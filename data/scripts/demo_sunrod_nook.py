# The sunrod's nook: as the leader steps onto its mark, an ember draught stands a step north
# and the sunrod lies beside it to the east.
spawn("sunrod_mark", "ember_draught", "ember_draught_1", "0 35 0", "0 0 0")
spawn("sunrod_mark", "sunrod", "sunrod_1", "30 25 0", "0 0 0")
