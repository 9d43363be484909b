# Runs at the update after a mission is complete: counts the completed missions.
done = getGameVar("missions_won")
done = iadd(done, 1)
setGameVar("missions_won", done)
