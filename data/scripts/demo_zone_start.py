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
