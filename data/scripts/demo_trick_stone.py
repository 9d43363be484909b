# The trick stone's step: as the leader steps up to the stone, the guard grub comes up east
# of it and stands still there as a sparring dummy.
copyOriginAndAngles("grub_guard_1", "trick_mark")
setAIActive("grub_guard_1", "FALSE")
