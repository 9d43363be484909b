// The warper's tricks (events2.txt) played in the program from the start screen as `--input`
// plays it: what the warper, the leaper and the conjurer do to Tavi in the yard, as a player
// sees it: she is seized, carried off in the warper's blink and hurled; the warper blinks in
// beside her and back to the mark it left; the leaper rides her back until it is thrown off;
// the hurler lobs her into the air; flung about, she knocks the conjurer reeling, stunned;
// the conjurer's bolts, pot and burning ground come at her,
// its cast costs it health, its charge slows the yard, and it wears her look a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Events2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "warper_tricks") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "events2.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!world || !hero) return;
        const bool heroStriking = InNode(hero, "attack1") || InNode(hero, "attack2");
        if (m_fHeroHealth > 0.0f && hero->GetHealth() < m_fHeroHealth) m_bHeroHurt = true;
        m_fHeroHealth = hero->GetHealth();
        int32_t bolts = 0;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            const std::string name = entity->GetName().c_str();
            if (name == "mill_chaff_bolt")
            {
                ++bolts;
                m_bolts.insert(entity->GetHandle());
            }
            if (name == "mill_flour_pot") m_bPot = true;
            if (name == "ember_scorch" && FlatDistance(entity->GetOrigin(), hero->GetOrigin()) < 60.0f)
                m_bScorchUnderHero = true;
            CActor* actor = AsActor(entity);
            if (!actor) continue;
            const std::string who = actor->GetCharacter().c_str();
            if (who == "grub_warper") WatchWarper(actor, hero);
            if (who == "grub_conjurer") WatchConjurer(actor, hero, heroStriking);
            if (who == "grub_leaper") WatchLeaper(actor, hero);
            // A foe her thrown body knocks into reels stunned.
            if (who.rfind("grub_", 0) == 0 && FindPowerupByName(actor, "shared_stunned", nullptr)) m_bFoeStunned = true;
            if (who == "grub_hurler" && hero->GetOwner() == actor->GetHandle())
            {
                if (InNode(hero, "grabbed") && actor->GetVictim() == hero->GetHandle()) m_bGripped = true;
                // The lob: she flies in the thrown node, well off the ground.
                if (m_bGripped && InNode(hero, "thrownfwdloop") && hero->GetOrigin().z > 30.0f) m_bLobbed = true;
            }
        }
        // The bolts a cast takes back are gone by the next frame.
        m_iMostBolts = std::max(m_iMostBolts, std::min(bolts, m_iBoltsBefore));
        m_iBoltsBefore = bolts;
    }

    void WatchWarper(CActor* warper, CActor* hero)
    {
        const SVec3 at = warper->GetOrigin();
        const bool holding = warper->GetVictim() == hero->GetHandle();
        if (holding && InNode(hero, "grabbed") && hero->GetOwner() == warper->GetHandle()) m_bSeized = true;
        // The blink with her in its grip: it is somewhere else from one frame to the next
        // and still holds her.
        if (holding && m_bWarperSeen && FlatDistance(at, m_warperAt) > 80.0f) m_bCarried = true;
        if (m_bCarried && InNode(hero, "thrownbackloop")) m_bHurled = true;
        if (InNode(warper, "warp_mark"))
        {
            if (!m_bInMark) m_markAt = at;
            m_bInMark = true;
            if (FlatDistance(at, hero->GetOrigin()) < 100.0f && FlatDistance(m_markAt, hero->GetOrigin()) > 150.0f)
                m_bBlinkedBeside = true;
        }
        else if (m_bInMark)
        {
            m_bInMark = false;
            if (m_bBlinkedBeside && FlatDistance(at, m_markAt) < 30.0f) m_bHome = true;
        }
        m_warperAt = at;
        m_bWarperSeen = true;
    }

    void WatchLeaper(CActor* leaper, CActor* hero)
    {
        const bool marked = FindPowerupByName(hero, "leaper_ride", nullptr);
        if (InNode(leaper, "leap_ride") && leaper->IsAttachedToEntity() && marked) m_bRidden = true;
        if (m_bRidden && !leaper->IsAttachedToEntity()) m_bLetGo = true;
        if (m_bLetGo && !leaper->IsAlive() && !marked) m_bThrownOff = true;
    }

    void WatchConjurer(CActor* conjurer, CActor* hero, bool heroStriking)
    {
        if (m_ownSkin.empty()) m_ownSkin = conjurer->GetSkinName();
        const std::string skin = conjurer->GetSkinName();
        if (skin == hero->GetSkinName() && skin != m_ownSkin) m_bWoreHerLook = true;
        if (m_bWoreHerLook && skin == m_ownSkin) m_bShedHerLook = true;
        if (InNode(conjurer, "conj_volley") && !heroStriking && m_fConjurerHealth > 0.0f &&
            conjurer->GetHealth() < m_fConjurerHealth)
            m_bPaidForCast = true;
        m_fConjurerHealth = conjurer->GetHealth();
        const SEventActorState* state = GetEventActorState(conjurer);
        const bool humming = state && state->m_iBeamLoopSound != -1;
        if (InNode(conjurer, "conj_rest") && m_bHumming && !humming) m_bFellQuiet = true;
        if (InNode(conjurer, "conj_charge"))
        {
            if (humming) m_bHumming = true;
            if (conjurer->IsChargeActive()) m_bCharging = true;
            if (GetGameObject().GetEffectiveTimeScale() < 0.9f) m_bSlowed = true;
        }
    }

    SCourseWatch m_watch;
    std::string m_ownSkin;
    float m_fHeroHealth = 0.0f, m_fConjurerHealth = 0.0f;
    bool m_bHeroHurt = false;
    // The warper.
    SVec3 m_warperAt = {}, m_markAt = {};
    bool m_bWarperSeen = false, m_bInMark = false;
    bool m_bSeized = false, m_bCarried = false, m_bHurled = false, m_bBlinkedBeside = false, m_bHome = false;
    bool m_bFoeStunned = false;
    // The hurler.
    bool m_bGripped = false, m_bLobbed = false;
    // The leaper.
    bool m_bRidden = false, m_bLetGo = false, m_bThrownOff = false;
    // The conjurer.
    std::set<uint32_t> m_bolts;
    int32_t m_iMostBolts = 0, m_iBoltsBefore = 0;
    bool m_bPot = false, m_bScorchUnderHero = false, m_bPaidForCast = false, m_bCharging = false, m_bSlowed = false;
    bool m_bWoreHerLook = false, m_bShedHerLook = false, m_bHumming = false, m_bFellQuiet = false;
};

