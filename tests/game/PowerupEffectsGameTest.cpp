// Powerup triggers and effects on the demo zone's actors: the stat cache's list of the
// powerups that take triggers, the actor's locked dispatch, and the effects that powerups
// sharing a bolt show in turn every 1.1 s (seen through a recording effect manager).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "core/Clock.h"
#include "core/MathUtils.h"
#include "core/data/XmlbDocument.h"
#include "Engine/Sound/SoundSystem.h"
#include "entities/EntityDefinitions.h"
#include "entities/PowerupHooks.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupEffects.h"
#include "powerups/PowerupObjects.h"
#include "powerups/StatCache.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
constexpr int32_t kHandBolt = 8; // "Bip01 R Hand"

// Starts every effect as a numbered primitive and records what starts and is freed.
class CFxRecorder final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams&) override {}
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
        return ++m_uNext;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        const std::string n = name;
        return n == "demo_glow" ? 40 : n == "demo_skulker_glow" ? 41 : 0;
    }
    float GetLoopTime(uint32_t, bool) override { return 100.0f; }
    void FreePrimitive(uint32_t handle) override { m_freed.push_back(handle); }

    std::vector<SFxPlayParams> m_played;
    std::vector<uint32_t> m_freed;
    uint32_t m_uNext = 100;
};

// Knows every sound as id 7 and keeps the 3D plays.
class CSoundRecorder final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return 7; }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override { m_plays.push_back(id); }
    std::vector<int32_t> m_plays;
};

// A definition that records which triggers reach its handlers.
class CRecordingPowerup final : public CPowerup
{
  public:
    void OnDeath(const TAttachedRef& attached, void* argument) override
    {
        Note(attached, kPowerupDeath);
        CPowerup::OnDeath(attached, argument);
    }
    void OnTouch(const TAttachedRef& attached, uint32_t) override
    {
        Note(attached, kPowerupTouch);
        if (m_attachOnTouch.IsValid())
        {
            uint32_t source = 0;
            AddPowerup(GetGameEntity(attached.Get()->GetTarget()), m_attachOnTouch, nullptr, source, 0, false,
                       false, 0.0f);
        }
    }
    void OnChain(const TAttachedRef& attached) override { Note(attached, kPowerupChain); }
    void OnAttemptHit(const TAttachedRef& attached, uint32_t, const SAttackInfo*) override
    {
        Note(attached, kPowerupAttemptHit);
    }
    void OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo*) override
    {
        Note(attached, kPowerupDamage);
    }
    void OnHurt(const TAttachedRef& attached, const SAttackInfo*) override { Note(attached, kPowerupHurt); }
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo*) override
    {
        Note(attached, kPowerupHurtAttempt);
    }

    void Note(const TAttachedRef&, int32_t trigger) { s_log += std::string(m_tag) + std::to_string(trigger) + ";"; }
    const char* m_tag = "";
    TPowerupRef m_attachOnTouch;
    static std::string s_log;
};
std::string CRecordingPowerup::s_log;

TPowerupRef MakeRecording(const char* tag, bool death, std::initializer_list<int32_t> triggers)
{
    TPowerupDefPool* pool = GetPowerupDefPool();
    const int32_t index = pool->GetPool().Take();
    if (index < 0) return {};
    CRecordingPowerup* definition = new (pool->GetPool().Slot(index)) CRecordingPowerup();
    definition->m_tag = tag;
    definition->ParseKey("life", "-");
    definition->SetRemoveOnDeath(death);
    for (int32_t trigger : triggers) definition->EnableTrigger(trigger);
    return {pool->HandleAt(index), pool};
}

// The running effect of an attached powerup, as the replay event names it.
TPrimaryFxRef RunningFxOf(const TAttachedRef& attached)
{
    TPrimaryFxPool* pool = GetPrimaryFxPool();
    for (int32_t i = 0; i < 128; ++i)
    {
        const TPrimaryFxRef candidate{pool->HandleAt(i), pool};
        if (candidate.IsValid() && SameRef(candidate.Get()->GetAttached(), attached)) return candidate;
    }
    return {};
}

// The carrier's attachment of the definition.
TAttachedRef FindAttached(CGameEntity* carrier, const TPowerupRef& definition)
{
    for (TAttachedRef at = GetAttachedHead(carrier); at.IsValid(); at = at.Get()->GetNextLink())
        if (SameRef(at.Get()->GetDefinition(), definition)) return at;
    return {};
}

