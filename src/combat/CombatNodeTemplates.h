// The combat-node event templates and requirement tables' lifetime.
#pragma once

void DestroyCombatNodeTemplates();
