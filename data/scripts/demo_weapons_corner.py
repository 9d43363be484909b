# The weapons corner: as the leader steps in, the driftwood club lies on the ground just
# north of the corner.
spawn("weapons_corner", "driftwood_club", "driftwood_club_1", "0 30 0", "0 0 0")
