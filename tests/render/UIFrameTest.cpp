// Interface frames: the pool's five slots, the one-time snapping of a scene's transforms,
// the item slots a scene's user-info nodes name with their models, model swaps by index and
// by name, and the scene utilities the frames use.
#include <gtest/gtest.h>

#include <string>

#include "gap/SceneInfo.h"
#include "gap/UserInfo.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/SceneUtilities.h"
#include "render/UIFrame.h"

using namespace Gap;

namespace
{
// A slot of a test scene: its "ItemName", its "Model" (null: no entry) and its place.
struct SSlot
{
    const char* name;
    // A null model leaves the key out, which is a different case from the text "NULL" or an empty
    // text: a missing entry gives a placeholder item, the other two give no item.
    const char* model;
    float x, y, z;
};

// The returned smart pointer keeps the key alive to the end of the caller's full expression, long
// enough for appendEntry to take the raw pointer. The entries are read much later, so the node has
// to hold them itself.
igSmartPointer<Sg::igStringKey> Key(const char* text)
{
    igSmartPointer<Sg::igStringKey> key = Sg::igStringKey::instantiateFromPool(nullptr);
    key->setText(text);
    return key;
}

igSmartPointer<Sg::igStringValue> Text(const char* text)
{
    igSmartPointer<Sg::igStringValue> value = Sg::igStringValue::instantiateFromPool(nullptr);
    value->setText(text);
    return value;
}

// A user-info node over a transform at the place, under the parent.
Sg::igUserInfo* AddSlot(Sg::igGroup& parent, const SSlot& slot)
{
    // The local reference ends with this call; the parent's child list keeps the node alive, so
    // the returned pointer is borrowed and valid while the node hangs there.
    igSmartPointer<Sg::igUserInfo> info = Sg::igUserInfo::instantiateFromPool(nullptr);
    info->appendEntry(Key("ItemName").get(), Text(slot.name).get());
    if (slot.model) info->appendEntry(Key("Model").get(), Text(slot.model).get());
    igSmartPointer<Sg::igTransform> at = Sg::igTransform::instantiateFromPool(nullptr);
    Math::igMatrix44f place;
    place.makeTranslation({slot.x, slot.y, slot.z});
    at->setMatrix(place);
    // The transform is a direct child of the user-info node. This is the shape a frame accepts as
    // a slot; the test with a group in between shows the refusal.
    info->appendChild(at.get());
    parent.appendChild(info.get());
    return info.get();
}

// Files a scene whose root holds the slots in walk order (the walk takes a group's
// children from the last to the first, so they are appended in reverse).
Sg::igGroup* FileSlotScene(const char* name, std::initializer_list<SSlot> slots)
{
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    const SSlot* list = slots.begin();
    // The test runs before the decrement, so the body sees size - 1 down to 0 and an empty list is
    // skipped without the unsigned index wrapping. Three slots are appended as 2, 1, 0, and a walk
    // from the last child meets them as 0, 1, 2, which makes list order equal item order.
    for (size_t i = slots.size(); i-- > 0;)
        AddSlot(*root, list[i]);
    igSmartPointer<Sg::igSceneInfo> scene = Sg::igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    // Scenes are filed under group 3 while the tests ask for them as "14:...", so these look-ups
    // also rely on group 3 serving another group. EXPECT is used because ASSERT returns without a
    // value, which a function returning a pointer can't do.
    EXPECT_NE(GetIGBInfoCache().AddScene(name, 3, scene.get(), nullptr), nullptr);
    // A borrowed pointer: the filed scene holds the graph, so the tests may use it until TearDown
    // clears the cache.
    return root.get();
}

// A model scene for the slots that name one.
void FileModelScene(const char* name)
{
    // An empty root is enough, since the tests look at a model's scene name, node and place and
    // not at its shapes. A slot's "gem" is looked up as "ui/models/gem", so the name filed here
    // has to carry that folder.
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igSceneInfo> scene = Sg::igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    GetIGBInfoCache().AddScene(name, 3, scene.get(), nullptr);
}

// Translation sits in row 3 of the matrix, the row that makeTranslation fills.
Math::igVec3f PlaceOf(const Sg::igTransform* node)
{
    return {node->getMatrix().m[3][0], node->getMatrix().m[3][1], node->getMatrix().m[3][2]};
}

class UIFrameTest : public ::testing::Test
{
  protected:
    // The frame pool is shared by the whole program, so it is emptied first: a frame left by
    // another test would take one of the five slots. The model scenes must be filed before a frame
    // is created, because creation resolves the slots' models.
    void SetUp() override
    {
        GetUIFrameMgr().FreeAll();
        FileModelScene("ui/models/gem");
        FileModelScene("ui/models/ring");
    }
    void TearDown() override
    {
        // Frames go before the scenes, because a frame borrows slots from the shared scene and
        // hangs them back when it is released.
        GetUIFrameMgr().FreeAll();
        GetModelMgr().ClearAll();
        GetIGBInfoCache().Clear();
    }
};
} // namespace

