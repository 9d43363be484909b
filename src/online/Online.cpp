// Accessors and the small behaviour of the online services the application shell uses.
#include "online/NetMenuManager.h"
#include "online/Notifications.h"

CNetMenuManager& GetNetMenuManager()
{
    static CNetMenuManager s_object;
    return s_object;
}
