// The running course: the per-frame update with the hero hand-over, the villain
// encounter, the frame step (intro, danger time, pause compensation, end tests and the
// end sequence), the enemy spawners, the take-over of enemies in a hero course and the
// points shown on the HUD.
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/Query.h"
#include "core/Command.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Squared, so every limit compared with it must be squared as well: 32400 below stands for 180
// units and 360000 for 600.
float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Does not return null: character 0 or an id without an entry gives "", which Spawn tests through
// name[0] before it creates anything.
const char* EntryName(uint16_t character)
{
    const handle_str<0>* name = character ? GetCharacters().GetEntryName(int16_t(character)) : nullptr;
    return name ? name->c_str() : "";
}

// Whether the players are held: a popup, a menu or a control lock of all players.
bool PlayersInterrupted()
{
    return GetPopupDialog().IsOpen() || GetGameObject().LogEntities(-1);
}

// Nothing but the target lies on the segment between the two entities' centres.
bool ClearLine(CActor* from, CActor* to)
{
    SVec3 a, b;
    from->GetCenter(a);
    to->GetCenter(b);
    CStaticQuery* query = CreateQueryAll(from->GetHandle());
    // Without a query the line counts as blocked, so a caller waits rather than acting on an
    // untested line. From here on the query has to be released before returning.
    if (!query) return false;
    const uint32_t hit = query->TraceSegment(a, b, {1.0f, 1.0f, 1.0f});
    // A hit on the target itself does not block, since the segment ends at its centre. World
    // geometry is asked for separately because it blocks even when no other entity was hit.
    const bool blocked = (hit && hit != to->GetHandle()) || query->HasWorldHit();
    ReleaseQuery(query);
    return !blocked;
}

// A handle that no longer resolves counts as not living, so a kSingle spawner is free again once
// its actor is gone from the world.
bool IsLivingActor(uint32_t handle)
{
    const CActor* a = GetActor(handle);
    return a && !a->IsDead();
}
} // namespace

// Runs one frame of an active course. The villain encounter comes before the frame step, and the
// spawners, the take-over and the shown points run only while the frame step reports that the
// course goes on.
void CSimulator::Update()
{
    if (!IsCourseActive() || IsCoursePending()) return;
    if ((m_uFlags & kSummaryResponse) && !GetNetMenuManager().IsMenuPaused())
    {
        // The flag is cleared before the command runs, so one request sends one response.
        SetFlag(kSummaryResponse, false);
        GetCommand().Execute("simsummaryresponse 1");
    }
    if (!ReadyToRun()) return;
    if (!m_state.m_villainConversation.empty()) RunVillainEncounter();
    if (RunFrameStep()) return;
    ProcessSpawners();
    // Step 0 with player -1 checks all four player slots: a living actor close enough is kept, and
    // a missing, dead or distant one is replaced.
    if (HasCourseHero()) RunTakeOver(0, -1);
    // The shown points approach the points.
    SSimulatorCourseState& s = m_state;
    const float points = float(s.m_uPoints);
    if (s.m_fShownPoints != points)
    {
        // The step is a speed: five times the gap, but at least 25 points per unit of time. A gap
        // of 100 gives 500, so a frame of 0.02 adds 10 points; a gap of 2 would give 10 and is
        // raised to 25, adding 0.5.
        float step = (points - s.m_fShownPoints) * 5.0f;
        if (step > -25.0f && step < 25.0f) step = step < 0.0f ? -25.0f : 25.0f;
        float shown = s.m_fShownPoints + GetGameObject().GetFrameTime() * step;
        // The minimum speed could carry the value past the target in the last frame, and it would
        // then swing around it. Clamping in the direction of travel ends exactly on the points.
        if ((step > 0.0f && shown > points) || (step < 0.0f && shown < points)) shown = points;
        s.m_fShownPoints = shown;
    }
}