TEST_F(UIFrameTest, FivePoolSlotsAndAReleasedFrameGivesItsSlotBack)
{
    FileSlotScene("ui/empty", {});
    IUIFrame* frames[5] = {};
    // The loop variable is a reference to the array element, so each new frame is stored in the
    // array and can be released from there.
    for (IUIFrame*& frame : frames)
    {
        frame = CreateUIFrame("14:ui/empty");
        ASSERT_NE(frame, nullptr);
    }
    EXPECT_TRUE(GetUIFrameMgr().IsFull());
    EXPECT_EQ(CreateUIFrame("14:ui/empty"), nullptr) << "five frames live";
    EXPECT_EQ(CreateUIFrame("14:ui/nowhere"), nullptr) << "no such scene";
    // ReleaseUIFrame takes the pointer by reference and sets it to null, so a copy is needed to
    // ask afterwards whether the old frame is still valid.
    IUIFrame* released = frames[2];
    ReleaseUIFrame(frames[2]);
    EXPECT_EQ(frames[2], nullptr);
    EXPECT_FALSE(GetUIFrameMgr().IsValid(released));
    // Four other frames are still live, so this creation can succeed only in the slot just given
    // back.
    frames[2] = CreateUIFrame("14:ui/empty");
    EXPECT_NE(frames[2], nullptr);
    IUIFrame* none = nullptr;
    ReleaseUIFrame(none); // nothing to release
    // The count is still five, which shows that releasing a null pointer took no slot from the
    // others.
    EXPECT_EQ(GetUIFrameMgr().GetUsedCount(), 5u);
}

TEST_F(UIFrameTest, TranslationsSnapOnceAScene)
{
    Sg::igGroup* root = FileSlotScene("ui/snap", {{"a", nullptr, 10.2f, -3.2f, 0.5f}});
    // Root child 0 is the user-info node and its child 0 is the slot's transform. The pointer is
    // taken before a frame exists, because a live frame takes the transform out of the shared
    // scene.
    auto* slot = static_cast<Sg::igTransform*>(static_cast<Sg::igGroup*>(root->getChild(0))->getChild(0));
    IUIFrame* first = CreateUIFrame("14:ui/snap");
    ASSERT_NE(first, nullptr);
    const Math::igVec3f snapped = PlaceOf(slot);
    // The expected x and y are the nearest whole number less a half: 10.2 goes to 10 and then 9.5,
    // -3.2 goes to -3 and then -3.5. Rounding down first would give -4.5 for y. The z of 0.5 comes
    // out as it went in.
    EXPECT_FLOAT_EQ(snapped.x, 9.5f);
    EXPECT_FLOAT_EQ(snapped.y, -3.5f);
    EXPECT_FLOAT_EQ(snapped.z, 0.5f);
    // The item's placeholder stands at the snapped place.
    IModel* model = nullptr;
    ASSERT_TRUE(first->GetItemModel(0, model));
    EXPECT_FLOAT_EQ(PlaceOf(GetModelNode(model)).x, 9.5f);
    // A second frame of the file does not snap again; after the first went it finds the
    // slot the first frame put back.
    ReleaseUIFrame(first);
    EXPECT_EQ(slot->getParent(), root->getChild(0)) << "the slot is back in the shared scene";
    // The slot gets an unsnapped place again, so a second snapping would show as 9.5 where 10.2 is
    // expected. The once-only rule belongs to the filed scene and not to the frame.
    Math::igMatrix44f moved;
    moved.makeTranslation({10.2f, 0, 0});
    slot->setMatrix(moved);
    IUIFrame* second = CreateUIFrame("14:ui/snap");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetItemCount(), 1);
    EXPECT_FLOAT_EQ(PlaceOf(slot).x, 10.2f);
}

