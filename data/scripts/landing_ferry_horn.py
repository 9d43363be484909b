# The ferry horn: its call stills the landing for a moment (a letterboxed scene, which a
# press skips) while the answer comes across the water (a subtitle line) and the view goes
# out to the ferryman's lookout over the water, looking back at the party. When the lookout
# is taken down the view comes back behind the party and play goes on: a notice tells the
# party what to keep up on the rough crossing, the danger gauge climbing into the red, and
# as the ferry is called the gauge stands at its height.
cinematicStart("landing_ferry_horn_skip", "")
createPopupDialogXml("demo_hud_subtitle")
spawn("ferry_horn", "watch_mark", "ferry_lookout", "-80 -160 110", "0 0.55 1.274")
cameraToEntityAngles("ferry_lookout", 0.0)
waittimed(3.0)
remove("ferry_lookout", "")
cinematicEnd()
hudMessage(11280, 3.0, "0.6 0.9 0.6")
setDangerLevel(0.8)
waittimed(2.0)
createPopupDialogXml("demo_hud_big")
setDangerLevel(0.95)
