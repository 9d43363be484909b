// The grub shaman's rites (foes.txt) played in the program from the start screen as
// `--input` plays it: what the shaman, the mimic and the grappler do in the yard while Tavi
// fights them, as a player sees it: the wounded mended, a fallen grub back on its feet, a
// spawnling half the shaman's size at its call, the shaman turning blows aside while the
// yard slows, the mimic in Tavi's look with a cape on its back, Tavi hanging from the
// grappler's hand and let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/BoltOn.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class FoesRoadGameTest : public StartingGameTest
{
  protected:
    struct SFoe
    {
        bool hurt = false, mended = false, rose = false, warded = false, slowed = false;
        bool lookedLikeHero = false, caped = false, heldHero = false, shed = false;
        bool jawsIn = false, jawsOut = false;
        int32_t rites = 0;
        float health = 0.0f;
        bool wasDead = false;
    };

    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            if (std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall_summary") == 0) m_bSummary = true;
            CSimulator& sim = GetSimulator();
            if (sim.IsCourseActive())
                if (const SSimulatorCourse* c = sim.GetCourse(sim.GetCourseState().m_uCourse))
                    m_course = c->m_name.c_str();
            m_zone = PlayingZone();
            Watch();
            if (CActor* hero = GetActor(GetPlayerActor(0)); hero && m_course == "shaman_rites")
            {
                if (hero->IsAttachedToEntity()) m_bHeroHeld = true;
                else if (m_bHeroHeld) m_bHeroLetGo = true;
            }
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "foes.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string who = actor->GetCharacter().c_str();
            if (who == "grub_spawnling")
            {
                // Brought by the shaman's call, it shrinks to half the shaman's size.
                m_bSpawnling = true;
                if (CActor* shaman = GetActor(actor->GetOwner()); shaman && actor->GetScale() > 0.0f &&
                                                                  std::fabs(actor->GetScale() / shaman->GetScale() - 0.5f) < 0.02f)
                    m_bSpawnlingHalf = true;
                // Possessed by the shaman: it leads the spawnling, whose jaws draw in.
                const CModelActor* model = actor->GetModelActor();
                if (ActorHasLeader(actor) && model && model->IsSegmentHidden("jaw_l") && model->IsSegmentHidden("jaw_r"))
                    m_bSpawnlingPossessed = true;
                continue;
            }
            if (who != "grub_shaman" && who != "grub_acolyte" && who != "grub_mimic" && who != "grub_grappler")
                continue;
            const std::string key = who + "#" + std::to_string(actor->GetHandle());
            SFoe& f = m_foes[key];
            const float health = actor->GetHealth();
            if (actor->IsAlive())
            {
                if (f.wasDead) f.rose = true;
                if (health < actor->GetMaxHealth()) f.hurt = true;
                if (f.hurt && health > f.health && f.health > 0.0f) f.mended = true;
                if (actor->IsInvulnerable()) f.warded = true;
                // The ward slows the whole yard while it lasts.
                const CCombatNode* node = actor->GetCurrentNode();
                const bool warding = node && *node->GetName() == handle_str<3>("shaman_ward");
                if (warding && GetGameObject().GetEffectiveTimeScale() < 0.99f) f.slowed = true;
                // Its jaws draw in while it wards and come out again as it rests.
                const CModelActor* model = actor->GetModelActor();
                const bool jawsIn = model && model->IsSegmentHidden("jaw_l") && model->IsSegmentHidden("jaw_r");
                if (warding && jawsIn) f.jawsIn = true;
                if (f.jawsIn && !jawsIn) f.jawsOut = true;
            }
            else
                f.wasDead = true;
            f.rites = actor->GetCounter();
            if (actor->IsActorAsWeapon()) f.heldHero = true;
            if (hero && std::string(actor->GetSkinName()) == hero->GetSkinName()) f.lookedLikeHero = true;
            const bool caped = actor->GetBoltOn(4) && actor->GetBoltOn(4)->IsAttached();
            if (caped) f.caped = true;
            // Out of the disguise: its own skin again and the cape gone.
            if (f.lookedLikeHero && f.caped && !caped && hero && std::string(actor->GetSkinName()) != hero->GetSkinName())
                f.shed = true;
            f.health = health;
        }
    }

    std::map<std::string, SFoe> m_foes;
    std::string m_course, m_zone;
    bool m_bSummary = false, m_bHeroHeld = false, m_bHeroLetGo = false;
    bool m_bSpawnling = false, m_bSpawnlingHalf = false, m_bSpawnlingPossessed = false;
};

TEST_F(FoesRoadGameTest, TheShamanMendsRaisesAndWardsTheMimicWearsTheHerosLookAndTheGrapplerSwingsHer)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // Each character's marks over all its actors.
    std::map<std::string, SFoe> seen;
    for (const auto& [key, f] : m_foes)
    {
        SFoe& all = seen[key.substr(0, key.find('#'))];
        all.mended |= f.mended;
        all.rose |= f.rose;
        all.warded |= f.warded;
        all.slowed |= f.slowed;
        all.lookedLikeHero |= f.lookedLikeHero;
        all.caped |= f.caped;
        all.shed |= f.shed;
        all.jawsIn |= f.jawsIn;
        all.jawsOut |= f.jawsOut;
        all.heldHero |= f.heldHero;
        all.rites = std::max(all.rites, f.rites);
    }
    const SFoe& shaman = seen["grub_shaman"];
    const SFoe& acolyte = seen["grub_acolyte"];
    const SFoe& mimic = seen["grub_mimic"];
    // The shaman's mend closes its allies' wounds; a fallen ally stands again.
    EXPECT_TRUE(acolyte.mended || mimic.mended || seen["grub_grappler"].mended);
    EXPECT_TRUE(acolyte.rose || mimic.rose);
    // Its ward turns blows aside, slows the yard and draws its jaws in; the ward counts the
    // rites run.
    EXPECT_TRUE(shaman.warded);
    EXPECT_TRUE(shaman.slowed);
    EXPECT_TRUE(shaman.jawsIn && shaman.jawsOut);
    EXPECT_GE(shaman.rites, 2);
    // With nobody fallen its call brings a spawnling, half its size, which it possesses.
    EXPECT_TRUE(m_bSpawnling);
    EXPECT_TRUE(m_bSpawnlingHalf);
    EXPECT_TRUE(m_bSpawnlingPossessed);
    // The mimic wears Tavi's own skin (a skin she has, not a made-up name) and a cape, and
    // sheds both.
    EXPECT_TRUE(mimic.lookedLikeHero);
    EXPECT_TRUE(mimic.caped);
    EXPECT_TRUE(mimic.shed);
    EXPECT_FALSE(acolyte.lookedLikeHero);
    // The grappler hangs Tavi from its hand as its weapon, and lets her go.
    EXPECT_TRUE(seen["grub_grappler"].heldHero);
    EXPECT_TRUE(m_bHeroHeld);
    EXPECT_TRUE(m_bHeroLetGo);
    // The clock lasted out wins the course; its summary, then the list's back to the landing.
    CSimulator& sim = GetSimulator();
    const SSimulatorCourse* rites = sim.GetCourse(sim.FindCourseByName(handle_str<0>("shaman_rites")));
    ASSERT_NE(rites, nullptr);
    EXPECT_EQ(rites->m_name, handle_str<0>("shaman_rites"));
    EXPECT_NE(rites->m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_TRUE(m_bSummary);
    EXPECT_EQ(m_zone, "demo_zone2");
}
} // namespace
