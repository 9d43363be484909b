// Character information: the hero entries of "data/charinfo.xmlb" and their build lists.
#include "characters/CharInfoSystem.h"

#include <strings.h>

#include "characters/Characters.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/session/GameObject.h"

namespace
{
// Keeps the hero entries of the character information file in a fixed table and answers from it
// who is unlocked, who starts and whose third skin a new game opens. Load fills the table and the
// other methods scan it in file order, so they find nothing until it has run. Build lists stay
// stored as text and are tested against the running build at each query through the zone info
// system. An entry without a list matches no build.
bool InRunningBuild(handle_str<0> list)
{
    return list.value() && GetZoneInfoSystem().ParseZoneList(list.c_str(), -1);
}
} // namespace

void CCharInfoSystem::Load()
{
    XmlbDocument document;
    if (!document.Load("data/charinfo.xmlb", false, 4, false)) return;
    const XmlbNode* top = document.GetRootNode();
    if (!top) return;
    // Entries are appended after those already held; Clear has to come first if the file is to be
    // read afresh.
    for (const XmlbNode* child = top->FindChild("hero"); child; child = top->FindNextChild("hero", child))
    {
        const char* platforms = child->FindAttribute("platform");
        if (platforms && !GetStrings().IsForThisPlatform(platforms, false)) continue;
        // The platform test comes before this one, so heroes of other platforms take up none of
        // the 39 places.
        if (m_uCount >= kMaxEntries) break;
        SEntry& entry = m_aEntries[m_uCount++];
        // Clear resets just the count, so a reused slot may still hold old text; without this, an
        // attribute missing from the element would keep its former value.
        entry = SEntry{};
        const XmlbAttribute* attributes = child->GetAttributes();
        for (uint32_t i = 0; i < child->GetAttributeCount(); ++i)
        {
            const char* key = attributes[i].m_pszName;
            const char* value = attributes[i].m_pszValue;
            if (!key) continue;
            if (strcasecmp(key, "name") == 0)
                entry.m_name.Assign(value);
            else if (strcasecmp(key, "unlocked") == 0)
                entry.m_unlockedBuilds.Assign(value);
            else if (strcasecmp(key, "start_game") == 0)
                entry.m_startBuilds.Assign(value);
            else if (strcasecmp(key, "skin3_at_reset") == 0)
                entry.m_bSkinThreeAtReset = value && (strcasecmp(value, "yes") == 0 || strcasecmp(value, "true") == 0);
        }
    }
}

void CCharInfoSystem::ApplyToRoster()
{
    for (uint32_t i = 0; i < m_uCount; ++i)
    {
        if (!InRunningBuild(m_aEntries[i].m_unlockedBuilds)) continue;
        // Table index 0 is no character: a name the roster does not know unlocks nothing.
        const int16_t index = GetCharacters().FindCharacter(m_aEntries[i].m_name.c_str(), -1);
        if (index != 0) GetCharacters().UnlockCharacter(index);
    }
}

void CCharInfoSystem::GetStartHeroes(SStartHeroes& out) const
{
    out = SStartHeroes{};
    for (uint32_t i = 0; i < m_uCount && out.m_iCount < kStartHeroes; ++i)
        if (InRunningBuild(m_aEntries[i].m_startBuilds)) out.m_aNames[out.m_iCount++] = m_aEntries[i].m_name;
}

void CCharInfoSystem::GetSkinThreeHeroes(SStartHeroes& out) const
{
    // The build lists play no part here: the flag alone selects a hero, and the scan ends at the
    // fourth.
    out = SStartHeroes{};
    for (uint32_t i = 0; i < m_uCount && out.m_iCount < kStartHeroes; ++i)
        if (m_aEntries[i].m_bSkinThreeAtReset) out.m_aNames[out.m_iCount++] = m_aEntries[i].m_name;
}

void CCharInfoSystem::AssignStartHeroes()
{
    SStartHeroes heroes;
    GetStartHeroes(heroes);
    // All four slots are written, so a hero from an earlier assignment does not linger. With two
    // starting heroes, slots 0 and 1 get names and slots 2 and 3 get the empty handle.
    for (int32_t p = 0; p < kStartHeroes; ++p)
        GetGameObject().ChangeActivatingHero(p, p < heroes.m_iCount ? heroes.m_aNames[p] : handle_str<0>());
}

bool CCharInfoSystem::IsUnlockedHero(const char* name) const
{
    if (!name) return false;
    // An entry whose list fails does not end the search, so a later entry of the same name can
    // still answer true.
    for (uint32_t i = 0; i < m_uCount; ++i)
        if (strcasecmp(m_aEntries[i].m_name.c_str(), name) == 0 &&
            InRunningBuild(m_aEntries[i].m_unlockedBuilds))
            return true;
    return false;
}

CCharInfoSystem& GetCharInfoSystem()
{
    static CCharInfoSystem s_charInfo;
    return s_charInfo;
}
