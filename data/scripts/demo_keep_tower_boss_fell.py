# A boss of the tower fell. The first opens the way to the arena, the second act's last
# point on the world map. The fourth ends the campaign: the tower's trials are done, the
# closing movie plays, and after it the end credits.
objective("tower_bosses", "EOBJCMD_INCREMENT")
extractionUnlock("demo_arena")
done = getObjective("tower_bosses", "COMPLETE")
if done == 1
    missionComplete("tower_trials")
    waittimed(3.0)
    startMovie("outro", "outro_done")
    waitsignal("outro_done")
    openmenu("endgame_credits")
endif
