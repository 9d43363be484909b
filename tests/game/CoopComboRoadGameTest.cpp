// The team combo of two players (coop_combo.txt) played in the program from the start screen
// as `--input` plays it: the second pad drops in, the team menu's skills page gives Tavi the
// ember lance and Brannoc his maul on their first power slots, and the two powers landing on
// one foe within a quarter of a second make a team combo: the foe counts it and the HUD
// announces it with both heroes' combo texts and the bonus.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudComponents.h"

namespace
{
class CoopComboRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            CActor* first = GetActor(GetPlayerActor(0));
            CActor* second = GetActor(GetPlayerActor(1));
            if (second && !second->IsAiControlled()) m_secondHero = second->GetCharacter().c_str();
            if (first && first->GetStatRecord() && first->GetStatRecord()->GetPowerName(0))
                m_firstPower = first->GetStatRecord()->GetPowerName(0);
            if (second && second->GetStatRecord() && second->GetStatRecord()->GetPowerName(0))
                m_secondPower = second->GetStatRecord()->GetPowerName(0);
            CHudCombo& combo = GetHud().GetCombo();
            if (combo.IsActive() && !m_bShown && first && second)
            {
                m_bShown = true;
                combo.FormatTitle(m_title, "eng");
                m_iPoints = combo.points;
                m_bHeroesInOrder = combo.heroA == first->GetHandle() && combo.heroB == second->GetHandle();
                m_bHeads = combo.modelA && combo.modelB;
            }
            if (IWorld* world = GetWorld())
                for (int32_t i = 0; i < CWorld::kSlots; ++i)
                    if (const CActor* foe = AsActor(world->GetEntityByIndex(i)))
                        if (foe->TestFlag(kFlagTeamEnemy) && foe->GetTeamComboCount() > 0) m_counted = foe->GetName().c_str();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "coop_combo.txt", look));
    }

    std::string m_secondHero, m_firstPower, m_secondPower, m_counted;
    bool m_bShown = false, m_bHeroesInOrder = false, m_bHeads = false;
    char m_title[128] = {};
    int32_t m_iPoints = 0;
};

TEST_F(CoopComboRoadGameTest, TwoPadsPowersOnOneFoeMakeATeamComboTheHudAnnounces)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_EQ(m_secondHero, "brannoc") << "the second pad plays its own hero";
    EXPECT_EQ(m_firstPower, "ember_lance") << "the skills page put the lance on Tavi's first slot";
    EXPECT_EQ(m_secondPower, "power_brannoc_maul") << "and the maul on Brannoc's";
    ASSERT_TRUE(m_bShown) << "no team combo was announced";
    EXPECT_STREQ(m_title, "Lance Quake!");
    EXPECT_GT(m_iPoints, 0) << "the living foe takes the bonus";
    EXPECT_TRUE(m_bHeroesInOrder) << "the lance's hero first, the maul's second";
    EXPECT_TRUE(m_bHeads);
    EXPECT_FALSE(m_counted.empty()) << "the struck foe counts the combo";
}
} // namespace
