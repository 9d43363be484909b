# The waymaster sets the party's mark: the landing's way out stays open, the fen's way out
# is marked on his stone too, and the party's place and goods are kept as its checkpoint.
here = isExtractionPointUnlocked()
if here == 0
    extractionUnlock("")
endif
extractionUnlock("demo_fen")
hudMessage(11160, 3.0, "0.6 0.9 1.0")
checkpointSave()
hudMessage(11161, 3.0, "0.6 0.9 1.0")
