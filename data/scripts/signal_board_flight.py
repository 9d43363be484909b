# The post's tarnwing: the players set their team for the flight, and it carries the party
# to the landing's start.
waittimed(0.5)
tarnwingMenu("FALSE", "demo_zone2", "FALSE")
