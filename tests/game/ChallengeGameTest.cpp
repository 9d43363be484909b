// Button challenges and holds in the running game: the demo hero turns the demo valve by
// tapping ATTACK at the rate it asks, and lets it slip back when the taps stop; the demo
// brawler's leap hold that a hero breaks by tapping, and the brawler's club made of a
// grabbed actor.
#include <cmath>
#include <string>

#include "ActorModelRoom.h"
#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/CombatHandlerData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/InteractEnt.h"
#include "app/engine/InputContext.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/HoldPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"
#include "actors/ActorControl.h"
#include "combat/CombatNodeHandler.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "";
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}
} // namespace

class ChallengeGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        // The zone's foes would walk up and fight the hero at its valve or hold.
        ASSERT_TRUE(RemoveZoneFoes(*this));
        // Past the start-up screen, whose end resets the game state once.
        if (GameSeconds() < 6.0f)
        {
            ASSERT_TRUE(RunUntil(6.0f));
        }
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({-200.0f, -600.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    void TearDown() override
    {
        Pad()->setSignal(kSignalA, 0.0f);
        GameTest::TearDown();
    }
    template <class T> T* Spawn(const char* def, const SVec3& at)
    {
        return static_cast<T*>(SpawnEntity(def, def, at, {0.0f, 0.0f, 0.0f}, -1));
    }
    // The hero starts turning the valve: its move's event hands it the valve's tap
    // challenge, which the valve's interaction node then runs.
    CButtonTapData* TurnValve(CChallengeEntity* valve)
    {
        CCombatNode* node = m_pHero->FindNode("valve_turn");
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        m_pHero->ChangeNode(node, true, -1);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_TRUE(Frame());
        EXPECT_EQ(NodeName(m_pHero), "challenge_tap");
        CButtonTapData* data = g_buttonTapData.Find(m_pHero->GetHandle());
        EXPECT_NE(data, nullptr);
        if (data)
        {
            EXPECT_EQ(data->uChallengeEntity, valve->GetHandle());
        }
        EXPECT_TRUE(valve->IsRunning());
        return data;
    }
    // Frames with a tap of ATTACK every period frames while tapping, until the record is
    // done or the seconds have passed.
    void Tap(const CButtonTapData* data, int32_t period, float seconds)
    {
        const float end = GameSeconds() + seconds;
        for (int32_t frame = 0; GameSeconds() < end && !(data->uFlags & CButtonTapData::kDone); ++frame)
        {
            Pad()->setSignal(kSignalA, period > 0 && frame % period == 0 ? 1.0f : 0.0f);
            ASSERT_TRUE(Frame());
        }
        Pad()->setSignal(kSignalA, 0.0f);
    }

    // A demo brawler beside the hero, without its brain.
    CActor* Brawler(const char* name, float dx = 40.0f)
    {
        const SVec3 at = m_pHero->GetOrigin();
        CActor* brawler = AsActor(SpawnEntity("grub_brawler", name, {at.x + dx, at.y, 0.0f}, {0, 0, 0}, -1));
        EXPECT_NE(brawler, nullptr);
        if (brawler) brawler->SetAiControlled(false);
        return brawler;
    }
    TAttachedRef Put(CGameEntity* carrier, const TPowerupRef& definition, CGameEntity* source,
                     float life = 0.0f)
    {
        TAttachedRef out;
        uint32_t from = source->GetHandle();
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, from, 0, false, false, life));
        return out;
    }
    // A press of the buttons as the player's control reading hands it to the powerups;
    // answers what is left pressed.
    static uint32_t Press(CGameEntity* carrier, uint32_t buttons)
    {
        SActorControl control;
        control.m_uPressed = buttons;
        SPowerupTriggerArgs args;
        args.m_pControl = &control;
        carrier->DispatchPowerupTrigger(kPowerupControlInput, SPowerupHandle{}, 0, 0, 0, &args);
        return control.m_uPressed;
    }
    // The escapes the brawler's tag-100 event has counted, a few frames on.
    int32_t Breaks()
    {
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.1f));
        const int32_t breaks = GameVar("demo_breaks");
        return breaks < 0 ? 0 : breaks;
    }

    CActor* m_pHero = nullptr;
};

