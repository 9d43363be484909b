// The target ring of a pad hero: holding POWER at an enemy in front of it takes the enemy
// as its target and marks it with the hostile ring under the hero's decal; when the enemy
// is 360 units or more away the target, the ring and the target lock go on the next think.
#include <gtest/gtest.h>

#include <cmath>

#include "app/engine/InputContext.h"
#include "PadHeroGame.h"
#include "entities/World.h"
#include "render/ShadowMgr.h"

namespace
{
constexpr int32_t kSignalPower = 11;

uint32_t RingOf(const CActor* hero)
{
    const CShadowMgr::SShadowDecal* decal = GetShadowMgr().GetDecal(hero->GetDecal());
    return decal ? decal->m_uFlags & (CShadowMgr::kRingHostile | CShadowMgr::kRingFriendly) : 0u;
}
} // namespace

TEST_F(PadHeroGame, HoldingPowerAtAnEnemyRingsItUntilItIsOutOfRange)
{
    CActor* hero = StartHero({-700.0f, -700.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    ASSERT_NE(brute, nullptr);
    Wait(0.3f);
    const SVec3 at = brute->GetOrigin();
    hero->TeleportTo({at.x - 80.0f, at.y, at.z}, {0.0f, 0.0f, 0.0f});
    Wait(0.1f);
    ASSERT_EQ(hero->GetTarget(), 0u);
    EXPECT_EQ(RingOf(hero), 0u);

    Pad()->setSignal(kSignalPower, 1.0f);
    Wait(0.2f);
    Pad()->setSignal(kSignalPower, 0.0f);
    ASSERT_EQ(hero->GetTarget(), brute->GetHandle()) << NodeName(hero);
    EXPECT_EQ(RingOf(hero), CShadowMgr::kRingHostile);
    Wait(0.2f);
    EXPECT_EQ(RingOf(hero), CShadowMgr::kRingHostile) << "the kept target keeps its ring";

    // Well past 360 units in x and y (the brute may step nearer): target, ring and lock go.
    hero->SetTargetLock({1.0f, 2.0f, 3.0f});
    hero->TeleportTo({at.x - 460.0f, at.y, at.z}, {0.0f, 0.0f, 0.0f});
    Wait(0.2f);
    EXPECT_EQ(hero->GetTarget(), 0u);
    EXPECT_EQ(RingOf(hero), 0u);
    EXPECT_FALSE(hero->HasTargetLock());
    EXPECT_EQ(hero->GetTargetLockPoint().x, 0.0f);
}
