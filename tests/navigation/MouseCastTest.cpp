// The mouse cast: pointer to device coordinates, the camera ray, the ray's walk over the
// grid's floors, what an entity under the pointer means and the cast that picks it.
#include <cstring>
#include <initializer_list>
#include <string>

#include "collision/MouseCast.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/ActionEntity.h"
#include "entities/EntityFactory.h"
#include "core/UIHandler.h"
#include "navigation/NavTestSupport.h"

namespace
{
class MouseCastTest : public NavFixture
{
  protected:
    void SetUp() override
    {
        NavFixture::SetUp();
        LoadGrid("grid");
    }

    // A camera over the grid: device x and y span 200 units around (200, 200), depth runs
    // from height 300 down to 0 while drifting 50 units along x and 30 along y.
    SMouseCastView View(float mx, float my)
    {
        return {mx,
                my,
                10.0f,
                20.0f,
                640.0f,
                480.0f,
                {100, 0, 0, 0, 0, 100, 0, 0, 50, 30, -300, 0, 200, 200, 300, 1}};
    }
};
} // namespace

TEST_F(MouseCastTest, PointerToDeviceCoordinates)
{
    float nx = 0.0f, ny = 0.0f;
    ASSERT_TRUE(MouseToNdc(View(10.0f, 20.0f), nx, ny));
    EXPECT_FLOAT_EQ(nx, -1.0f);
    EXPECT_FLOAT_EQ(ny, 1.0f);
    ASSERT_TRUE(MouseToNdc(View(650.0f, 500.0f), nx, ny));
    EXPECT_FLOAT_EQ(nx, 1.0f);
    EXPECT_FLOAT_EQ(ny, -1.0f);
    EXPECT_FALSE(MouseToNdc(View(9.0f, 30.0f), nx, ny));
    EXPECT_FALSE(MouseToNdc(View(651.0f, 30.0f), nx, ny));
    SMouseCastView empty = View(10.0f, 20.0f);
    empty.m_fWidth = 0.0f;
    EXPECT_FALSE(MouseToNdc(empty, nx, ny)); // no division by a zero size

    SVec3 nearPoint, farPoint;
    NdcToWorldRay(View(0, 0).m_afInverseViewProjection, 0.5f, -0.5f, nearPoint, farPoint);
    EXPECT_FLOAT_EQ(nearPoint.x, 250.0f);
    EXPECT_FLOAT_EQ(nearPoint.y, 150.0f);
    EXPECT_FLOAT_EQ(nearPoint.z, 300.0f);
    EXPECT_FLOAT_EQ(farPoint.x, 300.0f);
    EXPECT_FLOAT_EQ(farPoint.z, 0.0f);
}

TEST_F(MouseCastTest, TheRayWalksOntoTheFirstLoadedFloor)
{
    SVec3 hit;
    // Straight down: no x or y step, so the walk ends at once.
    EXPECT_FALSE(Grid().CastRay({140.0f, 140.0f, 200.0f}, {140.0f, 140.0f, 0.0f}, hit));
    // Starting left of the grid and pointing away from it.
    EXPECT_FALSE(Grid().CastRay({-200.0f, 100.0f, 100.0f}, {-400.0f, 90.0f, 0.0f}, hit));
    // Starting below the floors and pointing down.
    EXPECT_FALSE(Grid().CastRay({100.0f, 100.0f, -50.0f}, {150.0f, 120.0f, -80.0f}, hit));

    ASSERT_TRUE(Grid().CastRay({30.0f, 35.0f, 120.0f}, {130.0f, 135.0f, 0.0f}, hit));
    EXPECT_NEAR(hit.z, 6.0f, 6.0f);
    EXPECT_TRUE(Grid().IsWalkable(hit));

    // Over the two-floor cell the upper floor (66) is met before the lower (30).
    ASSERT_TRUE(Grid().CastRay({330.0f, 95.0f, 178.5f}, {430.0f, 97.0f, 28.5f}, hit));
    EXPECT_NEAR(hit.z, 66.0f, 6.0f);
}