// Waits for a hero under player control to come within 180 units of the villain with a clear line,
// then starts the conversation once. A villain that has not spawned yet leaves everything as it
// is, and the next update tries again.
void CSimulator::RunVillainEncounter()
{
    SSimulatorSpawner* villainSpawner = m_state.m_pVillain;
    CActor* villain = villainSpawner ? GetActor(villainSpawner->m_uLiveEntity) : nullptr;
    if (!villain) return;
    const float now = GetGameObject().GetGameTime();
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero || hero->IsAiControlled()) continue;
        // Any hit time from 0 up to now passes, however old; one below zero or later than now
        // rules the hero out.
        const float lastHit = hero->GetLastHitTime();
        if (lastHit > now || lastHit < 0.0f) continue;
        if (DistanceSquared(hero->GetOrigin(), villain->GetOrigin()) >= 32400.0f) continue;
        if (!ClearLine(hero, villain)) continue;
        GetConversationSystem().StartConversation(m_state.m_villainConversation.c_str(), hero, villain);
        // Emptying the text marks the encounter as done: Update stops calling this method, and
        // ProcessSpawners starts to hold back ordinary spawners while the villain exists. It must
        // follow StartConversation, which is given this string's buffer.
        m_state.m_villainConversation.assign("");
        // This and the next call reverse the state SetUpSpawnedEntity gave the waiting villain:
        // invulnerability goes from -1 to 0 and the hold argument from false to true.
        villain->SetInvulnerable(0.0f);
        GetAi().SetHoldAI(villain->GetBrain(), true, 0.0f);
        return;
    }
}

// Returns true while the end sequence runs or when the course ends in this frame, which makes
// Update skip the rest. A nonzero m_fEndTime, set by StopCourse, is the sign of the end sequence.
bool CSimulator::RunFrameStep()
{
    SSimulatorCourseState& s = m_state;
    CGame& game = GetGameObject();
    const float now = game.GetGameTime();
    if (s.m_fEndTime != 0.0f)
    {
        // Nothing is shown until the end time has passed; until then each update stops here.
        if (now <= s.m_fEndTime) return true;
        const bool won = (s.m_uRunFlags & SSimulatorCourseState::kRunWon) != 0;
        CConversationSystem& talks = GetConversationSystem();
        // One stage starts per update: epilogue, outro, then the results. Each text is emptied
        // when used, so a later update falls through to the next stage. A lost course goes
        // straight to the results.
        if (won && !s.m_epilogueConversation.empty())
        {
            talks.StartConversation(s.m_epilogueConversation.c_str(), GetEntity(CSimulatorWorld::FirstPlayerHero()),
                                    nullptr);
            s.m_epilogueConversation.assign("");
        }
        else if (won && !s.m_outro.empty() && !talks.IsActive())
        {
            GetPopupDialog().ShowTimed(s.m_outro.c_str(), -1.0f, 0, false);
            s.m_outro.assign("");
        }
        else if (!GetMenuMgr().IsAnyMenuActive() && !talks.IsActive())
        {
            // This stage is reached on every update once the texts are used up; the menu test
            // above keeps it from requesting the summary again while a menu is active.
            GetLoadingImage();
            BuildResultsText();
            GetMenuMgr().RequestMenu("sparhall_summary", "");
        }
        return true;
    }
    // The amount is added per update and per active entity, not scaled by frame time: three active
    // entities over 100 updates add 0.3. Spawners with a danger level wait for this sum in
    // IsSpawnerHeldBack. A limit of 0 turns the counting off.
    if (s.m_fDangerLimit != 0.0f)
        for (int32_t i = 0; i < s.m_danger.m_iCount; ++i)
        {
            CEntity* e = GetEntity(s.m_danger.m_auItems[i]);
            if (e && e->TestFlag(kDangerActiveFlag)) s.m_fDangerTime += 0.001f;
        }
    // The intro also advances one stage per update: text, conversation, objective. Setting
    // m_fIntroTime to 0 at the last stage keeps this block from running again.
    if (s.m_fIntroTime != 0.0f && now >= s.m_fIntroTime)
    {
        if (!s.m_intro.empty())
        {
            game.SetGameSpeed(0.3f, 0.1f);
            GetPopupDialog().ShowTimed(s.m_intro.c_str(), -1.0f, 0, false);
            s.m_intro.assign("");
        }
        else if (!s.m_introConversation.empty())
        {
            GetConversationSystem().StartConversation(s.m_introConversation.c_str(),
                                                      GetEntity(CSimulatorWorld::FirstPlayerHero()), nullptr);
            s.m_introConversation.assign("");
        }
        else if (!GetConversationSystem().IsActive())
        {
            s.m_fIntroTime = 0.0f;
            if (!s.m_objective.empty()) GetPopupDialog().ShowTimed(s.m_objective.c_str(), -1.0f, 0, false);
        }
    }
    if (!PlayersInterrupted() && GetHud().IsPlayInputAllowed())
        s.m_fLastFrameTime = 0.0f;
    else
    {
        // While the players are held, the start time moves forward with the clock, so the time
        // since the start stands still. The first held frame only records the time: held frames at
        // 10.0, 10.1 and 10.2 move the start by 0.2. A zero m_fLastFrameTime means the previous
        // frame was not held.
        if (s.m_fLastFrameTime != 0.0f) s.m_fStartTime += now - s.m_fLastFrameTime;
        s.m_fLastFrameTime = now;
    }
    // Both tests stop the course when they end it.
    if (CheckCourseWon()) return true;
    // Reached only if the course was not won, so a frame that meets both tests counts as won.
    return CheckCourseOver();
}

