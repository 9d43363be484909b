# The party heard the keeper out.
objective("keep_tale", "EOBJCMD_COMPLETE")
