# The hexer's nook: as the leader steps in, the hexer comes up by the rim behind the nook
# and lays its curses on itself and on the heroes standing near.
spawn("hexer_nook", "grub_hexer", "grub_hexer_1", "0 45 0", "0 0 1.5707964")
waittimed(0.5)
setCombatNode("grub_hexer_1", "hexer_curses")
