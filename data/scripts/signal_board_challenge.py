# The comic pinned on the board tells of its challenge: the comic mission's course opens in
# the training room, and the players may play it now or later.
waittimed(0.5)
loadSimulatorComicMission("warden_challenge")
