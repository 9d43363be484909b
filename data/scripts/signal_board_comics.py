# The board shows the gallery's comics once the talk has closed.
waittimed(0.5)
reviewComics()
