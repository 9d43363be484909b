// The combat calls of a new game's first zone: a hero's melee blow goes through hit
// resolution into an enemy, a slowing hit leaves the shared slow on its victim, an orb a
// hero reaches plays the pick-up effect and sound, and a shot at a hero whose ward deflects
// it turns back on the shooter's side without hurting the hero; a powerup scope's angle
// test leaves special moves out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "combat/AttackInfo.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/CombatRequests.h"
#include "combat/CombatSystem.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "characters/weapons/Weapons.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupScope.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"

namespace
{
// Knows every sound name as 100 + the order of first asking and notes what plays.
class CSoundNames final : public ISoundSystem
{
  public:
    // The id is the name's place in m_names plus 100, so a repeated name gets its first id back.
    // With "a" then "b" asked for, "a" is 100, "b" is 101, and "a" again is still 100.
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<int32_t>(100 + i);
        m_names.push_back(name);
        return static_cast<int32_t>(100 + m_names.size() - 1);
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        // An id outside the range handed out by GetSoundId is ignored, so it cannot index past
        // m_names. With two names known, 100 and 101 are noted and 102 is dropped.
        if (id >= 100 && size_t(id - 100) < m_names.size()) m_played.push_back(m_names[size_t(id - 100)]);
    }
    int Count(const char* name) const
    {
        int n = 0;
        for (const std::string& played : m_played)
            n += played == name;
        return n;
    }
    // Entry i belongs to id 100 + i, so names may only be appended; removing or reordering them
    // would make Play3D note the wrong name.
    std::vector<std::string> m_names;
    std::vector<std::string> m_played;
};

// Gives every effect name its own id and notes each request played.
class CEffectLog final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        // The whole request is kept by value, so a test can still look at its template and entity
        // frames later.
        m_played.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    // Ids start at 1, which leaves 0 free: the tests below take an id of 0 to mean that the effect
    // was never set up.
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<uint32_t>(i + 1);
        m_names.push_back(name);
        // The size after the push is the new index plus one, the same number the search above
        // gives for this name from now on.
        return static_cast<uint32_t>(m_names.size());
    }
    std::vector<std::string> m_names;
    std::vector<SFxPlayParams> m_played;
};

CActor* Named(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

// Walks the carrier's linked list of attachments and compares definition names as text. An
// attachment whose definition no longer resolves is passed over, and an empty list gives false.
bool Carries(CGameEntity* carrier, const char* definition)
{
    for (TAttachedRef at = GetAttachedHead(carrier); at.IsValid(); at = at.Get()->GetNextLink())
    {
        const TPowerupRef def = at.Get()->GetDefinition();
        if (def.IsValid() && std::string(def.Get()->GetName()->c_str()) == definition) return true;
    }
    return false;
}

class CombatWiringGame : public GameTest
{
  protected:
    // The sound and effect logs go in after the base set-up but before "newgame", so that the
    // names asked for during the zone load already get their ids from them. A fatal assertion here
    // keeps the test body from running, so the tests use m_pHero without checking it again.
    void SetUp() override
    {
        GameTest::SetUp();
        SetSoundSystem(&m_sounds);
        SetFxManager(&m_effects);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        m_pHero = Named("Hero_tavi");
        ASSERT_NE(m_pHero, nullptr);
    }
    // The base tears the game down while both logs are still installed. The global pointers are
    // cleared afterwards because the logs are members of the fixture and die with it.
    void TearDown() override
    {
        GameTest::TearDown();
        SetSoundSystem(nullptr);
        SetFxManager(nullptr);
    }
    CSoundNames m_sounds;
    CEffectLog m_effects;
    CActor* m_pHero = nullptr;
};
} // namespace

