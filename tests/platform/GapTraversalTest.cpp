// The common traversal: which function a node class runs, what the recorded attribute
// stack leaves in the collected list, sibling stops and aborts, switches and the
// model-view matrix of transforms.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gap/AttrCache.h"
#include "gap/SgTraversal.h"

using namespace Gap;
using namespace Gap::Sg;

namespace
{
// The new object goes straight into a smart pointer, so what a test creates is let go when its
// locals leave scope, unless a group, set or list still holds it.
template <class T> igSmartPointer<T> Make()
{
    return T::instantiateFromPool(nullptr);
}

igSmartPointer<igBlendStateAttr> Blend(bool on)
{
    igSmartPointer<igBlendStateAttr> attr = Make<igBlendStateAttr>();
    attr->setEnabled(on);
    return attr;
}

// Copies the recorded attributes out as raw pointers, so a test can compare order and identity
// with one ==. A missing list and an empty one both come back as an empty vector. The copies hold
// no references, so compare them while the test's own smart pointers are alive.
std::vector<igAttr*> Collected(igCommonTraversal& traversal)
{
    std::vector<igAttr*> out;
    igAttrList* list = traversal.getCollected();
    for (int i = 0; list && i < list->getCount(); ++i)
        out.push_back(list->get(i));
    return out;
}

// Mark, Stop and Abort do nothing but return their result. Being separate functions, they also let
// a test tell by address which one a lookup found.
int Mark(igCommonTraversal*, igNode*)
{
    return kTraverseContinue;
}
int Stop(igCommonTraversal*, igNode*)
{
    return kTraverseStopSiblings;
}
int Abort(igCommonTraversal*, igNode*)
{
    return kTraverseAbort;
}

// Lookup starts at the class itself and climbs towards its bases. An entry for igGroup therefore
// serves igTransform, while igNode, which lies above igGroup, gets nothing from it.
TEST(GapTraversal, AClassRunsItsOwnFunctionOrTheNearestBasesOne)
{
    igSmartPointer<igTraversalFunctionList> list = Make<igTraversalFunctionList>();
    EXPECT_EQ(list->getFunction(&igTransform::s_meta), nullptr) << "no base has one";
    ASSERT_TRUE(list->setFunction(&igGroup::s_meta, Mark));
    EXPECT_EQ(list->getFunction(&igTransform::s_meta), &Mark);
    EXPECT_EQ(list->getFunction(&igNode::s_meta), nullptr) << "a base does not take a derived class's";
    // getInstalled reports just what was set for exactly this class, so it stays null here
    // although getFunction has an inherited answer.
    EXPECT_EQ(list->getInstalled(&igTransform::s_meta), nullptr);
    ASSERT_TRUE(list->setFunction(&igTransform::s_meta, Stop));
    EXPECT_EQ(list->getFunction(&igTransform::s_meta), &Stop);
    // Setting null removes the class's own entry and counts as success. It does not block the
    // inherited function, which is why Mark is found again below.
    EXPECT_TRUE(list->setFunction(&igTransform::s_meta, nullptr));
    EXPECT_EQ(list->getFunction(&igTransform::s_meta), &Mark) << "taken out: the base's again";
    EXPECT_FALSE(list->setFunction(nullptr, Mark));

    // The default list: groups, transforms and attribute sets have the engine's own.
    igTraversalFunctionList* defaults = igCommonTraversal::getDefaultFunctionList();
    EXPECT_NE(defaults->getFunction(&igSwitch::s_meta), nullptr);
    EXPECT_NE(defaults->getFunction(&igAttrSet::s_meta), defaults->getFunction(&igGroup::s_meta));
    // No entry for igCamera or for a base of it exists by default, so the tests further down can
    // put their own function on a camera without displacing an engine one.
    EXPECT_EQ(defaults->getFunction(&igCamera::s_meta), nullptr);
    // The list still has Mark installed for igGroup at this point, so the comparison of the
    // installed entries below shows that copying overwrites an entry already there.
    list->copyFrom(*defaults);
    EXPECT_EQ(list->getFunction(&igAttrSet::s_meta), defaults->getFunction(&igAttrSet::s_meta));
    EXPECT_EQ(list->getInstalled(&igGroup::s_meta), defaults->getInstalled(&igGroup::s_meta));
}

TEST(GapTraversal, AFullListRefusesANewClassButReplacesAKnownOne)
{
    igSmartPointer<igTraversalFunctionList> list = Make<igTraversalFunctionList>();
    // Classes of their own, kept for the program's life as registered types are.
    static char names[igTraversalFunctionList::kCapacity + 1][32];
    // Static, together with the names, so that nothing that keeps a pointer to a class or its name
    // is left dangling when the test returns.
    static const Core::igMetaObject* metas[igTraversalFunctionList::kCapacity + 1];
    for (int i = 0; i <= igTraversalFunctionList::kCapacity; ++i)
    {
        std::snprintf(names[i], sizeof(names[i]), "testTraversalClass%d", i);
        // The null check reuses the classes when the test is repeated within one process, instead
        // of creating a second set under the same names.
        if (!metas[i]) metas[i] = new Core::igMetaObject(names[i], &igNode::s_meta, sizeof(igNode), nullptr);
    }
    for (int i = 0; i < igTraversalFunctionList::kCapacity; ++i)
        ASSERT_TRUE(list->setFunction(metas[i], Mark)) << i;
    // The loop above filled indexes 0 to kCapacity - 1. The class at index kCapacity is the extra
    // one and must be turned away without disturbing the others.
    EXPECT_FALSE(list->setFunction(metas[igTraversalFunctionList::kCapacity], Mark));
    // The search for a known class has to come before the check for room. In the opposite order a
    // full list could no longer change the entries it has.
    EXPECT_TRUE(list->setFunction(metas[3], Stop)) << "replacing takes no room";
    EXPECT_EQ(list->getFunction(metas[3]), &Stop);
    EXPECT_EQ(list->getCount(), igTraversalFunctionList::kCapacity);
}

// root group: set1 [blend on, drawable 1] { set2 [blend off, drawable 2] }, set3 [drawable 3]
TEST(GapTraversal, PopsRecordTheAttributeOfTheirClassThatHoldsAgain)
{
    igSmartPointer<igGroup> root = Make<igGroup>();
    igSmartPointer<igAttrSet> set1 = Make<igAttrSet>(), set2 = Make<igAttrSet>(), set3 = Make<igAttrSet>();
    igSmartPointer<igBlendStateAttr> on = Blend(true), off = Blend(false);
    igSmartPointer<igAlphaStateAttr> alpha = Make<igAlphaStateAttr>();
    igSmartPointer<igDrawableAttr> d1 = Make<igDrawableAttr>(), d2 = Make<igDrawableAttr>(),
                                   d3 = Make<igDrawableAttr>();
    // The order of the appendAttr calls is the order of recording: a state has to stand before the
    // drawable it applies to.
    set1->appendAttr(on.get());
    set1->appendAttr(d1.get());
    set2->appendAttr(off.get());
    set2->appendAttr(alpha.get());
    set2->appendAttr(d2.get());
    set3->appendAttr(d3.get());
    root->appendChild(set1.get());
    set1->appendChild(set2.get());
    root->appendChild(set3.get());

    igSmartPointer<igCommonTraversal> traversal = Make<igCommonTraversal>();
    EXPECT_EQ(traversal->traverse(root.get()), kTraverseContinue);
    // Entering set1 records on and d1, entering set2 adds off, alpha and d2. Leaving set2 takes
    // off away, so on holds again and is recorded a second time before d3. d1 does not come back
    // when set2 ends: a drawable is not restored the way a state is. Leaving set1 adds nothing, as
    // no blend state lies below on.
    const std::vector<igAttr*> expected = {on.get(), d1.get(), off.get(), alpha.get(),
                                           d2.get(), on.get(), d3.get()};
    EXPECT_EQ(Collected(*traversal), expected) << "the alpha state has nothing to go back to";
    EXPECT_EQ(traversal->getAttrStack().getDepth(), 0);

    // The stack is empty again after the first run, so the second one records the same seven
    // entries behind the first seven, fourteen in all.
    traversal->traverse(root.get());
    EXPECT_EQ(Collected(*traversal).size(), 2 * expected.size()) << "a run adds to the list until reset";
    traversal->reset();
    EXPECT_TRUE(Collected(*traversal).empty());
    EXPECT_EQ(traversal->traverse(nullptr), kTraverseContinue);
}

TEST(GapTraversal, TheAttributeStackAnswersByClassAndRefusesBeyondItsRoom)
{
    igAttrStack stack;
    igSmartPointer<igVertexShaderBindAttr> vertex = Make<igVertexShaderBindAttr>();
    igSmartPointer<igPixelShaderBindAttr> pixel = Make<igPixelShaderBindAttr>();
    EXPECT_FALSE(stack.push(nullptr));
    EXPECT_EQ(stack.pop(), nullptr);
    ASSERT_TRUE(stack.push(vertex.get()));
    ASSERT_TRUE(stack.push(pixel.get()));
    // getCurrent accepts derived classes and searches from the top down. Asked for the base class
    // it stops at pixel; asked for the vertex class it passes over pixel and finds the entry
    // below.
    EXPECT_EQ(stack.getCurrent(&igShaderBindAttr::s_meta), pixel.get()) << "a base class: the topmost";
    EXPECT_EQ(stack.getCurrent(&igVertexShaderBindAttr::s_meta), vertex.get());
    EXPECT_EQ(stack.getTopOfClass(&igShaderBindAttr::s_meta), nullptr) << "exactly that class";
    EXPECT_EQ(stack.getCurrent(&igBlendStateAttr::s_meta), nullptr);
    // Starts at 2 because vertex and pixel already take up two places.
    for (int i = 2; i < igAttrStack::kCapacity; ++i)
        ASSERT_TRUE(stack.push(vertex.get()));
    EXPECT_FALSE(stack.push(pixel.get()));
    EXPECT_EQ(stack.getDepth(), igAttrStack::kCapacity);

    // A traversal whose stack is full records nothing more.
    igSmartPointer<igCommonTraversal> traversal = Make<igCommonTraversal>();
    for (int i = 0; i < igAttrStack::kCapacity; ++i)
        ASSERT_TRUE(traversal->applyRecord(vertex.get()));
    // A refused applyRecord must leave the collected list alone too, otherwise the list would name
    // an attribute that no later pop accounts for.
    EXPECT_FALSE(traversal->applyRecord(pixel.get()));
    EXPECT_EQ(Collected(*traversal).size(), size_t(igAttrStack::kCapacity));
    // The entry uncovered by this pop is the same vertex attribute that was on top, so the state
    // does not change. Compare the blend states above, where the pop uncovers a different
    // attribute and records it.
    traversal->popRecord();
    EXPECT_EQ(Collected(*traversal).size(), size_t(igAttrStack::kCapacity))
        << "the same attribute holds again: nothing new to record";
}

TEST(GapTraversal, LightStatesAddUpOnTheirOwnStackAndPopInReverse)
{
    igAttrStack stack;
    igSmartPointer<igLightStateAttr> first = Make<igLightStateAttr>(), second = Make<igLightStateAttr>();
    EXPECT_FALSE(stack.pushLightState(nullptr));
    EXPECT_EQ(stack.popLightState(), nullptr);
    ASSERT_TRUE(stack.pushLightState(first.get()));
    ASSERT_TRUE(stack.pushLightState(second.get()));
    // Both light states are in force at once. A later one does not hide an earlier one, unlike the
    // classes on the main stack, so they are counted and read by index.
    EXPECT_EQ(stack.getLightStateCount(), 2) << "the second adds to the first";
    EXPECT_EQ(stack.getLightState(0), first.get());
    EXPECT_EQ(stack.getLightState(2), nullptr);
    EXPECT_EQ(stack.getDepth(), 0) << "the other states are left alone";
    EXPECT_EQ(stack.popLightState(), second.get());
    EXPECT_EQ(stack.popLightState(), first.get());
    // The two pops above emptied the light stack, so this fills it from zero. The same attribute
    // may be pushed repeatedly, and each push takes a place of its own.
    for (int i = 0; i < igAttrStack::kLightCapacity; ++i)
        ASSERT_TRUE(stack.pushLightState(first.get()));
    EXPECT_FALSE(stack.pushLightState(second.get())) << "full";
    stack.clear();
    EXPECT_EQ(stack.getLightStateCount(), 0);
}

TEST(GapTraversal, TheAttributeCacheSharesOneAttributePerClassAndState)
{
    // The cache is shared by the whole process. The exact counts checked below hold only if it
    // starts out empty.
    Attrs::igAttrCache::clear();
    igSmartPointer<igBlendFunctionAttr> alpha = Make<igBlendFunctionAttr>(), again = Make<igBlendFunctionAttr>(),
                                        additive = Make<igBlendFunctionAttr>();
    alpha->setFunctions(4, 5);
    again->setFunctions(4, 5);
    additive->setFunctions(4, 1);
    igSmartPointer<igBlendStateAttr> blendOn = Make<igBlendStateAttr>();
    igSmartPointer<igAlphaStateAttr> alphaOn = Make<igAlphaStateAttr>();
    blendOn->setEnabled(true);
    alphaOn->setEnabled(true);
    EXPECT_EQ(Attrs::igAttrCache::findShared(nullptr), nullptr);
    EXPECT_EQ(Attrs::igAttrCache::findShared(alpha.get()), alpha.get()) << "the first becomes the shared one";
    EXPECT_EQ(Attrs::igAttrCache::findShared(again.get()), alpha.get()) << "an equal state shares it";
    EXPECT_EQ(Attrs::igAttrCache::findShared(additive.get()), additive.get()) << "another state";
    EXPECT_EQ(Attrs::igAttrCache::findShared(blendOn.get()), blendOn.get());
    // Both attributes are merely switched on, so their states look alike. The class has to be part
    // of the comparison, or an alpha state would be answered with a blend state.
    EXPECT_EQ(Attrs::igAttrCache::findShared(alphaOn.get()), alphaOn.get())
        << "the same switch of another class is not shared";
    igSmartPointer<igCullFaceAttr> back = Make<igCullFaceAttr>(), front = Make<igCullFaceAttr>();
    front->setMode(2);
    EXPECT_EQ(Attrs::igAttrCache::findShared(back.get()), back.get());
    EXPECT_EQ(Attrs::igAttrCache::findShared(front.get()), front.get()) << "the mode counts";
    // A class without a comparison of its own shares only itself.
    igSmartPointer<igVertexShaderBindAttr> bind = Make<igVertexShaderBindAttr>(),
                                           bind2 = Make<igVertexShaderBindAttr>();
    EXPECT_EQ(Attrs::igAttrCache::findShared(bind.get()), bind.get());
    EXPECT_EQ(Attrs::igAttrCache::findShared(bind2.get()), bind2.get());
    // Eight are kept: alpha, additive, blendOn, alphaOn, back, front, bind and bind2. The
    // attribute named again added none, since alpha stood in for it.
    EXPECT_EQ(Attrs::igAttrCache::getSharedCount(), 8);
    // A full cache shares nothing new but still answers the attribute.
    std::vector<igSmartPointer<igDepthFunctionAttr>> many;
    for (int i = Attrs::igAttrCache::getSharedCount(); i < Attrs::igAttrCache::kCapacity; ++i)
    {
        many.push_back(Make<igDepthFunctionAttr>());
        // The running index gives each attribute a function value of its own, so none matches an
        // earlier one and each takes a new place until the cache is full.
        many.back()->setFunction(100 + i);
        ASSERT_EQ(Attrs::igAttrCache::findShared(many.back().get()), many.back().get());
    }
    igSmartPointer<igDepthFunctionAttr> late = Make<igDepthFunctionAttr>();
    // The loop ended at i = kCapacity - 1, so this is the value of the last attribute added. The
    // search must still work when there is no room left.
    late->setFunction(100 + Attrs::igAttrCache::kCapacity - 1);
    EXPECT_EQ(Attrs::igAttrCache::findShared(late.get()), many.back().get()) << "an equal one is still found";
    // No cached attribute has this value. The caller gets its own attribute back, which it can use
    // as usual, and the count stays at kCapacity.
    late->setFunction(-1);
    EXPECT_EQ(Attrs::igAttrCache::findShared(late.get()), late.get()) << "full: not shared";
    EXPECT_EQ(Attrs::igAttrCache::getSharedCount(), Attrs::igAttrCache::kCapacity);
    Attrs::igAttrCache::clear();
    EXPECT_EQ(Attrs::igAttrCache::getSharedCount(), 0);
}

TEST(GapTraversal, StopsAbortsAndSwitchesDecideWhatIsVisited)
{
    // root: switch { set a (off), set b }, camera, set c
    igSmartPointer<igGroup> root = Make<igGroup>();
    igSmartPointer<igSwitch> switched = Make<igSwitch>();
    igSmartPointer<igAttrSet> a = Make<igAttrSet>(), b = Make<igAttrSet>(), c = Make<igAttrSet>();
    igSmartPointer<igCamera> camera = Make<igCamera>();
    igSmartPointer<igDrawableAttr> da = Make<igDrawableAttr>(), db = Make<igDrawableAttr>(),
                                   dc = Make<igDrawableAttr>();
    a->appendAttr(da.get());
    b->appendAttr(db.get());
    c->appendAttr(dc.get());
    switched->appendChild(a.get());
    switched->appendChild(b.get());
    // Index 0 is set a, the first child appended. It stays off in all four cases, so da must never
    // be drawn.
    switched->setChildOn(0, false);
    root->appendChild(switched.get());
    root->appendChild(camera.get());
    root->appendChild(c.get());

    // The camera stands between the switch and set c, so the result of its function decides
    // whether dc is reached. Stop and Abort both leave out c, but differ in what traverse returns:
    // stopping the siblings still ends as kTraverseContinue, while an abort is passed up to the
    // caller.
    struct
    {
        igTraversalFunction camera;
        int result;
        std::vector<igAttr*> drawn;
    } cases[] = {
        {nullptr, kTraverseContinue, {db.get(), dc.get()}},
        {Mark, kTraverseContinue, {db.get(), dc.get()}},
        {Stop, kTraverseContinue, {db.get()}},
        {Abort, kTraverseAbort, {db.get()}},
    };
    for (const auto& k : cases)
    {
        igSmartPointer<igTraversalFunctionList> list = Make<igTraversalFunctionList>();
        // Each case changes a copy, because the default list is shared with the other traversals.
        list->copyFrom(*igCommonTraversal::getDefaultFunctionList());
        list->setFunction(&igCamera::s_meta, k.camera);
        igSmartPointer<igCommonTraversal> traversal = Make<igCommonTraversal>();
        traversal->setFunctionList(list.get());
        EXPECT_EQ(traversal->traverse(root.get()), k.result);
        EXPECT_EQ(Collected(*traversal), k.drawn);
        traversal->setFunctionList(nullptr);
        EXPECT_EQ(traversal->getFunctionList(), igCommonTraversal::getDefaultFunctionList());
    }
}

// A traversal function is a plain function pointer and gets just the traversal and the node, so
// what it sees is handed to the test through globals. Each visit overwrites them; the test below
// has one camera and so one visit.
Math::igMatrix44f g_seen;
Math::igMatrix44f g_seenAttr;
// Copies the matrices during the visit, because the traversal goes back to the plain view matrix
// once the walk is over.
int SeeModelView(igCommonTraversal* traversal, igNode*)
{
    g_seen = traversal->getModelViewMatrix();
    const igModelViewMatrixAttr* attr = traversal->getModelViewMatrixAttr();
    g_seenAttr = attr ? attr->getMatrix() : Math::igMatrix44f{};
    return kTraverseContinue;
}

// The order of multiplication is inner, outer, view, with the translation in row 3. The scale is
// applied before the outer translation, so x stays 1 where the opposite order would give 2, and z
// becomes 3 - 10 = -7.
TEST(GapTraversal, TransformsPlaceTheirChildrenInTheViewsSpace)
{
    igSmartPointer<igTransform> outer = Make<igTransform>(), inner = Make<igTransform>();
    igSmartPointer<igCamera> camera = Make<igCamera>();
    Math::igMatrix44f m;
    m.makeTranslation({1, 2, 3});
    outer->setMatrix(m);
    m.makeIdentity();
    m.m[0][0] = 2.0f; // scales x, placed inside the outer translation
    inner->setMatrix(m);
    outer->appendChild(inner.get());
    inner->appendChild(camera.get());

    igSmartPointer<igTraversalFunctionList> list = Make<igTraversalFunctionList>();
    list->copyFrom(*igCommonTraversal::getDefaultFunctionList());
    list->setFunction(&igCamera::s_meta, SeeModelView);
    igSmartPointer<igCommonTraversal> traversal = Make<igCommonTraversal>();
    traversal->setFunctionList(list.get());
    Math::igMatrix44f view;
    view.makeTranslation({0, 0, -10});
    traversal->setViewMatrix(view);
    traversal->traverse(outer.get());
    EXPECT_FLOAT_EQ(g_seen.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(g_seen.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(g_seen.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(g_seen.m[3][2], -7.0f) << "the view's translation after the transforms'";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g_seenAttr.m[r][c], g_seen.m[r][c]) << "the model-view attribute holds the same matrix";
    EXPECT_TRUE(traversal->getModelViewMatrix().m[3][2] == -10.0f) << "back to the view after the walk";

    // Flags are bits that are set and cleared independently: 8 and 1 together make 9, and clearing
    // 8 leaves 1.
    traversal->setRenderFlag(8, true);
    traversal->setRenderFlag(1, true);
    traversal->setRenderFlag(8, false);
    EXPECT_EQ(traversal->getRenderFlags(), 1u);
}

TEST(GapTraversal, AGraphDeeperThanTheLimitIsCutNotOverflowed)
{
    std::vector<igSmartPointer<igGroup>> chain;
    chain.push_back(Make<igGroup>());
    // Builds one long chain, ten groups longer than the limit, with the only drawable below its
    // last group. An empty result therefore means the walk was cut before the end.
    for (int i = 1; i < igCommonTraversal::kMaxDepth + 10; ++i)
    {
        chain.push_back(Make<igGroup>());
        chain[i - 1]->appendChild(chain[i].get());
    }
    igSmartPointer<igAttrSet> leaf = Make<igAttrSet>();
    igSmartPointer<igDrawableAttr> drawable = Make<igDrawableAttr>();
    leaf->appendAttr(drawable.get());
    chain.back()->appendChild(leaf.get());
    igSmartPointer<igCommonTraversal> traversal = Make<igCommonTraversal>();
    EXPECT_EQ(traversal->traverse(chain.front().get()), kTraverseContinue);
    EXPECT_TRUE(Collected(*traversal).empty());
    // The depth count must return to zero on the cut path as well, or the next run would start
    // with less depth to use.
    EXPECT_EQ(traversal->getDepth(), 0);
}
} // namespace
