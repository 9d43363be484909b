# A short cinematic: the HUD's letterbox with the subtitles of subtitles/demo_cinematic.xmlb,
# shown line by line while the camera pulls back along the intro's second path; the path's
# end signals the script, and the last line shows a while longer before play goes on with
# the camera back behind the party. While it plays no player switches heroes and neither
# side takes aim at the other.
cinematicStart("", "subtitles/demo_cinematic.xmlb")
setCharSwitchingOn("FALSE")
heroNoTarget("TRUE")
enemiesNoTarget("TRUE")
cameraFollowMotionPath("intro", "cam02", "TRUE", "FALSE", "FALSE", "cinematic_view")
waitsignal("cinematic_view")
waittimed(3.5)
cinematicEnd()
cameraReset()
heroNoTarget("FALSE")
enemiesNoTarget("FALSE")
setCharSwitchingOn("TRUE")
