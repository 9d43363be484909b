// The scene-graph object pools (set-up of new objects, last in first out, a full pool,
// the reset of a node given back, emptying every pool), the creators in game memory pools,
// and the transform and attributes components built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/EnginePools.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "gap/Sg.h"
#include "gap/Window.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/NodeCaches.h"

using namespace Gap::Sg;
using Gap::igSmartPointer;

namespace
{
// The pools are shared by the whole process, and an idle object left by one test would change what
// the next Acquire returns. Each test therefore starts and ends with empty pools.
class NodePools : public ::testing::Test
{
  protected:
    void SetUp() override { GetNodeCaches().ResetAll(); }
    void TearDown() override
    {
        // Models are cleared before the pools, so that whatever they give back on the way out is
        // dropped by the reset as well.
        GetModelMgr().ClearAll();
        GetNodeCaches().ResetAll();
    }
};

std::vector<std::string> g_reports;
// The sink is a plain function without a context argument, hence the global list. The text is
// copied, so an entry does not depend on how long the message pointer stays valid.
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}
} // namespace

TEST_F(NodePools, AnEmptyPoolCreatesWithTheKindsSetUp)
{
    igSmartPointer<Gap::Math::igAABox> box;
    GetAABoxPool().Acquire(box);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->_min.x, 0.0f);
    EXPECT_EQ(box->_max.z, 0.0f);
    EXPECT_EQ(box->getRefCount(), 1) << "the taker holds the only reference";
    igSmartPointer<igAttrSet> set;
    GetAttrSetPool().Acquire(set);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getAttrCount(), 0);
    EXPECT_GE(igAttrSet::kMaxAttrs, 11) << "room for eleven attributes";
    // GiveBack hands the object to the pool and also lets go of the caller's pointer. Release,
    // used further down, leaves the caller's pointer set.
    GiveBack(GetAttrSetPool(), set);
    GiveBack(GetAABoxPool(), box);
}

TEST_F(NodePools, IdleObjectsComeBackLastInFirstOut)
{
    igSmartPointer<igGroup> a, b;
    GetGroupPool().Acquire(a);
    GetGroupPool().Acquire(b);
    // Raw pointers remember which object is which without adding to the reference counts checked
    // below.
    igGroup* first = a.get();
    igGroup* second = b.get();
    GiveBack(GetGroupPool(), a);
    GiveBack(GetGroupPool(), b);
    EXPECT_EQ(first->getRefCount(), 1) << "the pool holds one reference";
    // The second group went in last, so it comes out first and lands in a; the two have changed
    // places.
    GetGroupPool().Acquire(a);
    GetGroupPool().Acquire(b);
    EXPECT_EQ(a.get(), second);
    EXPECT_EQ(b.get(), first);
    GiveBack(GetGroupPool(), a);
    GiveBack(GetGroupPool(), b);
}

// A transform given back under a group with children leaves the group, loses its children
// (each one nobody else holds dies) and comes back with the identity matrix.
TEST_F(NodePools, AGivenBackTransformIsUnhookedAndReset)
{
    igSmartPointer<igTransform> transform;
    GetTransformPool().Acquire(transform);
    // The parent and the child don't come from the pool under test, so the pool's reset is what
    // changes their links and counts.
    igSmartPointer<igGroup> parent(igGroup::instantiateFromPool(nullptr));
    igSmartPointer<igGroup> child(igGroup::instantiateFromPool(nullptr));
    ASSERT_TRUE(parent->appendChild(transform.get()));
    ASSERT_TRUE(transform->appendChild(child.get()));
    Gap::Math::igMatrix44f moved;
    moved.makeTranslation({1.0f, 2.0f, 3.0f});
    transform->setMatrix(moved);
    igSmartPointer<Gap::Math::igAABox> box(Gap::Math::igAABox::instantiateFromPool(nullptr));
    transform->setBound(box.get());
    // This raw pointer stays valid after the give-back because the pool, which has room, then
    // holds a reference to the node.
    igTransform* node = transform.get();
    GiveBack(GetTransformPool(), transform);
    EXPECT_EQ(parent->getChildCount(), 0);
    EXPECT_EQ(node->getChildCount(), 0);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getRefCount(), 1) << "only the test holds the child now";
    EXPECT_TRUE(node->getMatrix().isIdentity());
    EXPECT_EQ(node->getBound(), nullptr);
    // The node held a reference to its bound; with that dropped, the test's own is the one left.
    EXPECT_EQ(box->getRefCount(), 1);
}

