// The registry of combat-node handlers: one stateless object per handler keyword, and
// "%default%" for every name it does not know. It is built on first use and filled in a
// fixed order, so it is complete before the program's entry whatever file starts first.
#pragma once
#include <cstdint>

#include "combat/CombatNodeHandler.h"
#include "core/HandleStr.h"
#include "quib/map.h"

using CCombatNodeHandlerMap = quib::map_is<handle_str<0>, CCombatNodeHandler, 108, 8>;

// The handler keywords, "%default%" last.
inline constexpr int32_t kCombatNodeHandlerKeywords = 105;
inline constexpr int32_t kCombatNodeHandlerEntries = kCombatNodeHandlerKeywords + 1;
inline constexpr const char* kDefaultCombatNodeHandlerName = "%default%";

// The keyword registered at `index` (0 .. kCombatNodeHandlerEntries - 1), in registration
// order; null outside.
const char* GetCombatNodeHandlerName(int32_t index);
// The handler registered at `index`, in registration order; null outside.
CCombatNodeHandler* GetCombatNodeHandlerAt(int32_t index);

// The handler of a keyword; an unknown, empty or null name gives the "%default%" handler.
CCombatNodeHandler* GetCombatNodeHandler(const char* name);
// The "%default%" handler, as GetCombatNodeHandler(kDefaultCombatNodeHandlerName) gives it.
CCombatNodeHandler* GetDefaultCombatNodeHandler();

// The registry's map, filled on the first call.
const CCombatNodeHandlerMap& GetCombatNodeHandlerMap();
