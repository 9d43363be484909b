// The game's entity types with their parents, in class index order. The registry gives a
// factory the index of its type name here, whatever order the static initializers run in;
// a type name outside this table gets an index after it.
#pragma once
#include <cstdint>
#include <string_view>

struct SEntityTypeEntry
{
    const char* m_pszType;
    const char* m_pszParent;
};

inline constexpr int32_t kEntityTypeCount = 39;
inline constexpr SEntityTypeEntry kEntityTypes[kEntityTypeCount] = {
    {"actionent", "ent"},
    {"actor", "physent"},
    {"affectableharment", "powertriggerent"},
    {"attachent", "physent"},
    {"cameramagnetent", "gameent"},
    {"challengeent", "interactent"},
    {"doorent", "physent"},
    {"enabletargetent", "gameent"},
    {"ent", "ent"},
    {"gameent", "actionent"},
    {"guidedprojectileent", "projectileent"},
    {"holdent", "scripttriggerent"},
    {"interactent", "physent"},
    {"inventoryent", "physent"},
    {"laserent", "gameent"},
    {"lightent", "gameent"},
    {"monsterspawnerent", "gameent"},
    {"moverent", "physent"},
    {"orbent", "physent"},
    {"physent", "gameent"},
    {"pickupweaponent", "interactent"},
    {"playerstartent", "actionent"},
    {"powertriggerent", "physent"},
    {"pressureplateent", "physent"},
    {"projectileent", "physent"},
    {"projectilethrownweaponent", "projectileent"},
    {"projectiletornadoent", "projectileent"},
    {"pushent", "scripttriggerent"},
    {"rememberent", "physent"},
    {"returningprojectileent", "projectileent"},
    {"ropeent", "interactent"},
    {"scripttriggerent", "gameent"},
    {"sentryent", "physent"},
    {"tileent", "physent"},
    {"treasureent", "gameent"},
    {"waterent", "gameent"},
    {"waypointent", "actionent"},
    {"worldent", "ent"},
    {"zonelinkent", "gameent"},
};

// The table index of a type name; -1 for a name outside the table (or null).
constexpr int32_t EntityTypeIndex(const char* typeName)
{
    if (!typeName) return -1;
    const std::string_view name(typeName);
    for (int32_t i = 0; i < kEntityTypeCount; ++i)
        if (name == kEntityTypes[i].m_pszType) return i;
    return -1;
}