TEST_F(UIFrameTest, SlotsBecomeItemsAndModelsSwapInTheirPlaces)
{
    // Item indices count the slots that became items, not the slots of the scene: "skip" takes no
    // index, so "gem" is item 0 and "ring" is item 1.
    FileSlotScene("ui/three", {{"skip", "NULL", 1, 0, 0}, {"gem", "gem", 20, 0, 0}, {"ring", "ring", 40, 0, 0}});
    IUIFrame* frame = CreateUIFrame("14:ui/three");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetItemCount(), 2) << "the NULL slot adds no item";
    EXPECT_STREQ(frame->GetItemName(0), "gem");
    EXPECT_STREQ(frame->GetItemName(1), "ring");
    IModel* gem = nullptr;
    IModel* ring = nullptr;
    ASSERT_TRUE(frame->GetItemModel(0, gem));
    ASSERT_TRUE(frame->GetItemModel(1, ring));
    ASSERT_NE(gem, nullptr);
    EXPECT_STREQ(gem->GetSceneName(), "ui/models/gem");
    EXPECT_FLOAT_EQ(PlaceOf(GetModelNode(gem)).x, 19.5f);
    EXPECT_FLOAT_EQ(PlaceOf(GetModelNode(ring)).x, 39.5f);
    EXPECT_NE(GetModelNode(gem)->getParent(), nullptr) << "the model hangs where the slot hung";

    // A swap by name at the third slot's place hands the former model back.
    CSafePtr<IModel> fresh;
    CreateModel(fresh, GetRigidModelPolicy());
    // The parent is read before the swap, because the swap detaches the old model's node and
    // leaves its parent null.
    Sg::igGroup* parent = GetModelNode(ring)->getParent();
    CSafePtr<IModel> previous;
    ASSERT_TRUE(frame->SetItemModelByName("ring", fresh, previous));
    EXPECT_EQ(static_cast<IModel*>(previous), ring);
    EXPECT_EQ(GetModelNode(ring)->getParent(), nullptr);
    EXPECT_EQ(GetModelNode(fresh)->getParent(), parent);
    // The fresh model was never given a matrix here, so 39.5 is the place handed over from the
    // slot: 40 after snapping.
    EXPECT_FLOAT_EQ(PlaceOf(GetModelNode(fresh)).x, 39.5f);
    IModel* found = nullptr;
    EXPECT_TRUE(frame->FindItemModel("ring", found));
    EXPECT_EQ(found, static_cast<IModel*>(fresh));
    EXPECT_FALSE(frame->FindItemModel("RING", found)) << "names compare with letter case";
    EXPECT_FALSE(frame->SetItemModelByName("none", ring, previous));
    // The frame holds the fresh model now and the former one was handed back, so the test releases
    // it itself.
    ReleaseModel(previous);
}

