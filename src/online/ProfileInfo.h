// Player profiles, reached through GetProfileInfo.
#pragma once
#include "online/platform/ProfileInfo.h"
