# The works yard's throwing blade: as the leader steps onto its mark, the blade lies a step
# to the north.
spawn("works_blade_mark", "works_blade", "works_blade_1", "25 0 0", "0 0 0")
