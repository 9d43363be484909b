# The hermit shows the party the way: the camera looks from his post north over the
# causeway's gate towards the landing for a moment and comes back behind the party, then
# a dialog asks which way the party will go.
cameraToLocationAngles("940 -390 200", "0 20 120", 1.0)
waittimed(2.5)
cameraReset()
createPopupDialogXml("hermit_way")
