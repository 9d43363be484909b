// Bone matrix queries over a model of our own (skeleton answers, actor and transform
// components as each case needs) and the motion pool's slots and handles.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/ModelComponents.h"
#include "render/scenelib/BoneQueries.h"

namespace
{
// A placement: a translation.
class CPlacement final : public IModelTransform
{
  public:
    int32_t GetKind() const override { return 0; }
    void Release() override {}
    void SetMatrix(const Gap::Math::igMatrix44f& matrix) override { m_matrix = matrix; }
    void GetMatrix(Gap::Math::igMatrix44f& out, float) const override { out = m_matrix; }
    void SetPositionAnglesScale(const SVec3&, const SVec3&, float) override {}
    void ClearBound() override {}
    void SetBound(const SVec3&, const SVec3&) override {}
    bool GetNodeWorldPosition(const char*, SVec3&, SVec3&) const override { return false; }
    bool GetNodeWorldMatrix(const char*, Gap::Math::igMatrix44f&) const override { return false; }
    bool GetNodeLocalPosition(const char*, SVec3&, SVec3&) const override { return false; }
    bool GetNodeLocalMatrix(const char*, Gap::Math::igMatrix44f&) const override { return false; }
    Gap::Math::igMatrix44f m_matrix;
};

// Bone i of the skeleton stands at (i, 0, 0) in model space.
class CSkeletonModel final : public IModel
{
  public:
    CSkeletonModel(bool actor, bool placed) : m_bActor(actor), m_bPlaced(placed)
    {
        m_placement.m_matrix.makeTranslation({100.0f, 200.0f, 300.0f});
    }
    bool IsPlaced() const override { return false; }
    const SModelPolicyBase& GetPolicy() const override { return GetRigidModelPolicy(); }
    IModelTransform* GetTransform() override { return m_bPlaced ? &m_placement : nullptr; }
    bool HasSceneComponent() const override { return false; }
    void SetBounds(const SVec3&, const SVec3&) override {}
    void GetHullBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    void GetBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    bool GetBoneTransform(int32_t bone, Gap::Math::igMatrix44f& out) const override
    {
        if (bone < 0 || bone > 28) return false;
        out.makeTranslation({float(bone), 0.0f, 0.0f});
        return true;
    }
    CModelActor* GetActor() override { return m_bActor ? &m_actor : nullptr; }
    bool AttachToBone(int32_t, IModel*, const char*) override { return false; }
    uint8_t IsOnBone() const override { return 0; }
    bool Detach() override { return false; }
    void SetShaderFx(int32_t) override {}
    void ClearShaderFx(int32_t) override {}
    void ClearAllShaderFx() override {}
    bool HasShaderFx(int32_t) const override { return false; }
    void SetColor(float, float, float) override {}
    void SetAlpha(float) override {}

  private:
    bool m_bActor, m_bPlaced;
    CModelActor m_actor;
    CPlacement m_placement;
};

Gap::Math::igMatrix44f Marked()
{
    Gap::Math::igMatrix44f m;
    m.makeTranslation({-7.0f, -7.0f, -7.0f});
    return m;
}
} // namespace

// The fallback offsets, and the identity for every index outside 2 to 14.
TEST(BoneQueries, TheFallbackTable)
{
    const struct
    {
        uint32_t m_uBone;
        SVec3 m_vOffset;
    } cases[] = {{2, {0, 0, 25}},    {3, {0, 0, 30}},         {4, {0, 0, 35}},    {5, {0, 0, 50}},
                 {6, {0, 0, 56}},    {7, {0, 15, 35}},        {8, {0, -15, 35}},  {9, {0, 15, 0}},
                 {10, {0, -15, 0}},  {11, {0, 12, 40}},       {12, {0, -12, 40}}, {13, {0, 12, 37}},
                 {14, {0, -12, 37}}, {0, {0, 0, 0}},          {1, {0, 0, 0}},     {15, {0, 0, 0}},
                 {28, {0, 0, 0}},    {0xFFFFFFFFu, {0, 0, 0}}};
    const CSafePtr<IModel> none;
    for (const auto& c : cases)
    {
        Gap::Math::igMatrix44f m = Marked();
        ASSERT_TRUE(GetBoneMatrixDefault(none, c.m_uBone, m, 1, 1)) << c.m_uBone;
        const Gap::Math::igVec3f t = m.getTranslation();
        EXPECT_EQ(t.x, c.m_vOffset.x) << c.m_uBone;
        EXPECT_EQ(t.y, c.m_vOffset.y) << c.m_uBone;
        EXPECT_EQ(t.z, c.m_vOffset.z) << c.m_uBone;
        EXPECT_EQ(m.getRow(0).x, 1.0f);
        EXPECT_EQ(m.getRow(1).y, 1.0f);
    }
}

