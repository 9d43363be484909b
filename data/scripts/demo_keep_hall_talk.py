# The steward's post: whoever steps up to it talks with him.
startConversation("hall_steward")
