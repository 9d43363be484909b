# The party takes on the hermit's errand: it shows among the objectives, the pack grub
# leaps out of the reeds with its health shown over it and goes for the one who talked,
# and the camera narrows onto the fight for a moment before the view widens back.
setGameVar("hermit_task", 1)
objective("hermit_grub", "EOBJCMD_SHOW")
copyOriginAndAngles("grub_pack_1", "hermit_reeds")
hudMessage(11090, 3.0, "1.0 0.8 0.4")
showHealthBar("grub_pack_1", "TRUE")
attackEntityWithType("grub_pack_1", "_ACTIVE_HERO_", "ANY", "TRUE")
cameraFOV(45.0, 0.5)
waittimed(1.5)
cameraReset()
