# The hermit's post: whoever uses it talks with the old hermit, unless a talk is already
# under way.
busy = getConversationActive()
if busy == 0
    startConversation("causeway_hermit")
endif
