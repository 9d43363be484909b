# The hermit's post: whoever uses it talks with the old hermit.
startConversation("causeway_hermit")
