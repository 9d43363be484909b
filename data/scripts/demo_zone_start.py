# The demo zone's script: counts the game's and the zone's visits, then marks the zone
# once a second of game time has passed.
visits = getGameVar("demo_visits")
visits = iadd(visits, 1)
setGameVar("demo_visits", visits)
entered = getZoneVar("demo_enters")
entered = iadd(entered, 1)
setZoneVar("demo_enters", entered)
waittimed(1.0)
setZoneVar("demo_waited", 1)
