# The watch bell: ringing it raises the watch's high mark over the bell, and the bell's
# overhead magnet looks down on the party from that height. Two seconds on, a far mark rises
# by the landing's west wall, and the bell's other magnet takes the view over, turning it to
# look past the party toward the mark.
spawn("watch_bell", "watch_mark", "watch_high_mark", "0 0 720", "0 0 0")
setCameraMagnetTarget("watch_bell_overhead", "watch_high_mark")
waittimed(2.0)
spawn("watch_bell", "watch_mark", "watch_far_mark", "-420 10 60", "0 0 0")
setCameraMagnetTarget("watch_bell_toward", "watch_far_mark")
