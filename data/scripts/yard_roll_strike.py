# The crier strikes Odo off the yard's roll: he leaves the roster.
lockCharacter("odo", '_activator_')
