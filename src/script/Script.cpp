// Script and conversation singletons.
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"

CConversationSystem& GetConversationSystem()
{
    static CConversationSystem s_conversations;
    return s_conversations;
}

void DestroyConversationSystem() {}
void DestroyScriptSystem() {}