// Stops the enemies' brains and animations, and starts the end sequence by setting m_fEndTime.
// From the next update on, RunFrameStep returns early, so no more enemies are spawned while the
// delay of 1 runs.
void CSimulator::StopCourse()
{
    CSimulatorWorld world;
    CActor* enemies[CSimulatorWorld::kMaxActors];
    const int32_t n = world.GatherEnemies(enemies);
    for (int32_t i = 0; i < n; ++i)
    {
        GetAi().SetBrainActive(enemies[i]->GetBrain(), false);
        enemies[i]->StopModelAnim(false);
    }
    CGame& game = GetGameObject();
    m_state.m_fEndTime = game.GetGameTime() + 1.0f;
    game.LockControls(4.0f, -1);
    game.SetGameSpeed(0.3f, 2.0f);
    m_bInfiniteEnergy = false;
}

// Takes each spawner through its cycle: set up the actor made earlier, shift or check the timer,
// then spawn if due. The order inside the loop matters, because the set-up and the ready test
// share m_fNextCheckTime.
void CSimulator::ProcessSpawners()
{
    SSimulatorCourseState& s = m_state;
    CGame& game = GetGameObject();
    const float now = game.GetGameTime();
    const bool first = (s.m_uRunFlags & SSimulatorCourseState::kRunFirstUpdate) != 0;
    // True once the villain is in the world and his conversation has started or there was none.
    // While it holds, only kAttackProtect spawners are processed.
    const bool villainHeld =
        s.m_pVillain && GetActor(s.m_pVillain->m_uLiveEntity) && s.m_villainConversation.empty();
    // In a comic mission the spawn timers stand while its hero is below half health.
    bool hold = !GetHud().IsPlayInputAllowed();
    if (const char* heroName = GetHeroName(); heroName && heroName[0])
        if (const CActor* hero = CSimulatorWorld::FindHeroByCharacter(GetCurrentCourse()->m_uHero))
            hold = hold || hero->GetHealth() < 0.5f * hero->GetMaxHealth();
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
    {
        SSimulatorSpawner& sp = s.m_aSpawners[i];
        // The first update gives each spawner without a slot its first delay; one that its
        // switch, its count or its triggers hold back waits for its ready test instead.
        if (first && sp.m_uSlot == 255)
        {
            if (!IsSpawnerHeldBack(sp)) ScheduleSpawn(sp, now);
            continue;
        }
        // The skip also covers the set-up and the timers below. A spawn time that passes meanwhile
        // is not moved, so that spawner is due as soon as the villain is gone.
        if (villainHeld && !(sp.m_uFlags & SSimulatorSpawner::kAttackProtect)) continue;
        // This must come before IsSpawnerReady, which moves m_fNextCheckTime one second on for an
        // unscheduled spawner; the other way round, the set-up would keep being put off. Example:
        // a spawner checked at 10 with no delay spawns at 10 and is set up from 11 on; with a
        // delay of 3 it spawns at 13 and is set up in the next processed update.
        if ((sp.m_uFlags & SSimulatorSpawner::kSetupPending) && sp.m_uLiveEntity &&
            now >= sp.m_fNextCheckTime)
            SetUpSpawnedEntity(sp);
        // Adding the frame time keeps the remaining wait constant while the hold lasts.
        if (sp.m_fSpawnTime != 0.0f && hold) sp.m_fSpawnTime += game.GetFrameTime();
        if (!IsSpawnerReady(sp, now)) continue;
        if (Spawn(sp, 0.0f))
            if (CActor* a = GetActor(sp.m_uLiveEntity)) a->SetCourseSlot(uint8_t(i));
    }
    // Cleared after the loop, so that every spawner sees the same first update.
    s.m_uRunFlags = uint8_t(s.m_uRunFlags & ~SSimulatorCourseState::kRunFirstUpdate);
}

