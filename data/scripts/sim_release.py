# The device yard's release lever, pulled by a hero: in the yard's device courses (the only
# ones whose guard waits on spawn slot 5) it calls the guard off, so that it leaves the yard
# and no other comes. With every device disarmed the lever's points are added, the course's
# own objective is reported as met and the louder drill of the yard is opened in the
# training room; pulled while a device still hums, it loses the course.
guard = getEntityIDFromSpawnSlot(5)
if guard > -1
    setSimulatorSpawnSlotEnabled(5, "true", "false")
    left0 = getEnable("sim_device0")
    left1 = getEnable("sim_device1")
    left2 = getEnable("sim_device2")
    if left0 == 1
        setSparhallFailed()
    elif left1 == 1
        setSparhallFailed()
    elif left2 == 1
        setSparhallFailed()
    else
        addSimulatorScore(500)
        setSparhallSuccess()
        loadSparhallCourse("loud_devices")
    endif
endif