TEST_F(ChallengeGameTest, TheValveIsTurnedByTappingAndSlipsBackWhenTheTapsStop)
{
    CChallengeEntity* valve = Spawn<CChallengeEntity>("demo_valve", {-150.0f, -600.0f, 0.0f});
    ASSERT_NE(valve, nullptr);
    CActionEntity* sluice = Spawn<CActionEntity>("valve_sluice", {-150.0f, -500.0f, 0.0f});
    CActionEntity* alarm = Spawn<CActionEntity>("valve_alarm", {-100.0f, -500.0f, 0.0f});
    ASSERT_TRUE(sluice && alarm);
    const SChallengeRecord* challenge = valve->GetChallenge();
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(challenge->m_sequence.m_uType, uint32_t(SButtonSequence::kTap));

    // Taps every sixth frame (ten a second) keep ahead of what the valve asks: won.
    m_pHero->SetHealth(20.0f);
    CButtonTapData* data = TurnValve(valve);
    ASSERT_NE(data, nullptr);
    Tap(data, 6, 4.0f);
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FALSE(valve->IsRunning()) << "the valve was told";
    EXPECT_EQ(sluice->GetActCount(), 1);
    EXPECT_EQ(alarm->GetActCount(), 0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 21.0f) << "event 200 heals the hero by 1";
    EXPECT_NE(NodeName(m_pHero), "challenge_tap") << "the node ends";
    // The hero lets go of the valve, which is free for the next turn.
    m_pHero->SetHeldEntity(0);

    // Again, with taps that stop once it has started: the animation plays back until the
    // challenge fails and the alarm goes.
    data = TurnValve(valve);
    ASSERT_NE(data, nullptr);
    Tap(data, 6, 0.6f);
    ASSERT_FALSE(data->uFlags & CButtonTapData::kDone);
    ASSERT_TRUE(data->uFlags & CButtonTapData::kStarted);
    bool backward = false;
    const float end = GameSeconds() + 5.0f;
    while (GameSeconds() < end && !(data->uFlags & CButtonTapData::kDone))
    {
        ASSERT_TRUE(Frame());
        backward |= m_pHero->GetAnimRate() < 0.0f;
    }
    EXPECT_TRUE(backward) << "the animation ran back";
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FALSE(valve->IsRunning());
    EXPECT_EQ(alarm->GetActCount(), 1) << "the fail targets";
    EXPECT_EQ(sluice->GetActCount(), 1);
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 21.0f) << "no second turn";
}

TEST_F(ChallengeGameTest, TheLeapHoldBreaksOnTheSixthTapAndFiresOnce)
{
    CActor* brawler = Brawler("brawler_hold");
    ASSERT_NE(brawler, nullptr);
    const TPowerupRef taps = GetPowerupAllocation().FindPowerupDef("demo_leap_taps");
    ASSERT_TRUE(taps.IsValid());
    CPUButtonTapCount* hold = PowerupCast<CPUButtonTapCount>(*taps.Get());
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->GetHitsNeeded(), 5);
    EXPECT_EQ(hold->GetButton(), 4u);
    const int32_t before = Breaks();

    // The hero carries the hold, the brawler holds it: six presses break free, the rest
    // only count; another button is neither counted nor used up.
    TAttachedRef attached = Put(m_pHero, taps, brawler);
    ASSERT_TRUE(attached.IsValid());
    CAPButtonTapCount* counted = static_cast<CAPButtonTapCount*>(attached.Get());
    EXPECT_EQ(Press(m_pHero, kActSmash), uint32_t(kActSmash));
    EXPECT_EQ(counted->GetTapCount(), 0);
    for (int32_t press = 1; press <= 7; ++press)
    {
        EXPECT_EQ(Press(m_pHero, kActAttack | kActSmash), uint32_t(kActSmash)) << "the press is used up";
        EXPECT_EQ(counted->GetTapCount(), press);
        EXPECT_EQ(counted->IsFired(), press >= 6) << press;
        EXPECT_EQ(Breaks(), before + (press >= 6 ? 1 : 0)) << press;
    }
    // Every think renews the hero's hint and pins the brawler on the hero.
    const int32_t hints = GetHud().GetLastEventId();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_GT(GetHud().GetLastEventId(), hints);
    EXPECT_NEAR(brawler->GetOrigin().x, m_pHero->GetOrigin().x, 0.01f);
    // Removing a hold whose event fired fires nothing more; one that has not fired, fires.
    EXPECT_TRUE(RemovePowerup(m_pHero, attached));
    EXPECT_EQ(Breaks(), before + 1);
    attached = Put(m_pHero, taps, brawler);
    EXPECT_TRUE(RemovePowerup(m_pHero, attached));
    EXPECT_EQ(Breaks(), before + 2);

    // A timed hold with 1.5 s left fires at its next think, without a press.
    attached = Put(m_pHero, taps, brawler, 1.5f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    EXPECT_TRUE(static_cast<CAPButtonTapCount*>(attached.Get())->IsFired());
    EXPECT_EQ(Breaks(), before + 3);
    RemovePowerup(m_pHero, attached);

    // Putting on a hold resets the taps of every hold of its name on the carrier.
    TAttachedRef first = Put(m_pHero, taps, brawler);
    static_cast<CAPButtonTapCount*>(first.Get())->SetTapCount(3);
    TAttachedRef second = Put(m_pHero, taps, brawler);
    EXPECT_EQ(static_cast<CAPButtonTapCount*>(first.Get())->GetTapCount(), 0);
    RemovePowerup(m_pHero, second);
    RemovePowerup(m_pHero, first);

    // With both tags 100 a cinematic start fires event 100 once and marks the hold.
    const int32_t breaks = Breaks();
    TPowerupRef cinematic = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("button_tap_cnt"));
    ASSERT_TRUE(cinematic.IsValid());
    cinematic.Get()->ParseKey("combat_node", "leap_hold");
    attached = Put(m_pHero, cinematic, brawler);
    m_pHero->DispatchPowerupTrigger(kPowerupCinematicStart, SPowerupHandle{}, 0, 0, 0, nullptr);
    EXPECT_TRUE(static_cast<CAPButtonTapCount*>(attached.Get())->IsFired());
    EXPECT_EQ(Breaks(), breaks + 1);
    m_pHero->DispatchPowerupTrigger(kPowerupCinematicStart, SPowerupHandle{}, 0, 0, 0, nullptr);
    RemovePowerup(m_pHero, attached);
    EXPECT_EQ(Breaks(), breaks + 1);
    GetPowerupAllocation().ReleasePowerupDef(cinematic);
}

