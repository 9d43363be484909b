// The model manager and its pools: capacities and refusals, the room a policy has, the free
// ring's order and generations, clearing, model handles that outlive their model, double
// and interior releases; the chains and bounds of the five policies; shader effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ActorFileSupport.h"
#include "core/HandlePool.h"
#include "gap/Sg.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/NodeCaches.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/ShaderFx.h"

using namespace Gap::Sg;

namespace
{
// The model manager, node caches, suppression mask and motion cache are reached through global
// functions and outlive a test, so the fixture empties the manager before each one and puts all
// four back afterwards. Slot numbers and counts checked in the tests rely on that fresh start.
class ModelMgr : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        GetModelMgr().ClearAll();
    }
    void TearDown() override
    {
        // The models go first, then the caches their nodes come from. The handles in m_held are
        // destroyed only later, with the fixture, and by then they resolve to null.
        GetModelMgr().ClearAll();
        GetNodeCaches().ResetAll();
        // A mask left set by one test would hide effects from HasShaderFx in the tests that
        // follow.
        SetSuppressedShaderFx(0);
        GetAnimMotionCache().Clear();
        CScratchFolderTest::TearDown();
    }
    // Makes n models of the policy; false when one is refused.
    bool MakeMany(const SModelPolicyBase& policy, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // The entry is added before the creation, so a refusal leaves one extra entry at the
            // back, behind the models already made. Those stay alive until they are released or
            // the manager is cleared.
            m_held.emplace_back();
            if (!CreateModel(m_held.back(), policy)) return false;
        }
        return true;
    }
    // Handles in order of creation. Tests pick a model by its index here, so the order of the
    // MakeMany calls matters.
    std::vector<CSafePtr<IModel>> m_held;
};

// Gives the effects node directly under the model's transform, or null when the model has no
// transform, the transform has no child, or the first child is of another type, as under a
// procedural model. The type is checked before the cast.
Tolan::SceneLib::tolanShaderFx* FxOf(IModel* model)
{
    igTransform* top = GetModelNode(model);
    Gap::Sg::igNode* child = top ? top->getFirstChild() : nullptr;
    return child && child->isOfType(&Tolan::SceneLib::tolanShaderFx::s_meta)
               ? static_cast<Tolan::SceneLib::tolanShaderFx*>(child)
               : nullptr;
}
} // namespace

