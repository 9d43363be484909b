// An actor's death: the weapon drop, the burst of a badly beaten enemy, the kill count of
// the player who made it, the brain's notice, the hand-over of a lost hero or the game
// over, the corpse limit and the death node; the revival of fallen allies nearby and the
// drop of everything an actor is doing.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/IAI.h"
#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/Scheduler.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "powerups/EntityPowerups.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kKillsStatistic = 9;
constexpr int32_t kMaxCorpses = 5;
constexpr int32_t kFlagResurrectableCorpse = 33;
constexpr float kReviveRadius = 480.0f;
constexpr int32_t kBurstSound = 24;
constexpr int32_t kBurstEffect = 7;
constexpr float kReviveCountdown = 300.0f;

// The game over the last hero's death asked for: one proxy for the whole game, with the
// time it is due (for tests) and the code.
CEventArgs<CActor, EGameOver, int32_t> g_gameOver;
float g_fGameOverDue = 0.0f;

bool IsHostileToHeroes(const CActor& actor)
{
    const int32_t team = actor.GetTeam();
    const bool switched = (actor.GetStateByte() & kStateTeamSwitched) != 0;
    return ((team == kFlagTeamEnemy || team == kFlagTeamAltEnemy) && !switched) || (team == kFlagTeamHero && switched);
}

bool AnyHeroAlive()
{
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* hero = GetActor(heroes[i]); hero && hero->IsAlive()) return true;
    return false;
}

bool IsRemovableCorpse(CActor* actor)
{
    return actor->IsDead() && (actor->GetStateA() & CPhysicalEntity::kARemoveOnDeath);
}

// Keep-alive frames while a long walk runs during a load; inside a game frame's update
// the frame is already being drawn, and drawing another from the middle of it would step
// the window in the middle of the world's update.
void KeepAlive()
{
    if (GetMap().IsLoading()) GetClient()->RenderFrame(0);
}

void RemoveCorpse(CActor* corpse)
{
    corpse->Remove(nullptr, 0.0f, true);
}
} // namespace

float GetScheduledGameOverTime(int32_t* code)
{
    if (code) *code = g_gameOver.m_value;
    return g_fGameOverDue;
}

void CActor::ScheduleGameOver(float delay, int32_t code)
{
    if (GetSimulator().IsCourseActive()) return;
    GetHud().SetGameOverCountdown(0.75f * delay);
    g_gameOver.m_value = code;
    g_fGameOverDue = GetGameTime() + delay;
    ScheduleEvent(&g_gameOver, delay);
    GetGameObject().SetStateFlag1(true);
}

void CActor::OnEvent(const EGameOver&, int32_t code)
{
    CGame& game = GetGameObject();
    if (game.GetStateFlag0()) return;
    game.SetStateFlag0(true);
    if (GetSimulator().IsCourseActive()) return;
    // An open popup goes first: the game over waits a second more.
    if (!GetPopupDialog().IsOpen())
    {
        g_fGameOverDue = 0.0f;
        game.GameOver(code);
        return;
    }
    game.SetStateFlag0(false);
    ScheduleGameOver(1.0f, code);
}

