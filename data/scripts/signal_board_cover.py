# The cover pinned on the board is copied into the gallery, which is told on the screen;
# then the gallery opens on its start page.
waittimed(0.5)
imageViewer("textures/review/comic_01.png")
waittimed(1.0)
reviewMenu()
