// Destruction of the combat singletons at shut-down.
#include "combat/CombatNodeTemplates.h"
#include "combat/CombatStyles.h"

void DestroyCombatStyles() {}
void DestroyCombatNodeTemplates() {}
