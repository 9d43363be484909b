// Achievements: the list of command names and the checks before an unlock.
#include "online/platform/Achievements.h"

#include <cstdlib>
#include <strings.h>

#include "app/Cheats.h"
#include "core/data/XmlbDocument.h"
#include "game/players/Multiplayer.h"
#include "online/platform/ProfileInfo.h"
#include "online/platform/SteamWrapper.h"

// Reads the achievement list into a fixed map from command name to id, and passes an unlock to the
// platform only for a name in that map and a player who qualifies. Load and LoadFromMemory share
// ReadDocument, and the text overloads turn their name into a handle and go on to the handle ones.
// Until a list has been read the map is empty and no award gets through.
void CAchievements::ReadDocument(const XmlbDocument& document)
{
    const XmlbNode* root = document.GetRootNode();
    if (!root || strcasecmp(root->GetName(), "achievements") != 0) return;
    for (const XmlbNode* node = root->GetFirstChild(); node; node = node->GetNextSibling())
    {
        if (strcasecmp(node->GetName(), "achieve") != 0) continue;
        const char* id = node->FindAttribute("id");
        const handle_str<0> name(node->FindAttribute("cmd"));
        // Entries join what the map already holds, so reading the same list again stops at its
        // first entry unless Shutdown cleared the map.
        if (m_ids.full() || IsKnown(name)) break;
        // The id is cut to 16 signed bits: 40000 would be stored as -25536, and a missing id as 0.
        m_ids.insert(name, int32_t(int16_t(id ? atoi(id) : 0)));
    }
}

void CAchievements::Load()
{
    XmlbDocument document;
    if (!document.Load("data/achievements.xmlb", false, 0, false)) return;
    ReadDocument(document);
}

bool CAchievements::LoadFromMemory(const void* bytes, int32_t size)
{
    XmlbDocument document;
    if (!document.LoadFromMemory("data/achievements.xmlb", bytes, size)) return false;
    ReadDocument(document);
    return true;
}

bool CAchievements::IsListed(const char* name) const
{
    const handle_str<0> handle = handle_str<0>::Find(name);
    // Text that was never interned gives the empty handle; without this test it would be looked up
    // as if it were the empty name.
    if (name && name[0] && handle.empty()) return false;
    return IsKnown(handle);
}

void CAchievements::Award(uint32_t slot, handle_str<0> name)
{
    if (GetCheats().WereCheatsUsed()) return;
    const CProfileInfo& profiles = GetProfileInfo();
    const int32_t player = slot < uint32_t(CProfileInfo::kSlots) ? int32_t(slot) : -1;
    if (!profiles.IsSignedIn(player) || !profiles.HasController(player)) return;
    if (!GetMultiplayer().IsControllerActive(player)) return;
    if (!IsKnown(name)) return;
    GetSteamWrapper().UnlockAchievement(name.c_str());
}

void CAchievements::AwardAll(handle_str<0> name)
{
    if (GetCheats().WereCheatsUsed()) return;
    for (uint32_t slot = 0; slot < uint32_t(CProfileInfo::kSlots); ++slot)
        Award(slot, name);
}

void CAchievements::Award(int32_t slot, const char* name)
{
    if (IsListed(name)) Award(uint32_t(slot), handle_str<0>::Find(name));
}

void CAchievements::AwardAll(const char* name)
{
    if (IsListed(name)) AwardAll(handle_str<0>::Find(name));
}

CAchievements& GetAchievements()
{
    static CAchievements s_object;
    return s_object;
}
