// The surface material names: 21 materials by id, found by name without regard to case.
#pragma once
#include <cstdint>

// The material id of a name; 0 ("default") for an empty or unknown name.
uint8_t MaterialFromName(const char* name);
// The table name of an id; the empty text for an id of 21 or more.
const char* GetMaterialName(uint32_t id);
