// Team bonuses: the bonus file and the choice of the active bonus.
#include "characters/TeamBonus.h"

#include <strings.h>

#include "characters/Characters.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"

// Reads the team bonuses from a data file and picks the one that the current players' characters
// satisfy. Load fills the array of bonuses and clears the active index, so FindActiveBonus has to
// run afterwards to choose one. The choice is kept as an index into that array, with -1 for none.
void CTeamBonus::Load()
{
    m_iActive = -1;
    XmlbDocument document;
    if (!document.Load("data/team_bonus.xmlb", false, 4, false)) return;
    const XmlbNode* root = document.GetRoot("bonuses");
    if (!root) return;
    for (const XmlbNode* child = root->FindChild("bonus"); child; child = root->FindNextChild("bonus", child))
    {
        // Later entries than the 40th are passed over; a second load adds to the first.
        if (m_uCount >= kMaxBonuses) continue;
        SBonus& bonus = m_aBonuses[m_uCount++];
        bonus = SBonus{};
        bonus.m_descName1.Assign(child->FindAttribute("descname1"));
        bonus.m_descName2.Assign(child->FindAttribute("descname2"));
        bonus.m_descBonus.Assign(child->FindAttribute("descbonus"));
        bonus.m_powerup.Assign(child->FindAttribute("powerup"));
        bonus.m_sound.Assign(child->FindAttribute("sound"));
        for (const XmlbNode* hero = child->FindChild("hero"); hero && bonus.m_uHeroCount < kMaxHeroes;
             hero = child->FindNextChild("hero", hero))
        {
            // Hero and skin share one index, which FindActiveBonus relies on, so both must be
            // added together.
            bonus.m_aHeroes[bonus.m_uHeroCount++].Assign(hero->FindAttribute("name"));
            bonus.m_aSkins[bonus.m_uSkinCount++].assign(hero->FindAttribute("skin"));
        }
    }
}

// The first qualifying bonus in load order wins. Each player slot needs a character with a record,
// so one empty slot rules out every bonus.
bool CTeamBonus::FindActiveBonus()
{
    const int32_t before = m_iActive;
    CGame& game = GetGameObject();
    m_iActive = -1;
    for (uint32_t b = 0; b < m_uCount && m_iActive < 0; ++b)
    {
        const SBonus& bonus = m_aBonuses[b];
        bool qualifies = bonus.m_uHeroCount > 0;
        for (int32_t p = 0; p < CGame::kPlayers && qualifies; ++p)
        {
            const handle_str<0> name = game.GetPlayerCharacter(p);
            const SCharacterRecord* record =
                name.value() ? GetCharacters().GetRecordByName(name.c_str(), -1) : nullptr;
            if (!record)
            {
                qualifies = false;
                break;
            }
            char skin[16] = {};
            record->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
            bool match = false;
            // Every player must match some listed hero, but not every listed hero must be present.
            // An empty skin accepts any skin of that hero.
            for (uint32_t h = 0; h < bonus.m_uHeroCount && !match; ++h)
                match = strcasecmp(bonus.m_aHeroes[h].c_str(), record->m_name.c_str()) == 0 &&
                        (bonus.m_aSkins[h].empty() || strcasecmp(bonus.m_aSkins[h].c_str(), skin) == 0);
            qualifies = match;
        }
        if (qualifies) m_iActive = int32_t(b);
    }
    // Reports a change of choice, not whether a bonus is active: going from bonus 2 to none
    // returns true, and staying on 2 returns false.
    return m_iActive != before;
}

CTeamBonus& GetTeamBonus()
{
    static CTeamBonus s_teamBonus;
    return s_teamBonus;
}
