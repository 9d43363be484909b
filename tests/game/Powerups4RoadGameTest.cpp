// The seizer's swap (powerups4.txt) played in the program from the start screen as `--input`
// plays it: the seizer grips Tavi and takes her body, so that the pad steers the seizer on
// the heroes' side while her body, frozen, stands on the foes' side carrying the seizure;
// the seizer's heavy bite (SMASH) on her body gives it back to her unhurt, thaws her and
// kills the seizer, which wins the course.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "powerups/EntityPowerups.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Powerups4RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course != "seizer_swap") return;
            Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups4.txt", look));
    }

    static CActor* FindByCharacter(const char* character)
    {
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (actor && std::string(actor->GetCharacter().c_str()) == character) return actor;
        }
        return nullptr;
    }

    void Watch()
    {
        CActor* tavi = FindByCharacter("tavi");
        CActor* seizer = FindByCharacter("grub_seizer");
        CActor* steered = GetActor(GetPlayerActor(0));
        if (!tavi || !seizer) return;
        if (!m_bSeized && steered == tavi) m_fHealthBefore = tavi->GetHealth();
        if (steered == seizer)
        {
            // The pad steers the seizer, which stands with the heroes; her body stands with
            // the foes in the hands of the game, frozen, carrying the seizure.
            m_bSeized = true;
            m_bSeizerWithHeroes = m_bSeizerWithHeroes || seizer->GetTeam() == kFlagTeamHero;
            if (tavi->GetTeam() == kFlagTeamEnemy && tavi->IsAiControlled() && tavi->IsFrozen() &&
                FindPowerupByName(tavi, "seizer_hold", nullptr) &&
                tavi->GetPossessionPartner() == seizer->GetHandle() &&
                seizer->GetPossessionPartner() == tavi->GetHandle())
                m_bBodyHeld = true;
            m_fHealthSeized = tavi->GetHealth();
        }
        else if (m_bSeized && steered == tavi && !m_bWoken)
        {
            // The bite on her body: she is herself again, with the heroes, thawed and unhurt,
            // and the seizer has died of it.
            m_bWoken = true;
            m_bWokenWithHeroes = tavi->GetTeam() == kFlagTeamHero && !tavi->IsAiControlled();
            m_bThawed = !tavi->IsFrozen();
            m_fHealthWoken = tavi->GetHealth();
            m_bSeizerDied = seizer->IsDead() && seizer->GetTeam() == kFlagTeamEnemy;
            m_bLinkEnded = tavi->GetPossessionPartner() == 0 && seizer->GetPossessionPartner() == 0;
        }
        else if (m_bWoken && !FindPowerupByName(tavi, "seizer_hold", nullptr))
            m_bSeizureGone = true;
    }

    SCourseWatch m_watch;
    float m_fHealthBefore = 0.0f, m_fHealthSeized = 0.0f, m_fHealthWoken = 0.0f;
    bool m_bSeized = false, m_bSeizerWithHeroes = false, m_bBodyHeld = false;
    bool m_bWoken = false, m_bWokenWithHeroes = false, m_bThawed = false, m_bSeizerDied = false;
    bool m_bLinkEnded = false, m_bSeizureGone = false;
};

TEST_F(Powerups4RoadGameTest, TheSeizerTakesTavisBodyAndHerBittenBodyGivesItBack)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // Seized: the pad steers the seizer on the heroes' side; her body, frozen and in the
    // game's hands on the foes' side, carries the seizure, the two linked to each other.
    ASSERT_TRUE(m_bSeized);
    EXPECT_TRUE(m_bSeizerWithHeroes);
    EXPECT_TRUE(m_bBodyHeld);
    // The heavy bite that would have felled her body gives it back instead: she is steered
    // again on the heroes' side, thawed, her health as it was when she was seized (capped
    // by it, at least 1), and the seizer has died in her stead.
    ASSERT_TRUE(m_bWoken);
    EXPECT_TRUE(m_bWokenWithHeroes);
    EXPECT_TRUE(m_bThawed);
    EXPECT_TRUE(m_bLinkEnded);
    EXPECT_TRUE(m_bSeizerDied);
    EXPECT_GE(m_fHealthWoken, 1.0f);
    EXPECT_LE(m_fHealthWoken, m_fHealthBefore);
    EXPECT_FLOAT_EQ(m_fHealthWoken, m_fHealthSeized) << "the bite did her body no harm";
    EXPECT_TRUE(m_bSeizureGone);
    // Its death wins the course; the summary is answered and the room left for the landing.
    m_watch.ExpectWonAndLeftFor("seizer_swap", "demo_zone2");
}
} // namespace
