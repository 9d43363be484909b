# The fen's script: the zone opens black and fades in over a second; the fen's mission and
# its side mission are shown as the party arrives.
cameraFade(0.0, 1.0)
waittimed(1.0)
immediateObjective("fen_cross")
objective("fen_cache_found", "EOBJCMD_SHOW")