// Each query over models with and without an actor or a transform component, and every
// flag pair: what answers, and what the output holds.
TEST(BoneQueries, QueriesAsOneTable)
{
    CSkeletonModel actorPlaced(true, true), actorUnplaced(true, false), rigid(false, true);
    const CSafePtr<IModel> placed(&actorPlaced), unplaced(&actorUnplaced), noActor(&rigid), null;
    for (const uint8_t without : {uint8_t(0), uint8_t(1)})
        for (const uint8_t fallback : {uint8_t(0), uint8_t(1)})
        {
            Gap::Math::igMatrix44f m = Marked();
            SVec3 p = {-7.0f, -7.0f, -7.0f};
            EXPECT_FALSE(GetBoneMatrixById(noActor, 3, m, without, fallback));
            EXPECT_FALSE(GetBoneMatrixByName(noActor, "Bip01 Head", m, without, fallback));
            EXPECT_FALSE(GetBonePositionById(null, 3, p, without, fallback));
            EXPECT_FALSE(GetBonePositionByName(noActor, "Bip01 Head", p, without, fallback));
            EXPECT_EQ(m.getTranslation().x, -7.0f) << "failures leave the output";
            EXPECT_EQ(p.x, -7.0f);
            // An unknown name fails on every path.
            EXPECT_FALSE(GetBoneMatrixByName(placed, "Bip01 Tail", m, without, fallback));
            EXPECT_EQ(m.getTranslation().x, -7.0f);
        }
    // The skeleton answers in model space; the world query adds the placement.
    Gap::Math::igMatrix44f m;
    ASSERT_TRUE(GetBoneMatrixDefault(placed, 6, m, 0, 0));
    EXPECT_EQ(m.getTranslation().x, 6.0f);
    ASSERT_TRUE(GetBoneMatrixById(placed, 6, m, 0, 0));
    EXPECT_EQ(m.getTranslation().x, 106.0f);
    EXPECT_EQ(m.getTranslation().z, 300.0f);
    ASSERT_TRUE(GetBoneMatrixById(placed, 29, m, 0, 1));
    EXPECT_EQ(m.getTranslation().x, 100.0f) << "an index past the table is bone 0";
    SVec3 p = {};
    ASSERT_TRUE(GetBonePositionByName(placed, "BIP01 R HAND", p, 0, 0));
    EXPECT_EQ(p.x, 108.0f);
    ASSERT_TRUE(GetBonePositionById(placed, 5, p, 1, 1));
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.z, 350.0f) << "the fallback offset, placed";
    // Without a transform component the model-space matrix is the answer.
    ASSERT_TRUE(GetBonePositionById(unplaced, 6, p, 0, 0));
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(p.z, 0.0f);
    // Without the skeleton and without the fallback nothing answers, even with a skeleton.
    EXPECT_FALSE(GetBoneMatrixDefault(placed, 6, m, 1, 0));
    EXPECT_FALSE(GetBoneMatrixById(placed, 6, m, 1, 0));
    EXPECT_FALSE(GetBoneMatrixDefault(null, 6, m, 0, 1)) << "the skeleton path needs an actor";
}

// The pool's first slot is index 0 under handle 512; 500 slots can be taken; a slot given
// back comes back last under a new generation, and its old handle fails.
TEST(MotionPool, SlotsAndHandles)
{
    auto storage = std::make_unique<SMotionPool>();
    SMotionPool* pool = ConstructMotionPool(storage.get());
    ASSERT_EQ(pool, storage.get());
    EXPECT_EQ(pool->m_uMask, 511u);
    EXPECT_EQ(pool->m_uShift, 9u);
    const int32_t first = pool->Take();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(pool->HandleAt(first), 512u);
    EXPECT_EQ(pool->IndexOf(512u), 0);
    for (int32_t i = 1; i < int32_t(SMotionPool::kCapacity); ++i)
        ASSERT_EQ(pool->Take(), i);
    EXPECT_EQ(pool->HandleAt(499), 1011u);
    EXPECT_EQ(pool->Take(), -1) << "full at 500";
    pool->Release(7);
    pool->Release(7);
    EXPECT_EQ(pool->m_uUsed, 499u);
    EXPECT_EQ(pool->IndexOf(512u + 7u), -1) << "the old handle fails";
    EXPECT_EQ(pool->Take(), 7);
    EXPECT_EQ(pool->HandleAt(7), 1024u + 7u);
    EXPECT_EQ(pool->IndexOf(1024u + 7u), 7);
    // Records are reached only through live handles; 0 stands for no record.
    EXPECT_EQ(pool->RecordOf(1024u + 7u), &pool->m_aRecords[7]);
    EXPECT_EQ(pool->RecordOf(512u + 7u), nullptr);
    EXPECT_EQ(pool->RecordOf(0u), nullptr);
}
