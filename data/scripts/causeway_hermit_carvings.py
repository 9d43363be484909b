# The hermit's carvings, each one a flag of the set: the likeness of Sela Vantry puts her on
# the roster, and his full set of five carvings of Odo Flint calls Odo to the party's side,
# told by the reward's dialog; every player earns the carvings' achievement.
setGameVar("hermit_task", 7)
unlockCharacter("sela", "")
waittimed(1.0)
setGameFlag("hermit_figs", 1, 1)
setGameFlag("hermit_figs", 2, 1)
setGameFlag("hermit_figs", 3, 1)
setGameFlag("hermit_figs", 4, 1)
setGameFlag("hermit_figs", 5, 1)
actionFigureReward("hermit_figs", 11099, 191)
awardAchievement("", "hermit_carvings")
