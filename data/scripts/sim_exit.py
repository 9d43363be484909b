# The training yard's way out, used by a hero during a course: the player is asked whether
# to leave the course; yes opens the training room's course list.
endSparhallScenario()
