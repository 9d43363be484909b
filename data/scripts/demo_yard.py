# The millyard's script: the zone opens black and fades in over a second under the dust of
# the mill; the yard's mission is shown as the party arrives.
cameraFade(0.0, 1.0)
setAmbientLightColor("0.7 0.65 0.55", 3.0)
waittimed(1.0)
immediateObjective("yard_works")
