// The fight styles' lifetime as the application shell sees it: the registry
// (combat/nodes/CombatStyles.h) is cleared and freed.
#pragma once

void DestroyCombatStyles();