void CActor::Die(uint32_t killer, bool mayBurst)
{
    if (TestState(kSResurrectPending))
    {
        if (m_fHealth > -30000.0f) return;
        // A forced death cancels the pending resurrection: its value and bit are cleared.
        SetState(kSResurrectPending, false);
        m_resurrectEvent.SetValue(CActorResurrectArgs{});
    }
    // The events of the node the actor was in let go of it.
    OnActorDiesForEvents(this);
    // A teleport mark's hiding ends with the actor's death.
    ReleaseTeleportHiding(this);
    // A body can be hit for 2 s after its death and every hit comes back here: the kill,
    // the weapon drop, the brain's notice and the hand-over belong to the first death only.
    const bool first = m_fDeathTime < 1.0f;
    CActor* killerActor = GetActor(killer);
    if (first)
    {
        // A weapon picked up in the world goes back where it lay; a hero of the roster
        // drops its own in front of it.
        if (HasWorldWeapon())
            DropWeapon(GetWeaponDropPoint(), {0.0f, 0.0f, 0.0f}, false, false);
        else if (GetTeam() == kFlagTeamHero && GetCurrentWeapon() >= 0 && m_pRecord)
            DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    }
    bool burst = false;
    const int32_t team = GetTeam();
    const bool deathNode = m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->GetDeathNode()[0];
    if (mayBurst && (team == kFlagTeamEnemy || team == kFlagTeamAltEnemy) && m_fHealth < -m_fMaxHealth && !deathNode)
    {
        ICombatSystem& combat = GetCombatSystem();
        combat.PlayHitSound(kBurstSound, nullptr, GetOrigin(), 0.0f, 1.0f);
        const uint32_t effect = combat.GetEffectId(kBurstEffect);
        const int32_t variant = RandomInt(1, 4, true);
        if (effect)
            PlayEffect(effect, uint32_t(variant), nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f,
                       1.0f);
        Remove(nullptr, 0.001f, false);
        burst = true;
    }
    if (first && killerActor && IsHostileToHeroes(*this) && killerActor->GetTeam() == kFlagTeamHero &&
        !killerActor->IsAiControlled() && killerActor->GetPlayerIndex() >= 0)
    {
        CProfileInfo& profile = GetProfileInfo();
        const int32_t slot = killerActor->GetPlayerIndex();
        profile.SetPlayerFloat(slot, kKillsStatistic,
                               std::trunc(profile.GetPlayerFloat(slot, kKillsStatistic) + 1.0f));
    }
    if (first)
    {
        if (m_pRecord && GetSimulator().IsCourseActive())
        {
            // The killer's place among the heroes, when it is one.
            int32_t heroIndex = -1;
            uint32_t heroes[CGame::kPlayers];
            const int32_t count = GetGameObject().GetHeroes(heroes, -1);
            for (int32_t i = 0; killerActor && i < count && heroIndex < 0; ++i)
                if (heroes[i] == killerActor->GetHandle()) heroIndex = i;
            GetSimulator().OnCharacterDefeated(int32_t(m_pRecord->m_uTableIndex),
                                               killerActor ? killerActor->GetPlayerIndex() : 0, m_uHandle,
                                               heroIndex);
        }
        m_fDeathTime = GetGameTime();
        SetBitB(kBDeathFired, true);
        if (m_pStatCache) MarkPowerupStatsDirty(this);
    }
    // A body the actor holds is let go from the hand.
    ReleaseHeldActor();
    if (first && IsAiControlled()) GetAi().OnActorDied(GetBrain(), killer);
    // The hero a player drives now, which after a hand-over is no longer the player's
    // hero of the list.
    const uint32_t driven = m_iPlayerSlot >= 0 ? GetPlayerActor(m_iPlayerSlot) : 0;
    if (first && m_iPlayerSlot >= 0 &&
        (driven ? driven == m_uHandle : GetGame()->GetPlayerHeroName(m_iPlayerSlot) == m_uHandle))
    {
        // The player takes another living hero, which becomes the lead hero and the lead the
        // AI remembers; every brain is then refreshed for it. (The lead is recorded, not
        // chosen again: a new choice would hand the player a hero of its own.)
        if (const uint32_t next = StartPlayerControl(kFlagTeamHero, m_iPlayerSlot))
        {
            GetGameObject().SetLeadHero(next);
            GetAi().RememberLeadHero(next);
            if (next == GetAi().GetRememberedLeadHero()) GetAi().RefreshAllBrains();
        }
        if (!AnyHeroAlive())
        {
            CInput& input = GetInput();
            // The menus after the lost game are driven by the secondary controller.
            GetMenuMgr().SetMenuController(input.GetSecondaryController());
            input.SetPrimaryController(input.GetSecondaryController());
            ScheduleGameOver(3.0f, 0);
        }
    }
    if (!burst)
    {
        const bool heroSide = IsHeroSide();
        if (!GetSimulator().IsCourseActive() || heroSide)
        {
            LimitCorpses(false, false);
        }
        else
        {
            const float f = IsAiControlled() ? 1.0f : 3.0f;
            SetBitA(kARemoveOnDeath, true);
            Remove(this, f + 2.1f, false);
            FadeOut(2.0f, f);
        }
        if (deathNode)
            if (CCombatNode* node = FindNode(handle_str<3>(m_pRecord->m_pStats->GetDeathNode())))
                ChangeNode(node, true, -1);
    }
    SetHintType(0);
    SetFlying(false);
    if (GetSimulator().IsCourseActive()) return;
    // A fallen hero waits out its revive countdown, except in a co-op game of two or more.
    IStatsData* stats = m_pRecord ? m_pRecord->m_pStats : nullptr;
    const bool coop = GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() >= 2;
    if (stats && !coop && stats->GetReviveCountdown() <= 0.0f && !stats->IsTimerExpired())
        stats->SetReviveCountdown(kReviveCountdown);
    NotifyStatsOfDeath();
}