// A pool of 200 takes no more: the 201st given back is reset, not kept, and dies when its
// taker lets it go. Emptying the pools drops only idle objects; one held elsewhere lives on.
TEST_F(NodePools, AFullPoolKeepsNothingMoreAndResetAllDropsOnlyIdleObjects)
{
    // The 201 boxes are taken before the first is given back. Giving each back at once would hand
    // the same box out again, and the pool would never fill.
    std::vector<igSmartPointer<Gap::Math::igAABox>> boxes(201);
    for (auto& box : boxes)
        GetAABoxPool().Acquire(box);
    for (int i = 0; i < 200; ++i)
        GiveBack(GetAABoxPool(), boxes[size_t(i)]);
    igSmartPointer<Gap::Math::igAABox>& last = boxes[200];
    last->_max = {5.0f, 5.0f, 5.0f};
    // A second reference, so that the box can still be inspected once the taker's pointer is
    // cleared.
    igSmartPointer<Gap::Math::igAABox> watch = last;
    GetAABoxPool().Release(last);
    EXPECT_EQ(watch->_max.x, 0.0f) << "reset although not kept";
    // The two references are last and watch; a third would mean that the pool had kept the box.
    EXPECT_EQ(watch->getRefCount(), 2) << "the pool kept no reference";
    last = nullptr;
    EXPECT_EQ(watch->getRefCount(), 1);

    igSmartPointer<Gap::Math::igAABox> idle;
    // Taking one box brings the full pool down to 199, which makes room for the Release two lines
    // below to keep it.
    GetAABoxPool().Acquire(idle);
    igSmartPointer<Gap::Math::igAABox> heldElsewhere = idle;
    GetAABoxPool().Release(idle);
    // The three are idle, heldElsewhere and the pool.
    EXPECT_EQ(heldElsewhere->getRefCount(), 3);
    idle = nullptr;
    igSmartPointer<Gap::Math::igAABox> inUse;
    // Taking an object passes the pool's reference on to the taker, so after this line
    // heldElsewhere and inUse are the two holders, and the Release below makes it three again.
    GetAABoxPool().Acquire(inUse);
    EXPECT_EQ(inUse.get(), heldElsewhere.get()) << "last in, first out";
    GetAABoxPool().Release(inUse);
    GetNodeCaches().ResetAll();
    EXPECT_EQ(heldElsewhere->getRefCount(), 2) << "the pool let go; the others keep it";
    igSmartPointer<Gap::Math::igAABox> fresh;
    GetAABoxPool().Acquire(fresh);
    // Since heldElsewhere keeps the old box alive, its address can't be reused, so a different
    // address proves a different box.
    EXPECT_NE(fresh.get(), heldElsewhere.get()) << "the pool was emptied";
}

TEST(EngineCreators, PoolSixteenIsPoolFourAndUnknownIdsFallBackOnceReported)
{
    igSmartPointer<igTransform> a, b;
    // Ids 4 and 16 must lead to the same memory pool; the pool recorded in each object shows where
    // it was really created.
    CreateTransformInPool(a, 4);
    CreateTransformInPool(b, 16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getPool(), b->getPool());
    EXPECT_EQ(a->getPool(), GetMemory().GetEnginePool(4));
    EXPECT_EQ(a->getRefCount(), 1);

    g_reports.clear();
    // Installed just before the unknown id is first used in this test, so that the list holds what
    // the calls below report.
    core::SetErrorSink(Collect);
    igSmartPointer<igTransform> held(igTransform::instantiateFromPool(nullptr));
    igTransform* old = held.get();
    // Keeps the old transform alive after the creator replaces it: its count can then be read, and
    // the new object can't turn up at the same address.
    igSmartPointer<igTransform> watch(old);
    CreateTransformInPool(held, 57);
    ASSERT_TRUE(held);
    EXPECT_NE(held.get(), old);
    EXPECT_EQ(watch->getRefCount(), 1) << "what out held was released";
    EXPECT_EQ(held->getPool(), GetEnginePoolOrDefault(57));
    igSmartPointer<igGroup> group;
    // A second creator with the same unknown id. It still yields an object but adds no second
    // report, so the report is made once per id and not once per creator.
    CreateGroupInPool(group, 57);
    EXPECT_TRUE(group);
    // The sink is removed before the checks of the list, since a failing ASSERT returns at once
    // and would leave it installed for later tests.
    core::SetErrorSink(nullptr);
    ASSERT_EQ(g_reports.size(), 1u) << "reported once";
    EXPECT_NE(g_reports[0].find("57"), std::string::npos);
}

