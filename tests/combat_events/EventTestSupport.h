// Events made from an attribute list the way a fight-style file's block makes them, from
// the style registry's event pool, and given back to it.
#pragma once
#include <string>

class CCombatNodeEvent;

// The event of the keyword with the attributes parsed; null when the pool refused.
CCombatNodeEvent* MakeTestEvent(const char* keyword, const std::string& attributes);
void FreeTestEvent(CCombatNodeEvent* event);
