# The riddle answered in time: the clock stops, the objective completes and the hermit
# pays from his hoard; the leader's companions gather at the reeds' mark beside him. A
# quick answer earns the team renown too; the leader grows a level, spends the new points,
# gains body and finds the hermit's tonic dropped at the reeds. The hermit knows the band
# by the old name of his first ready-made team, and then offers his charm, which the party
# may refuse.
left = getTimeRemaining()
timerStart(0.0, 0.0, "")
objective("hermit_riddle", "EOBJCMD_COMPLETE")
setGameVar("hermit_task", 6)
hudMessage(11094, 3.0, "0.6 1.0 0.6")
cameraReset()
if left > 20.0
    awardReputation("", 25)
endif
awardAchievement("_ACTIVE_HERO_", "hermit_riddle")
levelUp("_ACTIVE_HERO_", 1)
setAutoSpend(1, 2)
setAutoEquip(1)
permanentStatBoost("_ACTIVE_HERO_", "body")
spawnInventoryItem("HEALTH_ITEM", "hermit_reeds")
copyOAndANonActivators("hermit_reeds", "hermit_reeds", "hermit_reeds")
setMyTeam(0)
hudMessage(11103, 3.0, "0.9 0.8 0.6")
AreYouSure(11095, "the hermit's charm", "", "runscript causeway_hermit_charm")
