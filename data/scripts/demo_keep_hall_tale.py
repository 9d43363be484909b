# The party heard the steward out.
objective("hall_tale", "EOBJCMD_COMPLETE")
