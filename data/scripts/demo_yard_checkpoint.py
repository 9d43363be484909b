# The road by the millyard's gate: the game keeps a checkpoint here, and heroes that fell
# in the fen rise again.
checkpointSave()
reviveHeroes("TRUE")