TEST_F(CombatWiringGame, AHerosMeleeBlowGoesThroughHitResolutionIntoAnEnemy)
{
    // The team's AI heroes take on the enemies by the start: the first enemy a hero hurts.
    IWorld* world = GetWorld();
    const CActor* struck = nullptr;
    // The limit is in game time, not real time: the fight gets at most 60 game seconds to produce
    // a wounded enemy.
    const float until = GameSeconds() + 60.0f;
    while (!struck && GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        // The scan covers every entity slot after each frame and stops at the first match, through
        // the !struck in both loop conditions.
        for (int32_t i = 0; i < CWorld::kSlots && !struck; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            // Health below the maximum is the sign of having been hurt; the attacker is then
            // checked separately, since an enemy may have lost health to something other than a
            // hero.
            if (!actor || actor->GetTeam() != kFlagTeamEnemy || actor->GetHealth() >= actor->GetMaxHealth())
                continue;
            // The attacker is kept as a handle and may have left the world since, so it is
            // resolved and checked before its team is read.
            const CActor* by = GetActor(actor->GetLastAttackerHandle());
            if (by && by->GetTeam() == kFlagTeamHero) struck = actor;
        }
    }
    ASSERT_NE(struck, nullptr) << "no hero hurt an enemy";
    // The attack id a hit leaves on its victim is the one that stops it landing twice.
    EXPECT_NE(struck->GetLastAttackId(), 0u);
    EXPECT_GT(m_sounds.Count("common/melee/hit_normal"), 0);
}

TEST_F(CombatWiringGame, ASlowingHitLeavesTheSharedSlowOnItsVictim)
{
    CActor* grunt = Named("grunt_1");
    ASSERT_NE(grunt, nullptr);
    // The slow must be absent beforehand, or finding it after the hit would prove nothing.
    ASSERT_FALSE(Carries(grunt, "shared_slow"));
    SAttackInfo hit;
    // The record is cleared before its fields are filled; clearing it later would lose them.
    ClearAttackInfo(hit);
    hit.hAttacker = m_pHero->GetHandle();
    hit.fDamage = 1.0f;
    hit.iAttackType = 0;
    // This flag is what asks for the slow. The second hit below reuses the record with the flag
    // taken out, so the two cases differ in victim, flag and attack id.
    hit.uDamageMods = kModImmobilize;
    hit.uDamageLevel = 3;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    ASSERT_TRUE(GetCombatSystem().HitVictim(m_pHero, grunt, hit, true));
    EXPECT_TRUE(Carries(grunt, "shared_slow"));
    // Its move scale is the slow's 0.6 while it lasts.
    ASSERT_TRUE(Frame());
    StatCache* cache = grunt->GetStatCache();
    ASSERT_NE(cache, nullptr);
    // The tolerance accepts about 0.5999 to 0.6001, since the scale is a computed float.
    EXPECT_NEAR(cache->moveScale, 0.6f, 1e-4f);

    // A hit without the modifier slows nobody.
    CActor* other = Named("grunt_2");
    ASSERT_NE(other, nullptr);
    hit.uDamageMods = 0;
    // A new id makes this a separate attack instead of a further landing of the first one.
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pHero, other, hit, true);
    EXPECT_FALSE(Carries(other, "shared_slow"));
}

