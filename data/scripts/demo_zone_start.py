# The demo zone's script: counts the game's and the zone's visits, then marks the zone
# once a second of game time has passed and plays the brazier's and the pylon's effects.
visits = getGameVar("demo_visits")
visits = iadd(visits, 1)
setGameVar("demo_visits", visits)
entered = getZoneVar("demo_enters")
entered = iadd(entered, 1)
setZoneVar("demo_enters", entered)
waittimed(1.0)
setZoneVar("demo_waited", 1)
# The brazier's fire and the pylon's charge, played once the zone has run a second.
spawnEffect("brazier_1", "demo/brazier_fire", "", "")
spawnEffect("pylon_1", "demo/pylon_arc", "", "")
# Dusk falls over the marsh: the ambient light cools over four seconds, the lamps by the
# gate come up on the party's first arrival (they stay lit after), and the banner turns
# faster in the wind; on the easiest difficulty the party's light reaches further into the
# dark. The marsh's wisp glows through the dusk and casts no shadow.
setAmbientLightColor("0.6 0.65 0.8", 4.0)
level = getDifficultyLevel()
if level < 1
    setPartyLightRadiusScale("1.3", 4.0)
else
    setPartyLightRadiusScale("1.1", 4.0)
endif
lit = getZoneFlag("demo_lamps", 1)
if lit == 0
    fadeIn("glow_lamp_1", 2.0)
    fadeIn("glow_lamp_2", 2.0)
    setZoneFlag("demo_lamps", 1, 1)
endif
setAnimSpeed("banner_1", 1.5)
setAlpha("fen_wisp_1", 0.75)
setNoShadow("fen_wisp_1", "TRUE")
# The hedge knight is the zone's champion: its health shows over it.
showHealthBar("hedge_knight_1", "TRUE")
# The waystone and the old statue are solid stone: a beam stops at them.
setStructure("waystone_west", 2)
setStructure("statue_1", 2)
# The waystone's recall is open in the marsh.
setRecallActive("TRUE")
# Every visit marks the marsh among the places the party has seen; the stage's guard and
# the keep count them.
setGameFlag("demo_places", 1, 1)
# The lever that opens the causeway's gate is marked for the party while the gate stays
# shut (once the gate stands open the lever has done its work); the HUD's danger gauge
# shows the marsh is no place to linger at dusk.
opened = getOpened("causeway_gate")
if opened == 1
    setHintType("gate_lever_1", "none")
else
    setHintType("gate_lever_1", "use")
endif
setDangerLevel(0.6)
