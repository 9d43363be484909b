// The thief's tricks (events.txt) played in the program from the start screen as `--input`
// plays it: what the skin thief and the mender do in the yard while Tavi and the squire at
// her side fight them, as a player sees it: the thief in the squire's look and back in its
// own, at Tavi's side after its leap, slipping up to the squire, a spawnling dropped at its
// feet; the husks that crumble on their feet again at the mender's call; the pip a husk
// leaves fills Tavi's meter and her team special slows the world.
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
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class EventsRoadGameTest : public StartingGameTest
{
  protected:
    struct SFoe
    {
        std::string ownSkin;
        bool wasDead = false, rose = false, tookSquireLook = false, gaveLookBack = false, warded = false;
        bool besideHero = false, slipped = false;
        int32_t tricks = 0;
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
            if (m_course != "thief_tricks") return;
            Watch();
            WatchSpecial();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "events.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        std::string squireSkin;
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
            if (CActor* actor = AsActor(world->GetEntityByIndex(i)))
                if (std::string(actor->GetCharacter().c_str()) == "yard_squire") squireSkin = actor->GetSkinName();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string who = actor->GetCharacter().c_str();
            if (who == "grub_spawnling")
            {
                if (CActor* owner = GetActor(actor->GetOwner());
                    owner && std::string(owner->GetCharacter().c_str()) == "grub_skinthief")
                    m_bDropped = true;
                continue;
            }
            if (who != "grub_skinthief" && who != "grub_mender" && who != "grub_husk") continue;
            SFoe& f = m_foes[who + "#" + std::to_string(actor->GetHandle())];
            const std::string skin = actor->GetSkinName();
            if (f.ownSkin.empty()) f.ownSkin = skin;
            if (!squireSkin.empty() && skin == squireSkin && skin != f.ownSkin) f.tookSquireLook = true;
            if (f.tookSquireLook && skin == f.ownSkin) f.gaveLookBack = true;
            if (actor->IsAlive())
            {
                if (f.wasDead) f.rose = true;
                if (actor->IsInvulnerable()) f.warded = true;
            }
            else
                f.wasDead = true;
            if (hero && f.tookSquireLook)
            {
                const SVec3 a = actor->GetOrigin(), b = hero->GetOrigin();
                if (std::hypot(a.x - b.x, a.y - b.y) < 120.0f) f.besideHero = true;
            }
            // Holding the stolen look it slips up to the foe before it and keeps at its side.
            if (const CActor* foe = GetActor(actor->GetAcquiredTarget()))
                if (InNode(actor, "thief_hold") && actor->IsMoveTargetRunning() &&
                    FlatDistance(actor->GetOrigin(), foe->GetOrigin()) < 50.0f)
                    f.slipped = true;
            f.tricks = actor->GetCounter();
        }
    }

    // The husk's pip fills Tavi's meter at once (blows alone fill a small part of it in the
    // course), and POWER with JUMP plays her team special: the world slows and the meter is
    // spent.
    void WatchSpecial()
    {
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return;
        const float meter = hero->GetSpecialMeter();
        if (meter >= 1.0f && m_fMeter < 0.5f) m_bPipFilled = true;
        const CCombatNode* node = hero->GetCurrentNode();
        if (node && *node->GetName() == handle_str<3>("ashblade_vorkan"))
        {
            m_bSpecial = true;
            if (GetGameObject().IsVorkanActive()) m_bSlowed = true;
            if (m_bPipFilled && meter == 0.0f) m_bSpent = true;
        }
        m_fMeter = meter;
        // The special's name crosses the foot of the screen with Tavi's portrait while the
        // world is slowed, and leaves once the special is over.
        const CHudTeamVorkan& banners = GetHud().GetTeamVorkan();
        const CHudTeamVorkan::SBanner* banner = banners.IsActive() ? banners.GetBanner(0) : nullptr;
        if (banner && m_bSpecial && GetGameObject().IsVorkanActive() && banner->portrait &&
            std::strcmp(banner->title.c_str(), "Ember Storm") == 0 && banners.GetRemaining(0) > 0.25f)
            m_bBanner = true;
        if (m_bBanner && !banners.IsActive() && !GetGameObject().IsVorkanActive()) m_bBannerGone = true;
    }

    std::map<std::string, SFoe> m_foes;
    std::string m_course, m_zone;
    bool m_bSummary = false, m_bDropped = false;
    float m_fMeter = 0.0f;
    bool m_bPipFilled = false, m_bSpecial = false, m_bSlowed = false, m_bSpent = false;
    bool m_bBanner = false, m_bBannerGone = false;
};

TEST_F(EventsRoadGameTest, TheThiefWearsTheSquiresLookAndGivesItBackTheMenderRaisesTheFallen)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    std::map<std::string, SFoe> seen;
    for (const auto& [key, f] : m_foes)
    {
        SFoe& all = seen[key.substr(0, key.find('#'))];
        all.rose |= f.rose;
        all.tookSquireLook |= f.tookSquireLook;
        all.gaveLookBack |= f.gaveLookBack;
        all.warded |= f.warded;
        all.besideHero |= f.besideHero;
        all.slipped |= f.slipped;
        all.tricks = std::max(all.tricks, f.tricks);
    }
    const SFoe& thief = seen["grub_skinthief"];
    // The thief takes the squire's look (the squire is human, the only look in the yard a
    // thief can take), wards itself while it wears it, leaps to Tavi's side, slips up to the
    // squire's side and gives the look back.
    EXPECT_TRUE(thief.tookSquireLook);
    EXPECT_TRUE(thief.warded);
    EXPECT_TRUE(thief.besideHero);
    EXPECT_TRUE(thief.slipped);
    EXPECT_TRUE(thief.gaveLookBack);
    EXPECT_GE(thief.tricks, 1);
    EXPECT_TRUE(m_bDropped);
    // The husks that fall (crumbled or felled) stand again at the mender's call.
    EXPECT_TRUE(seen["grub_husk"].rose);
    // The pip a crumbling husk leaves fills the meter, and the team special spends it.
    EXPECT_TRUE(m_bPipFilled);
    EXPECT_TRUE(m_bSpecial);
    EXPECT_TRUE(m_bSlowed);
    EXPECT_TRUE(m_bSpent);
    EXPECT_TRUE(m_bBanner);
    EXPECT_TRUE(m_bBannerGone);
    CSimulator& sim = GetSimulator();
    const SSimulatorCourse* tricks = sim.GetCourse(sim.FindCourseByName(handle_str<0>("thief_tricks")));
    ASSERT_NE(tricks, nullptr);
    EXPECT_NE(tricks->m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_TRUE(m_bSummary);
    EXPECT_EQ(m_zone, "demo_zone2");
}
} // namespace
