# The demo mission's end: the show's prize goes to the leader when a player drives it, a
# point of striking with a spark at its hand; a pit grub still standing near the leader
# flees the stage, the show's crate is cleared away and Brannoc, when he stands in the
# party, cheers; then the stage's cue is done, which completes the show, and the mission is
# complete.
ai = getAIControlled("_ACTIVE_HERO_")
if ai == 0
    permanentStatBoost("_ACTIVE_HERO_", "striking")
    spawnEffectBone("_ACTIVE_HERO_", "Bip01 R Hand", "", "", "demo/ember_tick", 0)
endif
pit = alive("stage_pit_grub")
near = getDistance("stage_pit_grub", "_ACTIVE_HERO_")
if pit == 1
    if near < 600.0
        setFlee("stage_pit_grub", "TRUE")
    endif
endif
setInvisible("stage_crate", "TRUE")
brannoc = isActorOnTeam("Hero_brannoc")
if brannoc == 1
    sound("", "char/brannoc_v/victory", "Hero_brannoc", "")
endif
objective("stage_cue", "EOBJCMD_COMPLETE")
missionComplete("stage_show")
