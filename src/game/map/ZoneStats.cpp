// Zone statistics: the per-player and per-character counters of the current zone.
#include "game/map/ZoneStats.h"

#include <cstring>

#include "game/players/Multiplayer.h"
#include "game/session/Game.h"

namespace
{
// Guards the indexing of m_aCharacters: 0 to 36 pass, while -1, the value for an entity without a
// stat record, is refused.
bool IsCharacter(int32_t c)
{
    return c >= 0 && c < CZoneStats::kCharacters;
}
} // namespace

void CZoneStats::Clear()
{
    // Both arrays hold plain numbers, so zero bytes read back as 0 counts and 0.0f damage.
    std::memset(m_aPlayers, 0, sizeof(m_aPlayers));
    std::memset(m_aCharacters, 0, sizeof(m_aCharacters));
}

void CZoneStats::Start(uint8_t zone)
{
    // The counters and the start time must change together, because PerSecond divides the damage
    // by the time since this moment. Zone 0 would leave IsActive false, and only team combinations
    // would then be counted.
    Clear();
    m_uActiveZone = zone;
    m_fStartTime = GetGameTime();
}

void CZoneStats::Reset()
{
    // The constructor relies on this call, as the two arrays have no initialisers. The start time
    // can stay: with the damage at zero PerSecond gives 0 anyway.
    Clear();
    m_uActiveZone = 0;
}

CZoneStats::SPlayer* CZoneStats::PlayerOf(int32_t controller)
{
    // The multiplayer device number is the slot in m_aPlayers. A number outside 0 to 3 gives null,
    // so callers must test the pointer before use.
    const int32_t p = GetMultiplayer().DeviceOfPlayer(controller);
    return (p >= 0 && p < kPlayers) ? &m_aPlayers[p] : nullptr;
}

float CZoneStats::PerSecond(float damage) const
{
    const float now = GetGameTime();
    // Until the clock has passed the start time the rate is 0, which avoids a division by zero.
    // With a start at 10 and a time of 70, 300 damage gives 300 / 60 = 5.
    return now > m_fStartTime ? damage / (now - m_fStartTime) : 0.0f;
}

// The stats players and characters share: 0 defeats, 1 damage dealt, 2 damage per
// second, 4 dealt minus taken, 5 team combinations; any other stat is 0 here.
float CZoneStats::SharedStat(int32_t stat, uint16_t defeats, float dealt, float taken, uint16_t combos) const
{
    switch (stat)
    {
    case 0:
        return float(defeats);
    case 1:
        return dealt;
    case 2:
        return PerSecond(dealt);
    case 4:
        return dealt - taken;
    case 5:
        return float(combos);
    default:
        return 0.0f;
    }
}

float CZoneStats::GetPlayerStat(int32_t stat, int32_t controller) const
{
    const int32_t p = GetMultiplayer().DeviceOfPlayer(controller);
    // Stats 6 to 13 exist for players alone. The lower ones go on to SharedStat, where 3 has no
    // case and gives 0.
    if (p < 0 || p >= kPlayers || stat < 0 || stat > 13) return 0.0f;
    const SPlayer& s = m_aPlayers[p];
    switch (stat)
    {
    case 6:
        return float(s.m_uSecrets);
    case 7:
        return float(s.m_uItems);
    case 8:
        return float(s.m_uOrbs);
    case 9:
        return float(s.m_uDefeatsKind1);
    case 10:
        return float(s.m_uDefeatsKind2);
    case 11:
        return float(s.m_uObjects);
    case 12:
        return float(s.m_uFinishingMoves);
    case 13:
        return float(s.m_uHeroHits);
    default:
        return SharedStat(stat, s.m_uDefeats, s.m_fDamageDealt, s.m_fDamageTaken, s.m_uTeamCombos);
    }
}

float CZoneStats::GetCharacterStat(int32_t stat, int32_t character) const
{
    if (!IsCharacter(character)) return 0.0f;
    const SCharacter& s = m_aCharacters[character];
    return SharedStat(stat, s.m_uDefeats, s.m_fDamageDealt, s.m_fDamageTaken, s.m_uTeamCombos);
}

