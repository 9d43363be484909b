# The fen's script: the zone opens black and fades in over a second under a green mist
# that hides what lies far off; the fen's mission and its side mission are shown as the
# party arrives, and, until the party has reached the keep, the tide starts to rise: the
# party has a minute and a half (half a minute more on the easiest difficulty) to reach the
# keep's gate before the water closes the fen's lights in. The stone by the gate glows once the fen's way out is open.
cameraFade(0.0, 1.0)
setAmbientLightColor("0.5 0.7 0.55", 3.0)
cameraSetClipPlane(2400.0)
open = isExtractionPointUnlocked()
if open == 1
    spawnEffect("fen_stone", "demo/pylon_arc", "", "")
endif
# The wisps glow through the mist and cast no shadow on the water.
setAlpha("fen_wisp_a", 0.75)
setAlpha("fen_wisp_b", 0.75)
setNoShadow("fen_wisp_a", "TRUE")
setNoShadow("fen_wisp_b", "TRUE")
# The spawner nearest the party's arrival shows how much of it is left.
spawner = getNearestMonsterSpawner("_ACTIVE_HERO_", 0)
showHealthBar(spawner, "TRUE")
waittimed(1.0)
immediateObjective("fen_cross")
objective("fen_cache_found", "EOBJCMD_SHOW")
been = getGameFlag("demo_places", 4)
level = getDifficultyLevel()
if been == 0
    timerStart(90.0, 15.0, "demo_fen_tide")
    if level < 1
        timerAdd(30.0)
    endif
endif
setGameFlag("demo_places", 3, 1)