TEST(HandlePoolMasks, EachCapacityHasItsMaskAndShift)
{
    const struct
    {
        // The mask is the next power of two at or above n, less one, and the shift is its number
        // of bits. For 3472 that is 4096, so 4095 and 12. An exact power such as 32 is not rounded
        // up further and gives 31 and 5.
        uint32_t n, mask, shift;
    } cases[] = {{3472, 4095, 12}, {1840, 2047, 11}, {1632, 2047, 11}, {1600, 2047, 11},
                 {1760, 2047, 11}, {80, 127, 7},     {32, 31, 5},      {1, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(handle_pool::MaskOf(c.n), c.mask) << c.n;
        EXPECT_EQ(handle_pool::ShiftOf(c.n), c.shift) << c.n;
    }
}

// A slot reused over and over comes back to generation 1 instead of turning negative.
TEST(HandlePoolMasks, TheGenerationWrapsBackToOne)
{
    // This many slots use 16 bits for the index, which leaves 16 for the generation, the top one
    // being the sign bit.
    constexpr uint32_t kSlots = 1u << 16;
    auto pool = std::make_unique<CHandlePool<uint8_t, kSlots>>();
    // Every slot is taken first, so slot 0 is the only free one after each Discard and the next
    // Take has to return it.
    for (uint32_t i = 0; i < kSlots; ++i)
        ASSERT_EQ(pool->Take(), int32_t(i));
    const uint32_t first = pool->HandleAt(0);
    EXPECT_EQ(first >> 16, 1u);
    bool wrapped = false;
    // The generation has 15 bits below the sign, so going from 1 through 32767 and back to 1 takes
    // 32767 reuses. The loop allows 32768 rounds and stops at the first handle equal to the
    // starting one.
    for (uint32_t round = 1; round < (1u << 15) + 1 && !wrapped; ++round)
    {
        pool->Discard(0);
        ASSERT_EQ(pool->Take(), 0);
        ASSERT_GE(int32_t(pool->HandleAt(0)), 0);
        wrapped = pool->HandleAt(0) == first;
    }
    EXPECT_TRUE(wrapped);
}

// Every pool filled to its capacity at once: rigid, 1760 procedural, every actor and 80
// particle-cloud models take every slot of the model pool and of the shared component pools.
TEST_F(ModelMgr, FullPoolsRefuseTheNextModel)
{
    // The actors are made first, so they fill m_held from index 0 up to kActorModelCapacity - 1.
    ASSERT_TRUE(MakeMany(GetActorModelPolicy(), kActorModelCapacity));
    EXPECT_EQ(GetModelRoom(GetActorModelPolicy()), 0);
    CSafePtr<IModel> refused;
    EXPECT_EQ(CreateModel(refused, GetActorModelPolicy()), nullptr) << "one actor model past the pool";
    EXPECT_GT(GetModelRoom(GetRigidModelPolicy()), 0);

    ASSERT_TRUE(MakeMany(GetMoviePolicy(), 1));
    EXPECT_EQ(CreateModel(refused, GetMoviePolicy()), nullptr) << "a second movie model";
    ReleaseModel(m_held.back());
    // Dropping the entry keeps the indices simple: the first rigid model will sit at exactly
    // kActorModelCapacity.
    m_held.pop_back();
    EXPECT_TRUE(MakeMany(GetMoviePolicy(), 1)) << "the slot came back";
    ReleaseModel(m_held.back());
    m_held.pop_back();

    // Rigid and actor models together take the 1632 shader-effects slots. With 1760 procedural and
    // 80 particle models that makes 3472, the whole model pool, which is why the movie model had
    // to be released before.
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 1632 - kActorModelCapacity));
    ASSERT_TRUE(MakeMany(GetProceduralModelPolicy(), 1760));
    ASSERT_TRUE(MakeMany(GetParticleCloudPolicy(), 80));
    EXPECT_EQ(GetModelMgr().GetCount(), uint32_t(kModelCapacity));
    // The movie component is free again at this point, so its refusal can only come from the full
    // model pool. The rigid and particle policies have also run out of components of their own.
    for (const SModelPolicyBase* policy :
         {&GetRigidModelPolicy(), &GetMoviePolicy(), &GetParticleCloudPolicy()})
    {
        EXPECT_FALSE(CanCreateModel(*policy));
        EXPECT_EQ(CreateModel(refused, *policy), nullptr) << "the 3473rd model";
    }
    for (int32_t kind : {kCompAttributes, kCompShaderFx, kCompActor, kCompProcGeometry, kCompParticleCloud})
        EXPECT_EQ(GetModelMgr().GetComponentUsed(kind), CModelMgr::GetComponentCapacity(kind)) << kind;

    // Slots freed now come back in the order they were freed, each one generation up,
    // after the indices that were in the ring before them.
    const int32_t slotA = GetModelMgr().GetModelSlot(m_held[100]);
    // Past the actors, this is the eighth rigid model.
    const int32_t slotB = GetModelMgr().GetModelSlot(m_held[kActorModelCapacity + 7]);
    // Slots and handle are read before the releases, because a released model's handle resolves to
    // null.
    const uint32_t handleA = GetModelMgr().GetModelHandle(m_held[100]);
    // With every slot taken the ring is empty, so these two releases are all it holds and the next
    // two models must get slot A, then slot B.
    ReleaseModel(m_held[100]);
    ReleaseModel(m_held[kActorModelCapacity + 7]);
    CSafePtr<IModel> again;
    ASSERT_NE(CreateModel(again, GetRigidModelPolicy()), nullptr);
    EXPECT_EQ(GetModelMgr().GetModelSlot(again), slotA);
    // The index fills the low 12 bits of a model handle, so one generation up adds 4096 and leaves
    // the slot number as it was.
    EXPECT_EQ(GetModelMgr().GetModelHandle(again), handleA + (1u << 12));
    CSafePtr<IModel> next;
    ASSERT_NE(CreateModel(next, GetRigidModelPolicy()), nullptr);
    EXPECT_EQ(GetModelMgr().GetModelSlot(next), slotB);
}