// A maximum of 0 means a fixed delay, not a range down to zero: minimum 5 and maximum 0 gives
// exactly now + 5, while 5 and 10 gives a time between now + 5 and now + 10.
void CSimulator::ScheduleSpawn(SSimulatorSpawner& sp, float now)
{
    if (sp.m_uDelayMax == 0)
        sp.m_fSpawnTime = now + float(sp.m_uDelayMin);
    else
        sp.m_fSpawnTime = now + RandomFloatRange(float(sp.m_uDelayMin), float(sp.m_uDelayMax), true);
}

// Not a pure test: a spawn time of 0 means unscheduled, and such a spawner is checked here at most
// once a second and given a time when nothing holds it back. Once scheduled, the conditions are
// not looked at again before it spawns.
bool CSimulator::IsSpawnerReady(SSimulatorSpawner& sp, float now)
{
    const SSimulatorCourseState& s = m_state;
    if (sp.m_fSpawnTime == 0.0f && now >= sp.m_fNextCheckTime && s.m_spawnPoints.m_iCount > 0)
    {
        sp.m_fNextCheckTime = now + 1.0f;
        if (!IsSpawnerHeldBack(sp)) ScheduleSpawn(sp, now);
    }
    return sp.m_fSpawnTime != 0.0f && now >= sp.m_fSpawnTime;
}

// One unmet condition is enough to hold a spawner back. A threshold of 0 switches its condition
// off, and a count of 0 means no limit on the number of spawns. With a kill count of 10, the
// spawner is blocked at 9 kills and free at 10.
bool CSimulator::IsSpawnerHeldBack(const SSimulatorSpawner& sp) const
{
    const SSimulatorCourseState& s = m_state;
    bool blocked = !(sp.m_uFlags & SSimulatorSpawner::kEnabled);
    blocked = blocked || (sp.m_uCount != 0 && sp.m_uSpawned >= sp.m_uCount);
    blocked = blocked || ((sp.m_uFlags & SSimulatorSpawner::kSingle) && IsLivingActor(sp.m_uLiveEntity));
    blocked = blocked || (sp.m_fDangerLevel != 0.0f && sp.m_fDangerLevel > s.m_fDangerTime);
    blocked = blocked || (sp.m_uProtectCount && s.m_uProtectLost < sp.m_uProtectCount);
    blocked = blocked || (sp.m_uDestroyCount && s.m_uDestroyed < sp.m_uDestroyCount);
    blocked = blocked || (sp.m_uKillCount && s.m_uKills < sp.m_uKillCount);
    for (int32_t t = 0; t < sp.m_iDeathTriggerCount && !blocked; ++t)
    {
        // All triggers have to be met, and the loop ends at the first that is not. A character
        // outside the table counts as 0 defeats, so its trigger stays unmet unless it asks for 0.
        const SSimulatorSpawner::SPair& trigger = sp.m_aDeathTriggers[t];
        const uint16_t defeats =
            trigger.m_uCharacter < SSimulatorCourseState::kMaxCharacters ? s.m_auDefeats[trigger.m_uCharacter] : 0;
        blocked = defeats < trigger.m_uCount;
    }
    return blocked;
}

