# The hermit sets his riddle: it shows among the objectives and the mire's clock starts on
# the HUD (when it runs out the hermit's riddle is lost). The camera closes on his post,
# turned the way the leader faces, while the leader's pad trembles at the reeds' whisper.
# His spell stills every creature of the marsh while he keeps the party at his post.
setGameVar("hermit_task", 5)
setallaiactive(0)
addObjectiveCategory("hermit")
objective("hermit_riddle", "EOBJCMD_SHOW")
timerStart(40.0, 10.0, "causeway_hermit_late")
hudMessage(11093, 3.0, "1.0 0.9 0.5")
cameraFocusToEntityYaw("hermit_post", 220.0, 20.0, "_ACTIVE_HERO_", 0.5)
vibrate("_ACTIVE_HERO_", "VIBRATE", 0.4, 0.5)
