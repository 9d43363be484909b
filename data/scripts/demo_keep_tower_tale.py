# The party heard the watchman out.
objective("tower_tale", "EOBJCMD_COMPLETE")
