# Run when a hero breaks free of the brawler's leap: counts the escapes.
breaks = getGameVar("demo_breaks")
breaks = iadd(breaks, 1)
setGameVar("demo_breaks", breaks)
