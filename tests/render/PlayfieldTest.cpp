// The playfield base: its default view and camera, the refusals of its draw lists and
// views, and how its list drawer writes the bloom mask in lit drawing.
#include <gtest/gtest.h>

#include <memory>

#include "app/Display.h"
#include "game/options/GraphicsOptions.h"
#include "render/LitShaders.h"
#include "render/Playfield.h"
#include "render/ProcGeometryBuilder.h"
#include "render/SceneLibTypes.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/scenelib/ViewFlags.h"

using namespace Gap;
using namespace Gap::Display;

namespace
{
// No display is initialised in this test, so the view, time and list bookkeeping is checked
// without a graphics context.
TEST(Playfield, APlainPlayfieldHasItsDefaultViewAndRefusesBeyondItsLists)
{
    // The first argument is the capacity for procedural geometry. With 0 the playfield has no
    // builders, while 16 below is enough to give it some.
    CPlayfield playfield(0, 1);
    EXPECT_TRUE(playfield.IsEnabled());
    EXPECT_FALSE(playfield.HasBuilders()) << "no procedural capacity, no builders";
    EXPECT_TRUE(CPlayfield(16, 1).HasBuilders());
    // The root carries its clipping state, on.
    ASSERT_GE(playfield.GetRoot()->getAttrCount(), 1);
    EXPECT_TRUE(playfield.GetRoot()->getAttr(0)->isOfType(&Sg::igClippingStateAttr::s_meta));
    EXPECT_TRUE(playfield.GetRootState());
    // The flag is read back through the attribute itself, which shows that SetRootState switches
    // the clipping attribute on the root and does not merely keep a value in the playfield.
    playfield.SetRootState(false);
    EXPECT_FALSE(static_cast<Sg::igClippingStateAttr*>(playfield.GetRoot()->getAttr(0))->getEnabled());
    ASSERT_NE(playfield.GetCurrentView(), nullptr);
    EXPECT_EQ(playfield.GetViewCount(), 1);
    float nearZ = 0, farZ = 0;
    playfield.GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 32.0f);
    EXPECT_FLOAT_EQ(farZ, 4096.0f);
    EXPECT_FLOAT_EQ(playfield.GetCameraValue(), 60.0f);
    playfield.SelectView(1); // beyond the views: nothing changes
    EXPECT_EQ(playfield.GetCurrentView()->m_iIndex, 0);
    EXPECT_TRUE(playfield.GetCurrentView()->m_pCamera->isActive());

    // SetTime takes seconds and GetTime gives whole nanoseconds: 1.5 * 1,000,000,000 = 1500000000.
    // The value 1.5 is exact in a float, so the comparison can be exact too.
    playfield.SetTime(1.5f);
    EXPECT_EQ(playfield.GetTime(), 1500000000);
    // 1e30 seconds is far beyond what 64 bits of nanoseconds hold (about 9.2e9 seconds).
    // Converting an out of range float to an integer is undefined in C++, so the limit has to be
    // applied before the conversion.
    playfield.SetTime(1e30f);
    EXPECT_EQ(playfield.GetTime(), INT64_MAX) << "held at the end of the range";

    // Settings 0 to 4 have a mode of their own. Values outside that range, here 5 and -1, fall
    // back to mode 2, the same as setting 0.
    const struct
    {
        int32_t m, mode;
    } modes[] = {{0, 2}, {1, 1}, {2, 8}, {3, 5}, {4, 12}, {5, 2}, {-1, 2}};
    for (const auto& c : modes)
    {
        playfield.SetViewMode(c.m);
        EXPECT_EQ(playfield.GetRenderView().mode, c.mode) << c.m;
    }

    // Six groups are made for five places, so the last one meets a full list.
    igSmartPointer<Tolan::SceneLib::tolanSorterSwitcher> groups[6];
    for (int i = 0; i < 6; ++i)
    {
        groups[i] = Tolan::SceneLib::CreateSorterSwitcher(nullptr);
        // Appends 0 to 4 succeed and append 5 is refused. The count checked after the loop stays
        // at 5, so a refusal leaves the list as it was.
        EXPECT_EQ(playfield.AppendDrawList(groups[i].get()), i < 5) << i;
    }
    EXPECT_EQ(playfield.GetDrawListCount(), 5);
    // The first removal frees a place and the second finds nothing to remove. The sixth group,
    // refused above, then fits into the freed place.
    EXPECT_TRUE(playfield.RemoveDrawList(groups[2].get()));
    EXPECT_FALSE(playfield.RemoveDrawList(groups[2].get()));
    EXPECT_TRUE(playfield.AppendDrawList(groups[5].get()));
}

