// Rich presence, reached through GetRichPresence.
#pragma once
#include "online/platform/RichPresence.h"
