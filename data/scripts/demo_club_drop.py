# Run when the brawler lets go of the actor it swings as a club: counts the drops.
drops = getGameVar("club_drops")
drops = iadd(drops, 1)
setGameVar("club_drops", drops)
