# The lookout's nook: as the leader steps in, the lookout's mark rises south of the nook and
# the nook's camera magnet takes it as its eye, so the view holds from there, looking at the
# party, while the party's goal stays in the nook.
spawn("camera_nook", "camera_nook_mark", "camera_nook_mark", "0 -200 220", "0 0 0")
setCameraMagnetTarget("camera_nook_magnet", "camera_nook_mark")