TEST_F(UIFrameTest, ModelEntriesAsATable)
{
    // Walk order: every slot of its own scene.
    const struct
    {
        // "NULL" in either letter case and an empty text mean no item, a name means that model,
        // and a null pointer here leaves the entry out, which gives a procedural placeholder.
        const char* model;
        int32_t items;
        bool procedural;
    } cases[] = {{"NULL", 0, false}, {"null", 0, false}, {"", 0, false}, {"gem", 1, false}, {nullptr, 1, true}};
    int n = 0;
    for (const auto& c : cases)
    {
        // Each row needs a scene name of its own, "ui/entry0" to "ui/entry4", so that no row finds
        // the scene of the row before it in the cache.
        const std::string name = "ui/entry" + std::to_string(n++);
        Sg::igGroup* root = FileSlotScene(name.c_str(), {{"it", c.model, 0, 0, 0}});
        if (!c.model)
        {
            // The slot's box gives the placeholder its size.
            igSmartPointer<Math::igAABox> box = Math::igAABox::instantiateFromPool(nullptr);
            box->_min = {-2, -3, -4};
            box->_max = {2, 3, 4};
            // The box goes on the user-info node, not on the transform below it, and has to be
            // there before the frame is created, since the placeholder is made at creation.
            root->getChild(0)->setBound(box.get());
        }
        IUIFrame* frame = CreateUIFrame(("14:" + name).c_str());
        ASSERT_NE(frame, nullptr);
        SCOPED_TRACE(c.model ? c.model : "(no entry)");
        EXPECT_EQ(frame->GetItemCount(), c.items);
        IModel* model = nullptr;
        // The order of the conditions matters: GetItemModel fills the pointer that the last
        // condition tests, and rows without items stop at the first.
        if (c.items && frame->GetItemModel(0, model) && model)
        {
            EXPECT_EQ(model->GetProceduralGeometry() != nullptr, c.procedural);
            SVec3 lo, hi;
            model->GetBounds(lo, hi);
            if (c.procedural)
            {
                EXPECT_FLOAT_EQ(hi.z, 4.0f);
            }
        }
        // The pool has five slots and the table five rows; without this release a sixth row would
        // get no frame.
        ReleaseUIFrame(frame);
    }
}

TEST_F(UIFrameTest, RefusedSwapsChangeNeitherFrameAndNamesAtTheEdges)
{
    // An empty "ItemName" still makes an item. Its name reads back as an empty text, while an
    // index outside the items gives a null pointer, so callers can tell the two apart.
    FileSlotScene("ui/left", {{"", "gem", 0, 0, 0}});
    FileSlotScene("ui/right", {{"b", "ring", 0, 0, 0}});
    IUIFrame* left = CreateUIFrame("14:ui/left");
    IUIFrame* right = CreateUIFrame("14:ui/right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    IModel* leftModel = nullptr;
    IModel* rightModel = nullptr;
    ASSERT_TRUE(left->GetItemModel(0, leftModel));
    ASSERT_TRUE(right->GetItemModel(0, rightModel));
    CSafePtr<IModel> previous;
    // Each refused swap returns false and leaves the previous pointer null: a model that hangs in
    // the other frame, a null model, and index 1 in a frame whose single item is 0.
    EXPECT_FALSE(left->SetItemModel(0, rightModel, previous)) << "a model in another frame's slot";
    EXPECT_FALSE(left->SetItemModel(0, nullptr, previous));
    EXPECT_FALSE(left->SetItemModel(1, leftModel, previous));
    EXPECT_EQ(static_cast<IModel*>(previous), nullptr);
    IModel* now = nullptr;
    EXPECT_TRUE(left->GetItemModel(0, now));
    EXPECT_EQ(now, leftModel);
    EXPECT_TRUE(right->GetItemModel(0, now));
    EXPECT_EQ(now, rightModel);
    EXPECT_FALSE(left->GetItemModel(-1, now));

    EXPECT_STREQ(left->GetItemName(0), "") << "an empty name";
    EXPECT_EQ(left->GetItemName(-1), nullptr);
    EXPECT_EQ(left->GetItemName(left->GetItemCount()), nullptr);
}

TEST_F(UIFrameTest, ASlotWithoutATransformBelowIsPassedOverWithAllItHolds)
{
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igUserInfo> bare = Sg::igUserInfo::instantiateFromPool(nullptr);
    bare->appendEntry(Key("ItemName").get(), Text("bare").get());
    igSmartPointer<Sg::igGroup> between = Sg::igGroup::instantiateFromPool(nullptr);
    bare->appendChild(between.get());
    // This inner slot is well formed and would be an item elsewhere. It is left out because it
    // lies under a slot that was passed over, and its own transform does not count as the one
    // "bare" lacks.
    AddSlot(*between, {"inner", nullptr, 0, 0, 0});
    root->appendChild(bare.get());
    AddSlot(*root, {"outer", nullptr, 0, 0, 0});
    igSmartPointer<Sg::igSceneInfo> scene = Sg::igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    ASSERT_NE(GetIGBInfoCache().AddScene("ui/bare", 3, scene.get(), nullptr), nullptr);
    IUIFrame* frame = CreateUIFrame("14:ui/bare");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetItemCount(), 1);
    EXPECT_STREQ(frame->GetItemName(0), "outer");
}