TEST_F(CombatWiringGame, AnOrbAHeroReachesPlaysThePickUpEffectAndSound)
{
    CEntity* orb = GetWorld()->FindEntityByName("demo_health_orb");
    ASSERT_NE(orb, nullptr);
    // The orb is gone once collected, so the loop below asks about its handle and never touches
    // the pointer again.
    const uint32_t orbHandle = orb->GetHandle();
    const uint32_t pickup = GetCombatSystem().GetEffectId(10);
    ASSERT_NE(pickup, 0u);
    // The position is copied while the orb still exists.
    const SVec3 at = orb->GetOrigin();
    // On the side away from the energy orb beside it, so that this orb is the one reached.
    m_pHero->TeleportTo({at.x - 20.0f, at.y, 0.0f}, m_pHero->GetAngles());
    const float until = GameSeconds() + 10.0f;
    // The handle turning invalid is the sign of collection. The loop gives up after 10 game
    // seconds, and the assertion after it tells the two endings apart.
    while (IsEntityHandleValid(orbHandle) && GameSeconds() < until)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(IsEntityHandleValid(orbHandle)) << "the orb was not collected";
    // Counts pick-up requests whose first entity is a hero of the team, not m_pHero alone. One is
    // enough for the effect, whereas the sound must have played exactly once.
    int onHeroes = 0;
    for (const SFxPlayParams& played : m_effects.m_played)
        if (played.m_uTemplateId == pickup)
            if (const CActor* on = GetActor(played.m_uFirstEntity); on && on->GetTeam() == kFlagTeamHero)
                ++onHeroes;
    EXPECT_GE(onHeroes, 1);
    EXPECT_EQ(m_sounds.Count("common/game/pickup_power"), 1);
}

TEST_F(CombatWiringGame, AShotAtAHeroWhoseWardDeflectsItTurnsBackOnTheShootersSide)
{
    const TPowerupRef ward = GetPowerupAllocation().FindPowerupDef("demo_warden_guard");
    ASSERT_TRUE(ward.IsValid());
    uint32_t source = m_pHero->GetHandle();
    ASSERT_TRUE(AddPowerup(m_pHero, ward, nullptr, source, 0, false, false, 0.0f));

    // The zone's gunner fires its gun's fan at the hero, who stands between it and the crate
    // in its line of fire.
    CActor* gunner = Named("demo_gunner");
    ASSERT_NE(gunner, nullptr);
    CWeaponInfo* gun = GetWeapons().GetWeapon(gunner->GetCurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // The hero stands 60 units from the gunner on the -x side, and a yaw of pi turns the gunner to
    // face -x. Shots therefore leave toward -x, and one that is turned back has a positive x
    // velocity, which the loop below checks.
    const SVec3 from = gunner->GetOrigin();
    m_pHero->TeleportTo({from.x - 60.0f, from.y, from.z}, {0.0f, 0.0f, 0.0f});
    gunner->SetAnglesNow({0.0f, 0.0f, 3.14159265f});
    // The target is set before the gun fires, and a frame runs in between with both actors in
    // place.
    gunner->SetTarget(m_pHero->GetHandle());
    ASSERT_TRUE(Frame());
    gun->Fire(gunner, 1, CActor::kWeaponSlot, nullptr, nullptr, false);
    // The shots are gathered by owner straight after firing, before another frame runs. A
    // deflected shot belongs to the hero, so a later search by the gunner's handle would miss it.
    std::vector<uint32_t> shots;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CProjectileEntity* p = AsProjectileEntity(GetWorld()->GetEntityByIndex(i));
            p && p->GetOwner() == gunner->GetHandle())
            shots.push_back(p->GetHandle());
    ASSERT_FALSE(shots.empty());
    // Taken before the next frame moves the shots, as the value the hero must still have at the
    // end.
    const float health = m_pHero->GetHealth();

    int turned = 0;
    // One flag per shot, by its index in shots, so that a deflected shot that flies on for many
    // frames is counted once.
    std::vector<bool> seen(shots.size(), false);
    const float until = GameSeconds() + 3.0f;
    // Ends early once every shot has been turned, otherwise after 3 game seconds. Shots of the fan
    // may miss the hero, so the test asks for one deflection and not for all.
    while (turned < int(shots.size()) && GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        for (size_t k = 0; k < shots.size(); ++k)
        {
            // Resolved anew every frame, because a projectile may have hit something and left the
            // world since the last one.
            CProjectileEntity* projectile = AsProjectileEntity(GetEntity(shots[k]));
            if (seen[k] || !projectile || projectile->GetOwner() != m_pHero->GetHandle()) continue;
            seen[k] = true;
            ++turned;
            EXPECT_GT(projectile->GetVelocity().x, 0.0f) << "it flies back toward the gunner";
            // The damage record must change hands along with the owner, so that what the returned
            // shot hits is hurt in the hero's name.
            EXPECT_EQ(projectile->GetData()->m_direct.hAttacker, m_pHero->GetHandle());
        }
    }
    EXPECT_GE(turned, 1) << "no shot was deflected";
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), health) << "the deflector is not hit";
}

