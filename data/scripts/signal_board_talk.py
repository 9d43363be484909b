# The signal post's board: whoever uses it reads it, unless a talk is already under way.
busy = getConversationActive()
if busy == 0
    startCharConversation("signal_board", "signal_board", "signal_board")
endif