// Picks a random spawn point and creates the actor there; returns true only if an actor was made.
// The limit is a squared distance from the reference position: with a slot it is the greatest
// allowed, without one the distance a point must exceed. 0 means no limit in the first case and
// 100000, about 316 units, in the second.
bool CSimulator::Spawn(SSimulatorSpawner& sp, float limit)
{
    SSimulatorCourseState& s = m_state;
    IWorld* world = GetWorld();
    if (!world) return false;
    const SVec3 reference = CSimulatorWorld::ReferencePosition();
    uint32_t candidates[50];
    int32_t count = 0;
    if (sp.m_uSlot != 255)
    {
        // Several markers may share the slot's id; each is a candidate. The slot mask is not
        // consulted here, only for spawners without a slot.
        for (int32_t i = 0; i < s.m_spawnPoints.m_iCount && count < 50; ++i)
        {
            const uint32_t h = s.m_spawnPoints.m_auItems[i];
            CEntity* e = world->GetEntity(h);
            if (!e || CSimulatorWorld::MarkerId(h) != sp.m_uSlot) continue;
            if (limit > 0.0f && DistanceSquared(e->GetOrigin(), reference) > limit) continue;
            candidates[count++] = h;
        }
    }
    else
    {
        const float beyond = limit > 0.0f ? limit : 100000.0f;
        uint32_t nearest = 0;
        float nearestDistance = 0.0f;
        for (int32_t i = 0; i < s.m_spawnPoints.m_iCount; ++i)
        {
            const uint32_t h = s.m_spawnPoints.m_auItems[i];
            CEntity* e = world->GetEntity(h);
            const int32_t id = CSimulatorWorld::MarkerId(h);
            // Ids 5 to 28 map to bits 0 to 23, so id 7 is bit 2. The range test has to come first,
            // as a smaller id would give a negative shift.
            if (!e || id < 5 || id > 28 || !((s.m_uSpawnSlotMask >> (id - 5)) & 1u)) continue;
            const float d = DistanceSquared(e->GetOrigin(), reference);
            if (d <= beyond) continue;
            if (!nearest || d < nearestDistance)
            {
                nearest = h;
                nearestDistance = d;
            }
            if (count < 50 && CSimulatorWorld::InView(e->GetOrigin(), 120.0f)) candidates[count++] = h;
        }
        // The nearest enabled point is added even if it failed InView, so there is a choice
        // whenever any point lies far enough away. If it passed as well, it stands in the list
        // twice.
        if (nearest && count < 50) candidates[count++] = nearest;
    }
    if (count == 0)
    {
        sp.m_fSpawnTime += 1.0f;
        return false;
    }
    const uint32_t point = candidates[RandomInt(0, count - 1, true)];
    m_uLastSpawnPoint = point;
    CEntity* marker = world->GetEntity(point);
    const char* name = EntryName(sp.m_uCharacter);
    CActor* actor = marker && name[0]
                        ? AsActor(SpawnEntity(name, name, marker->GetOrigin(), marker->GetAngles(), 0))
                        : nullptr;
    if (!actor)
    {
        // Nothing could be made there: the spawner tries again a second later.
        sp.m_fSpawnTime = GetGameObject().GetGameTime() + 1.0f;
        return false;
    }
    // A "script" spawner's actor would take the spawn point's behaviour bits and path;
    // the course markers (player starts) carry neither, so it only comes without the
    // fade-in.
    if (!(sp.m_uFlags & SSimulatorSpawner::kScript)) actor->FadeIn(1.0f, 0.0f);
    actor->SetSmart((sp.m_uFlags & SSimulatorSpawner::kSmart) != 0);
    actor->PublishFlags();
    ++sp.m_uSpawned;
    // Back to unscheduled, so IsSpawnerReady begins a new round of checks for the next actor. The
    // pending flag set below leaves resistances, team and targets to SetUpSpawnedEntity in a later
    // update.
    sp.m_fSpawnTime = 0.0f;
    sp.m_uLiveEntity = actor->GetHandle();
    sp.m_uFlags |= SSimulatorSpawner::kSetupPending;
    if (sp.m_iPlayerSlot != -1) SetPlayerActor(sp.m_iPlayerSlot, actor->GetHandle());
    // With a connect limit and no kill limit the enemy cannot be allowed to die, so it becomes
    // undying. With a kill limit, or with a combo limit alone, its health is raised to the heroes'
    // average but never lowered.
    if (s.m_uConnectLimit)
    {
        if (!s.m_uKillLimit)
            actor->SetUndyingFlag(true);
        else if (s.m_fAverageHeroHealth > actor->GetMaxHealth())
        {
            actor->SetMaxHealth(s.m_fAverageHeroHealth);
            actor->SetHealth(s.m_fAverageHeroHealth);
            actor->SetForm(CActor::kFormCourseActor, true);
        }
    }
    else if (s.m_uComboLimit && s.m_fAverageHeroHealth > actor->GetMaxHealth())
    {
        actor->SetMaxHealth(s.m_fAverageHeroHealth);
        actor->SetHealth(s.m_fAverageHeroHealth);
        actor->SetForm(CActor::kFormCourseActor, true);
    }
    return true;
}