// The extra group exists only between BeginZoneChange and EndZoneChange here, and only because it
// was asked for beforehand. Attaching and detaching move it in and out of draw group 2 without
// destroying it.
TEST(Playfield, ZoneChangesMakeAndDropTheExtraSortedGroup)
{
    CPlayfield playfield(0, 1);
    // The wish has to be stated before the zone change begins, since BeginZoneChange is the call
    // that makes the group.
    playfield.SetWantsExtraGroup(true);
    playfield.BeginZoneChange();
    ASSERT_NE(playfield.GetExtraSortedGroup(), nullptr);
    EXPECT_EQ(playfield.GetExtraSortedGroup()->getParent(), playfield.GetDrawGroup(2));
    // Detaching takes the group out of its parent but the playfield keeps it, so AttachExtraGroup
    // can put it back without a new zone change.
    playfield.DetachExtraGroup();
    EXPECT_EQ(playfield.GetDrawGroup(2)->getChildCount(), 0);
    playfield.AttachExtraGroup();
    EXPECT_EQ(playfield.GetDrawGroup(2)->getChildCount(), 1);
    // Ending the change removes the group from draw group 2 and drops the playfield's pointer to
    // it. The cull traversal of the render view goes as well, so scene draws belong before this
    // call.
    playfield.EndZoneChange();
    EXPECT_EQ(playfield.GetExtraSortedGroup(), nullptr);
    EXPECT_EQ(playfield.GetDrawGroup(2)->getChildCount(), 0);
    EXPECT_EQ(playfield.GetRenderView().cullTraversal.get(), nullptr);
}

// A playfield on the null display whose root carries the lit markers.
class LitListDraw : public ::testing::Test
{
  protected:
    // The order matters: the display must be up before its context is fetched, and the lit
    // variants are registered before the playfield is made, because the tests expect the new root
    // to carry these same two objects.
    void SetUp() override
    {
        GetGraphicsOptions().m_iWidth = 1280;
        GetGraphicsOptions().m_iHeight = 720;
        ASSERT_TRUE(GetDisplay().Init());
        // This is a plain pointer into the display. A test that restarts the display has to fetch
        // it again.
        m_context = GetDisplay().GetRootGroup().get();
        m_vertex = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
        // Variants that match any feature state, so every case draws with them.
        m_vertex->setProgram("lit_.vs");
        m_pixel = Sg::igPixelShaderBindAttr::instantiateFromPool(nullptr);
        m_pixel->setProgram("lit_.ps");
        ASSERT_TRUE(GetLitShaderTable().RegisterVertexVariant(m_vertex.get()));
        ASSERT_TRUE(GetLitShaderTable().RegisterPixelVariant(m_pixel.get()));
        m_playfield = std::make_unique<CPlayfield>(0, 1);
        igVertexArray2Helper helper;
        // Four positions are enough for the one strip that the drawable describes, from vertex 0
        // with a count of 4.
        ASSERT_TRUE(helper.begin(igVertexArray::kFormatPosition, 4));
        m_array = helper.finish();
        m_drawable = Sg::igDrawableAttr::instantiateFromPool(nullptr);
        m_drawable->setGeometry(m_array.get(), IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4);
    }
    void TearDown() override
    {
        // The playfield goes first, while the shader table and the display it was built on still
        // exist. The table is emptied so that the next test registers its variants afresh.
        m_playfield.reset();
        GetLitShaderTable().Clear();
        GetDisplay().Shutdown();
    }
    template <class T> T* Add(igSmartPointer<Sg::igAttrList>& list, T* attr)
    {
        list->append(attr);
        return attr;
    }
    // A list of [lit markers,] alpha test, blending and its functions, the drawable.
    igSmartPointer<Sg::igAttrList> MakeList(bool lit, bool alphaTest, bool blend, int32_t source,
                                            int32_t dest)
    {
        // A list is read from front to back, so the markers and the state come before the drawable
        // they are meant to affect. A test may append further entries after it, which then follow
        // the same state.
        igSmartPointer<Sg::igAttrList> list = Sg::igAttrList::instantiateFromPool(nullptr);
        igSmartPointer<Sg::igAlphaStateAttr> alpha = Sg::igAlphaStateAttr::instantiateFromPool(nullptr);
        igSmartPointer<Sg::igBlendStateAttr> blending = Sg::igBlendStateAttr::instantiateFromPool(nullptr);
        igSmartPointer<Sg::igBlendFunctionAttr> functions =
            Sg::igBlendFunctionAttr::instantiateFromPool(nullptr);
        alpha->setEnabled(alphaTest);
        blending->setEnabled(blend);
        functions->setFunctions(source, dest);
        // Without the markers the same state and drawable go through ordinary drawing, which is
        // how the tests compare the two paths.
        if (lit)
        {
            list->append(m_vertex.get());
            list->append(m_pixel.get());
        }
        list->append(alpha.get());
        list->append(blending.get());
        list->append(functions.get());
        list->append(m_drawable.get());
        return list;
    }
    float Constant(const char* name)
    {
        // The zeros matter for a constant the context does not hold yet: in the first round of the
        // restart test "another.constant" has not been set, and 0 is the expected answer. Only the
        // first component is returned.
        float value[4] = {};
        m_context->getShaderConstantVector(m_context->findShaderConstantHandle(name), value);
        return value[0];
    }
    igVisualContext* m_context = nullptr;
    igSmartPointer<Sg::igVertexShaderBindAttr> m_vertex;
    igSmartPointer<Sg::igPixelShaderBindAttr> m_pixel;
    std::unique_ptr<CPlayfield> m_playfield;
    igSmartPointer<igVertexArray> m_array;
    igSmartPointer<Sg::igDrawableAttr> m_drawable;
};

