// The online library's own unit: its services live in net/, session/ and platform/ (the
// network menu manager in net/NetMenuManager.cpp).
#include "online/NetMenuManager.h"
#include "online/Notifications.h"