void CSimulator::SetUpSpawnedEntity(SSimulatorSpawner& sp)
{
    // Cleared before the lookup, so an actor that has already gone is not tried again on every
    // update.
    sp.m_uFlags = uint8_t(sp.m_uFlags & ~SSimulatorSpawner::kSetupPending);
    CActor* actor = GetActor(sp.m_uLiveEntity);
    if (!actor) return;
    SSimulatorCourseState& s = m_state;
    static const char* const kPowerups[] = {
        "shared_nograb",           "shared_75DamageResist",    "shared_50DamageResist",
        "shared_25DamageResist",   "shared_75DamageReduction", "shared_50DamageReduction",
        "shared_25DamageReduction"};
    for (int32_t bit = 0; bit < 7; ++bit)
        if (sp.m_uResistances & (1u << bit)) GiveNamedPowerup(actor, kPowerups[bit]);
    if (sp.m_uResistances & 0x80u) actor->SetUndyingFlag(true);
    if (sp.m_uResistances & 0x100u) GiveNamedPowerup(actor, "shared_fxaura");
    if (sp.m_uMoreFlags & SSimulatorSpawner::kNoAiDisable) actor->SetState(CActor::kSNoAiDisable, true);
    IAI& ai = GetAi();
    if (sp.m_uFlags & SSimulatorSpawner::kNeutral)
    {
        JoinCourseTeam(actor, kFlagTeamHero, true);
        actor->SetHintType(0);
        actor->SetMaxHealth(s.m_fAverageHeroHealth);
        actor->SetHealth(s.m_fAverageHeroHealth);
        actor->SetForm(CActor::kFormCourseActor, true);
        ai.SetHoldAI(actor->GetBrain(), sp.m_uAggression != 0, 0.0f);
    }
    else
        actor->SetHealth(actor->GetMaxHealth());
    // A villain with a conversation waits invulnerable until RunVillainEncounter lets him go. The
    // early return leaves out the target and aggression below.
    if ((sp.m_uFlags & SSimulatorSpawner::kVillain) && !s.m_villainConversation.empty())
    {
        actor->SetInvulnerable(-1.0f);
        ai.SetHoldAI(actor->GetBrain(), false, 0.0f);
        actor->SetForm(CActor::kFormCourseActor, true);
        return;
    }
    const int32_t team = actor->GetTeam();
    if (team == kFlagTeamNone || team == kFlagTeamHero) return;
    // From 99 up, the enemy is sent at a random hero instead of getting an aggression value. With
    // no hero present, neither is set.
    if (sp.m_uAggression >= 99)
    {
        CSimulatorWorld world;
        world.GatherHeroes();
        if (world.HeroCount() > 0)
        {
            CActor* target = world.Hero(RandomInt(0, world.HeroCount() - 1, true));
            ai.SetHoldAI(actor->GetBrain(), false, 0.0f);
            ai.SetBrainTarget(actor->GetBrain(), target->GetHandle(), true);
        }
    }
    else
        ai.SetBrainAggression(actor->GetBrain(), sp.m_uAggression);
}

