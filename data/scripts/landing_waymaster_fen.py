# The waymaster sends the party on to the fen once the talk has closed, if the players are
# sure: their yes loads the fen.
waittimed(0.5)
AreYouSure(11163, "the fen", "", "loadMap('demo_fen')")
