# The waymaster offers the landing's way out once the talk has closed: the extraction
# dialog, with the change of heroes.
waittimed(0.5)
extractionPointLite("waymaster_post", "TRUE", "FALSE", "FALSE")