// Changes two things: the mask bit, which decides whether spawners without a slot may use these
// points, and the first spawner bound to the slot. Enabling a spawner that has no live entity
// spawns at once, without the checks in IsSpawnerReady.
void CSimulator::SetSpawnSlotEnabled(uint32_t slot, bool enabled, bool remove)
{
    // The slot comes from a script: only 5..28 name a bit of the mask.
    if (!IsCourseActive() || slot < 5 || slot > 28) return;
    const uint32_t bit = 1u << (slot - 5);
    m_state.m_uSpawnSlotMask = enabled ? (m_state.m_uSpawnSlotMask | bit) : (m_state.m_uSpawnSlotMask & ~bit);
    for (int32_t i = 0; i < m_state.m_iSpawnerCount; ++i)
    {
        SSimulatorSpawner& sp = m_state.m_aSpawners[i];
        if (sp.m_uSlot != slot) continue;
        sp.m_uFlags = enabled ? uint8_t(sp.m_uFlags | SSimulatorSpawner::kEnabled)
                              : uint8_t(sp.m_uFlags & ~SSimulatorSpawner::kEnabled);
        if (!sp.m_uLiveEntity && enabled)
            Spawn(sp, 0.0f);
        else if (sp.m_uLiveEntity && remove)
        {
            if (IWorld* world = GetWorld()) world->RemoveEntity(sp.m_uLiveEntity);
            sp.m_uLiveEntity = 0;
        }
        return;
    }
}

// Returns true if the player steers an enemy or has just been given the first hero, and false if
// the input is left alone.
bool CSimulator::HandleTakeOverInput(int32_t player)
{
    CMultiplayer& players = GetMultiplayer();
    if (!players.IsControllerActive(player) || !HasCourseHero()) return false;
    IController* pad = GetInput().GetController(player);
    if (!pad) return false;
    const uint32_t pressed = pad->GetPressedMask();
    const uint32_t held = pad->GetActionMask();
    static const int32_t kDirections[] = {14, 16, 17, 15};
    int32_t heldCount = 0;
    for (int32_t d : kDirections)
        heldCount += (held >> d) & 1u;
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    CActor* first = count ? GetActor(heroes[0]) : nullptr;
    // Actors carry no switch lock of their own: an AI-controlled first hero is taken.
    if (first && first->IsAiControlled())
    {
        // The old actor must be released first: ReleaseActor sets the player's actor to 0 and
        // would wipe out the new handle if it ran afterwards.
        if (CActor* current = GetActor(GetPlayerActor(player)); current && current != first)
            ReleaseActor(player, current);
        first->SetPlayerIndex(player);
        SetPlayerActor(player, first->GetHandle());
        first->TakePlayerControl(0);
    }
    else
    {
        CActor* current = GetActor(GetPlayerActor(player));
        if (!current || current->GetTeam() == kFlagTeamHero) return false;
    }
    // Exactly one direction may be held, and it must also be in the pressed mask, so holding a
    // direction or pressing two does not keep switching. Bits 14 and 16 move forward through the
    // list, 15 and 17 back.
    if (heldCount == 1)
        for (int32_t d : kDirections)
            if ((pressed >> d) & 1u)
            {
                RunTakeOver(d == 14 || d == 16 ? 1 : -1, player);
                break;
            }
    return true;
}