TEST_F(MouseCastTest, TheGroundCastGivesKindTwoOrNothing)
{
    SMouseCastResult& result = GetMouseCastResult();
    EXPECT_NE(GetUIHandler().GetGetter("drawmousecast"), nullptr);
    CastMouseFromView(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround);
    SVec3 at;
    ASSERT_TRUE(result.GetPosition(at));
    EXPECT_TRUE(Grid().IsWalkable(at));

    CastMouseFromView(View(5.0f, 260.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kNothing);
    uint32_t entity = 1;
    EXPECT_FALSE(result.GetEntity(entity));
    EXPECT_FALSE(result.GetPosition(at));
}

namespace
{
// A usable action entity with a box body, registered under a type name of the test, as
// a plain usable or derived from the door and inventory types the cast looks for.
// Registered before the class tree is linked.
class CPickable : public CActionEntity
{
  public:
    using CActionEntity::CActionEntity;
    int32_t GetBodyKind() const override { return 5; }
    void GetHalfExtents(SVec3& out) const override { out = {10.0f, 10.0f, 10.0f}; }
    SBox GetLocalBounds() const override { return {{-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f}}; }
    void UpdateBounds() override
    {
        m_worldBox = {{m_vOrigin.x - 10.0f, m_vOrigin.y - 10.0f, m_vOrigin.z - 10.0f},
                      {m_vOrigin.x + 10.0f, m_vOrigin.y + 10.0f, m_vOrigin.z + 10.0f}};
        m_secondBox = m_worldBox;
    }
};
template <int Id> class CPickType final : public CPickable
{
  public:
    static CEntityFactory<CPickType, CActionEntity>* s_pFactory;
    using CPickable::CPickable;
    IEntityFactory* GetFactory() const override { return s_pFactory; }
    const char* GetTypeName() const override { return s_pFactory->GetTypeName().c_str(); }
};
template <int Id> CEntityFactory<CPickType<Id>, CActionEntity>* CPickType<Id>::s_pFactory = nullptr;

template <int Id> IEntityFactory* RegisterPickType(const char* name, const char* parent)
{
    CPickType<Id>::s_pFactory = new CEntityFactory<CPickType<Id>, CActionEntity>(name, parent);
    return CPickType<Id>::s_pFactory;
}
IEntityFactory* const s_pUsableType = RegisterPickType<0>("test_usable", "actionent");
IEntityFactory* const s_pDoorType = RegisterPickType<1>("test_door", "doorent");
IEntityFactory* const s_pItemType = RegisterPickType<2>("test_item", "inventoryent");

constexpr int kTargetLockable = 23, kDoorClosed = 22;

class MouseEntityTest : public MouseCastTest
{
  protected:
    CEntity* Make(const char* type, std::initializer_list<int> flags, SVec3 origin = {0.0f, 0.0f, 0.0f})
    {
        CEntity* entity = FindEntityFactory(type)->Create(type, nullptr, origin, {0.0f, 0.0f, 0.0f});
        if (!entity) return nullptr;
        SEntityFlags bits = entity->GetFlags();
        for (int bit = kFlagTeamNone; bit <= kFlagTeamAltEnemy; ++bit)
            bits.Assign(bit, false);
        for (int bit : flags)
            bits.Assign(bit, true);
        entity->SetFlagWords(bits);
        entity->SetOrigin(origin);
        return entity;
    }
    // The ground point under the test pointer, with nothing to pick.
    SVec3 Ground()
    {
        SMouseCastResult result = {};
        CastMouseFromView(View(340.0f, 250.0f), result);
        EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround);
        return result.m_vPosition;
    }
};
} // namespace

