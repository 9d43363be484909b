# Replays an epilogue from the gallery: the pushed special value names it; the demo has
# one ending, shown as its landing.
loadZone("demo_zone2", "")
