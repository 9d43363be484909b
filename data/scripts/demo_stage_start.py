# The demo stage's timeline. Two seconds after the load one grub dies, the other joins
# the heroes, the guard plays its scripted animation and walks to the marker, the camera
# moves and the party light fades to a cold blue while a sound plays at the guard.
waittimed(2.0)
killEntity("stage_grub_1")
setteam("BEHAVED_TEAM_HERO", "stage_grub_2")
# The turned grub keeps at the leader's side and fights for the party.
setFollowingHero("stage_grub_2", "TRUE")
beATeamPlayer("stage_grub_2", "TRUE")
# The pit grub is roused by the noise and comes at the party harder.
setAggression("stage_pit_grub", 3)
playanim("ea_bored_loop_1", "stage_guard", "LOOP", "stage_guard_idle")
moveToEntity("stage_guard", "stage_mark")
cameraMove("0 -150 220", 0.5)
cameraFade(0.0, 0.5)
setPartyLightColor("0.3 0.5 1.0", "0.5")
sound("", "char/brannoc_v/victory", "stage_guard", "")
vibrate("", "RUMBLE", 0.4, 0.5)
# A second later the guard calls the party to a parley.
waittimed(1.0)
startConversation("demo_stage_guard")
# Seven seconds after the load a cut scene: the screen fades, the camera moves in towards
# the marker and its view narrows, a message tells of the guard's call and a grub is spawned
# at the marker; then the screen fades back in. From the fade to the scene's end no blow
# lands and no player switches heroes.
waittimed(4.0)
lockCombat("TRUE")
setCharSwitchingOn("FALSE")
startCutScene("TRUE", "FALSE")
cameraMoveRelative("0 30 -20", 0.5, "FALSE")
cameraFOV(50.0, 0.5)
hudMessage(155, 2.0, "1.0 0.8 0.4")
spawn("stage_mark", "demo_spawn_grub", "stage_called_grub", "0 0 0", "0 0 0")
# The called grub swells over a second (to one of two sizes), turns on the leader, picks it
# as its victim and shows its health over it.
size = randomInt(1, 2)
if size == 1
    setActorScaleTimed("stage_called_grub", 1.25, 1.0)
else
    setActorScaleTimed("stage_called_grub", 1.4, 1.0)
endif
faceEntity("stage_called_grub", "_ACTIVE_HERO_")
setVictim("stage_called_grub", "_ACTIVE_HERO_")
showHealthBar("stage_called_grub", "TRUE")
endCutScene("FALSE", "FALSE")
lockCombat("FALSE")
setCharSwitchingOn("TRUE")
# The scene's fade lifts as the controls come back.
cameraFade(0.0, 0.5)
# Nine seconds after the load the show's cue is acted: its script (demo_mission) completes
# the cue and the show's mission; a second
# later the party travels on to the landing through the loading screen, which shows the
# stage's results when several players fought there.
waittimed(1.5)
act("stage_cue", "")
waittimed(1.0)
loadZone("demo_zone2", "")
