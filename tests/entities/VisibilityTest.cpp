// Entity visibility: the near and wide boxes of a camera, showing and hiding distance-
// culled game entities with the camera's moves, and sending far smart entities away.
#include "GameEntityTestSupport.h"
#include "entities/SmartEntities.h"
#include "entities/Visibility.h"

namespace
{
void ExpectBox(const SBox& box, SVec3 lo, SVec3 hi)
{
    EXPECT_FLOAT_EQ(box.m_vMin.x, lo.x);
    EXPECT_FLOAT_EQ(box.m_vMin.y, lo.y);
    EXPECT_FLOAT_EQ(box.m_vMin.z, lo.z);
    EXPECT_FLOAT_EQ(box.m_vMax.x, hi.x);
    EXPECT_FLOAT_EQ(box.m_vMax.y, hi.y);
    EXPECT_FLOAT_EQ(box.m_vMax.z, hi.z);
}
} // namespace

class Visibility : public GameEntityFixture
{
  protected:
    void SetUp() override
    {
        GameEntityFixture::SetUp();
        GetSmartEntMgr()->Reset();
    }
    void TearDown() override
    {
        GetSmartEntMgr()->Reset();
        GameEntityFixture::TearDown();
    }
    void Look(float x) { GetEntityVisibility()->Update(CameraAt(x, 0.0f, {0.0f, 0.0f, 1.0f})); }
};

TEST_F(Visibility, BoxesOfTheCamera)
{
    const SBox nearBox = CEntityVisibility::NearBox(CameraAt(0.0f, 0.0f, {0.0f, -1.0f, 0.0f}));
    ExpectBox(nearBox, {-550.0f, -200.0f, -550.0f}, {550.0f, 900.0f, 550.0f});
    ExpectBox(CEntityVisibility::WideBox(nearBox), {-950.0f, -600.0f, -950.0f}, {950.0f, 1300.0f, 950.0f});
}

TEST_F(Visibility, ShownNearHiddenFarKeptInBetween)
{
    CGameEntity* culled = SpawnWith("model=\"lamp\" extent=\"-10 -10 0 10 10 20\"", {700.0f, 0.0f, 0.0f});
    CGameEntity* always = SpawnWith("model=\"lamp\" alwaysvisible=\"true\"", {700.0f, 0.0f, 0.0f});
    ASSERT_TRUE(culled && always);
    EXPECT_FALSE(culled->TestFlag(kFlagInView));
    EXPECT_FALSE(culled->GetModel()->IsPlaced());
    const struct
    {
        float m_fCameraX;
        bool m_bShown;
    } steps[] = {
        {1500.0f, false}, // only the wide box reaches it: stays hidden
        {700.0f, true},   // the near box: shown
        {1500.0f, true},  // the wide box still reaches it: stays shown
        {3000.0f, false}, // out of the wide box: hidden
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.m_fCameraX);
        Look(s.m_fCameraX);
        EXPECT_EQ(culled->TestFlag(kFlagInView), s.m_bShown);
        EXPECT_EQ(culled->GetModel()->IsPlaced(), s.m_bShown);
        EXPECT_TRUE(always->TestFlag(kFlagInView));
        EXPECT_TRUE(always->GetModel()->IsPlaced());
    }
    Look(700.0f);
    GetEntityVisibility()->HideAll();
    EXPECT_FALSE(culled->TestFlag(kFlagInView));
    EXPECT_TRUE(always->TestFlag(kFlagInView));
}

TEST_F(Visibility, FarSmartEntitiesAreSentAway)
{
    CGameEntity* wisp = SpawnWith("smartent=\"true\"", {700.0f, 0.0f, 0.0f});
    CGameEntity* lost = SpawnWith("smartent=\"true\"", {5000.0f, 0.0f, 0.0f});
    const uint32_t a = wisp->GetHandle(), b = lost->GetHandle();
    Look(700.0f);
    EXPECT_NE(GetEntity(a), nullptr);
    Look(3000.0f);
    EXPECT_EQ(GetEntity(a), nullptr);
    EXPECT_EQ(GetSmartEntMgr()->GetCount(), 1);
    // Outside the grid it removes itself without a record.
    Run(1.5f);
    EXPECT_EQ(GetEntity(b), nullptr);
    EXPECT_EQ(GetSmartEntMgr()->GetCount(), 1);
}
