# The guard parleys only while the guard of the stage stands there under its own name.
allowConvIfName("stage_guard", "stage_guard")
