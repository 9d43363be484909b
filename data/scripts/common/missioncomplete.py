# Runs at the update after a mission is complete: counts the completed missions.
done = getGameVar("mission_won")
done = iadd(done, 1)
setGameVar("mission_won", done)
