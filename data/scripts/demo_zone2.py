# The landing's script: the zone opens black (its "startblack" key) and the screen fades
# in over a second. As the party gets its bearings the old causeway shudders under the
# landing (the stone's quake shakes the camera) and the stage's theme takes over the music;
# the stair up to the stage becomes the party's goal.
cameraFade(0.0, 1.0)
waittimed(1.0)
spawnEffect("landing_stone", "demo/stone_quake", "", "")
setMusicOverride("music/stage_theme", 1.0)
setGoal("stage_stair")
