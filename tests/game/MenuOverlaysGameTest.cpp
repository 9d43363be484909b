// The menu manager's overlays, dialog files and subtitles in the running game: the idle
// screen's loading text, a script's dialog file over a menu and in the demo zone answered
// by pad presses, a trigger's tip from its dialog file, and a cinematic's subtitle lines.
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "app/engine/InputContext.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/options/Options.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"
#include "script/Interpreter.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/hud/Subtitles.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using Pad = Gap::Display::igInputDevice;

void Press(GameTest& game, int32_t signal)
{
    Pad* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(signal, 1.0f);
    ASSERT_TRUE(game.Step());
    pad->setSignal(signal, 0.0f);
    ASSERT_TRUE(game.Step());
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

// Strings of the drawn frame, in drawing order, joined by "|".
std::string DrawnStrings()
{
    std::string out;
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
        out += std::string(i ? "|" : "") + GetDrawnTextString(i)->text;
    return out;
}

// Whether the drawn frame has a HUD-sheet quad at the depth in the colour (0: any).
bool DrewSheetQuad(float depth, uint32_t colour)
{
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
        if (std::strcmp(p->m_pszGenerator, "HUD") == 0 && p->m_iVertexCount > 0 &&
            p->m_aVertices[0].m_vPosition.y == depth &&
            (colour == 0 || p->m_aVertices[0].m_uColour == colour))
            return true;
    }
    return false;
}

class MenuOverlaysGame : public GameTest
{
};
} // namespace

TEST_F(MenuOverlaysGame, TheIdleScreenDrawsTheLoadingTextAndItsBandEveryFrame)
{
    ASSERT_TRUE(Exec("closeallmenus"));
    for (int32_t i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(Frame());
        // Text 1026 up to its first ".": "Loading", one letter a string on line 1 of the
        // menus' text layer, and the band bar under it.
        const std::string drawn = DrawnStrings();
        EXPECT_EQ(drawn.rfind("L|o|a|d|i|n|g", 0), 0u) << "frame " << i << ": " << drawn;
        EXPECT_TRUE(DrewSheetQuad(-790.0f, 0)) << "frame " << i;
    }
}

TEST_F(MenuOverlaysGame, AScriptsDialogFileHangsOverTheMenuOrInTheHudAndPadPressesAnswerIt)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    if (!menus.IsAnyMenuActive()) ASSERT_TRUE(Exec("openmenu main"));
    for (int32_t i = 0; i < 30 && (!menus.IsAnyMenuActive() || menus.IsMenuBusy()); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsAnyMenuActive());
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(Exec("runscript createPopupDialogXml('demo_platforms')"));
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_EQ(popup.GetLayer(), 0);
    EXPECT_STREQ(popup.GetText(), "Which way to the ferry, traveller?");
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionText(1), "Through the fen");
    EXPECT_TRUE(popup.GetHostAnswers());
    EXPECT_EQ(popup.GetPlacement() & (CPopupDialog::kAttachedMenu | CPopupDialog::kAttachedHud),
              CPopupDialog::kAttachedMenu);
    ASSERT_NE(popup.GetDialogModel(), nullptr);
    EXPECT_TRUE(popup.GetDialogModel()->IsPlaced());
    ASSERT_TRUE(Frame());
    EXPECT_NE(DrawnStrings().find("Which way to the ferry, traveller?"), std::string::npos) << DrawnStrings();
    popup.CloseAll();
    EXPECT_EQ(popup.GetPlacement(), 0) << "closed: detached";
    EXPECT_FALSE(popup.GetDialogModel()->IsPlaced());

    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    for (int32_t i = 0; i < 120 && menus.IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(GetHud().IsHidden());
    ASSERT_TRUE(Exec("runscript createPopupDialogXml('demo_platforms')"));
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_EQ(popup.GetPlacement() & (CPopupDialog::kAttachedMenu | CPopupDialog::kAttachedHud),
              CPopupDialog::kAttachedHud);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(popup.GetSelection(), 0);
    Press(*this, Pad::kSignalLeftPadDown);
    EXPECT_EQ(popup.GetSelection(), 1);
    Press(*this, Pad::kSignalRightPadDown);
    EXPECT_FALSE(popup.IsOpen());
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(GameVar("demo_road"), 2) << "the second option's line ran";
}

TEST_F(MenuOverlaysGame, ATriggersTipOpensItsDialogFile)
{
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CActionEntity* trigger = AsActionEntity(GetWorld()->FindEntityByName("signpost_trigger"));
    ASSERT_NE(trigger, nullptr);
    trigger->Act(nullptr, false, nullptr);
    EXPECT_NE(std::strstr(GetHud().GetQuestionText(), "to read the old signpost."), nullptr)
        << GetHud().GetQuestionText();
}

TEST_F(MenuOverlaysGame, ACinematicShowsEachSubtitleLineAtItsTimeAboveItsPanel)
{
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    // Subtitles are an option, off by default for this language.
    GetOptions().SetSwitch(COptions::kSubtitles, true);
    ASSERT_TRUE(Exec("runscript demo_cinematic"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetHud().IsCinematic());
    const CSubtitleList& list = GetHudSubtitles();
    ASSERT_EQ(list.GetCount(), 3);
    const struct
    {
        float time;
        const char* line;
    } cases[] = {
        {0.2f, ""},
        {1.0f, "Sela Vantry: The ferry should be here by now."},
        // Overlapping from 2 s: the later item shows; its ":" after the name gets no second one.
        {2.5f, "Brannoc the Grey: Patience. The fog slows it."},
        {4.2f, ""},
        {5.0f, "Somewhere across the water a bell rings."},
    };
    for (const auto& c : cases)
    {
        for (int32_t i = 0; i < 2000 && GetSubtitleTime(list) < c.time; ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        const std::string drawn = DrawnStrings();
        if (c.line[0]) EXPECT_NE(drawn.find(c.line), std::string::npos) << c.time << ": " << drawn;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (!c.line[0])
                EXPECT_EQ(drawn.find(list.GetText(i) + 6), std::string::npos) << c.time << ": " << drawn;
        EXPECT_EQ(DrewSheetQuad(-600.0f, 0xff000000u), c.line[0] != 0)
            << "the black backing panel at " << c.time;
    }
}
