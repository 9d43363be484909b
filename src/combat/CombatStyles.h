// The fight styles' lifetime as the application shell sees it.
#pragma once

void DestroyCombatStyles();