TEST_F(CombatWiringGame, AScopesAngleTestLeavesSpecialMovesOut)
{
    CActor* grunt = Named("grunt_1");
    ASSERT_NE(grunt, nullptr);
    // The grunt faces the hero, who strikes it from ahead with the blade's first move.
    const SVec3 at = m_pHero->GetOrigin();
    // The grunt stands 60 units away on the +x side and is turned by pi to face -x, toward the
    // hero. The hit's direction is +x, so the blow meets it head-on, within the 90 of the scope.
    grunt->TeleportTo({at.x + 60.0f, at.y, at.z}, {0.0f, 0.0f, 3.14159265f});
    ASSERT_TRUE(Frame());
    SCombatNodeRef ref;
    ref.node = handle_str<3>("attack1");
    ref.style = handle_str<3>("data/fightstyles/ashblade");
    // This is the node itself, not a copy: the hit below carries only the names of node and style,
    // yet marks set through this pointer change the scope's answer.
    CCombatNode* move = CCombatSystem::FindNodeByRef(ref);
    ASSERT_NE(move, nullptr);
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pHero->GetHandle();
    hit.hVictim = grunt->GetHandle();
    hit.vDirection = {1.0f, 0.0f, 0.0f};
    hit.hNodeName = ref.node.value();
    hit.hStyleName = ref.style.value();
    TScopeRef scope = GetPowerupAllocation().NewScope();
    ASSERT_TRUE(scope.IsValid());
    scope.Get()->ParseKey("scope_attackangle", "90");
    // The unmarked move passes first, which shows that the geometry fits and that the refusals
    // below come from the marks.
    EXPECT_TRUE(scope.Get()->Applies(&hit));
    // The first pass sets the marks to true and false, the second to true and true; the scope must
    // refuse the hit both times.
    for (const bool second : {false, true})
    {
        move->SetMarks(true, second);
        EXPECT_FALSE(scope.Get()->Applies(&hit)) << "mark " << (second ? "B" : "A");
    }
    // Clearing the marks brings the scope's yes back and also leaves the style's node unmarked for
    // whatever uses it next.
    move->SetMarks(false, false);
    EXPECT_TRUE(scope.Get()->Applies(&hit));
    // The scope came from the allocation and is handed back by the test. Only non-fatal checks
    // stand between its first use and here, so a failed one does not skip this line.
    GetPowerupAllocation().FreeScope(scope);
}

TEST_F(CombatWiringGame, AHitCarryingAPowerupLeavesItOnALivingVictimForTheRecordsLife)
{
    CActor* grunt = Named("grunt_2");
    ASSERT_NE(grunt, nullptr);
    // Each case pairs the life byte of the hit with the life expected on the attachment: 2 gives
    // 2.0 and 255 gives -1.0. A byte of 0 does not mean no life, as demo_burn still gets 2.0.
    const struct
    {
        const char* m_pszPowerup;
        uint8_t m_uLife;
        float m_fLife;
    } cases[] = {{"demo_bleed", 2, 2.0f}, {"demo_spiked_hide", 255, -1.0f}, {"demo_burn", 0, 2.0f}};
    for (const auto& c : cases)
    {
        SAttackInfo hit;
        ClearAttackInfo(hit);
        hit.hAttacker = m_pHero->GetHandle();
        hit.fDamage = 1.0f;
        hit.iAttackType = 0;
        // All three cases strike the same grunt, so each needs its own attack id to count as a new
        // attack.
        hit.iAttackId = GetCombatSystem().NextAttackId();
        hit.hExtraName = handle_str<3>(c.m_pszPowerup).value();
        hit.uExtra8 = c.m_uLife;
        ASSERT_TRUE(GetCombatSystem().HitVictim(m_pHero, grunt, hit, true)) << c.m_pszPowerup;
        bool found = false;
        // Powerups from earlier cases may still be attached, so the list is searched by name. No
        // frame runs between the hit and this check, so the life read here has not been worn down
        // by play.
        for (TAttachedRef at = GetAttachedHead(grunt); at.IsValid(); at = at.Get()->GetNextLink())
        {
            const TPowerupRef def = at.Get()->GetDefinition();
            if (!def.IsValid() || std::string(def.Get()->GetName()->c_str()) != c.m_pszPowerup) continue;
            found = true;
            EXPECT_FLOAT_EQ(at.Get()->GetLife(), c.m_fLife) << c.m_pszPowerup;
            EXPECT_EQ(at.Get()->GetSource(), m_pHero->GetHandle()) << c.m_pszPowerup;
        }
        EXPECT_TRUE(found) << c.m_pszPowerup;
    }
}

