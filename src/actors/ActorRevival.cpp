// Bringing a downed actor back beside the first living hero, and the actor's reaction
// to changed stats: its health and energy limits and its animation's playback speed.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kRevivalEffect = 13;
constexpr int32_t kRevivalSound = 15;

// The first hero of the list that is a living actor; null when there is none.
CActor* FirstLivingHero()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* hero = GetActor(heroes[i]); hero && hero->IsAlive()) return hero;
    return nullptr;
}
} // namespace

void CActor::Resurrect(bool withEffects)
{
    CActor* hero = FirstLivingHero();
    if (!hero) return;
    if (m_pNode) ExitCurrentNode();
    m_pNextNode = FindNode("");
    m_iNodeArg = 0;

    SetHealth(m_pRecord ? m_pRecord->ComputeMaxHealth(false, this, nullptr) : GetMaxHealth(), true);
    SetEnergy(m_pRecord ? m_pRecord->ComputeMaxEnergy(false, this, nullptr) : GetMaxEnergy());

    SetBitB(kBDeathFired, false);
    SetEntityFlag(kFlagNoClip, false);
    MoveAttached();
    SetEntityFlag(kFlagNoCollide, false);
    MoveAttached();
    SetEntityFlag(2, false);
    SetEntityFlag(15, true);
    SetEntityFlag(16, true);
    ApplyVisible(true);
    StartSkinEffect();
    m_fDeathTime = 0.0f;

    SVec3 snapped;
    if (SnapPointToPathGrid(hero->GetOrigin(), snapped))
    {
        SetOrigin(snapped);
        SetOrigin({snapped.x, snapped.y, std::fmax(hero->GetOrigin().z, GetOrigin().z)});
        SetStanding(0);
        Settle(0);
    }

    const char* nodeName = "idle";
    if (withEffects)
    {
        ICombatSystem& combat = GetCombatSystem();
        const SVec3 at = GetOrigin();
        PlayEffect(combat.GetEffectId(kRevivalEffect), 0, nullptr, &at, nullptr, 0, nullptr, nullptr, -1, nullptr,
                   0.0f, 1.0f);
        PlaySound(combat.GetSoundId(kRevivalSound), 1.0f);
        nodeName = FindNode("resurrect_v") ? "resurrect_v" : "getuponfront";
    }
    ChangeNode(FindNode(nodeName), true, -1);

    ScheduleTeamPowerupUpdate(0.0f);
    SetState(kSResurrectPending, false);
    if (m_pRecord && m_pRecord->m_pStats)
    {
        m_pRecord->m_pStats->ClearStoredState(false);
        m_pRecord->m_pStats->SetReviveCountdown(0.0f);
    }
}

void CActor::OnStatsChanged(int32_t reason)
{
    // Reason 0: the stat cache was summed again; any other reason (a record applied to
    // its actors) refreshes the limits at once.
    const bool force = reason != 0;
    const StatCache* c = m_pStatCache;
    if (m_pRecord && !IsUndying() && !IsLimitRefreshOff())
    {
        if (!GetMenuMgr().IsAnyMenuActive() && !force)
        {
            // Maximum health and energy follow the cache; the check is scheduled only
            // when a field they are made of changed.
            bool changed = c != nullptr;
            if (c)
            {
                // Compared by their bits, one field at a time: a copy of the fields read
                // in wider pieces would wait for the narrower stores that made them.
                uint32_t differ = 0;
                auto note = [&](int32_t i, const float& field)
                {
                    uint32_t now, was;
                    std::memcpy(&now, &field, sizeof(now));
                    std::memcpy(&was, &m_afLimitInputs[i], sizeof(was));
                    differ |= now ^ was;
                    std::memcpy(&m_afLimitInputs[i], &now, sizeof(now));
                };
                note(0, c->maxHealthBonus);
                note(1, c->maxHealthScale);
                note(2, c->maxEnergyBonus);
                note(3, c->maxEnergyScale);
                note(4, c->bodyBonus);
                note(5, c->bodyScale);
                note(6, c->mindBonus);
                note(7, c->mindScale);
                note(8, c->traitsBonus);
                note(9, c->traitsScale);
                changed = differ != 0;
            }
            if (changed) ScheduleHealthEnergyCheck(0.0f);
        }
        else
            RefreshHealthEnergyLimits();
    }
    if (IsUndying() || !m_pNode) return;
    const float speed = ComputeAnimSpeed(m_pNode);
    const float now = GetGameTime();
    if (CModelActor* model = GetModelActor()) model->SetSpeed(speed, now);
    const uint32_t linkedHandle = Extras().m_uLinkedActor;
    CActor* linked = linkedHandle ? GetActor(linkedHandle) : nullptr;
    if (CModelActor* model = linked && linked != this ? linked->GetModelActor() : nullptr)
        model->SetSpeed(speed, now);
}
