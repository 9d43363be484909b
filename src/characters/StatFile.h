// The stat-file reader: one attribute of a "stats" entry applied to a character record,
// the race bits, and the entry's child elements.
#pragma once
#include <cstdint>

class XmlbNode;
struct SCharacterRecord;

// Applies one attribute; true when the key was recognised.
bool ParseStatKey(SCharacterRecord& record, const char* key, const char* value);
// The stat-key row of a key (-1 for an unknown or null key), and ParseStatKey given it.
int32_t FindStatKeyRow(const char* key);
bool ParseStatKeyRow(SCharacterRecord& record, const char* key, const char* value, int32_t row);
// Sets the race bit of a known race name; false for an unknown name.
bool ApplyRace(SCharacterRecord& record, const char* race);
// Bit (race & 15) of the record's race mask.
bool HasGroupBit(const SCharacterRecord& record, uint8_t race);
// The "Talent", "BoltOn", "StatEffect", "Multipart", "pattern" and "Race" children.
void ApplyStatChildren(SCharacterRecord& record, const XmlbNode& stats, bool heroList);
