# The pilferer's lair: as the leader steps over it, the pilferer comes up out of it beside
# her, turns to her and lunges into its bite before it fights on as it will. The heroes'
# companions hold back while it lunges, so that the hero before it is the one with the
# stick. Its bite done, the pilferer swells to half again its size over a second and fights
# on at that size.
heroNoTarget("TRUE")
spawn("pilferer_lair", "pilferer_grub", "pilferer_grub_1", "30 -10 0", "0 0 3.1415927")
setAIActive("pilferer_grub_1", "FALSE")
waittimed(0.4)
faceEntity("pilferer_grub_1", "_ACTIVE_HERO_")
waittimed(0.1)
setCombatNode("pilferer_grub_1", "attack1")
waittimed(1.2)
setAIActive("pilferer_grub_1", "TRUE")
setActorScaleTimed("pilferer_grub_1", 1.5, 1.0)
heroNoTarget("FALSE")
