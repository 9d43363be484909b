# Run by the demo hero's wild swing: counts the swings that echoed.
swings = getGameVar("demo_swings")
swings = iadd(swings, 1)
setGameVar("demo_swings", swings)
