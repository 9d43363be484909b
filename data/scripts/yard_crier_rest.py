# The rest drill is offered only when the crier's board lists it.
disallowResponseOnVar("crier_board", 1)