namespace
{
// The class keyword of every powerup definition of the demo data (its "default" ones aside).
const char* const kDemoPowerupClasses[] = {"harming",
                                           "tethered",
                                           "freeze",
                                           "absorb",
                                           "rider_bottom",
                                           "rider_top",
                                           "add_harming",
                                           "apply_in_combat",
                                           "berserker_rage",
                                           "button_tap_cnt",
                                           "callevents",
                                           "carry_actor_as_weapon",
                                           "chance_of_new_powerup",
                                           "charged",
                                           "health_trigger",
                                           "hurt_attacker",
                                           "interaction",
                                           "invisible",
                                           "invulnerable",
                                           "on_critical",
                                           "orbiting_projectiles",
                                           "remove_on_events",
                                           "requirements",
                                           "resurrect",
                                           "sound",
                                           "stunned",
                                           "suspend",
                                           "time_bomb",
                                           "touch_damage",
                                           "trail_replace",
                                           "vacuum",
                                           "vulnerable_while_attacking",
                                           "weapon_powerup"};

// Counts the attachments of each powerup class seen on any carrier of the world, each
// attachment once however many frames it lasts.
class CClassCensus
{
  public:
    // Sees only what is attached at the moment of the call, so it has to run after each frame; a
    // powerup that comes and goes within one frame is missed.
    void Look()
    {
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CGameEntity* carrier = ToGameEntity(GetWorld()->GetEntityByIndex(i));
            if (!carrier) continue;
            for (TAttachedRef a = GetAttachedHead(carrier); a.IsValid(); a = a.Get()->GetNextLink())
            {
                const TPowerupRef def = a.Get()->GetDefinition();
                // The attachment's handle is its identity. One that lasts 20 frames is met 20
                // times but counted once, while a second attachment of the same class has another
                // handle and adds to the count.
                if (!def.IsValid() ||
                    std::find(m_counted.begin(), m_counted.end(), a.m_uHandle) != m_counted.end())
                    continue;
                m_counted.push_back(a.m_uHandle);
                Note(def.Get()->GetClassName()->c_str());
            }
        }
    }
    int Count(const char* keyword) const
    {
        // A keyword that was never noted has no entry and counts as 0, which fails the tests'
        // check for at least one.
        for (const auto& [name, n] : m_seen)
            if (name == keyword) return n;
        return 0;
    }

  private:
    void Note(const char* keyword)
    {
        for (auto& [name, count] : m_seen)
            if (name == keyword) return void(++count);
        m_seen.emplace_back(keyword, 1);
    }
    std::vector<std::pair<std::string, int>> m_seen;
    // Handles stay here after their attachments end, so the list only grows during a census.
    std::vector<uint32_t> m_counted;
};
} // namespace