TEST(SceneUtilities, AnimationRangesAndUserInfoLookUps)
{
    // Nothing animated: both times 0, no flag.
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    // The outputs start at values other than the expected ones, so the checks show that the call
    // writes all three even when nothing is animated.
    int64_t start = 1, end = 1;
    bool flag = true;
    GetSubtreeAnimationRange(root.get(), start, end, flag);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(flag);

    // A sequence played once (2 s to 5 s) and a repeating morph (1 s to 3 s).
    igSmartPointer<Sg::igAnimatedTransform> moved = Sg::igAnimatedTransform::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igTransformSequence> keys = Sg::igTransformSequence::instantiateFromPool(nullptr);
    // Times are in nanoseconds, so 5 s is 5000000000, which is past the range of 32 bits and needs
    // the int64_t outputs.
    keys->appendKey(2000000000, {0, 0, 0}, {0, 0, 0});
    keys->appendKey(5000000000, {1, 0, 0}, {0, 0, 0});
    keys->setPlayMode(Sg::kPlayOnce);
    moved->setSource(keys.get());
    root->appendChild(moved.get());
    GetSubtreeAnimationRange(root.get(), start, end, flag);
    EXPECT_EQ(start, 2000000000);
    EXPECT_EQ(end, 5000000000);
    EXPECT_FALSE(flag) << "played once";
    igSmartPointer<Sg::igMorphInstance> morph = Sg::igMorphInstance::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igMorphSequence> times = Sg::igMorphSequence::instantiateFromPool(nullptr);
    times->appendKey(1000000000);
    times->appendKey(3000000000);
    morph->setMorphSequence(times.get());
    // The morph hangs below the animated transform, so the walk has to go on into its children.
    // The range is the earliest start and the latest end: 1 s from the morph and 5 s from the
    // sequence. One repeating source is enough to set the flag.
    moved->appendChild(morph.get());
    GetSubtreeAnimationRange(root.get(), start, end, flag);
    EXPECT_EQ(start, 1000000000);
    EXPECT_EQ(end, 5000000000);
    EXPECT_TRUE(flag) << "the morph repeats";

    igSmartPointer<Sg::igUserInfo> info = Sg::igUserInfo::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igIntValue> number = Sg::igIntValue::instantiateFromPool(nullptr);
    info->appendEntry(Key("Count").get(), number.get());
    info->appendEntry(Key("Model").get(), Text("gem").get());
    EXPECT_EQ(FindUserInfoEntry(info.get(), "model"), nullptr) << "keys compare with letter case";
    EXPECT_EQ(GetStringEntryValue(FindUserInfoEntry(info.get(), "Count")), nullptr) << "a number is no text";
    ASSERT_NE(GetStringEntryValue(FindUserInfoEntry(info.get(), "Model")), nullptr);
    EXPECT_STREQ(GetStringEntryValue(FindUserInfoEntry(info.get(), "Model"))->getText(), "gem");
    // A null entry gives null, so the result of a failed FindUserInfoEntry can be passed straight
    // on, as the lines above do.
    EXPECT_EQ(GetStringEntryValue(nullptr), nullptr);

    char out[256] = "kept";
    AddIGBExtension(nullptr, out);
    EXPECT_STREQ(out, "kept") << "a null name leaves the buffer";
    // The buffer holds 256 characters: 251 for the name, 4 for ".igb" and 1 for the terminator fit
    // exactly. With 252 the sum is 257, so the name is copied without its extension.
    const std::string long251(251, 'a'), long252(252, 'a');
    AddIGBExtension(long251.c_str(), out);
    EXPECT_EQ(std::string(out), long251 + ".igb");
    AddIGBExtension(long252.c_str(), out);
    EXPECT_EQ(std::string(out), long252) << "no room for the extension";
}
