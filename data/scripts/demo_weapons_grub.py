# East of the ferry oar: a grub comes up before the leader to try the oar on.
spawn("oar_mark", "corner_grub", "corner_grub_1", "40 0 0", "0 0 0")
