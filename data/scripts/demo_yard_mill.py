# The mill's threshold: reaching it completes the yard's way to the mill and the mill's
# spring restores the heroes' health; a breath later the mill door bursts, the floor shakes and the
# Millmaster comes out to its post by the millstone, its health shown over the fight.
objective("yard_mill", "EOBJCMD_COMPLETE")
restoreHealth()
waittimed(3.0)
cameraShake(2.0, 0.6)
spawn("yard_mill_door", "yard_millmaster", "yard_millmaster", "0 0 0", "0 0 0")
showHealthBar("yard_millmaster", "TRUE")
