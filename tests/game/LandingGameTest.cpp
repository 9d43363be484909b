// The landing as the party meets it: the causeway's arrival stands every hero on the floor,
// clear of the stair and of one another; the landing's tale plays once for the game, across
// a return to the landing, a side mission taken from it and a saved game's load; and the causeway's tip volume lets a hero
// walk into it and shows its tip.
#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "entities/World.h"
#include "entities/kinds/PlayerStart.h"
#include "entities/kinds/ScriptTriggerEnt.h"
#include "game/CampaignFight.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "game/tips/TipSystem.h"
#include "ui/hud/Hud.h"

namespace
{
bool Overlap(const SBox& a, const SBox& b)
{
    return a.m_vMin.x < b.m_vMax.x && b.m_vMin.x < a.m_vMax.x && a.m_vMin.y < b.m_vMax.y &&
           b.m_vMin.y < a.m_vMax.y && a.m_vMin.z < b.m_vMax.z && b.m_vMin.z < a.m_vMax.z;
}

CScriptTriggerEntity* Tale()
{
    return static_cast<CScriptTriggerEntity*>(GetWorld()->FindEntityByName("landing_tale"));
}

bool TaleSpent()
{
    const CScriptTriggerEntity* tale = Tale();
    return tale && (tale->GetTriggerState() & CScriptTriggerEntity::kSpent);
}

// Frames for the seconds; true when the HUD's cinematic showed in them.
template <typename Test> bool CinematicWithin(Test& test, float seconds)
{
    bool shown = false;
    for (const float until = test.Seconds() + seconds; test.Seconds() < until;)
    {
        if (!test.Step()) return shown;
        shown = shown || GetHud().IsCinematic();
    }
    return shown;
}

// Every hero walks out of the tale's volume, so that it deactivates.
void WalkPartyOutOfTheTale()
{
    const CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i)))
            hero->TeleportTo({-150.0f + 100.0f * float(i), 60.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
}
} // namespace

