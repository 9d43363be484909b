# The warden fell in the training yard: in the comic mission whose villain it is (the only
# course with a villain), the warden's challenge is won.
villain = getComicMissionVillain()
if villain != "none"
    setSparhallSuccess()
endif