void CZoneStats::AddDamageDealt(int32_t character, int32_t controller, float amount)
{
    // The negated comparison refuses NaN along with zero and negative amounts; a single NaN would
    // stay in the sums until the next clear.
    if (!IsCharacter(character) || !IsActive() || !(amount > 0.0f)) return;
    SCharacter& c = m_aCharacters[character];
    if (amount > c.m_fLargestHit) c.m_fLargestHit = amount;
    c.m_fDamageDealt += amount;
    // The character's totals are already updated here, so a hit without a controller still counts
    // for the character.
    if (controller == -1) return;
    if (SPlayer* p = PlayerOf(controller))
    {
        p->m_fLastHit = amount;
        p->m_fDamageDealt += amount;
    }
}

void CZoneStats::AddDamageTaken(int32_t character, int32_t controller, float amount)
{
    if (!IsCharacter(character) || !IsActive() || !(amount > 0.0f)) return;
    m_aCharacters[character].m_fDamageTaken += amount;
    if (SPlayer* p = PlayerOf(controller)) p->m_fDamageTaken += amount;
}

void CZoneStats::AddDefeat(int32_t character, int32_t controller, int32_t kind)
{
    // Without a valid character the defeat is dropped whole, the player's credit included.
    if (!IsCharacter(character) || !IsActive()) return;
    ++m_aCharacters[character].m_uDefeats;
    if (SPlayer* p = PlayerOf(controller))
    {
        ++p->m_uDefeats;
        // The two kinds come on top of the total: a defeat of kind 1 raises both m_uDefeats and
        // m_uDefeatsKind1.
        if (kind == 1) ++p->m_uDefeatsKind1;
        if (kind == 2) ++p->m_uDefeatsKind2;
    }
}

void CZoneStats::AddTeamCombo(int32_t character1, int32_t controller1, int32_t character2,
                              int32_t controller2)
{
    // Both characters are indices: a negative second one is refused like the first.
    if (!IsCharacter(character1) || !IsCharacter(character2)) return;
    // The two sides are counted independently, so the same character on both sides gains two.
    ++m_aCharacters[character1].m_uTeamCombos;
    ++m_aCharacters[character2].m_uTeamCombos;
    if (controller1 != -1)
        if (SPlayer* p = PlayerOf(controller1)) ++p->m_uTeamCombos;
    if (controller2 != -1)
        if (SPlayer* p = PlayerOf(controller2)) ++p->m_uTeamCombos;
}

void CZoneStats::AddPlayerCounter(int32_t character, int32_t controller, uint16_t SPlayer::*counter)
{
    // The character only decides whether the event counts; the sum is kept per player. The member
    // pointer picks the field, so the callers share one set of checks.
    if (!IsCharacter(character) || !IsActive()) return;
    if (SPlayer* p = PlayerOf(controller)) ++(p->*counter);
}

void CZoneStats::AddSecret(int32_t character, int32_t controller)
{
    AddPlayerCounter(character, controller, &SPlayer::m_uSecrets);
}

void CZoneStats::AddHeroHit(int32_t character, int32_t controller)
{
    AddPlayerCounter(character, controller, &SPlayer::m_uHeroHits);
}

void CZoneStats::AddItemPickup(int32_t character, int32_t controller)
{
    AddPlayerCounter(character, controller, &SPlayer::m_uItems);
}

void CZoneStats::AddOrbPickup(int32_t character, int32_t controller)
{
    AddPlayerCounter(character, controller, &SPlayer::m_uOrbs);
}

void CZoneStats::AddObjectDestroyed(int32_t character, int32_t controller)
{
    AddPlayerCounter(character, controller, &SPlayer::m_uObjects);
}

void CZoneStats::AddFinishingMove(int32_t, int32_t controller)
{
    // The character is ignored, so an index out of range does not stop the count.
    if (!IsActive()) return;
    if (SPlayer* p = PlayerOf(controller)) ++p->m_uFinishingMoves;
}
