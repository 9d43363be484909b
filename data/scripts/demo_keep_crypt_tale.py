# The party heard the sexton out.
objective("crypt_tale", "EOBJCMD_COMPLETE")