// Undoes both sides of the link, the player's handle and the actor's player index, before the AI
// takes the actor back.
void CSimulator::ReleaseActor(int32_t player, CActor* actor)
{
    SetPlayerActor(player, 0);
    actor->SetPlayerIndex(-1);
    actor->ReturnToAI();
}

// Gives players an enemy to steer. Step 0 keeps a suitable actor or finds one; 1 and -1 move
// through the enemies ordered by distance from the course hero. It does nothing unless that hero
// is present and is undying or has health left.
void CSimulator::RunTakeOver(int32_t step, int32_t player)
{
    const SSimulatorCourse* course = GetCurrentCourse();
    CActor* hero = course ? CSimulatorWorld::FindHeroByCharacter(course->m_uHero) : nullptr;
    if (!hero || (!hero->IsUndying() && hero->GetHealth() <= 0.0f)) return;
    const int32_t from = player < 0 ? 0 : player;
    const int32_t to = player < 0 ? 3 : player;
    CMultiplayer& players = GetMultiplayer();
    for (int32_t p = from; p <= to; ++p)
    {
        if (!players.IsControllerActive(p) || !GetHud().IsPlayInputAllowed()) continue;
        CActor* current = GetActor(GetPlayerActor(p));
        // Whoever plays the course hero is left out of the take-over.
        if (current == hero) continue;
        int32_t moveBy = step;
        if (current)
        {
            const bool alive = !current->IsDead();
            const bool near = CSimulatorWorld::InView(current->GetOrigin(), 40.0f) ||
                              DistanceSquared(current->GetOrigin(), hero->GetOrigin()) <= 360000.0f;
            if (alive && step == 0 && near) continue;
            // Released before the search, because acceptable() asks for AI control: an actor still
            // held by the player could not be chosen again when it is the only one left.
            ReleaseActor(p, current);
        }
        else
            moveBy = 0;
        CSimulatorWorld world;
        CActor* order[CSimulatorWorld::kMaxActors];
        // Gathered anew for each player, and acceptable() reads the current state, so an enemy
        // just given to one player is passed over for the next.
        const int32_t n = world.GatherEnemiesByDistance(hero->GetOrigin(), order);
        const auto acceptable = [](CActor* c)
        { return c->IsAiControlled() && !c->IsDead() && CSimulatorWorld::InView(c->GetOrigin(), 40.0f); };
        CActor* taken = nullptr;
        const auto firstAcceptable = [&]()
        {
            for (int32_t i = 0; i < n; ++i)
                if (acceptable(order[i])) return order[i];
            return static_cast<CActor*>(nullptr);
        };
        if (moveBy == 0)
            taken = firstAcceptable();
        else
        {
            int32_t at = -1;
            for (int32_t i = 0; i < n; ++i)
                if (order[i] == current) at = i;
            // If the released actor is not in the list, nothing is taken here; the next step 0
            // call from Update finds the player without an actor and searches from the start.
            if (at >= 0)
            {
                const int32_t next = at + moveBy;
                // With five enemies, +1 from index 4 gives 5 and wraps to the first acceptable
                // one; -1 from index 0 gives -1 and takes the last acceptable one. An unacceptable
                // neighbour also leads to the first acceptable one, not to the next in that
                // direction.
                if (next >= n || (next >= 0 && !acceptable(order[next])))
                    taken = firstAcceptable();
                else if (next >= 0)
                    taken = order[next];
                else
                    for (int32_t i = n - 1; i >= 0 && !taken; --i)
                        if (acceptable(order[i])) taken = order[i];
            }
        }
        if (!taken) continue;
        taken->SetPlayerIndex(p);
        SetPlayerActor(p, taken->GetHandle());
        taken->TakePlayerControl(0);
        taken->SetPlayerRecordFloats(GetGameObject().GetGameTime());
        m_state.m_uRunFlags |= SSimulatorCourseState::kRunTakeOver;
    }
}
