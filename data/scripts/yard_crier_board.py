# The crier's board as it reads out the drills: the rest drill is on it only for a hero who
# has read the yard's old plaque.
story = getGameVar("yard_story")
setGameVar("crier_board", story)
