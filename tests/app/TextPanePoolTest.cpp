// The text pane pool: ten panes at once, an eleventh refused, a freed slot handed out
// again with a new generation, and a second free through the same holder harmless.
#include "support/ProcModelDraw.h"
#include "app/DebugScreen.h"
#include "app/TextPanePool.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ProcGeometry.h"

#include <gtest/gtest.h>

namespace
{
// Exercises the shared pane manager, emptied before and after each test so that no pane carries
// over. AllocTextPane writes the new pane into the caller's holder and returns it, or null for
// both when the pool is full; FreeTextPane gives the pane back and clears the holder. Each pane
// brings a text model that is counted by the model manager and goes with the pane. The last test
// is separate and calls the debug screen's operations.
class TextPanePool : public ::testing::Test
{
  protected:
    void SetUp() override { GetTextPaneMgr().FreeAll(); }
    void TearDown() override { GetTextPaneMgr().FreeAll(); }

    // Goes from pointer to slot index to handle, so the answer is for the slot as it is at the
    // time of the call, whichever pane the pointer was first handed out for.
    static uint32_t HandleOf(const CTextPane* pane)
    {
        auto& pool = GetTextPaneMgr().GetPool();
        return pool.HandleAt(pool.IndexOf(pane));
    }
};

TEST_F(TextPanePool, BuildsAPaneWithItsRectangleWhiteAndEnabled)
{
    CTextPane* pane = nullptr;
    ASSERT_EQ(AllocTextPane(pane, 10, 20, 300, 40), pane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->m_uX, 10u);
    EXPECT_EQ(pane->m_uY, 20u);
    EXPECT_EQ(pane->m_uWidth, 300u);
    EXPECT_EQ(pane->m_uHeight, 40u);
    EXPECT_TRUE(pane->m_sText.empty());
    EXPECT_EQ(pane->m_uLineCount, 0u);
    EXPECT_EQ(pane->m_fTextHeight, 0.0f);
    for (float c : pane->m_afColour)
        EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(pane->m_uWord, 1u);
    EXPECT_TRUE(pane->m_bEnabled);
    EXPECT_TRUE(GetTextPaneMgr().IsValid(pane));
    FreeTextPane(pane);
}

TEST_F(TextPanePool, RefusesAnEleventhPaneAndHandsOutAFreedSlotWithANewGeneration)
{
    CTextPaneMgr& mgr = GetTextPaneMgr();
    CTextPane* panes[10] = {};
    for (CTextPane*& pane : panes)
        ASSERT_NE(AllocTextPane(pane, 0, 0, 1, 1), nullptr);
    EXPECT_TRUE(mgr.IsFull());
    EXPECT_EQ(mgr.GetUsedCount(), 10u);

    // Starts out holding a live pane, so the null below shows that a refusal overwrites the
    // holder.
    CTextPane* extra = panes[0];
    EXPECT_EQ(AllocTextPane(extra, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(mgr.GetUsedCount(), 10u);

    // A second copy of the pointer, because FreeTextPane clears panes[3].
    CTextPane* freed = panes[3];
    const uint32_t oldHandle = HandleOf(freed);
    FreeTextPane(panes[3]);
    EXPECT_EQ(panes[3], nullptr);
    EXPECT_FALSE(mgr.IsValid(freed));
    EXPECT_EQ(mgr.GetUsedCount(), 9u);

    CTextPane* again = nullptr;
    // Slot 3 is the only free one, so the new pane must have the old address.
    ASSERT_EQ(AllocTextPane(again, 5, 6, 7, 8), freed);
    // The low four bits are the slot and the generation sits above them, so one generation on adds
    // 16: a handle of 19 would become 35, both slot 3.
    EXPECT_EQ(HandleOf(again), oldHandle + 16);
    EXPECT_EQ(oldHandle & 15u, 3u);
    EXPECT_EQ(again->m_uX, 5u);
    EXPECT_TRUE(mgr.IsFull());

    // panes[3] is null by now and its free does nothing; the reused slot belongs to "again" and is
    // freed through it.
    for (CTextPane*& pane : panes)
        FreeTextPane(pane);
    FreeTextPane(again);
    EXPECT_EQ(mgr.GetUsedCount(), 0u);
}

TEST_F(TextPanePool, FreeingTwiceOrAnEmptyHolderChangesNothing)
{
    CTextPane* a = nullptr;
    CTextPane* b = nullptr;
    AllocTextPane(a, 0, 0, 1, 1);
    AllocTextPane(b, 0, 0, 1, 1);
    FreeTextPane(a);
    // The first call cleared the holder, so this one passes null and cannot touch a pane that may
    // have taken the slot since.
    FreeTextPane(a);
    CTextPane* empty = nullptr;
    FreeTextPane(empty);
    EXPECT_EQ(GetTextPaneMgr().GetUsedCount(), 1u);
    EXPECT_TRUE(GetTextPaneMgr().IsValid(b));
    FreeTextPane(b);
}

TEST_F(TextPanePool, APaneHoldsItsTextModelUntilFreed)
{
    // Counted first, because only the difference made by the pane matters, not how many models
    // exist already.
    const uint32_t modelsBefore = GetModelMgr().GetCount();
    CTextPane* pane = nullptr;
    ASSERT_NE(AllocTextPane(pane, 0, 0, 100, 50), nullptr);
    IModel* model = pane->m_pTextModel;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(pane->m_pBackgroundModel, nullptr);
    EXPECT_EQ(&model->GetPolicy(), &GetProceduralModelPolicy());
    ASSERT_NE(proctest::Component(model), nullptr);
    EXPECT_EQ(proctest::Component(model)->GetGenerator(0), &pane->m_text)
        << "the pane's text draws the model";
    const Gap::Math::igMatrix44f& m = ModelMatrixOf(model);
    EXPECT_EQ(m.m[3][0], 0.0f);
    // Row 3 is the translation: a pane at 0, 0 has its text model moved by -800 on the second
    // axis, at unit scale.
    EXPECT_EQ(m.m[3][1], -800.0f);
    EXPECT_EQ(m.m[3][2], 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.m[i][i], 1.0f) << i;
    // No font table is loaded here, so the generator has no font.
    EXPECT_EQ(pane->m_text.GetFont(), CProcText::kNoFont);
    EXPECT_EQ(GetModelMgr().GetCount(), modelsBefore + 1);

    // Freeing releases the text model and a background model given to the pane.
    CreateModel(pane->m_pBackgroundModel, GetRigidModelPolicy());
    ASSERT_NE(pane->m_pBackgroundModel, nullptr);
    FreeTextPane(pane);
    // Two models went with the pane, the text and the background, so the count drops from two
    // above the start back to it.
    EXPECT_EQ(GetModelMgr().GetCount(), modelsBefore);
    EXPECT_EQ(GetModelNode(model), nullptr) << "the model is released";
}

TEST(DebugScreen, IsOneOverlayWhoseOperationsDoNothing)
{
    IDebugScreen& screen = GetDebugScreen();
    EXPECT_EQ(&screen, &GetDebugScreen());
    const float colour[4] = {0.8f, 0.5f, 0.5f, 0.8f};
    screen.SetColour(colour, false);
    // The conversions have no arguments behind them, so this holds only as long as the text is not
    // formatted.
    screen.Print(10.0f, 20.0f, false, false, 0.8f, false, "%s%n");
    screen.HandleMessage(20, 0, 0);
}
} // namespace
