# The waymaster's stone: whoever uses it talks with the waymaster, unless a talk is already
# under way; a hero of his own name in the party would hear his greeting to kin.
busy = getConversationActive()
if busy == 0
    startCharConversation("landing_waymaster", "waymaster_post", "landing_waymaster")
endif
