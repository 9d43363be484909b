# The waymaster takes the whole party up to the frozen ledge once the talk has closed; the
# ledge's ice bell waits for a party he sends.
waittimed(0.5)
setGameVar("ledge_sent", 1)
loadMapKeepTeam("demo_cold")
