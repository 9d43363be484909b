# The tosser's ground: as the leader steps onto its mark, a tosser comes up before her, turns
# to her and butts her up into the air; a moment after she is down again it butts her once
# more, then fights on as it will. The heroes' companions hold back while it butts, so that
# the leader is the one it throws.
heroNoTarget("TRUE")
spawn("tosser_mark", "tosser_grub", "tosser_grub_1", "30 0 0", "0 0 3.1415927")
setAIActive("tosser_grub_1", "FALSE")
waittimed(0.4)
faceEntity("tosser_grub_1", "_ACTIVE_HERO_")
waittimed(0.1)
setCombatNode("tosser_grub_1", "attack1")
waittimed(3.2)
faceEntity("tosser_grub_1", "_ACTIVE_HERO_")
waittimed(0.1)
setCombatNode("tosser_grub_1", "attack1")
waittimed(3.0)
setAIActive("tosser_grub_1", "TRUE")
heroNoTarget("FALSE")
