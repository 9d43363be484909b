# The waymaster takes the party back to its mark: the checkpoint's zone comes back with the
# heroes where they stood when it was set.
hudMessage(11162, 2.0, "0.6 0.9 1.0")
waittimed(1.0)
checkpointRecover()
