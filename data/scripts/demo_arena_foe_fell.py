# A fighter of the arena fell; the last of them wins the arena. That last fall plays in slow
# motion for a moment while the camera's view narrows on the arena; then the view widens
# again behind the party.
objective("arena_foes", "EOBJCMD_INCREMENT")
done = getObjective("arena_foes", "COMPLETE")
if done == 1
    missionComplete("arena_fight")
    setGameSpeed("0.4")
    cameraFOV(45.0, 0.5)
    waittimed(1.5)
    cameraResetOldSchool()
endif
