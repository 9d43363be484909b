# The signal post: its notices come up one after the other, and the post's warden comes up
# by the fen gate, marked as the party's goal.
hudMessage(11110, 4.0, "0.9 0.9 0.6")
spawn("signal_post", "post_warden", "post_warden_1", "-150 420 0", "0 0 -1.5707964")
setGoal("post_warden_1")
waittimed(1.0)
hudMessage(11111, 4.0, "0.6 0.9 1.0")
