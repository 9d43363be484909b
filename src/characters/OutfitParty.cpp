// The party the outfit achievements walk: the roster's hero list, without the team
// character and the heroes hidden on this platform.
#include "characters/Characters.h"
#include "core/Text.h"
#include "game/options/OutfitAchievements.h"

namespace
{
class CRosterOutfitParty final : public IOutfitParty
{
  public:
    int32_t GetPartyCount() override { return GetCharacters().GetHeroCount(); }
    bool GetPartyMember(int32_t index, SOutfitPartyMember& out) override
    {
        CCharacters& roster = GetCharacters();
        const int16_t member = roster.GetHero(index);
        if (member <= 0) return false;
        const SCharacterRecord* record = roster.GetRecord(member);
        out = SOutfitPartyMember();
        out.m_iCharacter = member;
        out.m_iSkins = record ? int32_t(record->CountSkins()) : 0;
        out.m_bTableFlag = roster.IsPlayable(member) || roster.GetEntryFlag4(member);
        out.m_bSkip = member == roster.FindCharacter("team_character", -1) ||
                      (record && record->m_pStats && record->m_pStats->IsPlatformHidden());
        // A hero with outfits to collect has an achievement of its own.
        if (out.m_iSkins >= 2)
        {
            FormatToStringBuffer(m_acKey, int32_t(sizeof(m_acKey)), "%s_outfits",
                                 roster.GetEntryName(member)->c_str());
            out.m_pszKey = m_acKey;
        }
        return true;
    }

  private:
    char m_acKey[64] = {};
};

CRosterOutfitParty g_party;
} // namespace

void InstallRosterOutfitParty()
{
    SetOutfitParty(&g_party);
}