TEST_F(Events2RoadGameTest, TheWarperCarriesTaviOffTheLeaperRidesHerTheHurlerLobsHerTheConjurerCastsAndWearsHerLook)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // Seized and set before the warper in her grabbed hold, carried off in its blink, hurled.
    EXPECT_TRUE(m_bSeized);
    EXPECT_TRUE(m_bCarried);
    EXPECT_TRUE(m_bHurled);
    // From the mark it leaves it blinks in beside her, and blinks home to the mark.
    EXPECT_TRUE(m_bBlinkedBeside);
    EXPECT_TRUE(m_bHome);
    // Thrown into a foe, she knocks it reeling, stunned.
    EXPECT_TRUE(m_bFoeStunned);
    // The hurler grips her and lobs her into the air.
    EXPECT_TRUE(m_bGripped);
    EXPECT_TRUE(m_bLobbed);
    // The leaper rides her back with its mark on her, lets go, and is thrown off: the mark
    // comes off her and the fall kills it.
    EXPECT_TRUE(m_bRidden);
    EXPECT_TRUE(m_bLetGo);
    EXPECT_TRUE(m_bThrownOff);
    // The conjurer's volleys: two bolts a cast, twice a volley, never more than two alive
    // at once (for longer than the frame a cast takes the oldest back in); a pot; burning ground where she stands; its own health paid for the cast.
    EXPECT_GE(m_bolts.size(), 4u);
    EXPECT_LE(m_iMostBolts, 2);
    EXPECT_TRUE(m_bPot);
    EXPECT_TRUE(m_bScorchUnderHero);
    EXPECT_TRUE(m_bHeroHurt);
    EXPECT_TRUE(m_bPaidForCast);
    // Its charge winds up humming and, charged, slows the yard; it falls quiet, wears her
    // look and sheds it.
    EXPECT_TRUE(m_bCharging);
    EXPECT_TRUE(m_bHumming);
    EXPECT_TRUE(m_bFellQuiet);
    EXPECT_TRUE(m_bSlowed);
    EXPECT_TRUE(m_bWoreHerLook);
    EXPECT_TRUE(m_bShedHerLook);
    m_watch.ExpectWonAndLeftFor("warper_tricks", "demo_zone2");
}
} // namespace
