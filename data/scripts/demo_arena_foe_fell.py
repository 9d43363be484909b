# A fighter of the arena fell; the last of them wins the arena.
objective("arena_foes", "EOBJCMD_INCREMENT")
done = getObjective("arena_foes", "COMPLETE")
if done == 1
    missionComplete("arena_fight")
endif