TEST_F(ChallengeGameTest, TheBrawlersClubIsWornDownThrownOrDropped)
{
    CActor* brawler = Brawler("brawler_club");
    CActor* club = Brawler("brawler_clubbed", 80.0f);
    ASSERT_TRUE(brawler && club);
    const TPowerupRef carry = GetPowerupAllocation().FindPowerupDef("demo_carried_club");
    ASSERT_TRUE(carry.IsValid());
    ASSERT_NE(PowerupCast<CPUCarryActorAsWeapon>(*carry.Get()), nullptr);

    // Picked up at 1.0 health, the club is raised to 2.0, stops colliding and shows.
    brawler->SetHeldEntity(club->GetHandle());
    club->SetHealth(1.0f);
    club->SetVisibleFlag(false, false);
    const bool smart = club->TestFlag(kFlagSmartEnt);
    TAttachedRef attached = Put(brawler, carry, brawler);
    ASSERT_TRUE(attached.IsValid());
    EXPECT_FLOAT_EQ(club->GetHealth(), 2.0f);
    EXPECT_TRUE(club->TestFlag(kFlagNoCollide));
    EXPECT_FALSE(club->TestFlag(kFlagDistanceCull)) << "shown";
    EXPECT_FLOAT_EQ(brawler->GetWieldedWeaponHealth(), 2.0f);
    club->SetHealth(10.0f);

    // Only the blow of the brawler's current attack id wears it down, once for all victims.
    CPUCarryActorAsWeapon* weapon = PowerupCast<CPUCarryActorAsWeapon>(*carry.Get());
    SAttackInfo blow;
    ClearAttackInfo(blow);
    blow.fDamage = 3.0f;
    blow.iAttackId = brawler->GetNodeAttackId() + 1;
    weapon->OnDamage(attached, m_pHero->GetHandle(), &blow);
    EXPECT_FLOAT_EQ(club->GetHealth(), 10.0f) << "another attack's id";
    brawler->StampCombatTick();
    blow.iAttackId = brawler->GetNodeAttackId();
    weapon->OnDamage(attached, m_pHero->GetHandle(), &blow);
    weapon->OnDamage(attached, club->GetHandle(), &blow);
    EXPECT_FLOAT_EQ(club->GetHealth(), 7.0f) << "one blow, two victims";
    EXPECT_FLOAT_EQ(brawler->GetWieldedWeaponHealth(), 7.0f);

    // A blow that would spend it while "special5" chains to "throw_guy" leaves it at 1.0;
    // the next think throws it.
    CCombatNode* swing = brawler->FindNode("club_swing");
    ASSERT_NE(swing, nullptr);
    brawler->ChangeNode(swing, true, -1);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(NodeName(brawler), "club_swing");
    ASSERT_NE(weapon->FindThrowNode(attached), nullptr);
    brawler->StampCombatTick();
    blow.iAttackId = brawler->GetNodeAttackId();
    blow.fDamage = 50.0f;
    weapon->OnDamage(attached, m_pHero->GetHandle(), &blow);
    EXPECT_FLOAT_EQ(club->GetHealth(), 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_EQ(NodeName(brawler), "throw_guy");
    // The release gives the club back its flags, its hidden state and its place.
    EXPECT_FALSE(club->TestFlag(kFlagNoCollide));
    EXPECT_EQ(club->TestFlag(kFlagSmartEnt), smart);
    EXPECT_TRUE(club->TestFlag(kFlagDistanceCull)) << "hidden again";
    EXPECT_FLOAT_EQ(brawler->GetWieldedWeaponHealth(), 0.0f);
    EXPECT_FALSE(FindPowerupByName(brawler, "demo_carried_club", nullptr));

    // An AI carrier lets go at its first think, through "DropActorAsWeapon".
    const int32_t drops = GameVar("club_drops");
    club->SetHealth(10.0f);
    brawler->SetAiControlled(true);
    attached = Put(brawler, carry, brawler);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FALSE(FindPowerupByName(brawler, "demo_carried_club", nullptr));
    EXPECT_EQ(GameVar("club_drops"), drops < 0 ? 1 : drops + 1);
}

TEST_F(ChallengeGameTest, TheHeroHangsOnTheStoneWallClimbsOverAndSpinsAsATop)
{
    // The climbing wall hangs the hero on the stone wall (x 700..720, 120 high) in its
    // climbing style; the hanging node holds it against the wall, facing it, gravity off.
    CInteractEntity* wall = Spawn<CInteractEntity>("climb_wall", {700.0f, -760.0f, 0.0f});
    ASSERT_NE(wall, nullptr);
    m_pHero->TeleportTo({680.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.5f});
    ASSERT_TRUE(wall->BeginInteraction(m_pHero->GetHandle(), -1, true));
    CCombatNode* hang = m_pHero->FindNode("climb_hang");
    ASSERT_NE(hang, nullptr) << "the climbing style is on";
    m_pHero->ChangeNode(hang, true, -1);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_EQ(NodeName(m_pHero), "climb_hang");
    EXPECT_TRUE(m_pHero->TestFlag(2)) << "held on the wall";
    EXPECT_NEAR(std::remainder(m_pHero->GetAngles().z, 6.2831853f), 0.0f, 0.05f) << "facing the wall";
    EXPECT_GT(m_pHero->GetOrigin().x, 682.0f) << "pressed against it";

    // Near the top (the upper probe clear, the lower one on the wall) it climbs over.
    const SVec3 at = m_pHero->GetOrigin();
    m_pHero->TeleportTo({at.x, at.y, 60.0f}, m_pHero->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_EQ(NodeName(m_pHero), "climb_over");
    EXPECT_FALSE(m_pHero->TestFlag(2));
    m_pHero->SetHeldEntity(0);

    // Spun by the brawler holding it, the hero slides as a top at 500 for 2.5 s, its hits
    // the brawler's, then goes on to "idle".
    CActor* brawler = Brawler("brawler_spin", -60.0f);
    ASSERT_NE(brawler, nullptr);
    m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    m_pHero->SetOwner(brawler->GetHandle());
    CCombatNode* top = m_pHero->FindNode("spin_top");
    ASSERT_NE(top, nullptr);
    // Entered as a chosen node is (a node changed to is current before its entry, and
    // would keep spinning as it was).
    m_pHero->EnterNode(nullptr, top, -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_EQ(NodeName(m_pHero), "spin_top");
    const SVec3 v = m_pHero->GetVelocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 500.0f, 1.0f);
    EXPECT_GT(v.x, 0.0f) << "away from its facing";
    EXPECT_EQ(m_pHero->GetTouchAttack().m_attack.hAttacker, brawler->GetHandle());
    EXPECT_TRUE(m_pHero->IsTouchAttackLive());
    m_pHero->SetOwner(0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_EQ(NodeName(m_pHero), "idle");
}
