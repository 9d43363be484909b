# A short cinematic: the HUD's letterbox with the subtitles of subtitles/demo_cinematic.xmlb,
# shown line by line while the camera pulls back along the intro's second path; the path's
# end signals the script, and the last line shows a while longer before play goes on with
# the camera back behind the party.
cinematicStart("", "subtitles/demo_cinematic.xmlb")
cameraFollowMotionPath("intro", "cam02", "TRUE", "FALSE", "FALSE", "cinematic_view")
waitsignal("cinematic_view")
waittimed(3.5)
cinematicEnd()
cameraReset()
