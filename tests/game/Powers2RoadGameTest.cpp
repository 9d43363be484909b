// The power trial road (powers2.txt) played in the program from the start screen as
// `--input` plays it: Tavi's course in the lift yard against a drummer, a sealbearer and a
// lancer. The drummer's chant sends her into a rage that her blows fill until she roars and
// takes the war fury, its echo turning part of each blow back on her; the sealbearer seals
// itself with its swing, her blow breaks the seal, lays it open and lands again as a stunning
// finishing blow; the lancer's lance strikes her from afar and its double cast saps her
// health. The three felled win the course.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "ui/menus/MenuMgr.h"

namespace
{
bool Carries(CGameEntity* entity, const char* name)
{
    return FindPowerupByName(entity, name, nullptr);
}

std::string NodeOf(const CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "";
}

// One foe of the trial as the road saw it.
struct SFoe
{
    float m_fHealth = -1.0f;
    bool m_bSeen = false, m_bFelled = false;
};

class Powers2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t frame)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "power_trial" && m_watch.m_zone == "demo_sim_lift") Watch(frame);
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "powers2.txt", look));
    }

    void Watch(uint32_t frame)
    {
        CActor* tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
        if (!tavi) return;
        CActor* drummer = Foe("trial_drummer", m_drummer);
        CActor* sealbearer = Foe("trial_sealbearer", m_sealbearer);
        CActor* lancer = Foe("trial_lancer", m_lancer);
        const SCharacterRecord* record = tavi->GetStatRecord();
        const float rage = record && record->m_pStats ? record->m_pStats->GetRageFraction() : 0.0f;
        const float health = tavi->GetHealth();
        const float lost = m_fTaviHealth >= 0.0f ? m_fTaviHealth - health : 0.0f;

        // The rage: laid by the chant, filled by her blows, the roar at full rage.
        const bool raging = Carries(tavi, "trial_rage");
        m_bRaged = m_bRaged || raging;
        if (raging && rage > m_fRage + 0.01f) ++m_iRageSteps;
        m_fRage = std::max(m_fRage, rage);
        if (Carries(tavi, "trial_war_fury") && !m_bFury)
        {
            m_bFury = true;
            m_fFuryRage = rage;
            m_fFuryRageEnd = tavi->GetRageEndTime() - GetGameTime();
        }
        // The echo: her blow on the drummer and her own loss in the same frame.
        const float drummerLost = Lost(drummer, m_drummer);
        if (Carries(tavi, "trial_echo") && drummerLost > 0.0f && lost > 0.0f && lost < drummerLost) ++m_iEchoes;

        // The seal: carried after the swing, broken by her blow, the finishing blow after.
        const float sealLost = Lost(sealbearer, m_sealbearer);
        if (sealbearer)
        {
            const bool sealed = Carries(sealbearer, "trial_seal");
            m_bSealed = m_bSealed || sealed;
            if (m_bWasSealed && !sealed && Carries(sealbearer, "trial_seal_broken") && !m_uBrokenAt)
                m_uBrokenAt = frame;
            m_bWasSealed = sealed;
            if (m_uBrokenAt && frame <= m_uBrokenAt + 30)
                m_fFinishingBlow = std::max(m_fFinishingBlow, sealLost);
            else if (sealLost > 0.0f)
                m_fPlainBlow = std::max(m_fPlainBlow, sealLost);
            if (m_uBrokenAt && Carries(sealbearer, "shared_stunned") && sealbearer->IsStunned()) m_bStunned = true;
        }
        const float lancerLost = Lost(lancer, m_lancer);
        if (lancerLost > 0.0f) m_fPlainBlow = std::max(m_fPlainBlow, lancerLost);

        // The lance: she loses health while the lancer casts, the lancer her last attacker.
        const std::string cast = NodeOf(lancer);
        if (lancer && (cast == "lance_cast" || cast == "lance_sweep"))
        {
            m_bDoubleCast = m_bDoubleCast || cast == "lance_sweep";
            if (lost > 0.0f && tavi->GetLastAttackerHandle() == lancer->GetHandle()) m_bLanced = true;
        }
        // The sap: a share of her health taken the moment it comes, between the two lances.
        const bool sapped = Carries(tavi, "trial_sap");
        if (sapped && !m_bWasSapped && lancer)
            m_bSapped = lost > 0.0f && tavi->GetLastAttackerHandle() == lancer->GetHandle();
        m_bWasSapped = m_bWasSapped || sapped;
        m_fTaviHealth = health;
        m_fTaviLowest = std::min(m_fTaviLowest, health);
    }

    CActor* Foe(const char* name, SFoe& foe)
    {
        CActor* actor = AsActor(GetWorld()->FindEntityByName(name));
        if (actor) foe.m_bSeen = true;
        if (foe.m_bSeen && (!actor || actor->IsDead())) foe.m_bFelled = true;
        return actor && !actor->IsDead() ? actor : nullptr;
    }
    static float Lost(CActor* actor, SFoe& foe)
    {
        if (!actor) return 0.0f;
        const float was = foe.m_fHealth;
        foe.m_fHealth = actor->GetHealth();
        return was >= 0.0f ? was - foe.m_fHealth : 0.0f;
    }

    SCourseWatch m_watch;
    SFoe m_drummer, m_sealbearer, m_lancer;
    float m_fTaviHealth = -1.0f, m_fTaviLowest = 1e9f;
    bool m_bRaged = false, m_bFury = false;
    float m_fRage = 0.0f, m_fFuryRage = 0.0f, m_fFuryRageEnd = 0.0f;
    int32_t m_iRageSteps = 0, m_iEchoes = 0;
    bool m_bSealed = false, m_bWasSealed = false, m_bStunned = false;
    uint32_t m_uBrokenAt = 0;
    float m_fFinishingBlow = 0.0f, m_fPlainBlow = 0.0f;
    bool m_bDoubleCast = false, m_bLanced = false, m_bSapped = false, m_bWasSapped = false;
};
} // namespace

