# The ferryman's first greeting may start.
allowConversation("TRUE")