TEST_F(LitListDraw, TheRootCarriesTheMarkersAndOrdinaryDrawingKeepsTheAlpha)
{
    Sg::igAttrSet* root = m_playfield->GetRoot();
    // The markers are looked up from the end of the attribute list, so this guard keeps the two
    // indexes below from going negative.
    ASSERT_GE(root->getAttrCount(), 2);
    EXPECT_EQ(root->getAttr(root->getAttrCount() - 2), m_vertex.get());
    EXPECT_EQ(root->getAttr(root->getAttrCount() - 1), m_pixel.get());
    igSmartPointer<Sg::igAttrList> list =
        MakeList(false, false, true, IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ONE);
    m_playfield->ResetListDrawCaches();
    // The list has no markers of its own. The root's markers are not part of it, so ordinary
    // drawing is used even with additive blending, and alpha, which holds the bloom mask, is left
    // out of the colour mask.
    m_playfield->DrawList(list.get());
    ASSERT_EQ(m_context->getFrameDrawCount(), 1);
    EXPECT_EQ(m_context->getFrameDraw(0)->m_colorMask, kColorMaskRgb);
    // The narrowed mask applies to the draw only and the context gets its full mask back.
    EXPECT_EQ(m_context->getColorMask(), kColorMaskAll);
    EXPECT_EQ(m_context->getShaderBindCount(), 0u) << "the markers are not applied";
}

TEST_F(LitListDraw, BlendingDecidesTheBloomMaskAndAllIsUndoneAfter)
{
    // Short names for the blend factors keep each row of the table readable.
    const int32_t kOne = IG_GFX_BLENDING_FUNCTION_ONE, kZero = IG_GFX_BLENDING_FUNCTION_ZERO,
                  kSrcAlpha = IG_GFX_BLENDING_FUNCTION_SRC_ALPHA,
                  kInvSrcAlpha = IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA,
                  kInvSrcColor = IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_COLOR;
    // Each row gives the state in the list, then what the draw must be recorded with. Alpha
    // testing turns blending on with ONE, ZERO for colour and ZERO, ZERO for alpha: colour is
    // replaced as if opaque, while the alpha written is 0. Additive blending instead writes a
    // bloom of 1.
    const struct
    {
        const char* what;
        bool alphaTest, blend;
        int32_t source, dest;
        // This goes into the "lighting.enabled" constant and decides the two opaque rows. Set, the
        // draw writes bloom 1 with blending off; clear, it needs blending on, with ZERO, ZERO for
        // alpha, to write 0.
        bool litFeature0;
        // at the draw
        float bloom, modulate;
        // Rows that write the bloom mask use the full mask. The "another destination" row has no
        // alpha result to write, so its mask is colour only and its alpha stays as it was.
        uint32_t mask;
        bool blendOn;
        int32_t drawSource, drawDest;
        // Where this is false, the alpha factors expected are ONE and ZERO, which are simply the
        // values put on the context before the draw.
        bool separate;
        int32_t alphaSource, alphaDest;
    } cases[] = {
        {"alpha test", true, false, kOne, kZero, false, 0, 0, kColorMaskAll, true, kOne, kZero, true, kZero,
         kZero},
        {"alpha blending", false, true, kSrcAlpha, kInvSrcAlpha, false, 0, 0, kColorMaskRgb, true, kSrcAlpha,
         kInvSrcAlpha, true, kZero, kInvSrcAlpha},
        {"another destination", false, true, kOne, kInvSrcColor, false, 0, 0, kColorMaskRgb, true, kOne,
         kInvSrcColor, false, kOne, kZero},
        {"additive", false, true, kOne, kOne, false, 1, 0, kColorMaskAll, true, kOne, kOne, false, kOne,
         kZero},
        {"additive with source alpha", false, true, kSrcAlpha, kOne, false, 1, 1, kColorMaskAll, true, kOne,
         kOne, false, kOne, kZero},
        {"opaque, lit feature 0 set", false, false, kOne, kZero, true, 1, 0, kColorMaskAll, false, kOne,
         kZero, false, kOne, kZero},
        {"opaque, lit feature 0 clear", false, false, kOne, kZero, false, 0, 0, kColorMaskAll, true, kOne,
         kZero, true, kZero, kZero},
    };
    // The rows share one context, so each pass puts every state it later checks back to a known
    // value before drawing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_context->setShaderConstantBool(m_context->getShaderConstantHandle("lighting.enabled"),
                                         c.litFeature0);
        // The rows write 0 or 1 as the bloom at the draw. Starting from 0.25 therefore tells a
        // restored value apart from one left behind by the draw.
        const float before[4] = {0.25f, 0, 0, 0};
        m_context->setShaderConstantVector(m_context->getShaderConstantHandle("lighting.bloom"), before);
        m_context->setColorMask(kColorMaskAll);
        // Separate alpha starts off with factors ONE and ZERO, so a row that expects it on can
        // only get it from the list drawer.
        m_context->setSwitch(kSwitchSeparateAlphaBlend, false);
        m_context->setAlphaBlendFunction(kOne, kZero);
        m_context->clearRecord();
        // A frame boundary empties the frame's draws.
        m_context->beginScene();
        igSmartPointer<Sg::igAttrList> list = MakeList(true, c.alphaTest, c.blend, c.source, c.dest);
        // The context was just changed directly, so the drawer must not rely on what it remembers
        // from the previous row.
        m_playfield->ResetListDrawCaches();
        m_playfield->DrawList(list.get());
        ASSERT_EQ(m_context->getFrameDrawCount(), 1);
        const igDrawRecord* draw = m_context->getFrameDraw(0);
        EXPECT_FLOAT_EQ(draw->m_bloom, c.bloom);
        // Only "additive with source alpha" expects 1 here. It is drawn with ONE, ONE in place of
        // SRC_ALPHA, ONE, and this constant stands in for the source factor that was taken out.
        EXPECT_FLOAT_EQ(draw->m_alphaModulate, c.modulate);
        EXPECT_EQ(draw->m_colorMask, c.mask);
        EXPECT_EQ(draw->m_blend, c.blendOn);
        // With blending off the factors have no effect on the draw, so they are not compared.
        if (c.blendOn)
        {
            EXPECT_EQ(draw->m_blendSource, c.drawSource);
            EXPECT_EQ(draw->m_blendDest, c.drawDest);
        }
        EXPECT_EQ(draw->m_separateAlpha, c.separate);
        EXPECT_EQ(draw->m_alphaSource, c.alphaSource);
        EXPECT_EQ(draw->m_alphaDest, c.alphaDest);
        EXPECT_STREQ(draw->m_pixelShader, "lit_.ps");
        // Undone after the draw.
        EXPECT_FLOAT_EQ(Constant("lighting.bloom"), 0.25f);
        EXPECT_FLOAT_EQ(Constant("color.alphamodulate"), 0.0f);
        EXPECT_EQ(m_context->getColorMask(), kColorMaskAll);
        EXPECT_FALSE(m_context->getSwitch(kSwitchSeparateAlphaBlend));
        // What remains is the list's own state, not the state of the draw. After the alpha test
        // row blending is off again, although the draw itself had it on.
        EXPECT_EQ(m_context->getSwitch(kSwitchBlend), c.blend);
        int32_t source = 0, dest = 0;
        // The same holds for the factors: "additive with source alpha" is drawn with ONE, ONE but
        // leaves SRC_ALPHA, ONE on the context, as the list asked.
        m_context->getBlendFunction(source, dest);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(dest, c.dest);
        m_context->endScene();
    }
}

