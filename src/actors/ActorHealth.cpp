// The actor's health, energy and special meter, the limits that follow its record, and
// the death check of its settle.
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/PowerupSystem.h"
#include "render/Model.h"

void CActor::SetHealth(float value, bool)
{
    m_fHealth = value >= m_fMaxHealth ? m_fMaxHealth : value;
}

bool CActor::IsInvulnerable()
{
    if (CPhysicalEntity::IsInvulnerable()) return true;
    // TODO(powerups): the stat cache's invulnerable flag, once the recompute sets it.
    return false;
}

void CActor::RefreshHealthEnergyLimits()
{
    if (!m_pRecord || IsUndying()) return;
    m_fMaxHealth = m_pRecord->ComputeMaxHealth(false, this, nullptr);
    m_fMaxEnergy = m_pRecord->ComputeMaxEnergy(false, this, nullptr);
    SetHealth(m_fHealth);
    SetEnergy(GetEnergy());
}

float CActor::SetSpecialMeter(float value)
{
    const float previous = m_fSpecialMeter;
    m_fSpecialMeter = value;
    // Leaving a full meter ends the "meter full" effect.
    if (!IsUndying() && previous == 1.0f && value < 1.0f)
        if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->RemovePowerupsByDef(this, "shared_momentum_full");
    return previous;
}

void CActor::ApplyLevelStats()
{
    RefreshHealthEnergyLimits();
    ScheduleLevelUpEffect(0.0f);
}

void CActor::Die(uint32_t, bool)
{
    // TODO(actors): the death sequence of the damage code (death node, effects, removal).
    SetBitB(kBDeathFired, true);
}

void CActor::Settle(int32_t reason)
{
    if (!IsDead())
    {
        // TODO(entities): CGameEntity::Settle (reason) settles the entity onto the floor.
        (void)reason;
        return;
    }
    Die(0, true);
    m_flags.Clear(15);
    PublishFlags();
    if (m_pRecord && GetGame()->FindPlayerByName(m_pRecord->m_name.c_str()) >= 0)
    {
        m_flags.Clear(16);
        PublishFlags();
        // Hidden: the hero's model leaves the scene.
        if (IModel* model = GetModel()) RemoveModelFromMainPlayfield(model);
    }
}
