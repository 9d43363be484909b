// The outfit achievements: after an outfit is unlocked, the party's characters are
// walked and the per-character and all-outfits achievements awarded when complete.
// The character service describes its party through IOutfitParty.
#pragma once
#include <cstdint>

class COptions;

struct SOutfitPartyMember
{
    int32_t m_iCharacter = -1; // character table index
    int32_t m_iSkins = 0;
    bool m_bTableFlag = false;      // either of the character's two table flags
    bool m_bSkip = false;           // the excluded team character, or a stat record that opts out
    const char* m_pszKey = nullptr; // "<name>_outfits", null when the character has none
};

class IOutfitParty
{
  public:
    virtual ~IOutfitParty() = default;
    virtual int32_t GetPartyCount() = 0;
    virtual bool GetPartyMember(int32_t index, SOutfitPartyMember& out) = 0;
};

// The party the check walks (null: an empty party).
void SetOutfitParty(IOutfitParty* party);
void CheckOutfitAchievements(const COptions& options);