TEST_F(NodePools, AttributesComponent)
{
    CSafePtr<IModel> model;
    ASSERT_NE(CreateModel(model, GetParticleCloudPolicy()), nullptr);
    auto* attributes = static_cast<CModelAttributes*>(model->GetAttributes());
    ASSERT_NE(attributes, nullptr);
    igAttrSet* set = attributes->GetAttrSet();
    // A new set holds one modulating texture function (and the policy's lighting off).
    ASSERT_GE(set->getAttrCount(), 1);
    ASSERT_TRUE(set->getAttr(0)->isOfType(&igTextureFunctionAttr::s_meta));
    EXPECT_EQ(static_cast<igTextureFunctionAttr*>(set->getAttr(0))->getFunction(), 1);
    // The policy adds attributes of its own, so the positions below are counted from here and not
    // from a fixed number.
    const int base = set->getAttrCount();

    using namespace Gap::Display;
    // The order of the rows matters: mode 5 switches blending off and leaves the factors alone, so
    // it must show the ONE and ZERO that mode 4 set just before. Mode 7 gives the same result as
    // mode 0.
    const struct
    {
        int32_t mode;
        bool enabled;
        int32_t source, dest;
    } modes[] = {
        {0, true, IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA},
        {1, true, IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ONE},
        {2, true, IG_GFX_BLENDING_FUNCTION_ZERO, IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_COLOR},
        {3, true, IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE},
        {4, true, IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO},
        {5, false, IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO}, // factors stay
        {7, true, IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA},
    };
    for (const auto& c : modes)
    {
        attributes->SetBlendMode(c.mode);
        // The first call appends a blend state and a blend function; later calls change those two
        // in place, so the count stays at base + 2 for every row.
        ASSERT_EQ(set->getAttrCount(), base + 2) << c.mode;
        auto* state = static_cast<igBlendStateAttr*>(set->getAttr(base));
        auto* function = static_cast<igBlendFunctionAttr*>(set->getAttr(base + 1));
        ASSERT_TRUE(state->isOfType(&igBlendStateAttr::s_meta));
        EXPECT_EQ(state->getEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(function->getSource(), c.source) << c.mode;
        EXPECT_EQ(function->getDest(), c.dest) << c.mode;
    }

    attributes->SetTexture(41, 2);
    const int withTexture = set->getAttrCount();
    // Two for blending and two for the texture unit make base + 4.
    EXPECT_EQ(withTexture, base + 4);
    attributes->SetTexture(42, 2);
    EXPECT_EQ(set->getAttrCount(), withTexture) << "the unit's two attributes are reused";
    // The bind attribute is the second of the unit's pair, so it is the last in the set at this
    // point.
    EXPECT_EQ(static_cast<igTextureBindAttr*>(set->getAttr(withTexture - 1))->getTexture(), 42);
    // Just beyond each end of the range: 6 is the first unit too high and -1 the first too low.
    attributes->SetTexture(43, 6);
    attributes->SetTexture(43, -1);
    EXPECT_EQ(set->getAttrCount(), withTexture) << "units outside 0 to 5 are ignored";

    // Four different values, so that a mix-up in the argument order of diffuse, ambient, emission
    // and specular would show.
    const float d[4] = {0.1f, 0.1f, 0.1f, 1}, a[4] = {0.2f, 0.2f, 0.2f, 1}, e[4] = {0.3f, 0.3f, 0.3f, 1},
                s[4] = {0.4f, 0.4f, 0.4f, 1};
    attributes->SetMaterial(d, a, e, s, 9.0f);
    // The material is new to the set and so is appended at the end; the type check that follows
    // guards the reads through the cast pointer.
    auto* material = static_cast<igMaterialAttr*>(set->getAttr(set->getAttrCount() - 1));
    ASSERT_TRUE(material->isOfType(&igMaterialAttr::s_meta));
    EXPECT_EQ(material->getDiffuse()[0], 0.1f);
    EXPECT_EQ(material->getAmbient()[0], 0.2f);
    EXPECT_EQ(material->getEmission()[0], 0.3f);
    EXPECT_EQ(material->getSpecular()[0], 0.4f);
    EXPECT_EQ(material->getShininess(), 9.0f);
}

TEST_F(NodePools, TransformComponentBoundsAndNamedNodes)
{
    CSafePtr<IModel> model;
    ASSERT_NE(CreateModel(model, GetRigidModelPolicy()), nullptr);
    auto* transform = static_cast<CModelTransform*>(model->GetTransform());
    ASSERT_NE(transform, nullptr);
    // A quarter turn about z: the box's x extent becomes its y extent.
    transform->SetPositionAnglesScale({10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, float(M_PI / 2)}, 1.0f);
    // The bound is given in the model's own space and placed with the matrix set just above, so
    // the position has to be set first for these numbers to hold.
    transform->SetBound({-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f});
    const Gap::Math::igAABox* box = transform->GetBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(transform->GetNode()->getBound(), box);
    // The half extents 1, 2, 3 become 2, 1, 3 after the turn. Around x = 10 that gives 8 to 12, y
    // runs from -1 to 1, and z keeps its 3.
    EXPECT_NEAR(box->_min.x, 8.0f, 1e-4f);
    EXPECT_NEAR(box->_max.x, 12.0f, 1e-4f);
    EXPECT_NEAR(box->_min.y, -1.0f, 1e-4f);
    EXPECT_NEAR(box->_max.z, 3.0f, 1e-4f);
    transform->ClearBound();
    EXPECT_EQ(transform->GetNode()->getBound(), nullptr);

    // A named transform below the model's top.
    Gap::Math::igMatrix44f out;
    EXPECT_FALSE(transform->GetNodeLocalMatrix("muzzle", out));
    // Filled with 7 beforehand, a value the lookup would not produce here, so that a write on
    // failure would be seen.
    SVec3 position = {7.0f, 7.0f, 7.0f}, angles = {};
    EXPECT_FALSE(transform->GetNodeWorldPosition("muzzle", position, angles));
    EXPECT_EQ(position.x, 7.0f) << "outputs untouched";
    igSmartPointer<igTransform> muzzle(igTransform::instantiateFromPool(nullptr));
    muzzle->setName("muzzle");
    Gap::Math::igMatrix44f offset;
    offset.makeTranslation({0.0f, 0.0f, 5.0f});
    muzzle->setMatrix(offset);
    // The model's top transform has a group as its first child, and the named node is hung under
    // that group. The type is checked before the cast.
    ASSERT_TRUE(transform->GetNode()->getFirstChild()->isOfType(&igGroup::s_meta));
    ASSERT_TRUE(static_cast<igGroup*>(transform->GetNode()->getFirstChild())->appendChild(muzzle.get()));
    // The local matrix is the node's own offset, z = 5, without the model's position.
    ASSERT_TRUE(transform->GetNodeLocalMatrix("muzzle", out));
    EXPECT_EQ(out.getTranslation().z, 5.0f);
    ASSERT_TRUE(transform->GetNodeWorldPosition("muzzle", position, angles));
    // The world position adds the model's transform: x = 10 from the model, z = 5 from the node,
    // since a turn about z leaves the z axis where it is.
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(position.z, 5.0f, 1e-4f);
}

namespace
{
// An animation source that places its transform at x = the time in seconds.
class CSlidingSource final : public Gap::Sg::igTransformSource
{
  public:
    void getMatrix(Gap::Math::igMatrix44f& out, int64_t time) const override
    {
        // The time arrives in nanoseconds: 2,500,000,000 gives x = 2.5. The division is done in
        // double and narrowed afterwards, as a float can't hold such counts exactly.
        out.makeTranslation({float(double(time) / 1e9), 0.0f, 0.0f});
    }
};
} // namespace

// A transform driven by an animation source answers the source at the time asked, not its
// own matrix; given back, it loses the source.
TEST_F(NodePools, ATransformWithAnAnimationSourceAnswersTheSourceAtTheTime)
{
    CSafePtr<IModel> model;
    ASSERT_NE(CreateModel(model, GetRigidModelPolicy()), nullptr);
    auto* transform = static_cast<CModelTransform*>(model->GetTransform());
    ASSERT_NE(transform, nullptr);
    Gap::Math::igMatrix44f own;
    own.makeTranslation({0.0f, 9.0f, 0.0f});
    // The own matrix moves along y and the source along x, so the result shows which of the two
    // answered.
    transform->SetMatrix(own);
    igSmartPointer<Gap::Sg::igTransformSource> source(new CSlidingSource);
    transform->GetNode()->setTransformInput(source.get());
    Gap::Math::igMatrix44f out;
    // The component takes seconds as a float, and the source must see the same moment in
    // nanoseconds.
    transform->GetMatrix(out, 2.5f);
    EXPECT_NEAR(out.getTranslation().x, 2.5f, 1e-5f);
    EXPECT_EQ(out.getTranslation().y, 0.0f) << "the node's own matrix is not used";
    // Without a source the node's own matrix counts again. This also drops the model's reference
    // to the source, which the counts below rely on.
    transform->GetNode()->setTransformInput(nullptr);
    transform->GetMatrix(out, 2.5f);
    EXPECT_EQ(out.getTranslation().y, 9.0f);

    igSmartPointer<igTransform> node;
    GetTransformPool().Acquire(node);
    node->setTransformInput(source.get());
    // One reference is the test's and one the node's.
    EXPECT_EQ(source->getRefCount(), 2);
    GiveBack(GetTransformPool(), node);
    // The pool returns the object given back last, so this is the same node after its reset and
    // not a new one.
    GetTransformPool().Acquire(node);
    EXPECT_EQ(node->getTransformInput(), nullptr);
    EXPECT_EQ(source->getRefCount(), 1) << "the reset dropped the transform's reference";
    GiveBack(GetTransformPool(), node);
}

// Time transforms come new with scale 1 and bias 0 and go back to them; a data-pump driver
// comes without pumps and gives up its list when given back. Each new one holds one
// reference, the taker's.
TEST_F(NodePools, TimeTransformsAndDataPumpDriversResetToTheirNeutralState)
{
    igSmartPointer<igTimeTransform1_5> clock;
    GetTimeTransformPool().Acquire(clock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->getRefCount(), 1);
    EXPECT_EQ(clock->getScaleFloat(), 1.0f);
    EXPECT_EQ(clock->getBiasLong(), 0);
    // Values other than the neutral ones, and a child below, so that the checks after the next
    // Acquire prove a reset and not just untouched defaults.
    clock->setScaleFloat(2.0f);
    clock->setBiasLong(5000);
    igSmartPointer<igGroup> child(igGroup::instantiateFromPool(nullptr));
    ASSERT_TRUE(clock->appendChild(child.get()));
    igTimeTransform1_5* node = clock.get();
    GiveBack(GetTimeTransformPool(), clock);
    GetTimeTransformPool().Acquire(clock);
    // The same object came back, so the values that follow are the work of the reset.
    EXPECT_EQ(clock.get(), node);
    EXPECT_EQ(clock->getScaleFloat(), 1.0f);
    EXPECT_EQ(clock->getBiasLong(), 0);
    EXPECT_EQ(clock->getChildCount(), 0);
    EXPECT_EQ(child->getRefCount(), 1);
    GiveBack(GetTimeTransformPool(), clock);

    igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver> driver;
    GetDataPumpDriverPool().Acquire(driver);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->getRefCount(), 1);
    EXPECT_FALSE(driver->m_targetDataPumps) << "a new driver drives no pumps";
    igSmartPointer<Gap::Core::igObjectList> pumps(Gap::Core::igObjectList::instantiateFromPool(nullptr));
    // Assigning the smart pointer gives the driver its own reference, so the count goes to 2 and
    // falls back to 1 when the driver is given back.
    driver->m_targetDataPumps = pumps;
    EXPECT_EQ(pumps->getRefCount(), 2);
    GiveBack(GetDataPumpDriverPool(), driver);
    EXPECT_EQ(pumps->getRefCount(), 1);
    // The pool of 8 keeps no ninth driver.
    std::vector<igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver>> drivers(9);
    for (auto& d : drivers)
        GetDataPumpDriverPool().Acquire(d);
    Tolan::SceneLib::tolanDataPumpDriver* ninth = drivers[8].get();
    // Taken by hand because the pool refuses the ninth: without this reference the driver would
    // die in the loop and its count could not be read. The release at the end pairs with it.
    ninth->addRef();
    for (auto& d : drivers)
        GiveBack(GetDataPumpDriverPool(), d);
    EXPECT_EQ(ninth->getRefCount(), 1) << "only the test holds the ninth";
    ninth->release();
}

