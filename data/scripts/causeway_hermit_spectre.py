# The hermit calls up a spectre of an old grub at the reeds' mark: it stands held in his
# spell, unhurt at first, wearing its own hide and gripping a ghostly club, swaying where it
# stands as the party's blows turn to it, while the reeds' mist hides every foe for a
# moment. Then the spell breaks: the leader's strike and the hermit's staff fall on it, it
# lets fall what it held, the club fades and it sinks back into the reeds without a trace,
# and the hermit bids the party's companion lead on; his spell on the marsh lifts, and one
# of his lore discs lies where the spectre sank.
setGameVar("hermit_task", 8)
spawn("hermit_reeds", "grub_guard", "hermit_spectre", "0 0 0", "0 0 0")
setCanMove("hermit_spectre", "FALSE")
setAIActive2("hermit_spectre", "FALSE")
setHealthMax("hermit_spectre", 400)
setHealth("hermit_spectre", 400)
setUndying("hermit_spectre", "TRUE")
setBossUndying("hermit_spectre", "TRUE")
setDestroyObjects("hermit_spectre", "FALSE")
setSkin("hermit_spectre", "")
setPatternSequence("hermit_spectre", "walk")
setWaypointPath("hermit_spectre", "", 0)
addBolton("hermit_spectre", "models/props/demo_club", "Bip01 R Hand", "", 1)
loopCombatNode("hermit_spectre", "idle", "LOOP")
setDefaultTarget("hermit_spectre")
hudMessage(11100, 3.0, "0.7 0.8 1.0")
setTeamInvisible("BEHAVED_TEAM_ENEMY", "TRUE")
waittimed(1.0)
setTeamInvisible("BEHAVED_TEAM_ENEMY", "FALSE")
waittimed(1.0)
setUndying("hermit_spectre", "FALSE")
setBossUndying("hermit_spectre", "FALSE")
damage("hermit_spectre", "_ACTIVE_HERO_", 20)
damage("hermit_spectre", "hermit_post", 20)
weapon = getHeldWeapon("hermit_spectre")
dropWeapon("hermit_spectre", "FALSE")
removeBolton("hermit_spectre", 1)
waittimed(1.0)
near = getDistance("hermit_spectre", "_ACTIVE_HERO_")
killEntitySilent("hermit_spectre")
setDefaultTarget("hermit_post")
remove("hermit_reeds", "_ACTIVE_HERO_")
setallaiactive(1)
hudMessage(11101, 3.0, "0.7 0.8 1.0")
# The companion steps to the head of the party: the player takes the companion and the
# former leader follows behind.
controlNPC("_HERO2_", "_ACTIVE_HERO_", "FALSE")
hudMessage(11102, 3.0, "0.9 0.9 0.6")
# What the spectre leaves in the reeds: one of the hermit's lore discs, told by its reward
# dialog when the party stood near enough to see it sink.
if near < 400.0
    setGameFlag("hermit_lore", 1, 1)
    dataDiscReward("hermit_lore")
endif
