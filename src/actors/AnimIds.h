// The fixed animation ids (0 to 232) that gameplay names animations by, and the lookup
// of an id by its name. The ids 71 to 75 have no name.
#pragma once
#include <cstdint>

inline constexpr int32_t kAnimIdCount = 233;

// The id of an animation name, compared without regard to case; false (the id left as
// the caller preset it) for a name that is not in the table.
bool LookupAnimId(const char* name, int32_t& id);
