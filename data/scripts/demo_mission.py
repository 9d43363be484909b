# The demo mission's end: the show's prize goes to the leader when a player drives it, a
# point of striking with a spark at its hand, and a pit grub still standing flees the stage;
# then the stage's cue is done, which completes the show, and the mission is complete.
ai = getAIControlled("_ACTIVE_HERO_")
if ai == 0
    permanentStatBoost("_ACTIVE_HERO_", "striking")
    spawnEffectBone("_ACTIVE_HERO_", "Bip01 R Hand", "", "", "demo/ember_tick", 0)
endif
pit = alive("stage_pit_grub")
if pit == 1
    setFlee("stage_pit_grub", "TRUE")
endif
objective("stage_cue", "EOBJCMD_COMPLETE")
missionComplete("stage_show")