TEST_F(Powers2RoadGameTest, TheTrialsFoesPowersWorkOnTaviAndOnThemselvesUntilSheFellsThem)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // The rage: her blows fill it in quarters; at full rage she roars and takes the war
    // fury, her rage held for the four seconds of its time.
    EXPECT_TRUE(m_bRaged) << "the chant lays the rage on her";
    EXPECT_GE(m_iRageSteps, 4) << "blow after blow fills it";
    EXPECT_TRUE(m_bFury) << "the roar at full rage";
    EXPECT_FLOAT_EQ(m_fFuryRage, 1.0f);
    EXPECT_NEAR(m_fFuryRageEnd, 4.0f, 0.1f);
    // The echo turns part of her blows back on her.
    EXPECT_GE(m_iEchoes, 1) << "her blow on the drummer costs her too";
    // The seal: its swing seals it, her blow breaks it and lands again as a finishing blow
    // far heavier than her plain blows, which stuns the sealbearer.
    EXPECT_TRUE(m_bSealed);
    EXPECT_NE(m_uBrokenAt, 0u) << "her blow breaks the seal and lays it open";
    EXPECT_GT(m_fFinishingBlow, 2.0f * m_fPlainBlow) << "three times the blow that broke it";
    EXPECT_TRUE(m_bStunned) << "the finishing blow stuns it";
    // The lancer's lance strikes her from where it stands; its double cast saps a tenth.
    EXPECT_TRUE(m_bDoubleCast);
    EXPECT_TRUE(m_bLanced) << "the lance reaches her";
    EXPECT_TRUE(m_bSapped) << "the sap takes her health the moment it comes";
    // She stands through it all and fells the three, which wins the course.
    EXPECT_GT(m_fTaviLowest, 0.0f);
    EXPECT_TRUE(m_drummer.m_bFelled && m_sealbearer.m_bFelled && m_lancer.m_bFelled);
    m_watch.ExpectWonAndLeftFor("power_trial", "demo_zone2");
}
