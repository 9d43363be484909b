// The combat nodes' shared records' lifetime: the node, extra, chain and event link
// pools are released after the styles that used them.
#pragma once

void DestroyCombatNodeTemplates();
