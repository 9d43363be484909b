# A short cinematic in the demo zone: the HUD's letterbox with the subtitles of
# subtitles/demo_cinematic.xmlb, shown line by line while the camera pulls back along the
# intro's second path, then play again.
cinematicStart("", "subtitles/demo_cinematic.xmlb")
cameraFollowMotionPath("intro", "cam02", "TRUE", "FALSE", "FALSE", "")
waittimed(6.5)
cinematicEnd()
