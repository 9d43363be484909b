# The kit stone's step: as the leader steps up to the stone, the scout grub comes to spar
# from the mark east of the stone, between it and the east wall.
copyOriginAndAngles("grub_scout_1", "kit_mark")
attackEntityWithType("grub_scout_1", "_ACTIVE_HERO_", "ANY", "TRUE")
