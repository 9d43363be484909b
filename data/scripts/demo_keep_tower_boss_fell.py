# A boss of the tower fell. The first opens the way to the arena, the second act's last
# point on the world map. The fourth ends the campaign: the tower's trials are done, the
# game remembers the campaign as won (the landing plays the end's theme from then on, and
# the options keep it with the game's other settings), the controls rest and the HUD steps
# aside while the camera swings round to face the leader, the closing movie plays, and
# after it, with the camera back behind the party and the HUD shown again, the end credits.
objective("tower_bosses", "EOBJCMD_INCREMENT")
extractionUnlock("demo_arena")
done = getObjective("tower_bosses", "COMPLETE")
if done == 1
    missionComplete("tower_trials")
    setEpilogue(1, 1)
    saveEpilogue()
    lockControls(3.0)
    setHudVisible("FALSE")
    cameraFocusToEntity("_ACTIVE_HERO_", 260.0, 15.0, 180.0, 3.0)
    waittimed(3.0)
    startMovie("outro", "outro_done")
    waitsignal("outro_done")
    cameraReset()
    setHudVisible("TRUE")
    openmenu("endgame_credits")
endif