TEST_F(MouseEntityTest, ClassificationByTypeAndFlags)
{
    ASSERT_TRUE(s_pDoorType->GetClassIndex() >= 0 && s_pItemType->GetClassIndex() >= 0);
    const int hero = kFlagTeamHero, enemy = kFlagTeamEnemy, none = kFlagTeamNone;
    struct SCase
    {
        const char* m_pszType;
        std::initializer_list<int> m_flags;
        bool m_bHealthBar, m_bLiving;
        int32_t m_iKind;
    } cases[] = {
        {"doorent", {}, false, false, 3},
        {"test_door", {}, false, false, 3},
        {"inventoryent", {kFlagActOnUse}, false, false, 3}, // a pickup used with the use action
        {"inventoryent", {}, false, false, 0},              // a pickup taken by touch (nopickup)
        {"test_item", {kFlagActOnUse, kFlagNoPickup}, false, false, 3},
        {"test_item", {kFlagNoPickup}, false, false, 0},
        {"test_item", {}, false, false, 3},
        {"test_probe", {kFlagActOnUse}, false, false, 0},
        {"actor", {hero}, true, true, 0},
        {"actor", {hero, kFlagActOnUse}, false, false, 3},
        {"actor", {enemy, kTargetLockable}, false, false, 1},
        {"actor", {enemy, kTargetLockable, kFlagActOnUse}, false, false, 3},
        {"physent", {enemy, kFlagNoPickup}, true, true, 1},
        {"physent", {enemy, kFlagNoPickup}, true, false, 0},
        {"physent", {enemy, kFlagNoPickup}, false, true, 0},
        {"physent", {none}, false, false, 3},
        {"physent", {hero}, true, false, 0},
    };
    EXPECT_EQ(ClassifyMouseEntity(nullptr), 0);
    for (const SCase& c : cases)
    {
        CEntity* entity = Make(c.m_pszType, c.m_flags);
        ASSERT_NE(entity, nullptr) << c.m_pszType;
        if (c.m_bHealthBar) m_nav.m_healthBars.insert(entity->GetHandle());
        if (c.m_bLiving) m_nav.m_living.insert(entity->GetHandle());
        std::string flags;
        for (int bit : c.m_flags)
            flags += " " + std::to_string(bit);
        EXPECT_EQ(ClassifyMouseEntity(entity), c.m_iKind) << c.m_pszType << flags;
    }
}

TEST_F(MouseEntityTest, AClosedDoorUnderThePointerIsUsedAnOpenOneIsNot)
{
    const SVec3 ground = Ground();
    CEntity* door = Make("test_door", {kFlagInView}, {ground.x, ground.y, ground.z + 4.0f});
    ASSERT_NE(door, nullptr);
    SEntityFlags bits = door->GetFlags();
    bits.Assign(kDoorClosed, false);
    door->SetFlagWords(bits);
    SMouseCastResult result = {};
    CastMouseFromView(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround); // open

    bits.Assign(kDoorClosed, true);
    door->SetFlagWords(bits);
    CastMouseFromView(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kUse);
    uint32_t picked = 0;
    ASSERT_TRUE(result.GetEntity(picked));
    EXPECT_EQ(picked, door->GetHandle());
    EXPECT_FLOAT_EQ(result.m_vPosition.x, door->GetOrigin().x);
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries); // every query handed back
}

TEST_F(MouseEntityTest, AUsableEntityNearTheGroundPointIsTakenInstead)
{
    const SVec3 ground = Ground();
    CEntity* lever =
        Make("test_usable", {kFlagInView, kFlagActOnUse}, {ground.x + 30.0f, ground.y, ground.z});
    ASSERT_NE(lever, nullptr);
    SMouseCastResult result = {};
    CastMouseFromView(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kUse);
    EXPECT_EQ(result.m_uEntity, lever->GetHandle());

    // Its box now starts 40 units away: beyond the 36-unit search box.
    lever->SetOrigin({ground.x + 50.0f, ground.y, ground.z});
    CastMouseFromView(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround);
    EXPECT_EQ(result.m_uEntity, 0u);

    // A viewport without size picks nothing.
    SMouseCastView empty = View(340.0f, 250.0f);
    empty.m_fHeight = 0.0f;
    CastMouseFromView(empty, result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kNothing);
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);
}

TEST_F(MouseEntityTest, TheFrameCastRunsOnlyWhenTheWorldGivesAView)
{
    SMouseCastResult result = {};
    result.m_iKind = SMouseCastResult::kTarget;
    CastMouseToGrid(result); // a menu, the loading screen or no mouse: untouched
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kTarget);
    m_nav.m_bMouse = true;
    m_nav.m_mouseView = View(340.0f, 250.0f);
    CastMouseToGrid(result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround);
}