TEST_F(CombatWiringGame, EveryPowerupClassTheDemoDefinesIsAttachedInTheBrawlersHexes)
{
    CActor* brawler = Named("grub_brawler_1");
    ASSERT_NE(brawler, nullptr);
    CClassCensus census;
    CCombatNode* boons = brawler->FindNode("hex_boons");
    CCombatNode* hex = brawler->FindNode("hex_volley");
    ASSERT_TRUE(boons && hex);
    // Tries to enter the node, running a frame after each refusal, for at most 5 game seconds.
    // Once in, it runs the given time and takes a census after every frame. A failed assertion
    // leaves only this lambda, and the test goes on to its next step.
    const auto play = [&](CCombatNode* node, const char* move, float seconds)
    {
        bool entered = false;
        for (const float until = GameSeconds() + 5.0f; !entered && GameSeconds() < until;)
        {
            entered = brawler->TryEnterNode(node, -1, -1.0f, 0, false, false, 0);
            if (!entered)
            {
                ASSERT_TRUE(Frame());
            }
        }
        ASSERT_TRUE(entered) << move;
        const float until = GameSeconds() + seconds;
        while (GameSeconds() < until)
        {
            ASSERT_TRUE(Frame());
            census.Look();
        }
    };
    // The boons and curses with the hero at hand, then the hex on the brawler itself.
    const SVec3 at = brawler->GetOrigin();
    m_pHero->TeleportTo({at.x + 50.0f, at.y, at.z}, m_pHero->GetAngles());
    ASSERT_TRUE(Frame());
    // One census spans both moves, so a class may come from either of them.
    play(boons, "hex_boons", 1.5f);
    play(hex, "hex_volley", 1.5f);

    // Each class keyword of the demo's powerup definitions.
    for (const char* keyword : kDemoPowerupClasses)
        EXPECT_GE(census.Count(keyword), 1) << keyword;
}

// In play: the leader walks into the brawler's lair and the brawler works both hexes, so
// that every powerup class of the demo is attached to the brawler or a hero near it.
TEST_F(CombatWiringGame, TheBrawlersLairAttachesEveryPowerupClassWhenTheLeaderWalksIn)
{
    CActor* brawler = Named("grub_brawler_1");
    ASSERT_NE(brawler, nullptr);
    // The brawler waits at its post with its brain stopped: its brain walks it off in the
    // first second, out of reach of the curses it lays on the heroes near it.
    brawler->SetAiControlled(false);
    brawler->TeleportTo({-950.0f, 0.0f, 0.0f}, brawler->GetAngles());
    const SVec3 at = brawler->GetOrigin();
    // The hero starts 230 units away on the +x side and has to cover ground under the stick.
    // Unlike the test above, nothing here enters a hex node directly.
    m_pHero->TeleportTo({at.x + 230.0f, at.y, at.z}, m_pHero->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    CClassCensus census;
    // The signal is set once and holds over the frames of the walk until it is put back to 0
    // below.
    pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, -1.0f);
    for (const float until = GameSeconds() + 0.6f; GameSeconds() < until;)
    {
        ASSERT_TRUE(Frame());
        census.Look();
    }
    pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
    // The census goes on for 7 game seconds after the stick is released, adding to what the walk
    // already counted.
    for (const float until = GameSeconds() + 7.0f; GameSeconds() < until;)
    {
        ASSERT_TRUE(Frame());
        census.Look();
    }
    for (const char* keyword : kDemoPowerupClasses)
        EXPECT_GE(census.Count(keyword), 1) << keyword;
}

