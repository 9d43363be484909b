# A press skips the ferry horn's scene: the lookout comes down at once and play goes on.
remove("ferry_lookout", "")
cinematicEnd()
