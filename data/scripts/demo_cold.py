# The cold ledge's script: the zone opens black (its "startblack" key) and the screen fades
# in over a second.
cameraFade(0.0, 1.0)
# A party the waymaster sent: the frost's count starts as it arrives, and when it runs out
# the ice bell wakes (demo_cold_bell_wakes).
sent = getGameVar("ledge_sent")
if sent == 1
    setGameVar("ledge_sent", 2)
    hudMessage(11170, 3.0, "0.7 0.85 1.0")
    timerStart(6.0, 1.5, "demo_cold_bell_wakes")
endif
