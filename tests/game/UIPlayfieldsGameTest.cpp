// The interface playfields in the running game: the scene makes the five playfields after
// the zone as interface playfields, each binds its own interface lights in its overlay pass,
// the passes run in draw order after the zone's (each clearing depth on target 1 before
// its scene draw), and the menus' named frame of "ui/item_slots" shows its items in the
// interface layer, whose pass culls its placeholder item.
#include <algorithm>
#include <vector>

#include "app/Display.h"
#include "game/GameFixture.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/Scene.h"
#include "render/UIFrame.h"
#include "render/UIPlayfield.h"
#include "ui/menus/MenuMgr.h"

using namespace Gap::Display;

namespace
{
// A square of four corners, as the menus' rectangles give their items; it notes how many
// calls the frame had recorded when the cull of a pass generated it.
class CSquare final : public IProcGeometryGenerator
{
  public:
    int m_iCalls = 0;
    uint32_t m_uCallsBefore = 0;
    void Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool) override
    {
        ++m_iCalls;
        m_uCallsBefore = GetDisplay().GetRootGroup()->getDrawCallCount();
        // Six vertices (two cells of the square) tell its strip apart from the menus' own
        // quads, which the same pass draws as strips of four.
        builder.BeginPrimitive(1, nullptr, 0);
        for (int i = 0; i < 6; ++i)
            builder.AddVertex({{float(i & 1) * 10.0f, 0.0f, float(i >> 1) * 5.0f}, 0.0f, 0.0f, 0xffffffffu});
        builder.EndPrimitive();
    }
};

CUIPlayfield& Interface(int32_t index)
{
    return *static_cast<CUIPlayfield*>(GetScene().GetPlayfield(index));
}

// The calls of the frame last ended.
std::vector<igDrawCall> LastFrameCalls(const igVisualContext& context)
{
    std::vector<igDrawCall> calls;
    const uint32_t frame = context.getFrameCount() - 1;
    for (uint32_t i = 0; const igDrawCall* call = context.getDrawCall(i); ++i)
        if (call->m_frame == frame) calls.push_back(*call);
    return calls;
}
} // namespace

