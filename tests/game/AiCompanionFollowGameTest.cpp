// The companions after the lead hero in the running game: a new game, then a zone whose
// trigger volumes stand where the party starts or across its way on. The volumes stop no
// walker, so the companions' paths go through them; the landing has a navigation grid of
// its own to path on, and the first zone's grid has no cells under its stone wall.
// The mill's threshold in the yard answers the lead alone, not a companion ahead of it.
#include <cmath>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "entities/World.h"
#include "entities/kinds/ScriptTriggerEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/missions/MissionMgr.h"
#include "ui/hud/Hud.h"

namespace
{
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

class AiCompanionFollow : public GameTest
{
  protected:
    // A new game, then the zone by its extraction load, until the party stands in it and
    // the cinematic the zone may open with is over.
    void EnterZone(const char* zone, bool opensWithCinematic)
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(Exec((std::string("loadextraction ") + zone).c_str()));
        ASSERT_TRUE(UntilZonePlaysWithHero(zone));
        if (opensWithCinematic)
        {
            float end = GameSeconds() + 6.0f;
            while (GameSeconds() < end && !GetHud().IsCinematic())
                ASSERT_TRUE(Frame());
            ASSERT_TRUE(GetHud().IsCinematic()) << "the zone's opening cinematic";
            end = GameSeconds() + 20.0f;
            while (GameSeconds() < end && GetHud().IsCinematic())
                ASSERT_TRUE(Frame());
            ASSERT_FALSE(GetHud().IsCinematic());
        }
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
        CGame& game = GetGameObject();
        m_pLead = GetPlayerHero(0);
        ASSERT_NE(m_pLead, nullptr);
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)))
                if (hero->IsAiControlled()) m_companions.push_back(hero);
        ASSERT_EQ(m_companions.size(), 3u);
    }

    // The lead hero moved to the point; runs until every companion has come within reach
    // of it (true) or the time is up.
    bool AllComeAfter(const SVec3& to, float reach, float seconds)
    {
        m_pLead->TeleportTo(to, m_pLead->GetAngles());
        const float end = GameSeconds() + seconds;
        auto allNear = [&]()
        {
            for (CActor* c : m_companions)
                if (Flat(c->GetOrigin(), m_pLead->GetOrigin()) > reach) return false;
            return true;
        };
        while (GameSeconds() < end && !allNear())
            if (!Frame()) return false;
        return allNear();
    }

    std::string Where() const
    {
        std::string text;
        for (CActor* c : m_companions)
            text += std::string(c->GetCharacter().c_str()) + " at (" + std::to_string(int(c->GetOrigin().x)) + ", " +
                    std::to_string(int(c->GetOrigin().y)) + ") ";
        return text;
    }

    CActor* m_pLead = nullptr;
    std::vector<CActor*> m_companions;
};

TEST_F(AiCompanionFollow, InTheLandingTheCompanionsLeaveTheTalesVolumeAfterTheLead)
{
    ASSERT_NO_FATAL_FAILURE(EnterZone("demo_zone2", true));
    // The party starts inside the tale's volume.
    const CEntity* tale = GetWorld()->FindEntityByName("landing_tale");
    ASSERT_NE(tale, nullptr);
    const SBox* box = tale->GetBounds();
    ASSERT_NE(box, nullptr);
    int32_t inside = 0;
    for (CActor* companion : m_companions)
        inside += WithinBox(companion->GetOrigin(), *box) ? 1 : 0;
    EXPECT_GT(inside, 0) << Where();

    IPathGrid& grid = GetPathGrid();
    // The floor inside the rim is on the grid, to its corners; what lies past its edges is not.
    for (const SVec3& on : {SVec3{0.0f, 100.0f, 0.0f}, SVec3{-270.0f, -270.0f, 0.0f}, SVec3{270.0f, 270.0f, 0.0f}})
        EXPECT_TRUE(grid.IsWalkable(on)) << on.x << ", " << on.y;
    for (const SVec3& off : {SVec3{310.0f, 0.0f, 0.0f}, SVec3{-310.0f, 0.0f, 0.0f}, SVec3{0.0f, 295.0f, 0.0f}})
        EXPECT_FALSE(grid.IsWalkable(off)) << off.x << ", " << off.y;
    // West of the volume, with nothing standing between.
    const SVec3 west = {-220.0f, -200.0f, m_pLead->GetOrigin().z};
    EXPECT_TRUE(AllComeAfter(west, 140.0f, 5.0f)) << Where();
}