TEST_F(LitListDraw, ProceduralGeometryRangesDrawFromTheirStoreAsDrawablesDo)
{
    // The contents do not matter, since the checks look at the recorded range and not at vertices.
    // Only having a store or not makes a difference.
    const float store[16] = {};
    // The first two rows must reach the context with their range unchanged, for example first 2
    // and count 5. The other three each break one condition: a primitive of 0, a null store, or a
    // first vertex below 0.
    const struct
    {
        const char* what;
        bool lit, hasStore;
        int32_t primitive, first, count;
        bool drawn;
    } cases[] = {
        {"a strip", false, true, IG_GFX_DRAW_TRIANGLE_STRIP, 2, 5, true},
        {"a fan in lit drawing", true, true, IG_GFX_DRAW_TRIANGLE_FAN, 0, 3, true},
        {"no primitive", false, true, 0, 0, 3, false},
        {"no vertex store", false, false, IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4, false},
        {"a range before the store", false, true, IG_GFX_DRAW_TRIANGLE_STRIP, -1, 4, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        igSmartPointer<Sg::igGeometryAttr2> geometry = Sg::igGeometryAttr2::instantiateFromPool(nullptr);
        geometry->setVertexStore(c.hasStore ? store : nullptr);
        geometry->setPrimitive(c.primitive, c.first, c.count);
        igSmartPointer<Sg::igAttrList> list = Sg::igAttrList::instantiateFromPool(nullptr);
        if (c.lit)
        {
            list->append(m_vertex.get());
            list->append(m_pixel.get());
        }
        list->append(geometry.get());
        m_context->setColorMask(kColorMaskAll);
        // The frame boundary empties the recorded draws, so the count below belongs to this row
        // alone.
        m_context->beginScene();
        m_playfield->ResetListDrawCaches();
        m_playfield->DrawList(list.get());
        // A range that cannot be drawn is skipped without a draw record.
        ASSERT_EQ(m_context->getFrameDrawCount(), c.drawn ? 1 : 0);
        if (c.drawn)
        {
            const igDrawRecord* draw = m_context->getFrameDraw(0);
            EXPECT_EQ(draw->m_primitive, c.primitive);
            EXPECT_EQ(draw->m_first, c.first);
            EXPECT_EQ(draw->m_count, c.count);
            // Lit drawing selects its variant; ordinary drawing keeps the bloom mask.
            EXPECT_STREQ(draw->m_pixelShader, c.lit ? "lit_.ps" : "");
            EXPECT_EQ(draw->m_colorMask, c.lit ? kColorMaskAll : kColorMaskRgb);
        }
        // This is checked for the skipped rows too, so a refusal must not leave a narrowed colour
        // mask behind.
        EXPECT_EQ(m_context->getColorMask(), kColorMaskAll);
        m_context->endScene();
    }
}

TEST_F(LitListDraw, TheBloomConstantFollowsTheDisplayThroughARestart)
{
    const int32_t kOne = IG_GFX_BLENDING_FUNCTION_ONE;
    // Round 0 draws on the display from SetUp and round 1 repeats the same draw after a restart.
    // The registered variants are kept across it, because the shader table is not cleared in
    // between.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        if (round == 1)
        {
            // A new device whose constants are made in another order than the first's.
            m_playfield.reset();
            GetDisplay().Shutdown();
            ASSERT_TRUE(GetDisplay().Init());
            // The context of the closed display must no longer be used, so the pointer is fetched
            // again before anything is set.
            m_context = GetDisplay().GetRootGroup().get();
            const float value[4] = {0.75f, 0, 0, 0};
            // Setting this constant first changes the order in which the new device meets its
            // constants, so a handle remembered from the first device could now mean this one.
            m_context->setShaderConstantVector(m_context->getShaderConstantHandle("another.constant"), value);
            m_playfield = std::make_unique<CPlayfield>(0, 1);
        }
        // Additive blending writes the bloom mask at the draw.
        m_context->beginScene();
        igSmartPointer<Sg::igAttrList> list = MakeList(true, false, true, kOne, kOne);
        m_playfield->ResetListDrawCaches();
        m_playfield->DrawList(list.get());
        ASSERT_EQ(m_context->getFrameDrawCount(), 1);
        EXPECT_FLOAT_EQ(m_context->getFrameDraw(0)->m_bloom, 1.0f);
        EXPECT_FLOAT_EQ(Constant("lighting.bloom"), 0.0f) << "undone after the draw";
        // If the bloom were written through an old handle it could land here and replace 0.75. In
        // round 0 the constant was never set, so it reads as 0.
        EXPECT_FLOAT_EQ(Constant("another.constant"), round == 1 ? 0.75f : 0.0f) << "left alone";
        m_context->endScene();
    }
}

