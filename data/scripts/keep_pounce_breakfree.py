# Run when a hero shakes off the keep's pouncer: counts the escapes.
breaks = getGameVar("keep_breaks")
breaks = iadd(breaks, 1)
setGameVar("keep_breaks", breaks)