// The causeway's link to the landing: the arrival and the party's start stand the heroes
// on the landing's floor, north of its south wall, none inside the stair or any other solid
// box or another hero, and the tale's volume they stand in plays the cinematic.
TEST_F(GameTest, TheCausewaysArrivalStandsThePartyOnTheLandingsFloor)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    CEntity* link = GetWorld()->FindEntityByName("link_to_landing");
    ASSERT_NE(link, nullptr);
    CActor* lead = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(lead, nullptr);
    lead->TeleportTo({0.0f, 840.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(Frame());
    lead->UseSearch(false);
    ASSERT_EQ(lead->GetUseTarget(), link->GetHandle());
    lead->UseObject();
    for (int32_t i = 0; i < 600 && std::strcmp(GetMap().GetCurrentZoneName(), "demo_zone2") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_TRUE(CinematicWithin(*this, 1.5f)) << "the tale plays as the party stands at its start";

    const CGame& game = GetGameObject();
    ASSERT_EQ(game.GetHeroCount(), 4);
    std::vector<const CActor*> heroes;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        const CActor* hero = GetActor(game.GetHero(i));
        ASSERT_NE(hero, nullptr) << i;
        heroes.push_back(hero);
    }
    for (size_t i = 0; i < heroes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CActor* hero = heroes[i];
        const SVec3& at = hero->GetOrigin();
        const SBox& box = *hero->GetBounds();
        EXPECT_NEAR(at.z, 1.0f, 1.5f) << "standing on the floor at " << at.x << " " << at.y;
        EXPECT_GT(box.m_vMin.y, -290.0f) << "north of the south wall";
        EXPECT_LT(box.m_vMax.y, 290.0f);
        EXPECT_GT(box.m_vMin.x, -300.0f);
        EXPECT_LT(box.m_vMax.x, 300.0f);
        for (size_t j = i + 1; j < heroes.size(); ++j)
            EXPECT_FALSE(Overlap(box, *heroes[j]->GetBounds())) << "inside hero " << j;
        for (int32_t s = 0; s < CWorld::kSlots; ++s)
        {
            const CEntity* e = GetWorld()->GetEntityByIndex(s);
            if (!e || AsActor(const_cast<CEntity*>(e)) || !e->TestFlag(kFlagStopWalk) || !e->GetBounds())
                continue;
            EXPECT_FALSE(Overlap(box, *e->GetBounds())) << "inside " << e->GetName().c_str();
        }
    }
    // The stair, a step in front of the start, is what the lead's use finds there.
    CEntity* stair = GetWorld()->FindEntityByName("stage_stair");
    ASSERT_NE(stair, nullptr);
    CActor* arrived = GetActor(game.GetHero(0));
    arrived->TeleportTo({0.0f, -150.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(Frame());
    arrived->UseSearch(false);
    EXPECT_EQ(arrived->GetUseTarget(), stair->GetHandle());
}

// The tale acts once for the game: a return to the landing keeping zone states, and the
// load of a game saved there, find it spent and play no cinematic, though the party stands
// inside its volume again.
TEST_F(GameTest, TheLandingsTalePlaysOnceAcrossAReturnAndALoad)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    ASSERT_TRUE(CinematicWithin(*this, 1.5f));
    ASSERT_TRUE(RunUntil(GameSeconds() + 8.0f));
    WalkPartyOutOfTheTale();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_TRUE(TaleSpent());

    // Away to the fen and back to the party's start.
    ASSERT_TRUE(Exec("loadextraction demo_fen"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
    ASSERT_TRUE(Exec("loadextraction demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_FALSE(CinematicWithin(*this, 3.0f)) << "the tale played again on the return";
    EXPECT_TRUE(TaleSpent());

    // A side mission taken from the landing by a plain load (as the training room's courses
    // are) and left back to it: the landing comes back as it was left, its tale spent though
    // the lead walks into its volume.
    ASSERT_TRUE(Exec("pushsidemission"));
    ASSERT_TRUE(Exec("loadmap demo_fen"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
    ASSERT_TRUE(Exec("popsidemission"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    ASSERT_TRUE(TaleSpent()) << "the side mission's return forgot the landing's state";
    if (CActor* lead = GetActor(GetGameObject().GetHero(0)))
        lead->TeleportTo({0.0f, -185.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    EXPECT_FALSE(CinematicWithin(*this, 3.0f)) << "the tale played again after the side mission";

    // A game saved at the landing and loaded again.
    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());
    ASSERT_TRUE(Exec("resetgame"));
    ASSERT_TRUE(saved.Read());
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_FALSE(CinematicWithin(*this, 3.0f)) << "the tale played again after the load";
    EXPECT_TRUE(TaleSpent());
}

// The causeway's tip volume stops nobody: a hero that walks at it from the south goes into
// it, well past its face, and the tip it carries is shown (and counted as seen).
TEST_F(CampaignFightGame, AHeroWalksIntoTheTipVolumeAndItsTipShows)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    const CEntity* tip = GetWorld()->FindEntityByName("tip_trigger");
    ASSERT_NE(tip, nullptr);
    const SBox volume = *tip->GetBounds();
    CActor* hero = PlayerHero();
    ASSERT_NE(hero, nullptr);
    const uint32_t seen = GetTipSystem().GetSeenCount(2);
    hero->TeleportTo({-700.0f, volume.m_vMin.y - 60.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(Frame());
    const float middle = 0.5f * (volume.m_vMin.y + volume.m_vMax.y);
    // The stick north, by the camera's view, until the hero reaches the volume's middle.
    for (int32_t frame = 1; frame < 300 && hero->GetOrigin().y < middle; ++frame)
        ASSERT_TRUE(SteerFrame(hero, frame, 0.0f, 1.0f, false));
    EXPECT_GE(hero->GetOrigin().y, middle) << "the hero stopped at " << hero->GetOrigin().y;
    EXPECT_LT(hero->GetOrigin().z, 5.0f) << "the hero climbed onto the volume";
    EXPECT_EQ(GetTipSystem().GetSeenCount(2), seen + 1) << "the tip was not shown";
}
