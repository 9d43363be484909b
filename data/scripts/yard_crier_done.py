# Tavi took the feints the crier called: the crier's call is won.
setSparhallSuccess()
