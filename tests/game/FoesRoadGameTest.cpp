// The grub shaman's rites (foes.txt) played in the program from the start screen as
// `--input` plays it: what the shaman and the mimic do to the yard while Tavi fights them,
// as a player sees it: the wounded mended, a fallen acolyte back on its feet, the shaman
// turning blows aside while the yard slows, the mimic in Tavi's look with a cape on its back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/BoltOn.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class FoesRoadGameTest : public StartingGameTest
{
  protected:
    struct SFoe
    {
        float lowest = 1e9f;  // the least health it stood at alive
        bool hurt = false, mended = false, fell = false, rose = false, warded = false, slowed = false;
        bool lookedLikeHero = false, caped = false;
        int32_t rites = 0;
        float health = 0.0f;
        bool wasDead = false;
    };

    void PlayRoad()
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("foes.txt", script, frames, &why)) << why;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            const std::string menu = GetMenuMgr().GetLiveMenuName();
            if (menu != m_menu && getenv("FOES_TRACE")) std::printf("%u menu %s\n", frame, menu.c_str());
            m_menu = menu;
            if (menu == "sparhall_summary") m_bSummary = true;
            CSimulator& sim = GetSimulator();
            if (sim.IsCourseActive())
                if (const SSimulatorCourse* c = sim.GetCourse(sim.GetCourseState().m_uCourse))
                    m_course = c->m_name.c_str();
            m_zone = PlayingZone();
            Watch(frame);
        }
    }

    void Watch(uint32_t frame)
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string who = actor->GetCharacter().c_str();
            if (who != "grub_shaman" && who != "grub_acolyte" && who != "grub_mimic") continue;
            const std::string key = who + "#" + std::to_string(actor->GetHandle());
            SFoe& f = m_foes[key];
            const float health = actor->GetHealth();
            if (actor->IsAlive())
            {
                if (f.wasDead) f.rose = true;
                if (health < f.lowest) f.lowest = health;
                if (health < actor->GetMaxHealth()) f.hurt = true;
                if (f.hurt && health > f.health && f.health > 0.0f) f.mended = true;
                if (actor->IsInvulnerable()) f.warded = true;
                // The ward slows the whole yard while it lasts.
                const CCombatNode* node = actor->GetCurrentNode();
                if (node && *node->GetName() == handle_str<3>("shaman_ward") &&
                    GetGameObject().GetEffectiveTimeScale() < 0.99f)
                    f.slowed = true;
            }
            else
            {
                f.fell = true;
                f.wasDead = true;
            }
            f.rites = actor->GetCounter();
            if (hero && std::string(actor->GetSkinName()) == hero->GetSkinName()) f.lookedLikeHero = true;
            if (CBoltOn* cape = actor->GetBoltOn(4); cape && cape->IsAttached()) f.caped = true;
            if (frame % 120 == 0 && getenv("FOES_TRACE"))
                std::printf("%u %s node %s health %.1f/%.1f skin %s counter %d inv %d\n", frame, key.c_str(),
                            actor->GetCurrentNode() ? actor->GetCurrentNode()->GetName()->c_str() : "-", health,
                            actor->GetMaxHealth(), actor->GetSkinName(), actor->GetCounter(),
                            int(actor->IsInvulnerable()));
            f.health = health;
        }
    }

    std::map<std::string, SFoe> m_foes;
    std::string m_course, m_menu, m_zone;
    bool m_bSummary = false;
};

TEST_F(FoesRoadGameTest, TheShamanMendsRaisesAndWardsAndTheMimicWearsTheHerosLook)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // Each character's marks over all its actors.
    std::map<std::string, SFoe> seen;
    for (const auto& [key, f] : m_foes)
    {
        SFoe& all = seen[key.substr(0, key.find('#'))];
        all.hurt |= f.hurt;
        all.mended |= f.mended;
        all.fell |= f.fell;
        all.rose |= f.rose;
        all.warded |= f.warded;
        all.slowed |= f.slowed;
        all.lookedLikeHero |= f.lookedLikeHero;
        all.caped |= f.caped;
        all.rites = std::max(all.rites, f.rites);
    }
    const SFoe& shaman = seen["grub_shaman"];
    const SFoe& acolyte = seen["grub_acolyte"];
    const SFoe& mimic = seen["grub_mimic"];
    // The shaman's mend closes its own wounds and its allies'; a fallen ally stands again.
    EXPECT_TRUE(shaman.hurt && shaman.mended);
    EXPECT_TRUE(acolyte.mended || mimic.mended);
    EXPECT_TRUE(acolyte.rose || mimic.rose);
    // Its ward turns blows aside and slows the yard; the ward counts the rites run.
    EXPECT_TRUE(shaman.warded);
    EXPECT_TRUE(shaman.slowed);
    EXPECT_GE(shaman.rites, 2);
    // The mimic wears Tavi's own skin (a skin she has, not a made-up name) and a cape.
    EXPECT_TRUE(mimic.lookedLikeHero);
    EXPECT_TRUE(mimic.caped);
    EXPECT_FALSE(acolyte.lookedLikeHero);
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
