// The brutes' pack and the weak grub in the headless game: the demo zone's two brutes and a
// third placed beside them attack the lead hero one at a time; then a grub skulker placed
// behind the stone wall in the south-east stays hidden while the wall stands between it and
// the player's hero and is shown once the hero walks past the wall.
#include <cmath>
#include <vector>

#include "game/ActorModelRoom.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "ai/CoverPoints.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/AiPartyFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

class AiPackGame : public AiPartyGame
{
  protected:
    // Moves the actor to the point in steps of at most 5 units, a frame each, as a walk does.
    bool WalkTo(CActor* actor, const SVec3& to);
};

bool AiPackGame::WalkTo(CActor* actor, const SVec3& to)
{
    for (int32_t step = 0; step < 400; ++step)
    {
        const SVec3 at = actor->GetOrigin();
        const float dx = to.x - at.x, dy = to.y - at.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < 0.5f) return true;
        const float s = std::fmin(1.0f, 5.0f / d);
        actor->TeleportTo({at.x + dx * s, at.y + dy * s, to.z}, actor->GetAngles());
        if (!Frame()) return false;
    }
    return false;
}

TEST_F(AiPackGame, HiddenGrubIsShownPastTheWallAndThePackTakesTurns)
{
    ASSERT_NO_FATAL_FAILURE(StartParty());
    CActor* lead = m_pLead;
    CAi& ai = GetAiSystem();
    // The test steps the brains once a frame (see AiTeamsGameTest.cpp).
    auto step = [&](CActor* actor) {
        SActorControl control;
        ai.StepActorBrain(actor, &control);
    };

    // The pack of three: the two placed brutes and a third beside them, on the lead hero.
    std::vector<CActor*> pack;
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        if (CActor* foe = AsActor(GetWorld()->FindEntityByName(name))) pack.push_back(foe);
    ASSERT_EQ(pack.size(), 2u);
    // The third brute and the skulker below want two actor models.
    ASSERT_TRUE(RemoveZoneActors(*this, {"demo_gunner", "grub_brawler_1"}));
    CActor* third = AsActor(SpawnEntity("marsh_brute", "marsh_brute_3", {-200.0f, -300.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(third, nullptr);
    pack.push_back(third);
    int32_t engagedFrames = 0, mostActive = 0;
    RunPackOnLead(pack, 5.0f, engagedFrames, mostActive);
    CAITeam* team = ai.GetBrainTeam(pack[0]->GetBrain());
    ASSERT_NE(team, nullptr);
    for (CActor* foe : pack)
        EXPECT_EQ(ai.GetBrainTeam(foe->GetBrain()), team) << foe->GetName().c_str();
    EXPECT_GT(engagedFrames, 0);
    EXPECT_LE(mostActive, 1) << engagedFrames << " frames with more than one on the lead hero";

    // The skulker east of the stone wall in the south-east, the lead hero west of it (the
    // low middle wall lets projectiles over, so it stops no sight line).
    lead->TeleportTo({500.0f, -760.0f, 0.0f}, {0, 0, 0});
    CActor* grub = AsActor(SpawnEntity("grub_skulker", "grub_skulker_1", {780.0f, -760.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(grub, nullptr);
    EXPECT_FALSE(grub->TestFlag(kFlagDistanceCull)) << "a weak enemy starts hidden";
    CActorAIDecision* grubBrain = GetActorAIDecision(grub->GetBrain());
    ASSERT_NE(grubBrain, nullptr);
    const float hidden = GameSeconds() + 1.0f;
    while (GameSeconds() < hidden && Frame())
        step(grub);
    EXPECT_FALSE(grub->TestFlag(kFlagDistanceCull)) << "the wall hides it";
    // Its own sight of the hero is blocked by the wall too (a fresh line budget, so the
    // other brains' traces this frame do not refuse it).
    AITraceBudget = SAITraceBudget{};
    EXPECT_FALSE(grubBrain->CanSeeEntity(lead->GetHandle()));
    // North, still behind the wall; then east past it: the line is clear and it shows.
    ASSERT_TRUE(WalkTo(lead, {500.0f, -600.0f, 0.0f}));
    step(grub);
    EXPECT_FALSE(grub->TestFlag(kFlagDistanceCull)) << "still behind the wall";
    ASSERT_TRUE(WalkTo(lead, {780.0f, -600.0f, 0.0f}));
    const float seen = GameSeconds() + 0.5f;

    while (GameSeconds() < seen && Frame())
        step(grub);
    EXPECT_TRUE(grub->TestFlag(kFlagDistanceCull)) << "seen past the wall";
    AITraceBudget = SAITraceBudget{};
    EXPECT_TRUE(grubBrain->CanSeeEntity(lead->GetHandle()));
}
