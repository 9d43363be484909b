// Achievements, reached through GetAchievements.
#pragma once
#include "online/platform/Achievements.h"
