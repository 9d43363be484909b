# The waymaster shows the gallery's concept sketches once the talk has closed.
waittimed(0.5)
reviewConcept()
