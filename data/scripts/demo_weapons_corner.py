# The weapons corner: as the leader steps in from the east, the driftwood club lies on the
# ground at the corner's west side, a step ahead, the ferry oar a few steps north and the
# mounted gun to the east.
spawn("weapons_corner", "driftwood_club", "driftwood_club_1", "-40 0 0", "0 0 0")
spawn("weapons_corner", "ferry_oar", "ferry_oar_1", "-6 56 0", "0 0 0")
spawn("weapons_corner", "corner_gun", "corner_gun_1", "130 27 0", "0 0 0")
