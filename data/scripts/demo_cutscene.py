# A cut scene in the demo zone, played when the leader reaches the causeway's north end:
# the controls lock and the screen fades, the camera moves and a message shows; the scene
# ends with the controls given back a moment later, the screen fading back in and the way
# up to the landing marked as the party's goal.
startCutScene("TRUE", "FALSE")
cameraMove("0 -150 220", 0.5)
hudMessage(155, 2.0, "1.0 0.8 0.4")
waittimed(1.0)
endCutScene("FALSE", "FALSE")
cameraFade(0.0, 0.5)
setGoal("link_to_landing")
