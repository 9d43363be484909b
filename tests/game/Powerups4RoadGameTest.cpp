// The seizer's swap (powerups4.txt) played in the program from the start screen as `--input`
// plays it. Twice a seizer grips Tavi and takes her body: the pad steers the seizer on the
// heroes' side while her body, frozen, stands on the foes' side carrying the seizure. The
// first time the seizer's heavy bite (SMASH) on her body gives it back to her unhurt,
// thaws her and kills the seizer; the second time the pad keeps the seizer away from her
// body, the ice wears off first, then the seizure, and she is herself again beside a seizer
// that lives, which her blows then fell. The two deaths win the course.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "powerups/EntityPowerups.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// One seizure of her body, from the frame the pad steers the seizer to the frame it steers
// her again.
struct SSeizure
{
    uint32_t m_uSeizer = 0;
    uint32_t m_uFrom = 0, m_uTo = 0;
    float m_fHealthBefore = 0.0f, m_fHealthSeized = 0.0f, m_fHealthWoken = 0.0f;
    bool m_bSeizerWithHeroes = false, m_bBodyHeld = false, m_bThawedWhileHeld = false;
    bool m_bWoken = false, m_bWokenWithHeroes = false, m_bThawed = false, m_bLinkEnded = false;
    bool m_bSeizerDied = false, m_bSeizerBackWithFoes = false, m_bSeizureGone = false, m_bFelledAfter = false;
};

class Powerups4RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t frame)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "seizer_swap") Watch(frame);
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups4.txt", look));
    }

    void Watch(uint32_t frame)
    {
        CActor* tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
        CActor* steered = GetActor(GetPlayerActor(0));
        if (!tavi || !steered) return;
        SSeizure* last = m_seizures.empty() ? nullptr : &m_seizures.back();
        const bool held = FindPowerupByName(tavi, "seizer_hold", nullptr);
        if (steered == tavi)
        {
            if (last && !last->m_bWoken) Wake(*last, tavi, frame);
            if (last && last->m_bWoken && !held) last->m_bSeizureGone = true;
            if (last && last->m_bWoken)
                if (CActor* seizer = GetActor(last->m_uSeizer); seizer && seizer->IsDead())
                    last->m_bFelledAfter = true;
            m_fHealth = tavi->GetHealth();
            return;
        }
        if (std::string(steered->GetCharacter().c_str()) != "grub_seizer") return;
        if (!last || last->m_bWoken)
        {
            m_seizures.push_back(SSeizure{});
            last = &m_seizures.back();
            last->m_uSeizer = steered->GetHandle();
            last->m_uFrom = frame;
            last->m_fHealthBefore = m_fHealth;
        }
        // The pad steers the seizer, which stands with the heroes; her body stands with
        // the foes in the hands of the game, carrying the seizure, frozen at first.
        last->m_bSeizerWithHeroes = last->m_bSeizerWithHeroes || steered->GetTeam() == kFlagTeamHero;
        const bool linked = tavi->GetPossessionPartner() == steered->GetHandle() &&
                            steered->GetPossessionPartner() == tavi->GetHandle();
        if (tavi->GetTeam() == kFlagTeamEnemy && tavi->IsAiControlled() && held && linked)
        {
            if (tavi->IsFrozen()) last->m_bBodyHeld = true;
            if (last->m_bBodyHeld && !tavi->IsFrozen()) last->m_bThawedWhileHeld = true;
        }
        last->m_fHealthSeized = tavi->GetHealth();
    }

    // She is steered again: with the heroes, thawed, linked to nobody.
    static void Wake(SSeizure& seizure, CActor* tavi, uint32_t frame)
    {
        CActor* seizer = GetActor(seizure.m_uSeizer);
        seizure.m_bWoken = true;
        seizure.m_uTo = frame;
        seizure.m_bWokenWithHeroes = tavi->GetTeam() == kFlagTeamHero && !tavi->IsAiControlled();
        seizure.m_bThawed = !tavi->IsFrozen();
        seizure.m_fHealthWoken = tavi->GetHealth();
        seizure.m_bLinkEnded =
            tavi->GetPossessionPartner() == 0 && seizer && seizer->GetPossessionPartner() == 0;
        seizure.m_bSeizerDied = seizer && seizer->IsDead();
        seizure.m_bSeizerBackWithFoes =
            seizer && !seizer->IsDead() && seizer->GetTeam() == kFlagTeamEnemy && seizer->IsAiControlled();
    }

    SCourseWatch m_watch;
    std::vector<SSeizure> m_seizures;
    float m_fHealth = 0.0f;
};

TEST_F(Powerups4RoadGameTest, TwoSeizersTakeTavisBodyOneBitesItBackAndOneWearsOff)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    ASSERT_EQ(m_seizures.size(), 2u);
    const SSeizure& bitten = m_seizures[0];
    const SSeizure& worn = m_seizures[1];
    EXPECT_NE(bitten.m_uSeizer, worn.m_uSeizer) << "a second seizer";
    for (const SSeizure* seizure : {&bitten, &worn})
    {
        // Seized: the pad steers the seizer on the heroes' side; her body, frozen and in the
        // game's hands on the foes' side, carries the seizure, the two linked to each other.
        EXPECT_TRUE(seizure->m_bSeizerWithHeroes);
        EXPECT_TRUE(seizure->m_bBodyHeld);
        // Woken: steered again on the heroes' side, thawed, the link and the seizure gone.
        ASSERT_TRUE(seizure->m_bWoken);
        EXPECT_TRUE(seizure->m_bWokenWithHeroes);
        EXPECT_TRUE(seizure->m_bThawed);
        EXPECT_TRUE(seizure->m_bLinkEnded);
        EXPECT_TRUE(seizure->m_bSeizureGone);
    }
    // The heavy bite that would have felled her body gives it back instead, her health as it
    // was when she was seized (at least 1, at most what she had), and the seizer dies of it
    // at once, long before the seizure would have worn off.
    EXPECT_TRUE(bitten.m_bSeizerDied);
    EXPECT_FALSE(bitten.m_bThawedWhileHeld);
    EXPECT_GE(bitten.m_fHealthWoken, 1.0f);
    EXPECT_LE(bitten.m_fHealthWoken, bitten.m_fHealthBefore);
    EXPECT_FLOAT_EQ(bitten.m_fHealthWoken, bitten.m_fHealthSeized) << "the bite did her body no harm";
    EXPECT_LT(bitten.m_uTo - bitten.m_uFrom, 4u * 120u);
    // Kept away from her body, the ice thaws first and the seizure wears off after its six
    // seconds: she wakes beside a seizer that lives, back on the foes' side.
    EXPECT_TRUE(worn.m_bThawedWhileHeld);
    EXPECT_TRUE(worn.m_bSeizerBackWithFoes);
    EXPECT_NEAR(float(worn.m_uTo - worn.m_uFrom) / 120.0f, 6.0f, 0.5f);
    // Her blows fell it; the two deaths win the course, whose summary is answered before
    // the room is left for the landing.
    EXPECT_TRUE(worn.m_bFelledAfter);
    m_watch.ExpectWonAndLeftFor("seizer_swap", "demo_zone2");
}
} // namespace
