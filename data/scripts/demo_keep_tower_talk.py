# The watchman's post: whoever steps up to it talks with him.
startConversation("tower_watchman")