TEST_F(GameTest, TheInterfacePlayfieldsBindTheirOwnLightsAndDrawInOrderAfterTheZone)
{
    for (int32_t i = 1; i < CScene::kPlayfieldCount; ++i)
    {
        ASSERT_NE(GetScene().GetPlayfield(i), nullptr) << i;
        EXPECT_NE(GetScene().GetPlayfield(i)->GetUIExtension(), nullptr) << i;
        EXPECT_EQ(Interface(i).GetRenderView().kind, i == 3 ? 3 : 1) << "the automap culls with kind 3";
    }
    // The HUD gets an omni light (beside its own light), the interface layer a directional
    // one, the automap none.
    const float omni[10] = {1, 1, 1, 1, 1, 2, 3, 1, 0, 0.5f};
    const float directional[12] = {0.25f, 0.25f, 0.25f, 1, 1, 1, 1, 1, 0, 0, -1, 0};
    Interface(2).GetUIExtension()->SetUIOmni(0, omni);
    Interface(2).GetUIExtension()->EnableUIOmni(0);
    Interface(4).GetUIExtension()->SetUIDirectional(1, directional);
    Interface(4).GetUIExtension()->EnableUIDirectional(1);

    // The menus' named frame of the interface scene, shown in menu frame 0 (playfield 4).
    SUIFramePtrRef* named = GetMenuMgr().AcquireNamedFrame("item_slots");
    ASSERT_NE(named, nullptr);
    IUIFrame* frame = named->m_pFrame;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetItemCount(), 2) << "the NULL slot adds no item";
    EXPECT_STREQ(frame->GetItemName(0), "item_gem");
    EXPECT_STREQ(frame->GetItemName(1), "item_box");
    IModel* gem = nullptr;
    IModel* box = nullptr;
    ASSERT_TRUE(frame->GetItemModel(0, gem));
    ASSERT_TRUE(frame->GetItemModel(1, box));
    EXPECT_STREQ(gem->GetSceneName(), "ui/models/m_slot_gem");
    // The gem stands at its slot's place (200.2, 0, -3.2) snapped to half units.
    const Gap::Math::igMatrix44f& place = GetModelNode(gem)->getMatrix();
    EXPECT_FLOAT_EQ(place.m[3][0], 199.5f);
    EXPECT_FLOAT_EQ(place.m[3][1], -0.5f);
    EXPECT_FLOAT_EQ(place.m[3][2], -3.5f);
    // The placeholder without a "Model" has the slot's box and draws what it is given.
    SVec3 lo, hi;
    box->GetBounds(lo, hi);
    EXPECT_FLOAT_EQ(hi.x, 20.0f);
    auto* placeholder = static_cast<CModelProceduralGeometry*>(box->GetProceduralGeometry());
    ASSERT_NE(placeholder, nullptr);
    CSquare square;
    placeholder->AddGenerator(&square);
    GetMenuMgr().LoadFrontEndScenes();
    ASSERT_EQ(frame->GetRoot()->getParent(), Interface(4).GetLitGroup());
    for (int32_t i = 1; i < CScene::kPlayfieldCount; ++i)
        GetScene().GetPlayfield(i)->Enable();

    igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    context->clearRecord();
    ASSERT_TRUE(Frame());

    EXPECT_TRUE(Interface(2).GetOmniCache().IsLightEnabled(0));
    const float* position = Interface(2).GetOmniCache().GetLight(0)->position->getValue();
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FLOAT_EQ(position[3], 2.0f) << "w = 1/a";
    EXPECT_TRUE(Interface(2).GetGeneralCache().IsLightEnabled(0)) << "the HUD's own light";
    EXPECT_FALSE(Interface(2).GetGeneralCache().IsLightEnabled(1));
    EXPECT_TRUE(Interface(4).GetGeneralCache().IsLightEnabled(0));
    EXPECT_FALSE(Interface(4).GetOmniCache().IsLightEnabled(0));
    EXPECT_FLOAT_EQ(Interface(4).GetGeneralCache().GetLight(0)->position->getValue()[2], 1.0f) << "-dz";
    EXPECT_FLOAT_EQ(Interface(4).GetAmbientColorConstant()->getValue()[0], 0.25f);
    EXPECT_FALSE(Interface(3).GetOmniCache().IsLightEnabled(0));
    EXPECT_FALSE(Interface(3).GetGeneralCache().IsLightEnabled(0));
    EXPECT_FLOAT_EQ(Interface(3).GetAmbientColorConstant()->getValue()[0], 0.0f);

    // The overlay passes of the playfields with a view, in draw order: each clears depth on
    // target 1 before its draws.
    std::vector<std::pair<int32_t, int32_t>> order; // draw order, scene index
    for (int32_t i = 0; i < CScene::kPlayfieldCount; ++i)
        if (auto* playfield = static_cast<CPlayfield*>(GetScene().GetPlayfield(i));
            playfield->IsEnabled() && playfield->GetCurrentView())
            order.push_back({playfield->GetDrawOrder(), i});
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order.size(), size_t(CScene::kPlayfieldCount));
    EXPECT_EQ(order.front().second, 0) << "the zone first";
    const int32_t target1 = GetDisplay().GetTargetId(1);
    const std::vector<igDrawCall> calls = LastFrameCalls(*context);
    size_t at = 0;
    while (at < calls.size() && !(calls[at].m_kind == kDrawSetRenderTarget && calls[at].m_values[0] == target1))
        ++at;
    ASSERT_LT(at, calls.size()) << "the overlay pass draws into target 1";
    // Depth clears on target 1 in order: one a pass, the zone's first; the item is
    // generated by the cull of the interface layer's pass, which comes before its clear.
    int32_t clears = 0;
    int32_t clearsBeforeItem = -1;
    for (; at < calls.size(); ++at)
    {
        const igDrawCall& call = calls[at];
        if (call.m_kind == kDrawSetRenderTarget && call.m_values[0] != target1) break;
        if (at == square.m_uCallsBefore) clearsBeforeItem = clears;
        if (call.m_kind == kDrawClear && call.m_values[1] == target1 && (call.m_values[0] & kClearDepth)) ++clears;
    }
    EXPECT_EQ(clears, int32_t(order.size())) << "one depth clear per playfield";
    int32_t interfacePass = -1;
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k].second == 4) interfacePass = int32_t(k);
    EXPECT_EQ(square.m_iCalls, 1);
    EXPECT_EQ(clearsBeforeItem, interfacePass) << "the frame's item is culled in the interface layer's pass";
    // What the cull generated is drawn in that pass, after its depth clear: the square's
    // strip of six on target 1.
    int32_t squareDraws = 0;
    clears = 0;
    for (size_t k = square.m_uCallsBefore; k < calls.size(); ++k)
    {
        const igDrawCall& call = calls[k];
        if (call.m_kind == kDrawClear && call.m_values[1] == target1 && (call.m_values[0] & kClearDepth)) ++clears;
        if (clears == 1 && call.m_kind == kDrawPrimitive && call.m_values[0] == target1 &&
            call.m_values[1] == IG_GFX_DRAW_TRIANGLE_STRIP && call.m_values[3] == 6)
            ++squareDraws;
    }
    EXPECT_EQ(squareDraws, 1) << "the square is drawn once, in the interface layer's pass";

    placeholder->ClearGenerators();
    GetMenuMgr().ReleaseFrontEndScenes();
    EXPECT_EQ(frame->GetRoot()->getParent(), nullptr);
    GetMenuMgr().ReleaseNamedFrame(frame);
}
