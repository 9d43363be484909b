# The board shows the gallery's cinematics once the talk has closed.
waittimed(0.5)
reviewCinematics()
