# Runs at the update after a mission is complete: counts the completed missions.
done = getGameVar("missions_completed")
done = iadd(done, 1)
setGameVar("missions_completed", done)
