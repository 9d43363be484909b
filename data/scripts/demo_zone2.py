# The landing's script: the zone opens black (its "startblack" key) and the screen fades
# in over a second, while the stair to the stage and the gate back to the causeway wait.
cameraFade(0.0, 1.0)
