# A short cinematic in the demo zone: the HUD's letterbox with the subtitles of
# subtitles/demo_cinematic.xmlb, shown line by line, then play again.
cinematicStart("", "subtitles/demo_cinematic.xmlb")
waittimed(6.5)
cinematicEnd()
