/*
 * Plays the whole road and prints player 0's actor position along part of demo_zone2, asserting
 * only that the playthrough succeeds.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "game/RoadPlay.h"
TEST_F(StartingGameTest, LocalPosTrace)
{
    ASSERT_TRUE(PlayWholeRoad(*this, std::getenv("TRACE_ROAD"), [&](uint32_t frame) {
        // A nonzero remainder returns early, so frames 20 and 40 are sampled but 30 is not.
        if (frame % 20 || PlayingZone() != "demo_zone2") return;
        if (const CActor* lead = GetActor(GetPlayerActor(0)))
        {
            const SVec3 o = lead->GetOrigin();
            if (o.x > 0 && o.y < -100) std::printf("frame %u lead %.0f %.0f\n", frame, o.x, o.y);
        }
    }));
}