// A procedural geometry node comes with an empty generator list of its own; given back, it
// loses its generators and its attributes (each attribute loses the node's reference).
TEST_F(NodePools, AProcGeometryNodeGivenBackLosesItsGeneratorsAndAttributes)
{
    igSmartPointer<Tolan::SceneLib::igProcGeometry> node;
    GetProcGeometryPool().Acquire(node);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getRefCount(), 1);
    ASSERT_TRUE(node->m_generators);
    EXPECT_EQ(node->m_generators->getCount(), 0);
    // The list stores a bare address and does not own what it points to, so a local int is enough
    // to stand for a generator.
    int generator = 0;
    EXPECT_TRUE(node->m_generators->append(&generator));
    // A null entry is refused, so the list still holds one generator when the node goes back.
    EXPECT_FALSE(node->m_generators->append(nullptr));
    igSmartPointer<igBlendStateAttr> attr(igBlendStateAttr::instantiateFromPool(nullptr));
    ASSERT_TRUE(node->getAttributes().append(attr.get()));
    // The test and the node's attribute list hold one reference each.
    EXPECT_EQ(attr->getRefCount(), 2);
    igSmartPointer<igGroup> parent(igGroup::instantiateFromPool(nullptr));
    // The node is also hung under a parent, to show that the give-back takes it out of the graph.
    ASSERT_TRUE(parent->appendChild(node.get()));
    Tolan::SceneLib::igProcGeometry* given = node.get();
    GiveBack(GetProcGeometryPool(), node);
    GetProcGeometryPool().Acquire(node);
    EXPECT_EQ(node.get(), given);
    // The node is the one given back, so an empty list here means that its generators were
    // cleared, not that a new node was made.
    EXPECT_EQ(node->m_generators->getCount(), 0);
    EXPECT_EQ(node->getAttributes().getCount(), 0);
    EXPECT_EQ(attr->getRefCount(), 1);
    EXPECT_EQ(parent->getChildCount(), 0);
    GiveBack(GetProcGeometryPool(), node);
}

TEST(RawRefList, RemovesTheFirstEntryOfAPointerAndKeepsTheOrder)
{
    igSmartPointer<Gap::Core::igRawRefList> list(Gap::Core::igRawRefList::instantiateFromPool(nullptr));
    int a = 0, b = 0, c = 0;
    ASSERT_TRUE(list->append(&a) && list->append(&b) && list->append(&c));
    EXPECT_TRUE(list->remove(&b));
    // The first removal took the one entry of b, so there is nothing left to find and the list
    // stays as it is.
    EXPECT_FALSE(list->remove(&b));
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->get(0), &a);
    EXPECT_EQ(list->get(1), &c);
    // An index at the count or beyond answers null.
    EXPECT_EQ(list->get(2), nullptr);
    // Fills the list from 2 entries up to its capacity with one repeated pointer, which also shows
    // that duplicates are accepted.
    for (int i = list->getCount(); i < Gap::Core::igRawRefList::kCapacity; ++i)
        ASSERT_TRUE(list->append(&a));
    EXPECT_FALSE(list->append(&b)) << "a full list keeps nothing more";
}