TEST_F(ModelMgr, RoomIsTheSmallerOfFreeModelsAndTheTightestPool)
{
    ASSERT_TRUE(MakeMany(GetActorModelPolicy(), kActorModelCapacity - 2));
    // Ten rigid models leave 1590 in the scene-file pool. The shader-effects pool has 1632 - 10 -
    // (kActorModelCapacity - 2) left, that is 1624 - kActorModelCapacity, which is the tighter
    // limit once the actor capacity is above 34.
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 10));
    EXPECT_EQ(GetModelRoom(GetActorModelPolicy()), 2);
    // A rigid model's tightest pool is the scene-file pool of 1600 or the shader-effects pool
    // it shares with the actors, whichever has less left.
    EXPECT_EQ(GetModelRoom(GetRigidModelPolicy()),
              std::min(1600 - 10, 1632 - 10 - (kActorModelCapacity - 2)));
    // Movie and particle models are limited by their own untouched pools of 1 and 80, well below
    // the free model slots.
    EXPECT_EQ(GetModelRoom(GetMoviePolicy()), 1);
    EXPECT_EQ(GetModelRoom(GetParticleCloudPolicy()), 80);
}

TEST_F(ModelMgr, AFreshSlotComesBeforeOneGivenBack)
{
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 2));
    const int32_t freed = GetModelMgr().GetModelSlot(m_held[0]);
    ReleaseModel(m_held[0]);
    // The first two models took slots 0 and 1. The freed 0 queues behind the unused 2 to 3471, so
    // this model gets 2.
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 1));
    EXPECT_NE(GetModelMgr().GetModelSlot(m_held.back()), freed);
}

TEST_F(ModelMgr, ClearAllEmptiesEveryPoolAndStartsAtSlotZero)
{
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 3));
    ASSERT_TRUE(MakeMany(GetActorModelPolicy(), 2));
    ASSERT_TRUE(MakeMany(GetProceduralModelPolicy(), 2));
    // A release before the clear puts slot 1 at the back of the ring, so the check for slots 0, 1,
    // 2 below also shows that the order is rebuilt.
    ReleaseModel(m_held[1]);
    CSafePtr<IModel> kept = m_held[2];
    GetModelMgr().ClearAll();
    EXPECT_EQ(GetModelMgr().GetCount(), 0u);
    for (int32_t kind = 0; kind < kCompKinds; ++kind)
        EXPECT_EQ(GetModelMgr().GetComponentUsed(kind), 0) << kind;
    EXPECT_EQ(kept.Get(), nullptr) << "a handle kept past the clear";
    for (int32_t i = 0; i < 3; ++i)
    {
        CSafePtr<IModel> model;
        ASSERT_NE(CreateModel(model, GetRigidModelPolicy()), nullptr);
        EXPECT_EQ(GetModelMgr().GetModelSlot(model), i);
        // At i = 2 the new model sits in the very slot that kept points to. The handle stays null
        // only because its generation no longer matches, so ClearAll must not start the
        // generations over.
        EXPECT_EQ(kept.Get(), nullptr) << "not even when its slot is in use again";
    }
}

