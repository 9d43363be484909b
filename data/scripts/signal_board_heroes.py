# The post offers its change of heroes once the talk has closed: the extraction dialog of
# the landing, whose change of heroes brings the landing back with the heroes chosen.
waittimed(0.5)
extractionPointLite("signal_board", "TRUE", "FALSE", "FALSE")
