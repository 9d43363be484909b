// Accessors and the small behaviour of the online services the application shell uses.
#include "online/Notifications.h"
