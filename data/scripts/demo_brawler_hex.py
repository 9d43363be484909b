# The brawler's lair: as the leader steps in, the brawler works its hexes, first the hex
# it turns on itself (bleeding, tethered, frozen, shielded and ridden), then, once the
# frost has let go of it, its boons on itself and its curses on the heroes standing near.
setCombatNode("grub_brawler_1", "hex_volley")
waittimed(4.5)
setCombatNode("grub_brawler_1", "hex_boons")