TEST_F(ModelMgr, AKeptHandleAndRepeatedReleasesChangeNothing)
{
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 2));
    CSafePtr<IModel> copy = m_held[0];
    IModel* address = m_held[0];
    ReleaseModel(m_held[0]);
    EXPECT_EQ(m_held[0].Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr) << "a copy kept past the release";
    ReleaseModel(copy); // a second release of the same model
    EXPECT_EQ(GetModelMgr().GetCount(), 1u);
    // The address is still the start of a slot, but the slot is free, so the lookup has to check
    // that it is in use and not just that the address fits.
    GetModelMgr().ReleaseByAddress(address);
    EXPECT_EQ(GetModelMgr().GetCount(), 1u);

    // An address inside a live model's slot is no model.
    IModel* live = m_held[1];
    GetModelMgr().ReleaseByAddress(reinterpret_cast<unsigned char*>(live) + 8);
    EXPECT_EQ(GetModelMgr().GetCount(), 1u);
    EXPECT_EQ(m_held[1].Get(), live);
    // Making a handle from a raw pointer goes by the same rule: only the exact start of a live
    // model gives a handle that resolves.
    CSafePtr<IModel> inside = reinterpret_cast<IModel*>(reinterpret_cast<unsigned char*>(live) + 8);
    EXPECT_EQ(inside.Get(), nullptr);
    // The ring took the freed index once: the next models take distinct slots.
    ASSERT_TRUE(MakeMany(GetRigidModelPolicy(), 2));
    EXPECT_NE(GetModelMgr().GetModelSlot(m_held[2]), GetModelMgr().GetModelSlot(m_held[3]));
}

// The chain each policy links from the top, and where its bounds live.
TEST_F(ModelMgr, ChainsAndBoundsByPolicy)
{
    const SVec3 lo = {-3.0f, -4.0f, -5.0f}, hi = {3.0f, 4.0f, 5.0f};
    const struct
    {
        const SModelPolicyBase* policy;
        const Gap::Core::igMetaObject* top;
        const Gap::Core::igMetaObject* second;
        // boundsKept tells whether SetBounds is remembered by the model. Where it is false the
        // call is ignored.
        bool transform, lightable, boundsKept;
        // Half the size of the box before any SetBounds: 128 means from -128 to 128 on an axis.
        float initial;
    } cases[] = {
        {&GetRigidModelPolicy(), &igTransform::s_meta, &Tolan::SceneLib::tolanShaderFx::s_meta, true, true,
         false, 0.0f},
        {&GetActorModelPolicy(), &igTransform::s_meta, &Tolan::SceneLib::tolanShaderFx::s_meta, true, true,
         true, 0.0f},
        {&GetProceduralModelPolicy(), &igTransform::s_meta, &igAttrSet::s_meta, true, true, true, 128.0f},
        {&GetParticleCloudPolicy(), &igAttrSet::s_meta, &igTransform::s_meta, false, false, true, 0.0f},
        {&GetMoviePolicy(), &igTransform::s_meta, &Tolan::SceneLib::tolanMovieNode::s_meta, true, false,
         false, 0.0f},
    };
    igGroup* parent = igGroup::instantiateFromPool(nullptr);
    // Holds a reference to the group through all the cases, as parent is a plain pointer.
    Gap::igSmartPointer<igGroup> keep(parent);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.policy->m_eKind);
        CSafePtr<IModel> model;
        ASSERT_NE(CreateModel(model, *c.policy), nullptr);
        EXPECT_EQ(model->GetTransform() != nullptr, c.transform);
        EXPECT_EQ(c.policy->IsLightable(), c.lightable);
        ASSERT_TRUE(AttachModelToGroup(model, parent));
        igNode* top = parent->getFirstChild();
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(top->isOfType(c.top));
        ASSERT_EQ(static_cast<igGroup*>(top)->getChildCount(), 1);
        EXPECT_TRUE(static_cast<igGroup*>(top)->getFirstChild()->isOfType(c.second));

        // No case has 7 as an initial or a set bound, so a 7 read back means that GetBounds did
        // not write the output.
        SVec3 a = {7.0f, 7.0f, 7.0f}, b = {7.0f, 7.0f, 7.0f};
        model->GetBounds(a, b);
        if (c.policy == &GetMoviePolicy())
            EXPECT_EQ(a.x, 7.0f) << "a movie leaves the outputs";
        else
        {
            EXPECT_EQ(a.x, -c.initial);
            EXPECT_EQ(b.z, c.initial);
        }
        model->SetBounds(lo, hi);
        a = b = {7.0f, 7.0f, 7.0f};
        model->GetBounds(a, b);
        if (c.boundsKept)
        {
            EXPECT_EQ(a.y, lo.y);
            EXPECT_EQ(b.z, hi.z);
        }
        else
            EXPECT_EQ(a.x, c.policy == &GetMoviePolicy() ? 7.0f : 0.0f) << "set does nothing";
        ReleaseModel(model);
        // The next case takes the group's first child for its own top node, so the group has to be
        // empty by then.
        EXPECT_EQ(parent->getChildCount(), 0) << "released models leave the scene";
    }
    // The procedural and particle policies switch their lighting off.
    CSafePtr<IModel> procedural;
    ASSERT_NE(CreateModel(procedural, GetProceduralModelPolicy()), nullptr);
    auto* attributes = static_cast<CModelAttributes*>(procedural->GetAttributes());
    ASSERT_NE(attributes, nullptr);
    igAttrSet* set = attributes->GetAttrSet();
    // The lighting state is found by position, so count and type are asserted before the cast.
    ASSERT_EQ(set->getAttrCount(), 2);
    ASSERT_TRUE(set->getAttr(1)->isOfType(&igLightingStateAttr::s_meta));
    EXPECT_FALSE(static_cast<igLightingStateAttr*>(set->getAttr(1))->getEnabled());
}

