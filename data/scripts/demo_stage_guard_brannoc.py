# Brannoc gives the guard his name only when a player leads him.
leads = isActorInList("_ACTIVE_HERO_", "Hero_brannoc")
if leads == 0
    disallowResponse()
endif
