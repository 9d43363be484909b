# The cold ledge's script: the zone opens black (its "startblack" key) and the screen fades
# in over a second.
cameraFade(0.0, 1.0)