void Release(std::initializer_list<TPowerupRef*> definitions)
{
    for (TPowerupRef* definition : definitions) GetPowerupAllocation().ReleasePowerupDef(*definition);
}

int32_t NodeCount(const StatCache* cache)
{
    int32_t n = 0;
    for (TNodeRef at = cache->triggerNodes; at.IsValid() && n < 400; at = at.Get()->GetNext()) ++n;
    return n;
}

TAttachedRef Attach(CGameEntity* carrier, const TPowerupRef& definition)
{
    TAttachedRef out;
    uint32_t source = carrier->GetHandle();
    EXPECT_TRUE(AddPowerup(carrier, definition, &out, source, 0, false, false, 0.0f));
    return out;
}

class PowerupEffectsGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetFxManager(&m_fx);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        GetGameObject().ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = GetGameObject().CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(Frame());
        CRecordingPowerup::s_log.clear();
    }
    void TearDown() override
    {
        if (m_pHero && GetWorld()->GetEntity(m_pHero->GetHandle()) == m_pHero)
            RemovePowerupsBulk(m_pHero, true, false);
        SetFxManager(nullptr);
        GameTest::TearDown();
    }
    // The primitives started on the hand bolt.
    int32_t HandPlays() const
    {
        int32_t n = 0;
        for (const SFxPlayParams& r : m_fx.m_played) n += r.m_iSecondBone == kHandBolt ? 1 : 0;
        return n;
    }

    CFxRecorder m_fx;
    CActor* m_pHero = nullptr;
};
} // namespace