TEST_F(ModelMgr, ShaderEffectsFlagsSuppressionAndAFreshNode)
{
    CSafePtr<IModel> model;
    ASSERT_NE(CreateModel(model, GetRigidModelPolicy()), nullptr);
    Tolan::SceneLib::tolanShaderFx* fx = FxOf(model);
    ASSERT_NE(fx, nullptr);
    model->SetShaderFx(9);
    // The effect number is not the bit number: effect 9 sets bit 7 of the node.
    EXPECT_EQ(fx->m_uShaderFxBits, 1u << 7);
    model->SetShaderFx(kFxTint);
    EXPECT_TRUE(model->HasShaderFx(kFxTint));
    // This mask is indexed by the effect number itself. It only changes the answer of HasShaderFx:
    // once it is back to 0 the tint is reported again without being set anew.
    SetSuppressedShaderFx(1u << kFxTint);
    EXPECT_FALSE(model->HasShaderFx(kFxTint));
    EXPECT_TRUE(model->HasShaderFx(kFxInvalid));
    SetSuppressedShaderFx(0);
    EXPECT_TRUE(model->HasShaderFx(kFxTint));
    model->SetSpecular(0.5f, 0.6f, 0.7f, 0.8f, 12.0f);
    EXPECT_EQ(fx->m_afSpecular[2], 0.7f);
    EXPECT_EQ(fx->m_fShininess, 12.0f);

    // A node given back keeps its alpha in the pool; a new model starts from white and opaque.
    model->SetColor(0.2f, 0.3f, 0.4f);
    model->SetAlpha(0.5f);
    // Keeps a reference, so the node can be inspected after the model has given it back and
    // compared with the one the next model gets.
    Gap::igSmartPointer<Tolan::SceneLib::tolanShaderFx> watched(fx);
    ReleaseModel(model);
    // The reset is split in two. Going back to the pool clears the effect bits and whitens the
    // colour, while alpha, specular and shininess get their starting values only when a new model
    // takes the node.
    EXPECT_EQ(watched->m_uShaderFxBits, 0u);
    const float pooled[4] = {watched->m_afRGBA[0], watched->m_afRGBA[1], watched->m_afRGBA[2],
                             watched->m_afRGBA[3]};
    EXPECT_EQ(pooled[0], 1.0f);
    EXPECT_EQ(pooled[2], 1.0f);
    EXPECT_EQ(pooled[3], 0.5f);
    EXPECT_EQ(watched->m_fShininess, 12.0f) << "the pool's reset keeps it";
    ASSERT_NE(CreateModel(model, GetRigidModelPolicy()), nullptr);
    // Effects nodes are reused last in, first out, unlike model slots, which wait at the back of
    // the ring.
    EXPECT_EQ(FxOf(model), watched.get()) << "the node given back last comes first";
    for (float channel : watched->m_afRGBA)
        EXPECT_EQ(channel, 1.0f);
    EXPECT_EQ(watched->m_afSpecular[0], 0.0f);
    EXPECT_EQ(watched->m_fShininess, 0.0f);

    // Models without shader effects ignore them.
    CSafePtr<IModel> procedural;
    ASSERT_NE(CreateModel(procedural, GetProceduralModelPolicy()), nullptr);
    procedural->SetShaderFx(kFxTint);
    EXPECT_FALSE(procedural->HasShaderFx(kFxTint));
}

