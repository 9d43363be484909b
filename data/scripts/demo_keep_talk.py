# The keeper's post: whoever steps up to it talks with him.
startConversation("keep_keeper")
