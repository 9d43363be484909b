# The fen's tide is in: the mist thickens, the party's light shrinks and the pads rumble
# as the water rises.
setAmbientLightColor("0.3 0.42 0.35", 5.0)
setPartyLightRadiusScale("0.8", 5.0)
vibrate("", "RUMBLE", 0.5, 1.0)
timerStart(0.0, 0.0, "")
