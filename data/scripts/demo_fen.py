# The fen's script: the zone opens black and fades in over a second under a green mist;
# the fen's mission and its side mission are shown as the party arrives, and the tide
# starts to rise: the party has a minute and a half to reach the keep's gate before the
# water closes the fen's lights in.
cameraFade(0.0, 1.0)
setAmbientLightColor("0.5 0.7 0.55", 3.0)
setGameFlag("demo_places", 3, 1)
# The wisps glow through the mist and cast no shadow on the water.
setAlpha("fen_wisp_a", 0.75)
setAlpha("fen_wisp_b", 0.75)
setNoShadow("fen_wisp_a", "TRUE")
setNoShadow("fen_wisp_b", "TRUE")
# The spawner in the reeds shows how much of it is left.
showHealthBar("fen_spawner", "TRUE")
waittimed(1.0)
immediateObjective("fen_cross")
objective("fen_cache_found", "EOBJCMD_SHOW")
timerStart(90.0, 15.0, "demo_fen_tide")
