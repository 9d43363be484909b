# The practice yard's old plaque: its use tells the yard's story in a short movie over the
# paused course; once the movie has played, the course goes on and the plaque counts as
# read.
startMovie("yard", "yard_told")
waitsignal("yard_told")
setGameVar("yard_story", 1)
