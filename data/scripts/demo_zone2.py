# The landing's script: a second after the party arrives the old causeway shudders under the
# landing (the stone's quake shakes the camera) and the stage's theme takes over the music;
# the stair up to the stage becomes the party's goal.
waittimed(1.0)
spawnEffect("landing_stone", "demo/stone_quake", "", "")
setMusicOverride("music/stage_theme", 1.0)
setGoal("stage_stair")