TEST_F(PowerupEffectsGame, TheActorsTriggerListHoldsOnlyThePowerupsThatTakeTriggers)
{
    CActor* hero = m_pHero;
    RemovePowerupsBulk(hero, true, false); // what the hero came with
    // Masks 0x84, 0 and 0x4, attached in that order: the recompute visits them newest
    // first (0x4, 0, 0x84) and the list holds the two with a mask, the last visited first.
    TPowerupRef think = MakeRecording("think", true, {kPowerupThink});
    TPowerupRef none = MakeRecording("none", false, {});
    TPowerupRef death = MakeRecording("death", true, {});
    const TAttachedRef thinkAttached = Attach(hero, think);
    Attach(hero, none);
    Attach(hero, death);
    const StatCache* cache = hero->GetStatCache();
    EXPECT_EQ(cache->triggerMask, 0x84u);
    ASSERT_EQ(NodeCount(cache), 2);
    EXPECT_TRUE(SameRef(cache->triggerNodes.Get()->GetTarget(), thinkAttached));

    // A trigger whose bit no definition has reaches none; trigger 2 reaches the two.
    hero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    EXPECT_EQ(CRecordingPowerup::s_log, "");
    hero->DispatchPowerupTrigger(kPowerupDeath, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    EXPECT_EQ(CRecordingPowerup::s_log, "think2;death2;") << "the think powerup takes deaths too";
    CRecordingPowerup::s_log.clear();
    // Trigger 1 is dropped while the suppress-deactivate flag is set.
    hero->SetState3Bit(CGameEntity::kS3Charged, true);
    hero->DispatchPowerupTrigger(kPowerupDeactivate, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    hero->SetState3Bit(CGameEntity::kS3Charged, false);
    RemovePowerupsBulk(hero, true, false);
    EXPECT_EQ(hero->GetStatCache()->triggerMask, 0u);
    EXPECT_EQ(NodeCount(hero->GetStatCache()), 0);

    // Every mask 0: the list is empty and no trigger reaches a definition.
    Attach(hero, none);
    EXPECT_EQ(NodeCount(hero->GetStatCache()), 0);
    hero->DispatchPowerupTrigger(kPowerupDeath, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    EXPECT_EQ(CRecordingPowerup::s_log, "");
    RemovePowerupsBulk(hero, true, false);

    // A handler that attaches a powerup while the actor's list is walked: the mark waits
    // for the end of the walk, and the cache is rebuilt afterwards with the new one.
    TPowerupRef chain = MakeRecording("chain", false, {kPowerupChain});
    TPowerupRef toucher = MakeRecording("touch", false, {kPowerupTouch});
    static_cast<CRecordingPowerup*>(toucher.Get())->m_attachOnTouch = chain;
    Attach(hero, toucher);
    ASSERT_EQ(hero->GetStatCache()->triggerMask, 1u << kPowerupTouch);
    hero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    EXPECT_TRUE(hero->GetRawStatCache()->IsDirty());
    EXPECT_EQ(hero->GetStatCache()->triggerMask, (1u << kPowerupTouch) | (1u << kPowerupChain));
    hero->DispatchPowerupTrigger(kPowerupChain, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    // Every powerup on the list hears the trigger; its definition decides.
    EXPECT_EQ(CRecordingPowerup::s_log, "touch9;touch10;chain10;");
    RemovePowerupsBulk(hero, true, false);
    hero->GetStatCache(); // the rebuild gives the nodes back
    CRecordingPowerup::s_log.clear();

    // The node pool (192 for all actors) full: the 193rd is refused, and the actor's
    // dispatch still reaches the powerup by walking its attached list.
    CPowerupAllocation& manager = GetPowerupAllocation();
    std::vector<TNodeRef> held;
    for (TNodeRef node = manager.NewVirtualFunctionNode(); node.IsValid(); node = manager.NewVirtualFunctionNode())
        held.push_back(node);
    EXPECT_EQ(GetVirtualFunctionNodePool()->GetPool().GetUsedCount(), 192);
    EXPECT_FALSE(manager.NewVirtualFunctionNode().IsValid());
    Attach(hero, toucher);
    EXPECT_EQ(NodeCount(hero->GetStatCache()), 0);
    hero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    hero->DispatchPowerupTrigger(kPowerupChain, SPowerupHandle{}, hero->GetHandle(), 0, 0);
    EXPECT_EQ(CRecordingPowerup::s_log, "touch9;chain10;touch10;") << "the attached list, newest first";
    // A node freed twice is freed once.
    TNodeRef twice = held.back();
    TNodeRef copy = twice;
    manager.FreeVirtualFunctionNode(twice);
    manager.FreeVirtualFunctionNode(copy);
    EXPECT_FALSE(twice.IsValid());
    EXPECT_EQ(GetVirtualFunctionNodePool()->GetPool().GetUsedCount(), 191);
    held.pop_back();
    for (TNodeRef& node : held) manager.FreeVirtualFunctionNode(node);
    RemovePowerupsBulk(hero, true, false);
    Release({&think, &none, &death, &chain, &toucher});
}

TEST_F(PowerupEffectsGame, HitTriggersNeedTheirAttackRecordAndTheDamageChecks)
{
    CActor* hero = m_pHero;
    RemovePowerupsBulk(hero, true, false);
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    CEntity* crate = GetWorld()->FindEntityByName("demo_crate");
    ASSERT_TRUE(grunt && crate);
    TPowerupRef hits =
        MakeRecording("hit", false, {kPowerupAttemptHit, kPowerupDamage, kPowerupHurt, kPowerupHurtAttempt});
    TPowerupRef physents = MakeRecording("phys", false, {kPowerupDamage});
    physents.Get()->ParseKey("ondamage_4_physents", "true");
    Attach(hero, hits);
    Attach(hero, physents);
    SAttackInfo plain;
    SAttackInfo noOnDamage;
    noOnDamage.uDamageMods = 0x10000000u; // "dmgmod_no_on_damage"
    struct SCase
    {
        int32_t m_iTrigger;
        SAttackInfo* m_pAttack;
        uint32_t m_uOther;
        const char* m_pszHeard;
    } cases[] = {
        {kPowerupAttemptHit, nullptr, grunt->GetHandle(), ""},
        {kPowerupDamage, nullptr, grunt->GetHandle(), ""},
        {kPowerupHurt, nullptr, grunt->GetHandle(), ""},
        {kPowerupHurtAttempt, nullptr, grunt->GetHandle(), ""},
        {kPowerupAttemptHit, &plain, grunt->GetHandle(), "hit3;phys3;"},
        {kPowerupDamage, &plain, grunt->GetHandle(), "hit4;phys4;"},
        {kPowerupHurt, &plain, grunt->GetHandle(), "hit5;phys5;"},
        {kPowerupHurtAttempt, &plain, grunt->GetHandle(), "hit6;phys6;"},
        {kPowerupDamage, &noOnDamage, grunt->GetHandle(), ""},
        // Damage to a physical entity reaches only a definition with "ondamage_4_physents".
        // (Every listed powerup hears the triggers of the list's mask; its definition decides.)
        {kPowerupDamage, &plain, crate->GetHandle(), "phys4;"},
    };
    for (const SCase& c : cases)
    {
        CRecordingPowerup::s_log.clear();
        SPowerupTriggerArgs args;
        args.m_pAttack = c.m_pAttack;
        hero->DispatchPowerupTrigger(c.m_iTrigger, SPowerupHandle{}, c.m_uOther, 0, 0, &args);
        EXPECT_EQ(CRecordingPowerup::s_log, c.m_pszHeard)
            << "trigger " << c.m_iTrigger << (c.m_pAttack ? " with a record" : " without") << " on "
            << (c.m_uOther == crate->GetHandle() ? "the crate" : "the grunt");
    }
    CRecordingPowerup::s_log.clear();
    RemovePowerupsBulk(hero, true, false);
    Release({&hits, &physents});
}

TEST_F(PowerupEffectsGame, PowerupsSharingAHandBoltShowInTurnEveryCycle)
{
    CActor* hero = m_pHero;
    const TPowerupRef ember = GetPowerupAllocation().FindPowerupDef("demo_glow_ember");
    const TPowerupRef frost = GetPowerupAllocation().FindPowerupDef("demo_glow_frost");
    const TPowerupRef steady = GetPowerupAllocation().FindPowerupDef("demo_glow_steady");
    ASSERT_TRUE(ember.IsValid() && frost.IsValid() && steady.IsValid());
    ASSERT_EQ(ember.Get()->GetEffects().Get()->GetEffectId(), 40u) << "resolved when the zone's powerups load";

    const TAttachedRef a = Attach(hero, ember);
    EXPECT_TRUE(a.Get()->HasSlotEffects(kHandBolt));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    // B attaches second and, never having shown, takes the bolt at once.
    CSoundRecorder sounds;
    SetSoundSystem(&sounds);
    const TAttachedRef b = Attach(hero, frost);
    SetSoundSystem(nullptr);
    EXPECT_TRUE(b.Get()->HasSlotEffects(kHandBolt));
    EXPECT_FALSE(a.Get()->HasSlotEffects(kHandBolt));
    EXPECT_EQ(HandPlays(), 2);
    // The frost glow plays at its level with its hum.
    EXPECT_EQ(m_fx.m_played.back().m_uPlayerNumber, 2u);
    EXPECT_EQ(m_fx.m_played.front().m_uPlayerNumber, 0u);
    EXPECT_EQ(sounds.m_plays, std::vector<int32_t>{7});
    EXPECT_EQ(m_fx.m_freed.size(), 1u);
    // Then they alternate on every cycle of 1.1 s.
    bool aShows = false;
    for (int32_t cycle = 0; cycle < 3; ++cycle)
    {
        const float due = hero->GetPowerupCycleEvent()->GetPendingTime();
        ASSERT_GT(due, 0.0f);
        ASSERT_TRUE(RunUntil(due + 0.02f));
        aShows = !aShows;
        EXPECT_EQ(a.Get()->HasSlotEffects(kHandBolt), aShows) << "cycle " << cycle;
        EXPECT_EQ(b.Get()->HasSlotEffects(kHandBolt), !aShows) << "cycle " << cycle;
        EXPECT_NEAR(hero->GetPowerupCycleEvent()->GetPendingTime() - due, 1.1f, 0.05f);
    }
    EXPECT_EQ(HandPlays(), 5);

    // A never-cycle record stays whatever cycles beside it.
    const TAttachedRef s = Attach(hero, steady);
    EXPECT_TRUE(s.Get()->HasSlotEffects(kHandBolt));
    ASSERT_TRUE(RunUntil(hero->GetPowerupCycleEvent()->GetPendingTime() + 0.02f));
    EXPECT_TRUE(s.Get()->HasSlotEffects(kHandBolt));
    EXPECT_NE(a.Get()->HasSlotEffects(kHandBolt), b.Get()->HasSlotEffects(kHandBolt));

    // Hiding stops every running effect at once; showing restarts them on the next cycle.
    SetPowerupFxHidden(hero, true);
    EXPECT_FALSE(a.Get()->HasSlotEffects(kHandBolt) || b.Get()->HasSlotEffects(kHandBolt) ||
                 s.Get()->HasSlotEffects(kHandBolt));
    EXPECT_EQ(m_fx.m_freed.size(), m_fx.m_played.size());
    SetPowerupFxHidden(hero, false);
    EXPECT_FALSE(s.Get()->HasSlotEffects(kHandBolt)) << "not at once";
    ASSERT_TRUE(RunUntil(hero->GetPowerupCycleEvent()->GetPendingTime() + 0.02f));
    EXPECT_TRUE(s.Get()->HasSlotEffects(kHandBolt));

    // Removing the powerups stops their effects: every primitive started is freed.
    RemovePowerupsBulk(hero, true, false);
    EXPECT_EQ(m_fx.m_freed.size(), m_fx.m_played.size());
    EXPECT_EQ(GetPrimaryFxPool()->GetPool().GetUsedCount(), 0);
}

TEST_F(PowerupEffectsGame, ARunningEffectReplaysAfterItsLoopTimeUnlessPausedOrExpired)
{
    CActor* hero = m_pHero;
    const TPowerupRef ember = GetPowerupAllocation().FindPowerupDef("demo_glow_ember");
    ASSERT_TRUE(ember.IsValid());
    const TAttachedRef a = Attach(hero, ember);
    ASSERT_TRUE(a.Get()->HasSlotEffects(kHandBolt));
    const TPrimaryFxRef fx = RunningFxOf(a);
    ASSERT_TRUE(fx.IsValid());
    const SPowerupHandle handle = PrimaryFxHandleFromRef(fx);
    const size_t played = m_fx.m_played.size();
    const size_t freed = m_fx.m_freed.size();
    StartAttachedEffect(hero, handle);
    EXPECT_EQ(m_fx.m_played.size(), played + 1);
    EXPECT_EQ(m_fx.m_freed.size(), freed + 1) << "the earlier instance is freed, not leaked";

    // While the clock is paused no replay is posted unless forced, and only a player's
    // hero (its character record applied) replays.
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    EXPECT_TRUE(hero->IsCharacterApplied());
    EXPECT_FALSE(grunt->IsCharacterApplied());
    Attach(grunt, ember);
    const SPowerupHandle gruntHandle = PrimaryFxHandleFromRef(RunningFxOf(FindAttached(grunt, ember)));
    GetClock().Pause();
    EXPECT_FALSE(hero->SchedulePowerupEffect(handle, false));
    EXPECT_TRUE(hero->SchedulePowerupEffect(handle, true));
    StartAttachedEffect(grunt, gruntHandle);
    EXPECT_EQ(m_fx.m_played.size(), played + 2) << "nothing plays on the grunt while paused";
    StartAttachedEffect(hero, handle);
    EXPECT_EQ(m_fx.m_played.size(), played + 3) << "the hero replays while paused";
    GetClock().TogglePause();
    ASSERT_FALSE(GetClock().IsPaused());
    RemovePowerupsBulk(grunt, true, false);

    // While a move has switched the hero's effects off nothing plays; the replay is asked
    // for again.
    SEventActorState* state = GetEventActorState(hero);
    ASSERT_NE(state, nullptr);
    state->m_bActorFxDisabled = true;
    StartAttachedEffect(hero, handle);
    EXPECT_EQ(m_fx.m_played.size(), played + 3);
    state->m_bActorFxDisabled = false;
    StartAttachedEffect(hero, handle);
    EXPECT_EQ(m_fx.m_played.size(), played + 4);

    // A replay for a powerup that has expired does nothing.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    a.Get()->SetLife(0.5f);
    a.Get()->SetStartTime(GetGameTime() - 0.6f);
    ASSERT_GT(a.Get()->GetExpiryTime(), 0.0f);
    const size_t before = m_fx.m_played.size();
    StartAttachedEffect(hero, handle);
    EXPECT_EQ(m_fx.m_played.size(), before);
    RemovePowerupsBulk(hero, true, false);
}

TEST_F(PowerupEffectsGame, ReleasingHoldsDetachesThemAndTheirPartnersAndADeathEndsAGlow)
{
    CActor* victim = m_pHero;
    CActor* first = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    CActor* second = AsActor(GetWorld()->FindEntityByName("grunt_2"));
    ASSERT_TRUE(first && second);
    TPowerupRef hold = MakeRecording("hold", false, {});
    TPowerupRef leaper = MakeRecording("leaper", false, {});
    hold.Get()->ParseKey("tag_name", "dl_victim_powerup");
    leaper.Get()->ParseKey("tag_name", "leaper_powerup");
    ASSERT_TRUE(hold.Get()->GetName()->c_str() == std::string("dl_victim_powerup"));
    for (CActor* attacker : {first, second})
    {
        uint32_t source = attacker->GetHandle();
        ASSERT_TRUE(AddPowerup(victim, hold, nullptr, source, 0, false, false, 0.0f));
        ASSERT_TRUE(AddPowerup(attacker, leaper, nullptr, source, 0, false, false, 0.0f));
    }
    int32_t count = 0;
    RunVictimPowerups(victim, &count, "dl_victim_powerup", "leaper_powerup", false, true, nullptr, nullptr);
    EXPECT_EQ(count, 2);
    // Both sources are thrown down, the victim kept as their attacker.
    for (CActor* attacker : {first, second})
    {
        ASSERT_NE(attacker->GetCurrentNode(), nullptr);
        EXPECT_STREQ(attacker->GetCurrentNode()->GetName()->c_str(), "knockbackstart");
        EXPECT_EQ(attacker->GetLastAttackerHandle(), victim->GetHandle());
    }
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(FindPowerupByName(first, "leaper_powerup", nullptr)) << "the partner goes at once";
    EXPECT_FALSE(FindPowerupByName(second, "leaper_powerup", nullptr));
    EXPECT_TRUE(FindPowerupByName(victim, "dl_victim_powerup", nullptr)) << "the holds go 0.25 s later";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    EXPECT_FALSE(FindPowerupByName(victim, "dl_victim_powerup", nullptr));

    // With an attack record the strike of the first hold comes from behind the victim.
    uint32_t source = first->GetHandle();
    ASSERT_TRUE(AddPowerup(victim, hold, nullptr, source, 0, false, false, 0.0f));
    SAttackInfo attack;
    RunVictimPowerups(victim, &count, "dl_victim_powerup", nullptr, false, false, &attack, first);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(attack.bAllowSelf);
    const SVec3 facing = AnglesToDirection({0.0f, 0.0f, victim->GetAngles().z});
    EXPECT_NEAR(attack.vDirection.x, -facing.x, 1e-4f);
    EXPECT_NEAR(attack.vDirection.y, -facing.y, 1e-4f);
    RunVictimPowerups(victim, &count, "dl_victim_powerup", nullptr, false, false, nullptr, second);
    EXPECT_EQ(count, 0) << "another source is filtered out";
    // The second and third holds' strikes come from the right and the left (270 and 90
    // degrees); each match overwrites the record, so the last one's turn remains.
    CActor* third = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(third, nullptr);
    const float yaw = victim->GetAngles().z;
    struct STurn
    {
        CActor* m_pSource;
        float m_fTurn;
    };
    for (const STurn& turn : {STurn{second, 1.5f * kPi}, STurn{third, 0.5f * kPi}})
    {
        source = turn.m_pSource->GetHandle();
        ASSERT_TRUE(AddPowerup(victim, hold, nullptr, source, 0, false, false, 0.0f));
        SAttackInfo strike;
        RunVictimPowerups(victim, &count, "dl_victim_powerup", nullptr, false, false, &strike, nullptr);
        const SVec3 expected = AnglesToDirection({0.0f, 0.0f, yaw + turn.m_fTurn});
        EXPECT_NEAR(strike.vDirection.x, expected.x, 1e-4f) << count << " holds";
        EXPECT_NEAR(strike.vDirection.y, expected.y, 1e-4f) << count << " holds";
    }
    EXPECT_EQ(count, 3);
    RemovePowerupsBulk(victim, true, false);

    // A foe carrying a glow: its death (trigger 2) removes the powerup 0.01 s later and
    // the glow's effect stops.
    const TPowerupRef ember = GetPowerupAllocation().FindPowerupDef("demo_glow_ember");
    const TAttachedRef glow = Attach(first, ember);
    ASSERT_TRUE(glow.Get()->HasSlotEffects(kHandBolt));
    const size_t freed = m_fx.m_freed.size();
    SAttackInfo lethal;
    lethal.hAttacker = victim->GetHandle();
    lethal.fDamage = 100000.0f;
    lethal.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(victim, first, lethal, true);
    ASSERT_TRUE(first->IsDead());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
    EXPECT_FALSE(glow.IsValid());
    EXPECT_EQ(m_fx.m_freed.size(), freed + 1);
    Release({&hold, &leaper});

    // An effect's second entity: by name on any carrier, "target" on an actor.
    EXPECT_EQ(ResolveEffectEntity(victim, "grunt_2"), second->GetHandle());
    EXPECT_EQ(ResolveEffectEntity(victim, "no_such_entity"), 0u);
    EXPECT_EQ(ResolveEffectEntity(victim, ""), 0u);
    EXPECT_EQ(ResolveEffectEntity(victim, "target"), victim->GetTarget());
}

TEST_F(PowerupEffectsGame, TheShieldHangsOnItsBoneWhileItsPowerupLasts)
{
    CActor* hero = m_pHero;
    ASSERT_NE(hero->GetModel(), nullptr);
    const TPowerupRef ward = GetPowerupAllocation().FindPowerupDef("demo_shield_ward");
    ASSERT_TRUE(ward.IsValid());
    const TBoltOnRef shield = ward.Get()->GetBoltOns();
    ASSERT_TRUE(shield.IsValid());
    EXPECT_EQ(shield.Get()->GetBoltIndex(), 13u); // "Bip01 L Forearm"
    const TAttachedRef a = Attach(hero, ward);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.15f));
    ASSERT_TRUE(a.IsValid());
    EXPECT_TRUE(a.Get()->HasBoltOnFrom(shield));
    EXPECT_EQ(GetAttachedBoltOnPool()->GetPool().GetUsedCount(), 1);
    TAttachedBoltOnPool* pool = GetAttachedBoltOnPool();
    for (int32_t i = 0; i < 64; ++i)
    {
        const TAttachedBoltOnRef at{pool->HandleAt(i), pool};
        if (!at.IsValid()) continue;
        ASSERT_NE(at.Get()->GetRecord().GetModel(), nullptr);
        EXPECT_EQ(at.Get()->GetRecord().GetModel()->IsOnBone(), 1);
    }
    // When its life of 2 s ends the bolt-on goes back to its pool, which detaches and
    // releases the shield's model.
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(GetAttachedBoltOnPool()->GetPool().GetUsedCount(), 0);
}

TEST_F(PowerupEffectsGame, ASecondBoltReachesTheNamedEntityOrTheBearersOtherBoneIfTheSkeletonHasThem)
{
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    m_pHero->SetVictim(grunt->GetHandle());
    const int32_t leftHand = GetBoneIndex("Bip01 L Hand", nullptr);
    struct SCase
    {
        const char* m_pszKeys;
        uint32_t m_uSecond;
        int32_t m_iSecondBone;
        const char* m_pszPoint;
        bool m_bMissingBone;
        const char* m_pszBolt = "Bip01 R Hand";
    };
    // A skeleton without a bone the record names shows nothing: the demo skeletons have
    // no fx05.
    ASSERT_FALSE(m_pHero->GetModel()->HasBone(GetBoneIndex("fx05", nullptr)));
    const SCase cases[] = {
        {R"(bolt2="Bip01 L Hand" bolt2_point="tip" bolt2ent="victim")", grunt->GetHandle(), leftHand, "tip",
         false},
        {R"(bolt2="Bip01 L Hand")", m_pHero->GetHandle(), leftHand, "", false},
        {R"(bolt2="Bip01 L Hand" bolt2ent="no_such_entity")", 0u, -1, "", false},
        {R"(bolt2="fx05")", 0u, -1, "", true},
        {"", 0u, -1, "", true, "fx05"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        const std::string xml = std::string(R"(<powerup life="-"><special_fx effect="demo_glow" bolt=")") +
                                c.m_pszBolt + "\" " + c.m_pszKeys + "/></powerup>";
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("beam", bytes.data(), int32_t(bytes.size())));
        TPowerupRef definition = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("default"));
        ASSERT_TRUE(definition.IsValid());
        ASSERT_TRUE(definition.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0));
        definition.Get()->GetEffects().Get()->ResolveEffect(0);
        const size_t before = m_fx.m_played.size();
        Attach(m_pHero, definition);
        if (c.m_bMissingBone)
        {
            EXPECT_EQ(m_fx.m_played.size(), before);
            RemovePowerupsBulk(m_pHero, true, false);
            GetPowerupAllocation().ReleasePowerupDef(definition);
            continue;
        }
        ASSERT_EQ(m_fx.m_played.size(), before + 1);
        const SFxPlayParams& played = m_fx.m_played.back();
        // The bolt is the first attachment once a far end is given, which is the second.
        if (c.m_uSecond)
        {
            EXPECT_EQ(played.m_uFirstEntity, m_pHero->GetHandle());
            EXPECT_EQ(int32_t(played.m_uFirstBone), kHandBolt);
            EXPECT_EQ(played.m_uSecondEntity, c.m_uSecond);
            EXPECT_EQ(played.m_iSecondBone, c.m_iSecondBone);
            EXPECT_STREQ(played.m_secondNode.c_str(), c.m_pszPoint);
        }
        else
        {
            EXPECT_EQ(played.m_uSecondEntity, m_pHero->GetHandle());
            EXPECT_EQ(played.m_iSecondBone, kHandBolt);
        }
        RemovePowerupsBulk(m_pHero, true, false);
        GetPowerupAllocation().ReleasePowerupDef(definition);
    }
}

