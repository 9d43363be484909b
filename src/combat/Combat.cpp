// Destruction of the combat singletons at shut-down: the style registry goes in
// combat/nodes/CombatStyles.cpp; the node pools, with the links of the node event lists,
// go after it here.
#include "combat/CombatNodeTemplates.h"
#include "combat/nodes/CombatNode.h"

void DestroyCombatNodeTemplates()
{
    DestroyCombatNodePools();
}
