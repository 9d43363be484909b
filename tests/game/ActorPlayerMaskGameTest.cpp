// The actors' shared player-mask record in the running game: "resetgame" and a zone's
// tear-down each put it back to its first player bit, flag bit 0 set, counters at 5 and
// no player.
#include "GameFixture.h"
#include "actors/ActorPlayerMask.h"

namespace
{
void Dirty()
{
    SActorPlayerMask& record = GetActorPlayerMask();
    record.m_uMask = 0x0C000000u;
    record.m_uFlags = 0x40;
    record.m_auCounters[0] = 1;
    record.m_auCounters[1] = 2;
    record.m_auCounters[2] = 3;
    record.m_uCounter64 = 0x100000000ull;
    record.m_iPlayer = 2;
}

void ExpectReset(const char* when)
{
    const SActorPlayerMask& record = GetActorPlayerMask();
    EXPECT_EQ(record.m_uMask, 0x04000000u) << when;
    EXPECT_EQ(record.m_uFlags, 0x41) << when;
    for (uint32_t counter : record.m_auCounters)
        EXPECT_EQ(counter, 5u) << when;
    EXPECT_EQ(record.m_uCounter64, 5u) << when;
    EXPECT_EQ(record.m_iPlayer, -1) << when;
}
} // namespace

TEST_F(GameTest, ANewGameAndAZoneTearDownResetTheActorsPlayerMaskRecord)
{
    EXPECT_EQ(FindFirstPlayerBit(0), 0u);
    EXPECT_EQ(FindFirstPlayerBit(0x80000000u), 0x80000000u);
    EXPECT_EQ(FindFirstPlayerBit(0x06000000u), 0x02000000u);

    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    Dirty();
    ASSERT_TRUE(Exec("resetgame"));
    ExpectReset("resetgame");

    Dirty();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    ExpectReset("zone tear-down");
}
