// The actor's levels: experience reaching its stat record, and each gained level turned
// into new limits, a heal and the level-up effect for a living player's hero, level-up
// points (spent at once where the character asks), a HUD line and the rich presence.
#include <cstring>

#include "actors/Actor.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/RichPresence.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr uint16_t kLevelUpText = 150;
} // namespace

void FormatNameLine(char* out, int32_t size, const char* text, const char* name)
{
    // Only a text whose one conversion is "%s" is used as a format.
    int32_t conversions = 0;
    bool format = true;
    for (const char* p = std::strchr(text, '%'); p && format; p = std::strchr(p + 1, '%'))
    {
        format = p[1] == 's';
        ++conversions;
    }
    if (format && conversions == 1)
        FormatToStringBuffer(out, size, text, name);
    else
        strcpy_Safe(out, text, size);
}

void CActor::GainExperience(uint32_t amount)
{
    if (!m_pRecord || !(m_fHealth > 0.0f)) return;
    m_pRecord->AddExperience(int32_t(amount));
    ApplyLevelStats();
}

void CActor::ApplyLevelStats()
{
    if (!m_pRecord || m_pRecord->UpdateLevelFromXp() <= 0) return;
    m_fMaxHealth = m_pRecord->ComputeMaxHealth(false, this, nullptr);
    m_fMaxEnergy = m_pRecord->ComputeMaxEnergy(false, this, nullptr);
    const bool alive = IsAlive();
    if (m_iPlayerSlot != -1 && alive)
    {
        GetRichPresence().SetPlayerValue(m_iPlayerSlot, int32_t(m_pRecord->GetEffectiveLevel()));
        SetHealth(m_fMaxHealth);
        CPhysicalEntity::SetEnergy(m_fMaxEnergy);
        ScheduleLevelUpEffect(0.1f);
    }
    m_pRecord->ProcessLevelUps();
    const uint8_t mode = m_pRecord->m_pStats ? m_pRecord->m_pStats->GetAutoSpendMode() : 0;
    if (mode == 2)
        GetAutoSpend().SpendAll(m_pRecord);
    else if (mode == 1)
        GetGameObject().SetAutoSpend(30.0f);
    if (!alive) return;
    const char* text = GetStrings().Get(kLevelUpText);
    char line[256];
    FormatNameLine(line, int32_t(sizeof(line)), text, m_pRecord->m_displayName.c_str());
    static const float kColour[4] = {0.8f, 0.8f, 0.5f, 1.0f};
    GetHud().AddMessage(line, 3.0f, kColour, 0);
}

float CActor::GetStatsValue() const
{
    return m_pRecord && m_pRecord->m_pStats ? m_pRecord->m_pStats->GetRageFraction() : 0.0f;
}
