# The road by the keep's gate: the gate is reached and the game keeps a checkpoint here.
objective("fen_keep_gate", "EOBJCMD_COMPLETE")
checkpointSave()