TEST_F(LitListDraw, TheSameVariantMetTwiceIsAppliedOnce)
{
    // MakeList ends with one drawable. With the entries appended below, the list draws three
    // times: twice in a row, then once more after a change of material mode.
    igSmartPointer<Sg::igAttrList> list =
        MakeList(true, false, false, IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO);
    list->append(m_drawable.get());
    igSmartPointer<Sg::igMaterialModeAttr> material = Sg::igMaterialModeAttr::instantiateFromPool(nullptr);
    // The new mode makes the drawer choose a variant again. Both registered variants match any
    // feature state, so the choice gives the same pair and nothing needs binding.
    material->setMode(3);
    list->append(material.get());
    list->append(m_drawable.get());
    m_playfield->ResetListDrawCaches();
    // The count runs on over the life of the context, so the test compares the difference and not
    // the total.
    const uint32_t binds = m_context->getShaderBindCount();
    m_playfield->DrawList(list.get());
    EXPECT_EQ(m_context->getShaderBindCount() - binds, 2u) << "one vertex and one pixel variant";
    EXPECT_EQ(m_context->getFrameDrawCount(), 3);
    float packed[4] = {};
    ASSERT_TRUE(m_context->getShaderConstantVector(
        m_context->findShaderConstantHandle("zephra.packedMaterials"), packed));
    EXPECT_FLOAT_EQ(packed[0], 1.0f);
    EXPECT_FLOAT_EQ(packed[1], 1.0f);
    EXPECT_FLOAT_EQ(packed[3], 1.0f);
}
} // namespace

