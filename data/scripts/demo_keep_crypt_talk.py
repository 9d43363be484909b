# The sexton's post: whoever steps up to it talks with him.
startConversation("crypt_sexton")
