# The flood is news only to a party that asked the ferryman about it.
disallowResponseOnVar("ferry_flood", 1)