void CActor::NotifyStatsOfDeath()
{
    if (m_pRecord && m_pRecord->m_pStats) m_pRecord->m_pStats->OnDeath();
}

bool CActor::LimitCorpses(bool removeOne, bool allowLiveSpare)
{
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    if (!query) return false;
    const SVec3* eye = GetCamera().GetEye();
    const SVec3 camera = eye ? *eye : SVec3{0.0f, 0.0f, 0.0f};
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(camera, 7u));
    const int32_t count = order ? order->GetCount() : 0;
    CActor* oldest = nullptr;
    CActor* kept = nullptr;
    CActor* spare = nullptr;
    int32_t corpses = 0;
    // The order runs nearest first: walk it from the farthest.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (i != count - 1) KeepAlive();
        CActor* actor = AsActor(order->GetEntity(i));
        if (!actor) continue;
        if (IsRemovableCorpse(actor))
        {
            if (actor->TestFlag(kFlagResurrectableCorpse))
            {
                if (!kept) kept = actor;
            }
            else if (!oldest || actor->GetDeathTime() < oldest->GetDeathTime())
                oldest = actor;
            if (removeOne && oldest)
            {
                RemoveCorpse(oldest);
                ReleaseOrder(order);
                ReleaseQuery(query);
                return true;
            }
            if (!removeOne && ++corpses >= kMaxCorpses + 1)
            {
                CActor* gone = oldest ? oldest : kept;
                if (gone == kept && kept)
                {
                    kept->SetFlagBit(kFlagResurrectableCorpse, false);
                    kept->PublishFlags();
                    kept = nullptr;
                }
                if (gone) RemoveCorpse(gone);
                corpses = kMaxCorpses;
                oldest = nullptr;
            }
        }
        else if (actor->IsAlive() && actor->TestFlag(kFlagSmartEnt))
            spare = actor;
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
    if (!removeOne) return false;
    if (kept)
    {
        kept->SetFlagBit(kFlagResurrectableCorpse, false);
        kept->PublishFlags();
        RemoveCorpse(kept);
        return true;
    }
    if (spare && allowLiveSpare)
    {
        RemoveCorpse(spare);
        return true;
    }
    return false;
}

bool CActor::ResurrectNearbyDead(bool checkOnly, uint32_t argument)
{
    const int32_t limit = RandomInt(0, 1, true);
    const int32_t pattern = GetPatternStat();
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, m_uHandle);
    if (!query) return false;
    query->CombineTypeBits(kQueryKeep, kFlagResurrectableCorpse);
    query->FilterSphere(m_vOrigin, kReviveRadius, 0, true);
    const CSortOrder inSlotOrder;
    CStaticOrder* order = CreateOrder(*query, inSlotOrder);
    const int32_t count = order ? order->GetCount() : 0;
    if (!checkOnly)
    {
        const float now = GetGameTime();
        int32_t brought = 0;
        for (int32_t i = 0; i < count && brought < limit + 1; ++i)
        {
            CActor* corpse = AsActor(order->GetEntity(i));
            if (!corpse || corpse == this) continue;
            const int32_t theirs = corpse->GetPatternStat();
            const bool qualifies = (pattern != 2 && pattern != 3) || (pattern == 3 && theirs == 2) || theirs == 1;
            const float dead = now - corpse->GetDeathTime();
            if (!qualifies || dead < 2.5f || dead > float(corpse->GetRemoveDelay()) - 0.6f) continue;
            corpse->ScheduleResurrection(float(brought) * 0.5f, int32_t(argument), 0.5f, 1, nullptr, false);
            ++brought;
        }
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
    return count > 0;
}

void CActor::AbortActions()
{
    ExitCurrentNode();
    // An interrupted move gives back what a teleport mark's hiding took.
    ReleaseTeleportHiding(this);
    // A body the actor holds is let go from the hand.
    ReleaseHeldActor();
    SetFlying(false);
    SetState(kSGunMode, false);
}
