# A step past the ember draught, a grub comes up to the east, in the sunrod's reach.
spawn("sunrod_grub_mark", "sunrod_grub", "sunrod_grub_1", "110 0 0", "0 0 3.1415927")
