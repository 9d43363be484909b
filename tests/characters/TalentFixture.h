// Talents for tests that need a few of them: each added talent is one more "talent"
// element of the shared file, which is written and loaded again, so ids follow the order
// of adding from 0.
#pragma once
#include <cstdint>
#include <string>

#include "characters/TalentSystem.h"
#include "support/SessionTestSupport.h"

namespace talenttest
{
inline std::string& SharedTalents()
{
    static std::string s_xml;
    return s_xml;
}

inline void ReloadShared()
{
    sessiontest::WriteCompiled("data/shared_talents.xmlb", "<talents>" + SharedTalents() + "</talents>");
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
    GetTalentSystem().LoadShared();
}

// Adds a talent of `maxLevel` levels that all cost `cost`; its id.
inline uint16_t AddTalent(const char* name, int32_t maxLevel, int32_t cost, bool fightStyle = false)
{
    SharedTalents() += std::string("<talent name='") + name + "'" + (fightStyle ? " fightstyle='true'" : "") +
                       "><level><tier count='" + std::to_string(maxLevel) + "' cost='" +
                       std::to_string(cost) + "'/></level></talent>";
    ReloadShared();
    return GetTalentSystem().FindTalentByName(name);
}

inline void ClearTalents()
{
    SharedTalents().clear();
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
}
} // namespace talenttest
