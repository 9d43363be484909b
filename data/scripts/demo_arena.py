# The Arena's script: the zone opens black and fades in over a second, the tower's battle
# music takes over from the arena's own, and the fight for the arena is shown as the party's
# mission.
cameraFade(0.0, 1.0)
setMusicOverride("music/demo_keep_tower_c", 1.0)
waittimed(1.0)
immediateObjective("arena_fight")
