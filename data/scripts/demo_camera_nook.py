# The lookout's nook: as the leader steps in, the lookout's mark rises south of the nook and
# the nook's first camera magnet takes it as its eye, so the view holds from there, looking
# at the party, while the party's goal stays in the nook. Two seconds on, a second mark rises
# nearer and higher, and the second magnet takes the view over at the angles from the nook
# to that mark.
spawn("camera_nook", "camera_nook_mark", "camera_nook_mark", "0 -200 220", "0 0 0")
setCameraMagnetTarget("camera_nook_magnet", "camera_nook_mark")
waittimed(2.0)
spawn("camera_nook", "camera_nook_mark", "camera_nook_high", "0 -120 320", "0 0 0")
setCameraMagnetTarget("camera_nook_angles", "camera_nook_high")
# Once the party has moved on, the lookout's two camera paths play: the landing's pull-back
# over and over for four seconds, then the same pull-back carried by the nook, holding at its
# end a moment before the view goes back behind the party.
waittimed(9.0)
cameraFollowMotionPath("intro", "cam02", "TRUE", "FALSE", "TRUE", "")
waittimed(4.0)
cameraFollowMotionPathRelative("intro", "cam02", "FALSE", "", "camera_nook", "TRUE")
waittimed(4.0)
cameraReset()
