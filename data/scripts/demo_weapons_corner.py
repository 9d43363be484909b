# The weapons corner: as the leader steps in from the east, the driftwood club lies on the
# ground at the corner's west side, a step ahead.
spawn("weapons_corner", "driftwood_club", "driftwood_club_1", "-40 0 0", "0 0 0")