TEST_F(ModelMgr, AttachingToBones)
{
    CSafePtr<IModel> owner, rigid, child;
    ASSERT_NE(CreateModel(owner, GetActorModelPolicy()), nullptr);
    ASSERT_NE(CreateModel(rigid, GetRigidModelPolicy()), nullptr);
    ASSERT_NE(CreateModel(child, GetRigidModelPolicy()), nullptr);
    Write("actors/9101.igb", ActorFile(kBody, {"idle"}));
    // The skeleton comes with the skin, so the actor file is written and applied before any bone
    // is asked for.
    ASSERT_TRUE(owner->ApplySkinKey("12:9101"));
    Gap::igSmartPointer<igGroup> elsewhere(igGroup::instantiateFromPool(nullptr));
    ASSERT_TRUE(AttachModelToGroup(child, elsewhere.get()));
    // A group takes only a model that is not placed yet, whereas AttachToBone moves a placed one.
    EXPECT_FALSE(AttachModelToGroup(child, elsewhere.get())) << "placed already";

    EXPECT_FALSE(rigid->AttachToBone(3, child, nullptr)) << "no actor component";
    EXPECT_FALSE(owner->AttachToBoneByName("none", child, nullptr));
    for (int32_t bone : {-1, 29})
        EXPECT_FALSE(owner->AttachToBone(bone, child, nullptr)) << bone;
    // The bone and the owner must be checked before the child is taken from its old parent,
    // otherwise a refusal would leave it nowhere.
    EXPECT_EQ(GetModelNode(child)->getParent(), elsewhere.get()) << "a refused child stays where it was";
    EXPECT_TRUE(child->IsPlaced());
    // Detach works only from a bone. It does not take a model out of a group.
    EXPECT_FALSE(child->Detach()) << "not on a bone";
    EXPECT_TRUE(child->IsPlaced());

    EXPECT_FALSE(owner->AttachToBone(3, child, nullptr)) << "a bone the skeleton lacks";
    EXPECT_TRUE(child->IsPlaced());
    ASSERT_TRUE(owner->AttachToBone(2, child, nullptr));
    EXPECT_EQ(elsewhere->getChildCount(), 0) << "the child moved";
    EXPECT_EQ(child->IsOnBone(), 1);
    EXPECT_TRUE(child->Detach());
    // Detaching does not return the child to the group it was in before the bone, so it now has no
    // place at all.
    EXPECT_FALSE(child->IsPlaced());
}