namespace
{
TEST_F(LitListDraw, ShadowListsDrawEachDrawableIntoItsViewsDepthOnly)
{
    // The shadow views are square tiles with this side. Views 0 and 2 are placed at x = 0 and x =
    // 2 * tile, both at y = tile, so the viewport tells which view a draw belongs to.
    const int32_t tile = GetGraphicsOptions().GetBufferSizeForQuality();
    for (int32_t view : {0, 2})
    {
        SShadowRecord& record = m_playfield->GetShadowRecord(view);
        record.viewportX = view * tile;
        record.viewportY = tile;
        // Views 0 and 2 get 1 and 3, values that differ so that the constant read at the end shows
        // whose record was set last.
        record.boundAndSide[0] = float(view + 1);
        record.shadowView[12] = float(10 * view);
    }
    igSmartPointer<Sg::igAttrList> list = Sg::igAttrList::instantiateFromPool(nullptr);
    igSmartPointer<Tolan::SceneLib::igViewFlagAttr> none =
        Tolan::SceneLib::igViewFlagAttr::instantiateFromPool(nullptr);
    none->setFlags(0x2); // a view outside the mask
    igSmartPointer<Tolan::SceneLib::igViewFlagAttr> both =
        Tolan::SceneLib::igViewFlagAttr::instantiateFromPool(nullptr);
    both->setFlags(0x5);
    // A flag attribute holds for the drawables after it until the next one. With the mask 0x5 the
    // first drawable has 0x2 & 0x5 = 0 and is skipped, while the second has 0x5 & 0x5 = 0x5 and is
    // drawn for views 0 and 2.
    list->append(none.get());
    list->append(m_drawable.get());
    list->append(both.get());
    list->append(m_drawable.get());
    // These three are set to the opposite of what a depth pass uses, so the test sees both the
    // change at the draw and the return afterwards.
    m_context->setColorMask(kColorMaskAll);
    m_context->setSwitch(kSwitchBlend, true);
    m_context->setSwitch(kSwitchDepthWrite, false);
    m_playfield->DrawShadowList(list.get(), 0x5);
    ASSERT_EQ(m_context->getFrameDrawCount(), 2) << "the drawable of an empty light mask is not drawn";
    for (int32_t i = 0; i < 2; ++i)
    {
        const igDrawRecord* draw = m_context->getFrameDraw(i);
        // The views are drawn in rising order: draw 0 is view 0 and draw 1 is view 2.
        const int32_t view = i * 2;
        EXPECT_EQ(draw->m_viewport[0], view * tile);
        EXPECT_EQ(draw->m_viewport[1], tile);
        EXPECT_EQ(draw->m_viewport[2], tile);
        EXPECT_EQ(draw->m_viewport[3], tile);
        EXPECT_EQ(draw->m_colorMask, 0u);
        EXPECT_FALSE(draw->m_blend);
        EXPECT_TRUE(draw->m_depthWrite);
    }
    float value[4] = {};
    // Unlike the mask and the switches, this constant is not put back: it keeps the value of view
    // 2, which is 2 + 1 = 3.
    m_context->getShaderConstantVector(m_context->findShaderConstantHandle("shadow.render.boundandside"),
                                       value);
    EXPECT_FLOAT_EQ(value[0], 3.0f) << "the last view's record";
    EXPECT_EQ(m_context->getColorMask(), kColorMaskAll);
    EXPECT_TRUE(m_context->getSwitch(kSwitchBlend));
    EXPECT_FALSE(m_context->getSwitch(kSwitchDepthWrite));
}

TEST_F(LitListDraw, AShadowCullDrawsWhatItCollectedIntoTheViewsThatSeeIt)
{
    const int32_t tile = GetGraphicsOptions().GetBufferSizeForQuality();
    for (int32_t view : {0, 1})
        m_playfield->GetShadowRecord(view).viewportX = view * tile;
    SRenderView& record = m_playfield->GetRenderView();
    // The view is reset first so that the masks pushed below are the only ones, numbered from 0.
    record.ResetView();
    // Two views of one plane each (x >= 0, y >= 0); the graph has no bounds, so both see it.
    const float planes[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    for (const float* plane : planes)
    {
        // Each pushed mask stands for one view and takes the plane added after it. Two views give
        // the plane mask 0x3 that is checked after the cull.
        ASSERT_TRUE(record.PushMask());
        ASSERT_TRUE(record.AddPlane(plane));
    }
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igAttrSet> set = Sg::igAttrSet::instantiateFromPool(nullptr);
    set->appendAttr(m_drawable.get());
    root->appendChild(set.get());
    // The 7 is a time, which the traversal must hand back unchanged.
    record.CullShadow(root.get(), 7, nullptr);
    ASSERT_NE(record.shadowResult, nullptr);
    ASSERT_EQ(record.shadowResult->getCount(), 2) << "the view flags, then the drawable";
    ASSERT_TRUE(record.shadowResult->get(0)->isOfType(&Tolan::SceneLib::igViewFlagAttr::s_meta));
    // One drawable seen by both views is collected once, with bit 0 for the first view and bit 1
    // for the second: 1 + 2 = 3.
    EXPECT_EQ(static_cast<Tolan::SceneLib::igViewFlagAttr*>(record.shadowResult->get(0))->getFlags(), 3u);
    EXPECT_EQ(record.shadowResult->get(1), m_drawable.get());
    EXPECT_EQ(record.shadowTraversal->getMode(), 1);
    EXPECT_EQ(record.shadowTraversal->getTime(), 7);
    EXPECT_EQ(record.shadowTraversal->getBaseRecord().planeMask, 0x3u);

    // The collected list is drawn as it stands: its flags send the one drawable to both views,
    // giving two draws at x = 0 and x = tile.
    m_playfield->DrawShadowList(record.shadowResult, 0x3);
    ASSERT_EQ(m_context->getFrameDrawCount(), 2);
    EXPECT_EQ(m_context->getFrameDraw(0)->m_viewport[0], 0);
    EXPECT_EQ(m_context->getFrameDraw(1)->m_viewport[0], tile);

    // Clearing empties the traversal's collected list, so it comes after the draw that reads the
    // result.
    record.ClearTraversals();
    EXPECT_EQ(record.shadowTraversal->getCollected()->getCount(), 0);
    // With no root the result becomes null. A result from an earlier cull must not remain, or old
    // shadows would be drawn again.
    record.CullShadow(nullptr, 8, nullptr);
    EXPECT_EQ(record.shadowResult, nullptr);
}

TEST_F(LitListDraw, TheRootsParameterBlocksReachTheContextWhenTheRootIsDrawn)
{
    // Blocks 3 and 4 on the root, with their one constant each.
    int found = 0;
    // The blocks sit among other attributes of the root, such as the clipping state and the lit
    // markers, so they are found by type. Their order is fixed: block 3 first, then block 4.
    for (int i = 0; i < m_playfield->GetRoot()->getAttrCount(); ++i)
    {
        Sg::igAttr* attr = m_playfield->GetRoot()->getAttr(i);
        if (!attr->isOfType(&Sg::igShaderParametersAttr::s_meta)) continue;
        const auto* block = static_cast<Sg::igShaderParametersAttr*>(attr);
        ASSERT_EQ(block->getConstantCount(), 1);
        EXPECT_EQ(block->getBlock(), found == 0 ? 3 : 4);
        EXPECT_STREQ(block->getConstant(0)->getName(), found == 0 ? "shadows.enabled" : "light.ambientcolor");
        ++found;
    }
    EXPECT_EQ(found, 2);
    ASSERT_NE(m_playfield->GetShadowsEnabledConstant(), nullptr);
    EXPECT_FALSE(m_playfield->GetShadowsEnabledConstant()->getValue());

    // A kind makes the root's content drawn: the constants are set on the context.
    m_context->setShaderConstantBool(m_context->getShaderConstantHandle("shadows.enabled"), true);
    // DrawScene needs the zone change open, as the cull traversal is dropped when it ends. Both
    // draws in this test are made before that.
    m_playfield->BeginZoneChange();
    m_playfield->GetRenderView().SetKind(1, nullptr, nullptr);
    m_playfield->DrawScene(m_playfield->GetRoot(), false);
    // The context was given true just before, so reading false proves that drawing the root
    // applied its block.
    EXPECT_FALSE(m_context->getShaderConstantBool(m_context->findShaderConstantHandle("shadows.enabled")));
    float ambient[4] = {};
    ASSERT_TRUE(m_context->getShaderConstantVector(m_context->findShaderConstantHandle("light.ambientcolor"),
                                                   ambient));
    const float expected[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(ambient[k], expected[k]) << k;

    // The interface playfields rewrite the ambient colour: the next draw sets the new one.
    const float dim[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    // Only the constant's value is changed, and the block on the root stays the same object. The
    // draw must therefore read the value each time and not skip a block it has already applied.
    m_playfield->GetAmbientColorConstant()->setValue(dim);
    m_playfield->DrawScene(m_playfield->GetRoot(), false);
    m_context->getShaderConstantVector(m_context->findShaderConstantHandle("light.ambientcolor"), ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.25f);
    m_playfield->EndZoneChange();
}

// A list starts opaque: a model that asks for no blending, drawn first in the next frame's
// list, does not take the blending the last frame's last draw (an additive effect) left on.
TEST_F(LitListDraw, AListStartsOpaqueWhateverTheLastFrameLeftOn)
{
    // This set holds a drawable and no blend attribute, so the state it is drawn with comes from
    // how the list begins.
    igSmartPointer<Sg::igAttrSet> ground = Sg::igAttrSet::instantiateFromPool(nullptr);
    ground->appendAttr(m_drawable.get());
    Sg::igAttrSet* root = m_playfield->GetRoot();
    root->appendChild(ground.get());
    m_playfield->BeginZoneChange();
    m_playfield->GetRenderView().SetKind(1, nullptr, nullptr);
    // Additive blending is put on the context before the scene begins, in the place of what an
    // earlier frame could have left there.
    m_context->setSwitch(kSwitchBlend, true);
    m_context->setBlendFunction(IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ONE);
    m_context->beginScene();
    m_playfield->DrawScene(root, false);
    ASSERT_EQ(m_context->getFrameDrawCount(), 1);
    const igDrawRecord* draw = m_context->getFrameDraw(0);
    // Opaque: no blending, or (as lit drawing writes its bloom mask) one and zero.
    EXPECT_TRUE(!draw->m_blend || (draw->m_blendSource == IG_GFX_BLENDING_FUNCTION_ONE &&
                                   draw->m_blendDest == IG_GFX_BLENDING_FUNCTION_ZERO))
        << "the ground asks for no blending: " << draw->m_blendSource << ", " << draw->m_blendDest;
    m_context->endScene();
    m_playfield->EndZoneChange();
    // The test puts the root back as it found it before the playfield is released.
    root->removeChild(ground.get());
}

TEST_F(LitListDraw, TheViewRecordGivesTheContextItsProjectionAndViewMatrices)
{
    SRenderView& record = m_playfield->GetRenderView();
    record.ResetView();
    // The projection reaches the context at once, without a cull. A width of 200 gives 2 / 200 =
    // 0.01 in element 0 and a height of 100 gives 2 / 100 = 0.02 in element 5.
    record.SetOrthographic(200.0f, 100.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(m_context->getProjectionMatrix()[0], 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(m_context->getProjectionMatrix()[5], 2.0f / 100.0f);
    Math::igMatrix44f camera;
    camera.makeTranslation({3, 4, 5});
    record.SetCamera(camera);
    // The camera and the perspective are given here but checked only after Cull, the call that
    // puts both on the context.
    record.SetPerspective(32.0f, 4096.0f, 60.0f);
    record.SetKind(1, nullptr, nullptr);
    record.Cull(m_playfield->GetRoot(), 0, nullptr, false);
    // The translation lies in elements 12 to 14. A camera at (3, 4, 5) without rotation has an
    // inverse that moves by (-3, -4, -5).
    const float* view = m_context->getViewMatrix();
    EXPECT_FLOAT_EQ(view[12], -3.0f) << "the camera's inverse";
    EXPECT_FLOAT_EQ(view[14], -5.0f);
    // An orthographic projection has 0 in this element, so 1 also shows that the earlier
    // projection was replaced.
    EXPECT_FLOAT_EQ(m_context->getProjectionMatrix()[11], 1.0f) << "the perspective given at the cull";
}
} // namespace

namespace
{
// Writes one quad as a strip of four vertices and counts its calls, so the test can tell whether a
// cull asked for geometry at all.
class CQuadGenerator final : public IProcGeometryGenerator
{
  public:
    void Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool) override
    {
        ++m_iCalls;
        builder.Begin(1);
        for (int i = 0; i < 4; ++i)
        {
            // The low bit of i is x and the next bit is y, giving (0,0), (1,0), (0,1), (1,1). In
            // this order a strip forms the two triangles of the unit square.
            const float p[3] = {float(i & 1), float(i >> 1), 0};
            const float uv[2] = {0, 0};
            builder.AddVertex(p, uv, 0xFFFFFFFFu);
        }
        builder.End();
    }
    int m_iCalls = 0;
};
} // namespace

TEST(PlayfieldBuilders, ProceduralGeometryInTheSceneIsWrittenThroughThePlayfieldsBuilder)
{
    GetGraphicsOptions().m_iWidth = 1280;
    GetGraphicsOptions().m_iHeight = 720;
    ASSERT_TRUE(GetDisplay().Init());
    // The scene library's traversals are installed before the playfield and the node are made, so
    // the cull knows how to handle procedural nodes.
    Tolan::SceneLib::InstallSceneLibTraversals(nullptr);
    {
        // The inner block makes the playfield, the node and the generator end before the display
        // is shut down. The capacity of 256 gives this playfield its builders.
        CPlayfield playfield(256, 1);
        igSmartPointer<Tolan::SceneLib::igProcGeometry> node =
            Tolan::SceneLib::CreateProcGeometryNode(nullptr);
        CQuadGenerator generator;
        node->m_generators->append(&generator);
        ASSERT_TRUE(playfield.GetRoot()->appendChild(node.get()));
        // A new procedural frame is started before drawing, so that the count of handed out strips
        // checked below covers this frame only.
        StartProcGeometryFrame();
        playfield.BeginZoneChange();
        playfield.GetRenderView().SetKind(1, nullptr, nullptr);
        // A scene draw without builders passes none to the cull: nothing is generated.
        playfield.DrawScene(playfield.GetRoot(), false);
        EXPECT_EQ(generator.m_iCalls, 0);
        EXPECT_EQ(node->getAttributes().getCount(), 0);
        // The second argument decides whether the cull gets the builders. The same scene, drawn
        // again with true, now calls the generator once.
        playfield.DrawScene(playfield.GetRoot(), true);
        playfield.EndZoneChange();
        EXPECT_EQ(generator.m_iCalls, 1);
        ASSERT_EQ(node->getAttributes().getCount(), 1) << "one strip from the playfield's builder";
        // The count is the four vertices added between Begin and End. The strip is still on the
        // node after the zone change has ended.
        EXPECT_EQ(static_cast<const Sg::igGeometryAttr2*>(node->getAttributes().get(0))->getCount(), 4);
        EXPECT_EQ(Tolan::SceneLib::GetProcGeometryBuilder(), nullptr)
            << "the builder is set only during the cull";
        // One strip was handed out in total, so the first draw without builders took nothing from
        // the store.
        EXPECT_EQ(GetProcGeometryStore(false).GetHandedOutCount(), 1);
        // The strip reaches the context in the playfield's draw.
        igVisualContext* context = GetDisplay().GetRootGroup().get();
        ASSERT_GE(context->getFrameDrawCount(), 1);
        // The last record is used because the frame may hold other draws before it. As the first
        // strip taken from the store, it begins at vertex 0.
        const igDrawRecord* draw = context->getFrameDraw(context->getFrameDrawCount() - 1);
        EXPECT_EQ(draw->m_primitive, IG_GFX_DRAW_TRIANGLE_STRIP);
        EXPECT_EQ(draw->m_first, 0);
        EXPECT_EQ(draw->m_count, 4);
        playfield.GetRoot()->removeChild(node.get());
    }
    GetDisplay().Shutdown();
}
