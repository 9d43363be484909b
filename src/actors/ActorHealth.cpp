// The actor's health, energy and special meter, the limits that follow its record, and
// the death check of its settle.
#include "actors/Actor.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/Model.h"
#include "simulator/Simulator.h"

void CActor::SetHealth(float value, bool)
{
    m_fHealth = value >= m_fMaxHealth ? m_fMaxHealth : value;
}

bool CActor::IsInvulnerable()
{
    if (CPhysicalEntity::IsInvulnerable()) return true;
    // A zero damage scale or full structure from the attached powerups.
    return GetStatCache()->IsInvulnerable();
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
    // The meter runs from empty to full: a pip picked up with some momentum already
    // gathered would otherwise leave it above full, and a meter that never reads exactly
    // full when it is spent keeps the "meter full" effect for ever.
    value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    m_fSpecialMeter = value;
    // Leaving a full meter ends the "meter full" effect.
    if (!IsUndying() && previous == 1.0f && value < 1.0f)
        if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->RemovePowerupsByDef(this, "shared_momentum_full");
    return previous;
}

bool IsFirstMomentumTipShown()
{
    return GetGameObject().IsFirstMomentumTipShown();
}

void SetFirstMomentumTipShown(bool shown)
{
    GetGameObject().SetFirstMomentumTipShown(shown);
}

float CActor::AddSpecialMeter(float amount)
{
    if (amount >= 0.0f)
    {
        // Only a player's hero with the meter allowed and not yet full gains momentum.
        if (!TestState(kSSpecialAllowed) || GetTeam() != kFlagTeamHero || m_iPlayerSlot == -1 ||
            m_fSpecialMeter >= 1.0f)
            return m_fSpecialMeter;
        if (amount > 0.0f)
        {
            const StatCache* cache = GetStatCache();
            if (cache) amount = (amount + cache->momentumBonus) * cache->momentumScale;
            if (IsAiControlled()) amount *= 0.25f;
        }
    }
    float value = m_fSpecialMeter + amount;
    value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    const float previous = SetSpecialMeter(value);
    if (value > previous && IsSpecialMeterReady() && !IsFirstMomentumTipShown())
    {
        ScheduleFirstMomentum(1.0f);
        SetFirstMomentumTipShown(true);
    }
    return previous;
}

bool CActor::IsSpecialMeterReady() const
{
    if (IsDead() || !TestState(kSSpecialAllowed) || m_fSpecialMeter < 1.0f) return false;
    // Not while the zone holds gameplay.
    if (GetMap().IsCombatLocked()) return false;
    // Nor during a conversation, nor while a player driving one of the party is busy.
    CGame& game = GetGameObject();
    if (game.IsScreenDimOn()) return false;
    uint32_t party[CGame::kPlayers];
    const int32_t count = game.GetHeroes(party, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        const CActor* member = AsActor(GetEntityChecked(party[i]));
        if (member && member->GetPlayerIndex() >= 0 && game.IsPlayerBusy(member->GetPlayerIndex()))
            return false;
    }
    // And only when the current move lets a special interrupt it.
    return !m_pNode || m_pNode->AllowsInterruption(6, const_cast<CActor*>(this));
}

float CActor::GetEnergy() const
{
    // Every actor reports its maximum while the running course's unlimited-energy
    // switch is on.
    if (GetSimulator().IsInfiniteEnergyOn()) return GetMaxEnergy();
    // The team follows the team switch: a switched enemy is on the hero side.
    if (GetTeam() == kFlagTeamHero && GetCheats().IsCheatOn(1, true)) return GetMaxEnergy();
    return CPhysicalEntity::GetEnergy();
}

void CActor::Settle(int32_t reason)
{
    if (!IsDead())
    {
        CPhysicalEntity::DropToFloor(reason);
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