TEST_F(PowerupEffectsGame, TheSkulkerWearsItsTalentsGlowUntilItDies)
{
    CActor* skulker = AsActor(SpawnEntity("grub_skulker", "grub_skulker_1", {780.0f, -760.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(skulker, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    constexpr int32_t kLeftHand = 7;
    // The glow its character's talent grants shows on its left hand once it is in the world.
    uint32_t instance = 0;
    for (size_t i = 0; i < m_fx.m_played.size(); ++i)
        if (m_fx.m_played[i].m_uSecondEntity == skulker->GetHandle() && m_fx.m_played[i].m_iSecondBone == kLeftHand)
            instance = uint32_t(101 + i);
    ASSERT_NE(instance, 0u);
    ASSERT_TRUE(std::find(m_fx.m_freed.begin(), m_fx.m_freed.end(), instance) == m_fx.m_freed.end());
    // Its death (trigger 2) takes the powerup off 0.01 s later and the glow stops.
    SAttackInfo lethal;
    lethal.hAttacker = m_pHero->GetHandle();
    lethal.fDamage = 100000.0f;
    lethal.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pHero, skulker, lethal, true);
    ASSERT_TRUE(skulker->IsDead());
    const TAttachedRef glow = GetAttachedHead(skulker);
    EXPECT_TRUE(glow.IsValid()) << "not at once";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
    EXPECT_FALSE(glow.IsValid());
    EXPECT_TRUE(std::find(m_fx.m_freed.begin(), m_fx.m_freed.end(), instance) != m_fx.m_freed.end());
}

// A new game's first zone opens combat before its powerup files are read: their effects
// are loaded with them, and a demo powerup put on the player's hero shows its glow.
TEST_F(GameTest, ANewGamesPowerupEffectsPlay)
{
    CFxRecorder fx;
    SetFxManager(&fx);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
    ASSERT_NE(hero, nullptr);
    const TPowerupRef ember = GetPowerupAllocation().FindPowerupDef("demo_glow_ember");
    ASSERT_TRUE(ember.IsValid());
    EXPECT_EQ(ember.Get()->GetEffects().Get()->GetEffectId(), 40u);
    const TAttachedRef glow = Attach(hero, ember);
    ASSERT_TRUE(glow.IsValid());
    EXPECT_TRUE(glow.Get()->HasSlotEffects(kHandBolt));
    ASSERT_FALSE(fx.m_played.empty());
    EXPECT_EQ(fx.m_played.back().m_uTemplateId, 40u);
    EXPECT_EQ(fx.m_played.back().m_iSecondBone, kHandBolt);
    RemovePowerupsBulk(hero, true, false);
    SetFxManager(nullptr);
}