TEST_F(AiCompanionFollow, InTheYardTheCompanionsCrossTheCheckpointAfterTheLead)
{
    ASSERT_NO_FATAL_FAILURE(EnterZone("demo_yard", false));
    const CEntity* checkpoint = GetWorld()->FindEntityByName("yard_checkpoint");
    ASSERT_NE(checkpoint, nullptr);
    // The checkpoint's volume spans the yard from wall to wall: no cell under it is closed.
    IPathGrid& grid = GetPathGrid();
    std::string closed;
    for (float x = -400.0f; x <= 400.0f; x += grid.GetCellSize())
        if (!grid.IsWalkable({x, -800.0f, 0.0f})) closed += std::to_string(int(x)) + " ";
    EXPECT_EQ(closed, "") << "cells closed at these x under the checkpoint";

    // The lead hero beyond it; the companions go through, not up to it.
    const SVec3 beyond = {0.0f, -600.0f, m_pLead->GetOrigin().z};
    m_pLead->TeleportTo(beyond, m_pLead->GetAngles());
    bool allCrossed = false;
    const float end = GameSeconds() + 8.0f;
    while (GameSeconds() < end && !allCrossed && Frame())
    {
        allCrossed = true;
        for (CActor* companion : m_companions)
            allCrossed = allCrossed && companion->GetOrigin().y > -760.0f;
    }
    EXPECT_TRUE(allCrossed) << Where();
}
TEST_F(AiCompanionFollow, InTheYardTheCompanionsWadeTheMillraceAfterTheLead)
{
    ASSERT_NO_FATAL_FAILURE(EnterZone("demo_yard", false));
    // The millrace (y -470 to -370, x -380 to 380) stops no walker: no cell under it is closed.
    IPathGrid& grid = GetPathGrid();
    std::string closed;
    for (float x = -360.0f; x <= 360.0f; x += grid.GetCellSize())
        if (!grid.IsWalkable({x, -420.0f, 0.0f})) closed += std::to_string(int(x)) + " ";
    EXPECT_EQ(closed, "") << "cells closed at these x under the millrace";

    // The lead on the far bank, short of the mill's wind; the companions wade after it to
    // the bank, not round the water's ends.
    m_pLead->TeleportTo({120.0f, -320.0f, m_pLead->GetOrigin().z}, m_pLead->GetAngles());
    bool allWaded = false, roundTheEnd = false;
    const float end = GameSeconds() + 8.0f;
    while (GameSeconds() < end && !allWaded && Frame())
    {
        allWaded = true;
        for (CActor* companion : m_companions)
        {
            allWaded = allWaded && companion->GetOrigin().y > -370.0f;
            roundTheEnd = roundTheEnd || std::fabs(companion->GetOrigin().x) >= 380.0f;
        }
    }
    EXPECT_TRUE(allWaded) << Where();
    EXPECT_FALSE(roundTheEnd) << "a companion went round the millrace";
}

TEST_F(AiCompanionFollow, InTheFirstZoneTheCompanionsGoRoundTheStoneWallAfterTheLead)
{
    ASSERT_NO_FATAL_FAILURE(EnterZone("demo_zone", false));
    // The gunner by the wall would draw them into a fight instead.
    CEntity* gunner = GetWorld()->FindEntityByName("demo_gunner");
    ASSERT_NE(gunner, nullptr);
    gunner->Kill(false, false);
    ASSERT_TRUE(Frame());

    // No path cell lies under the wall (x 700 to 720, y -820 to -700).
    IPathGrid& grid = GetPathGrid();
    for (const float y : {-800.0f, -760.0f, -720.0f})
        EXPECT_FALSE(grid.IsWalkable({710.0f, y, 0.0f})) << "y " << y;

    // The companions east of the wall, the lead west of it: they come round, not into it.
    for (CActor* companion : m_companions)
        companion->TeleportTo({760.0f, -760.0f, 0.0f}, companion->GetAngles());
    EXPECT_TRUE(AllComeAfter({640.0f, -760.0f, 0.0f}, 140.0f, 5.0f)) << Where();
}

TEST_F(AiCompanionFollow, InTheYardACompanionOnTheMillsThresholdCompletesNothingTheLeadDoes)
{
    ASSERT_NO_FATAL_FAILURE(EnterZone("demo_yard", false));
    auto done = []()
    {
        const SObjective* objective = GetMissionMgr().FindObjective("yard_mill");
        return objective && GetMissionMgr().IsObjectiveComplete(*objective);
    };
    ASSERT_NE(GetMissionMgr().FindObjective("yard_mill"), nullptr);
    // The threshold spans y 620 to 660 across the yard. With the lead beyond it the
    // companion beside it walks after it over the threshold, which leaves the mission as it
    // is (the gate keeps the others back).
    m_pLead->TeleportTo({-150.0f, 860.0f, m_pLead->GetOrigin().z}, m_pLead->GetAngles());
    m_companions.front()->TeleportTo({40.0f, 580.0f, m_pLead->GetOrigin().z}, m_pLead->GetAngles());
    bool crossed = false;
    const float end = GameSeconds() + 12.0f;
    while (GameSeconds() < end && !crossed && Frame())
        crossed = m_companions.front()->GetOrigin().y > 665.0f;
    ASSERT_TRUE(crossed) << Where();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FALSE(done()) << "a companion completed the mill";
    // The lead walks back south over it.
    m_pLead->SetMoveTarget({0.0f, -260.0f, 0.0f}, 0.2f, 0, 0.0f, false, false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_LT(m_pLead->GetOrigin().y, 620.0f);
    EXPECT_TRUE(done()) << "the lead crossed the threshold";
}
