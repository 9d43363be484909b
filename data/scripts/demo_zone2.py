# The landing's script: a second after the party arrives the old causeway shudders under the
# landing (the stone's quake shakes the camera, rumbles the players' pads, turns the old
# stone a little on its base and makes the tonic beside it hop) and the stage's theme takes
# over the music (once the campaign is won, the end's theme); the stair up to the stage
# becomes the party's goal.
waittimed(1.0)
spawnEffect("landing_stone", "demo/stone_quake", "", "")
setRotZ("landing_stone", 0.12)
setVelocity("tonic_1", "0 0 150")
cameraShake(4.0, 1.0)
vibrate("", "VIBRATE", 0.6, 0.8)
won = getEpilogue(1)
if won == 1
    setMusicOverride("music/credits_alt", 1.0)
else
    setMusicOverride("music/stage_theme", 1.0)
endif
setGoal("stage_stair")
# The landing counts among the places the party has seen. The blink portal glows brighter
# while it leads back to an open extraction point of the act, and fades when it leads
# nowhere.
setGameFlag("demo_places", 2, 1)
portal = isBlinkPortalActive()
if portal == 1
    fade("blink_portal", 1.0, 1.0, "FALSE")
else
    fade("blink_portal", 0.6, 1.0, "FALSE")
endif
# The landing is safe ground: the danger gauge falls.
setDangerLevel(0.0)
