// Attack events in the running game on the demo zone: the demo hero's blow from player 0's
// pad hurts the nearer of two scouts in front of it (and only it) once per play, the
// chained second blow hurts again, the health-orb steps spawn orbs, the killing blow pays
// the hero experience and shows it, and a blast power breaks the crates by the scouts.
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "ai/IAI.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "entities/kinds/OrbEnt.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

CActor* Named(const char* name)
{
    return AsActor(GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr);
}
} // namespace

class AttackEventsGameTest : public GameTest
{
  protected:
    CActor* StartHero()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    // ATTACK held long enough for a think that comes every 0.1 s (the hero's model is
    // off the screen away from the camera), then released.
    void PressAttack()
    {
        Pad()->setSignal(kSignalA, 1.0f);
        Wait(0.12f);
        Pad()->setSignal(kSignalA, 0.0f);
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    // The orbs within reach of an actor (the zone's own lie far off).
    static int32_t CountOrbsNear(const CActor* actor)
    {
        int32_t count = 0;
        const SVec3 at = actor->GetOrigin();
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CEntity* e = GetWorld()->GetEntityByIndex(i); e && IsEntityOfClass(e, COrbEntity::s_factory))
            {
                const SVec3 p = e->GetOrigin();
                if ((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) < 300.0f * 300.0f) ++count;
            }
        return count;
    }
    static void Place(CActor* actor, const SVec3& at, float yaw)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
    }
    // On the floor south of the causeway: the hero facing +x, the two scouts ahead of it at
    // 30 and 50 units (their AI off, so they stay).
    static void Line(CActor* hero, CActor* nearer, CActor* farther)
    {
        Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
        Place(nearer, {30.0f, -460.0f, 0.0f}, 3.1415927f);
        Place(farther, {50.0f, -460.0f, 0.0f}, 3.1415927f);
    }
};

TEST_F(AttackEventsGameTest, TheHerosBlowsHurtTheNearerScoutPayExperienceAndABlastBreaksCrates)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    // Floating numbers are an option, off by default.
    GetOptions().SetSwitch(COptions::kDisplayDamage, true);
    // The crates by the scouts' post (not smart, they stay in the world).
    const char* const crates[2] = {"blast_crate_1", "blast_crate_2"};
    for (const char* crate : crates)
        ASSERT_NE(GetWorld()->FindEntityByName(crate), nullptr) << crate;
    CActor* scout = Named("grub_scout_1");
    CActor* pack = Named("grub_pack_1");
    ASSERT_TRUE(scout && pack);
    scout->SetAiControlled(false);
    pack->SetAiControlled(false);
    // The brutes by the causeway start would walk over to the hero: they stay where they are.
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        if (CActor* brute = Named(name)) GetAi().SetBrainCanMove(brute->GetBrain(), false);
    Wait(0.6f);
    // The two scouts stand close: the nearer one resists knockback, so that the blows'
    // push does not shove it onto the other.
    scout->GetStatCache();
    ASSERT_NE(scout->GetRawStatCache(), nullptr);
    scout->GetRawStatCache()->knockbackDefScale = 0.0f;
    Line(hero, scout, pack);
    ASSERT_TRUE(Frame());
    const float scoutHealth = scout->GetHealth();
    const float packHealth = pack->GetHealth();
    ASSERT_GT(scoutHealth, 20.0f);

    // The first blow's punch (at 0.3 of its second) hurts the nearer scout by 5 to 10 and
    // leaves the one behind it alone.
    PressAttack();
    ASSERT_EQ(NodeName(hero), "attack1");
    Wait(0.25f);
    const float afterPunch = scout->GetHealth();
    EXPECT_GE(scoutHealth - afterPunch, 5.0f);
    EXPECT_LE(scoutHealth - afterPunch, 10.0f);
    EXPECT_FLOAT_EQ(pack->GetHealth(), packHealth) << "only the nearer scout is hit";
    EXPECT_GT(GetHud().GetPopupCount(), 0) << "the damage number shows";
    // Its kick (at 0.5) has the punch's index: it does not land on the scout again.
    Wait(0.2f);
    EXPECT_FLOAT_EQ(scout->GetHealth(), afterPunch) << "two events of one index land once";

    // Chained inside the window, the second blow is a new play: it lands again.
    PressAttack();
    EXPECT_EQ(NodeName(hero), "attack2");
    Wait(0.4f);
    EXPECT_GE(afterPunch - scout->GetHealth(), 5.0f);
    EXPECT_LE(afterPunch - scout->GetHealth(), 10.0f);

    // "spawnorbs" 2: the steps lie below 67 % and 34 % of its health, as it stands when a
    // hit comes; a hit on the scout below the first step spawns orbs, once.
    Wait(1.5f);
    EXPECT_EQ(scout->GetOrbDrops(), 0);
    scout->SetHealth(scout->GetMaxHealth() * 0.6f);
    PressAttack();
    Wait(0.6f);
    EXPECT_EQ(scout->GetOrbDrops(), 1);

    // The killing blow pays the hero the scout's "xpaward" 25 times 0.8 in fixed point
    // (3276/4096: 19) and shows it.
    // The orbs fly to the hero, who is at full health, and pay experience of their own:
    // the award is read once they are gone and before the orbs of the fall can come.
    const SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    Wait(1.5f);
    for (float until = GameSeconds() + 5.0f; CountOrbsNear(hero) > 0 && GameSeconds() < until;)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(CountOrbsNear(hero), 0);
    const uint32_t experience = record->m_pStats->GetExperience();
    scout->SetHealth(3.0f);
    PressAttack();
    for (float until = GameSeconds() + 0.5f; !scout->IsDead() && GameSeconds() < until;)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(scout->IsDead());
    EXPECT_EQ(record->m_pStats->GetExperience(), experience + 19);
    Wait(0.1f);
    // The hero's frame shows the award (the frames forget it 3 s on).
    const SHudHeroRecord& frame = GetHud().GetFrames().heroes[0];
    EXPECT_GE(frame.reward, 19);
    EXPECT_NEAR(frame.rewardTime, GetHud().GetGameTime(), 0.7f);
    EXPECT_TRUE(scout->GetKillBits() & CActor::kKillProcessed);

    // The blast-objects power by the crates breaks both.
    Wait(1.5f);
    Place(hero, {350.0f, -160.0f, 0.0f}, -1.5707964f);
    ASSERT_TRUE(Frame());
    // The zone's package loads the demo power style; the hero plays its node directly.
    CFightStyle* powers = GetCombatStyles().FindStyle("data/powerstyles/ashblade_powers");
    ASSERT_NE(powers, nullptr);
    CCombatNode* burst = powers->FindNode(handle_str<3>("ember_burst"));
    ASSERT_NE(burst, nullptr);
    for (const char* crate : crates)
    {
        CPhysicalEntity* whole = AsPhysicalEntity(GetWorld()->FindEntityByName(crate));
        ASSERT_TRUE(whole && whole->GetHealth() > 0.0f) << crate;
    }
    hero->ChangeNode(burst, true, -1);
    Wait(1.5f);
    for (const char* crate : crates)
    {
        // A broken crate is gone, or dead until its removal.
        CPhysicalEntity* left = AsPhysicalEntity(GetWorld()->FindEntityByName(crate));
        EXPECT_TRUE(!left || left->GetHealth() <= 0.0f) << crate;
    }
}
