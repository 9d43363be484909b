# An alarm device of the device yard, used by a hero: in the yard's device course (the only
# one whose guard waits on spawn slot 5) the device counts as disarmed, gives its score
# bonus and sets off the alarm, which brings the guard out at one of the yard's gates when
# none stands there. In the other courses the device does nothing.
guard = getEntityIDFromSpawnSlot(5)
if guard > -1
    setSimulatorEntDestroyed("_owner_")
    incrementSimulatorObjectivesScore(250)
    setSimulatorSpawnSlotEnabled(5, "false", "true")
endif
