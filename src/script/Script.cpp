// The conversation system's singleton.
#include "script/ConversationSystem.h"

// Constructs the conversation system on first use, then returns that same object.
CConversationSystem& GetConversationSystem()
{
    static CConversationSystem s_conversations;
    return s_conversations;
}

void DestroyConversationSystem() {}
