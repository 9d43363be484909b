// The outfit achievement check over the party list.
#include "game/options/OutfitAchievements.h"

#include "game/options/Options.h"
#include "online/Achievements.h"

namespace
{
IOutfitParty* s_pParty = nullptr;
} // namespace

void SetOutfitParty(IOutfitParty* party)
{
    s_pParty = party;
}

void CheckOutfitAchievements(const COptions& options)
{
    int32_t total = 0;
    int32_t unlocked = 0;
    // A null party gives a count of 0, so the walk is skipped and total stays 0, which also blocks
    // the final award.
    const int32_t count = s_pParty ? s_pParty->GetPartyCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        SOutfitPartyMember member;
        if (!s_pParty->GetPartyMember(i, member) || member.m_bSkip) continue;
        // Outfit 0 is never looked at, since both loops start at 1. With m_iSkins 3 and a larger
        // cap, outfits 1 and 2 are checked and total grows by 2.
        const int32_t skins = member.m_iSkins > COptions::kOutfitsPerCharacter
                                  ? COptions::kOutfitsPerCharacter
                                  : member.m_iSkins;
        if (!member.m_bTableFlag)
        {
            if (skins < 2) continue;
            for (int32_t outfit = 1; outfit < skins; ++outfit)
            {
                ++total;
                if (options.IsOutfitUnlocked(member.m_iCharacter, outfit)) ++unlocked;
            }
            continue;
        }
        // Characters with the table flag are judged alone, by their own key. They add nothing to
        // total or unlocked, so a locked outfit here does not hold back "unlocked_outfits".
        bool complete = true;
        for (int32_t outfit = 1; skins >= 2 && outfit < skins; ++outfit)
            complete = complete && options.IsOutfitUnlocked(member.m_iCharacter, outfit);
        if (complete && member.m_pszKey) GetAchievements().AwardAll(member.m_pszKey);
    }
    // With no outfit to count there is nothing unlocked to award.
    if (total > 0 && unlocked == total) GetAchievements().AwardAll("unlocked_outfits");
}