TEST_F(CombatWiringGame, TheBrawlersStyleHasANodeForEachSmallRuleHandler)
{
    CActor* brawler = Named("grub_brawler_1");
    ASSERT_NE(brawler, nullptr);
    // The first element spells out its pair type because the type of a braced list cannot be
    // deduced from nested braces alone; the other two then convert to it.
    for (const auto& [node, handler] : {std::pair<const char*, const char*>{"grub_strafe", "ch_strafe"},
                                        {"grub_hold_smash", "ch_hold_smash"},
                                        {"grub_abort", "ch_abort_node"}})
    {
        CCombatNode* found = brawler->FindNode(node);
        ASSERT_NE(found, nullptr) << node;
        EXPECT_EQ(found->GetHandler(), GetCombatNodeHandler(handler)) << node;
        // The equality above would also hold if both sides were the default handler, so this check
        // makes sure that the name has a handler of its own.
        EXPECT_NE(found->GetHandler(), GetDefaultCombatNodeHandler()) << node;
    }
}

TEST_F(CombatWiringGame, ALevelUpPlaysTheSharedEffectOnTheHero)
{
    const uint32_t levelUp = GetCombatSystem().GetEffectId(15);
    ASSERT_NE(levelUp, 0u);
    // Requests logged up to here, such as those of the zone's start, are left out by starting the
    // count at this index.
    const size_t before = m_effects.m_played.size();
    // With a delay of 0 the effect is due at once, but it is scheduled, so a tenth of a second is
    // run before the log is read.
    ASSERT_TRUE(m_pHero->ScheduleLevelUpEffect(0.0f));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    int onHero = 0;
    // Both the effect and the entity must match, so other effects on the hero and the same effect
    // on someone else do not count. Exactly one request is expected.
    for (size_t i = before; i < m_effects.m_played.size(); ++i)
        onHero += m_effects.m_played[i].m_uTemplateId == levelUp &&
                  m_effects.m_played[i].m_uFirstEntity == m_pHero->GetHandle();
    EXPECT_EQ(onHero, 1);
}

TEST_F(CombatWiringGame, AGuidedMissileOfAFanIsLaunchedAtItsShootersTarget)
{
    CActor* gunner = Named("demo_gunner");
    ASSERT_NE(gunner, nullptr);
    // Set before the spawn, because the missile is expected to have taken its guided target from
    // the shooter by the time the call returns.
    gunner->SetTarget(m_pHero->GetHandle());
    SProjectileSpawnData shot;
    shot.vPosition = gunner->GetOrigin();
    shot.vPosition.z += 40.0f;
    shot.vAngles = gunner->GetAngles();
    shot.entity = handle_str<3>("demo_seeker");
    shot.sSpeed = 250;
    // Filled in by the spawn call with the handle of the missile; left at 0, it would not lead to
    // the projectile the test needs.
    uint32_t fired = 0;
    GetCombatSystem().SpawnProjectiles(fired, gunner, shot, nullptr, nullptr, 0.0f, false);
    CProjectileEntity* seeker = AsProjectileEntity(GetEntity(fired));
    ASSERT_NE(seeker, nullptr);
    ASSERT_NE(seeker->GetData(), nullptr);
    // Launched at once: its target is the gunner's, and its definition's own top speed stays.
    EXPECT_EQ(seeker->GetData()->m_uGuidedTarget, m_pHero->GetHandle());
    // No frame has run since the spawn, so the launch time must equal the present game time. The
    // shot asked for a speed of 250, yet the top speed below is still 600.
    EXPECT_FLOAT_EQ(seeker->GetData()->m_fLaunchTime, GetGameTime());
    EXPECT_EQ(seeker->GetData()->m_sMaxSpeed, 600);
}

TEST_F(CombatWiringGame, NoFaithfulHeroInTheDemoPartyLeapsToARescue)
{
    // A null hero is an accepted argument here and simply gets a refusal.
    EXPECT_FALSE(GetExtrnalCombatNodeInterface().TryTeleportLeap(nullptr));
    EXPECT_FALSE(GetExtrnalCombatNodeInterface().TryTeleportLeap(m_pHero)) << "the demo party has no vaskel";
    // Neither refused try may record a leap, so the time of the last one still reads 0.
    EXPECT_FLOAT_EQ(GetLastTeleportLeapTime(), 0.0f);
}
