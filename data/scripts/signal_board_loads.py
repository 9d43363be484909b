# The board shows the gallery's loading pictures once the talk has closed.
waittimed(0.5)
reviewLoadScreens()
