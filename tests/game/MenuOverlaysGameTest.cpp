// The menu manager's overlays, dialog files and subtitles in the running game: the idle
// screen's loading text, a script's dialog file over a menu and in the demo zone answered
// by pad presses, a trigger's tip from its dialog file, and a cinematic's subtitle lines.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "app/engine/InputContext.h"
#include "core/Command.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/options/Options.h"
#include "online/session/NetPlayManager.h"
#include "app/TextPanePool.h"
#include "input/Input.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "ui/hud/FontMgr.h"
#include "app/Display.h"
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

// The primitives with vertices that the model's generators built in the drawn frame.
int32_t PrimitivesOf(const IModel* model)
{
    int32_t count = 0;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        count += GetRecordedProcPrimitive(i)->m_pModel == model && GetRecordedProcPrimitive(i)->m_iVertexCount > 0;
    return count;
}

// The draws of the frame last ended that bound the texture at unit 0.
int32_t DrawsWithTexture(uint32_t texture)
{
    const Gap::Display::igVisualContext* context = GetDisplay().GetRootGroup().get();
    int32_t count = 0;
    for (int32_t i = 0; context && i < context->getLastFrameDrawCount(); ++i)
        if (const Gap::Display::igDrawRecord* draw = context->getLastFrameDraw(i);
            draw && draw->m_textures[0] == int32_t(texture) && draw->m_count >= 6)
            ++count;
    return count;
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
    if (!menus.IsAnyMenuActive())
    {
        ASSERT_TRUE(Exec("openmenu main"));
    }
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
    // The pane's text reaches the device: its glyph strip drawn with the pane's font.
    ASSERT_NE(popup.GetTextPane(), nullptr);
    const uint32_t paneFont = GetFontMgr().GetTexture(popup.GetTextPane()->m_text.GetFont());
    EXPECT_GE(DrawsWithTexture(paneFont), 1);
    IModel* paneText = popup.GetTextPane()->GetTextModel();
    EXPECT_EQ(PrimitivesOf(paneText), 1);
    popup.CloseAll();
    EXPECT_EQ(popup.GetPlacement(), 0) << "closed: detached";
    EXPECT_FALSE(popup.GetDialogModel()->IsPlaced());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PrimitivesOf(paneText), 0) << "a closed dialog draws no text";

    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    for (int32_t i = 0; i < 120 && menus.IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(GetHud().IsHidden());
    ASSERT_TRUE(Exec("runscript createPopupDialogXml('demo_platforms')"));
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_EQ(popup.GetPlacement() & (CPopupDialog::kAttachedMenu | CPopupDialog::kAttachedHud),
              CPopupDialog::kAttachedHud);
    // Extended in the HUD: placed again with the extension panel and the taller box.
    popup.SetExtended(true);
    EXPECT_TRUE(popup.GetPlacement() & CPopupDialog::kExtensionInHud);
    const auto ext = ModelMatrixOf(popup.GetExtensionModel()).getTranslation();
    const auto dialog = ModelMatrixOf(popup.GetDialogModel()).getTranslation();
    EXPECT_EQ((std::array<float, 3>{ext.x, ext.y, ext.z}), (std::array<float, 3>{0.0f, -700.0f, 110.0f}));
    EXPECT_EQ((std::array<float, 3>{dialog.x, dialog.y, dialog.z}),
              (std::array<float, 3>{0.0f, -700.0f, -32.0f}));
    ASSERT_NE(popup.GetTextPane(), nullptr);
    EXPECT_EQ(popup.GetTextPane()->m_uY, 255u);
    EXPECT_TRUE(popup.GetExtensionModel()->IsPlaced());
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
        if (c.line[0])
        {
            EXPECT_NE(drawn.find(c.line), std::string::npos) << c.time << ": " << drawn;
        }
        else
        {
            // No subtitle text at all (past the speaker token of each item).
            for (int32_t i = 0; i < list.GetCount(); ++i)
            {
                const std::string text = list.GetText(i);
                EXPECT_EQ(drawn.find(text.size() > 6 ? text.substr(6) : text), std::string::npos)
                    << c.time << ": " << drawn;
            }
        }
        EXPECT_EQ(DrewSheetQuad(-600.0f, 0xff000000u), c.line[0] != 0)
            << "the black backing panel at " << c.time;
    }
}

namespace
{
// The menus' text layer line's strings as "text@alpha" (alpha 0..255), joined by "|".
std::string LayerLine(int32_t index)
{
    const CProcText* line = GetMenuMgr().GetTextLayer()->GetLine(index);
    std::string out;
    for (int32_t i = 0; line && i < line->GetStringCount(); ++i)
        if (const SProcTextEntry* e = line->GetString(i))
            out += std::string(i ? "|" : "") + e->text + "@" + std::to_string(e->colour >> 24);
    return out;
}

// Up to the menus' first frame with a live menu.
void UntilMenu(GameTest& game)
{
    CMenuMgr& menus = GetMenuMgr();
    if (!menus.IsAnyMenuActive())
    {
        ASSERT_TRUE(game.Step() && GetCommand().Execute("openmenu main"));
    }
    for (int32_t i = 0; i < 30 && (!menus.IsAnyMenuActive() || menus.IsMenuBusy()); ++i)
        ASSERT_TRUE(game.Step());
    ASSERT_TRUE(menus.IsAnyMenuActive());
}
} // namespace

TEST_F(MenuOverlaysGame, TheLoadingTextSweepsItsLettersInAndFadesThemAtTheEnd)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    const struct
    {
        float phase;
        const char* line;
    } cases[] = {
        // The first letter arrives from the right end: drawn again at x 180, still clear.
        {0.0f, "L@127|L@0|o@127|a@127|d@127|i@127|n@127|g@127"},
        {0.5f, "L@255|o@255|a@255|d@255|i@255|n@255|g@255"},
        // 0.05 x 6.67 = 0.33 is raised to 0.5.
        {0.95f, "L@127|o@127|a@127|d@127|i@127|n@127|g@127"},
    };
    for (const auto& c : cases)
    {
        menus.GetTextLayer()->Clear();
        menus.DrawLoadingText(c.phase);
        EXPECT_EQ(LayerLine(1), c.line) << c.phase;
    }
    menus.GetTextLayer()->Clear();
    menus.DrawLoadingText(0.0f);
    const SProcTextEntry* arriving = menus.GetTextLayer()->GetLine(1)->GetString(1);
    ASSERT_NE(arriving, nullptr);
    const SProcTextEntry* first = menus.GetTextLayer()->GetLine(1)->GetString(0);
    EXPECT_GT(arriving->x, first->x) << "the arriving letter starts at the right end";
    menus.GetTextLayer()->Clear();
}

TEST_F(MenuOverlaysGame, ThePlayerListDrawsOnlyForASessionOfSeveralPlayers)
{
    UntilMenu(*this);
    CMenuMgr& menus = GetMenuMgr();
    CNetPlayManager& net = GetNetPlayManager();
    CNetPlayer* local = net.AddPlayer(0);
    ASSERT_NE(local, nullptr);
    local->SetName("Ada");
    const float origin[3] = {40.0f, 0.0f, 300.0f};
    menus.GetTextLayer()->Clear();
    menus.DrawPlayerList(origin, false, 1.0f);
    EXPECT_EQ(LayerLine(0), "") << "a single player: nothing";

    CNetPlayer* remote = net.AddPlayer(1);
    ASSERT_NE(remote, nullptr);
    remote->SetName("Bo");
    remote->SetFlags(CNetPlayer::kFlagMenuPause);
    local->SetFlags(local->GetFlags() | CNetPlayer::kFlagSaving);
    menus.DrawPlayerList(origin, false, 1.0f);
    EXPECT_EQ(LayerLine(0), "\xb9 ~14Ada~~@255|\xbc ~15Bo~~@255");
    menus.GetTextLayer()->Clear();
    menus.DrawPlayerList(origin, true, 0.5f);
    EXPECT_EQ(LayerLine(0), "~06Saving~~ : ~14Ada~~@127|~06In the menus~~ : ~15Bo~~@127");
    remote->SetFlags(0);
    menus.GetTextLayer()->Clear();
    menus.DrawPlayerList(origin, true, 1.0f);
    EXPECT_NE(LayerLine(0).find("~03Playing~~ : ~15Bo~~"), std::string::npos) << LayerLine(0);
    menus.GetTextLayer()->Clear();
    net.RemoveAllPlayers(false);
}

TEST_F(MenuOverlaysGame, AMeterBarDrawsItsFrameTrackAndFills)
{
    UntilMenu(*this);
    CMenuMgr& menus = GetMenuMgr();
    CProcHUD& bars = menus.GetHudSheets().lists[1];
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto colour = [&](uint32_t id)
    {
        const float* c = menus.GetColor(id, 1.0f, 1.0f);
        return std::array<float, 4>{c[0], c[1], c[2], c[3]};
    };
    const float p[3] = {100.0f, -50.0f, 200.0f};
    // Rectangles drawn and the fill glyph of the first track piece, by fill colour and values.
    const struct
    {
        uint32_t fill;
        float value, previous;
        int32_t rects;
        uint16_t glyph;
    } cases[] = {
        {53, 0.0f, 0.0f, 6, 65}, // frame and track only
        // Half a bar fills the left piece and part of the middle; a full one all three.
        {51, 50.0f, 50.0f, 8, 67}, // no previous-value fill when it equals the value
        {60, 50.0f, 80.0f, 10, 69},
        {88, 100.0f, 0.0f, 9, 71},
        {3, 50.0f, 0.0f, 8, 71}, // any other colour
    };
    for (const auto& c : cases)
    {
        bars.Clear();
        const auto k = colour(c.fill);
        const float fill[4] = {k[0], k[1], k[2], k[3]};
        menus.DrawMeterBar(p, 200.0f, white, fill, c.value, c.previous);
        ASSERT_EQ(bars.GetCount(), c.rects) << c.fill;
        EXPECT_EQ(bars.GetRect(0)->coordIndex, 63);
        EXPECT_EQ(bars.GetRect(3)->coordIndex, c.glyph) << c.fill;
        EXPECT_EQ(bars.GetRect(4)->coordIndex, c.glyph + 1) << c.fill;
    }
    bars.Clear();
}

namespace
{
// The help line the dialog drew into its pane (the right-aligned string), "-" for none.
std::string HelpLine()
{
    const CTextPane* pane = GetPopupDialog().GetTextPane();
    std::string out = "-";
    for (int32_t i = 0; pane && i < pane->m_text.GetStringCount(); ++i)
        if (const SProcTextEntry* e = pane->m_text.GetString(i); e && (e->flags & 2)) out = e->text;
    return out;
}

// Moves the mouse to the user-interface position.
void MouseTo(float x, float y)
{
    const CDisplay& display = GetDisplay();
    const float px = (x - display.GetScreenLeft()) * float(display.GetWidth()) / display.GetHalfWidth();
    const float py = float(display.GetHeight()) -
                     (y - display.GetScreenBottom()) * float(display.GetHeight()) / display.GetHalfHeight();
    Gap::Display::igWin32MouseInputDevice* mouse = GetInput().GetEngineInputManager()->getMouse();
    mouse->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
    mouse->handleMessage(Gap::Display::kMsgMouseMove, 0,
                         Gap::Display::igMakePointParam(int32_t(std::lround(px)), int32_t(std::lround(py))));
}
} // namespace

TEST_F(MenuOverlaysGame, TheHelpLineJoinsItsHintsAndTheMouseHoversExactlyEachHint)
{
    UntilMenu(*this);
    CPopupDialog& popup = GetPopupDialog();
    auto open = [&](const char* h0, const char* h1, const char* h2, float debounce)
    {
        popup.Begin(0);
        popup.SetText("Which road?");
        popup.AddOption("North", "", "", true, false, false);
        popup.SetHelpText(0, h0);
        popup.SetHelpText(1, h1);
        popup.SetHelpText(2, h2);
        popup.SetDebounce(debounce);
        popup.Show();
        popup.Update(0.0f);
    };
    const struct
    {
        const char* hints[3];
        float debounce;
        const char* line;
    } cases[] = {
        {{"Back", "", "More"}, -1.0f, "Back    More"},
        {{"", "Pick", "More"}, -1.0f, "    Pick    More"},
        {{"Back", "Pick", "More"}, -1.0f, "Back    Pick    More"},
        {{"Back", "Pick", "More"}, 5.0f, "-"}, // no help line during the debounce
    };
    for (const auto& c : cases)
    {
        open(c.hints[0], c.hints[1], c.hints[2], c.debounce);
        EXPECT_EQ(HelpLine(), c.line) << c.line;
        popup.CloseAll();
    }

    // The hints are right-aligned ending at 406; their hover ranges are their own texts and
    // the four-blank separators between them hover nothing.
    open("Back", "Pick", "More", -1.0f);
    CFontMgr& fonts = GetFontMgr();
    const float sep = fonts.MeasureText("    ", 1.0f, 1), w2 = fonts.MeasureText("More", 1.0f, 1),
                w1 = fonts.MeasureText("Pick", 1.0f, 1);
    const float right2 = 406.0f, left2 = right2 - w2, right1 = left2 - sep, left1 = right1 - w1;
    const struct
    {
        float x;
        bool hovered;
    } points[] = {
        {right2 - 2.0f, true}, {left2 + 2.0f, true}, {left2 - 2.0f, false},  {(left2 + right1) / 2.0f, false},
        {right1 - 2.0f, true}, {left1 + 2.0f, true}, {right2 + 2.0f, false},
    };
    const float y = float(popup.GetYOffset()) + 73.0f;
    for (const auto& point : points)
    {
        MouseTo(point.x, y);
        ASSERT_TRUE(Frame());
        popup.Update(0.0f);
        EXPECT_EQ(popup.GetHighlight().Rect().width > 0.0f, point.hovered) << point.x;
    }
    popup.CloseAll();
}

TEST_F(MenuOverlaysGame, TheStatusMessageShowsOverMenusAndOnTheHudWithItsPanel)
{
    UntilMenu(*this);
    CMenuMgr& menus = GetMenuMgr();
    menus.SetStatusMessage("Saving the road", 1, -1.0f);
    ASSERT_TRUE(Frame());
    EXPECT_NE(DrawnStrings().find("Saving the road"), std::string::npos) << DrawnStrings();

    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    for (int32_t i = 0; i < 120 && menus.IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(GetHud().IsHidden());
    ASSERT_TRUE(Frame());
    // On the HUD: right-aligned above the safe bottom, on a black panel of alpha 0.75.
    EXPECT_NE(DrawnStrings().find("Saving the road"), std::string::npos) << DrawnStrings();
    EXPECT_TRUE(DrewSheetQuad(0.0f, 0xbf000000u));
    menus.ClearStatusMessage();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(DrawnStrings().find("Saving the road"), std::string::npos);
}

// Over the main menu the status message moves 75 units right, clear of its choices; over
// a host's room it sits at height 180; over another menu it stays where the manager puts it.
TEST_F(MenuOverlaysGame, TheStatusMessageTakesThePlaceTheLiveMenuGivesIt)
{
    CMenuMgr& menus = GetMenuMgr();
    auto placed = [&](const char* name, float& x, float& y)
    {
        ASSERT_TRUE(Exec((std::string("openmenu ") + name).c_str()));
        for (int32_t i = 0; i < 240 && (!menus.IsLiveMenu(name) || menus.IsMenuBusy()); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(menus.IsLiveMenu(name));
        menus.SetStatusMessage("Where am I", 1, -1.0f);
        ASSERT_TRUE(Frame());
        for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
            if (std::strcmp(GetDrawnTextString(i)->text, "Where am I") == 0)
            {
                x = GetDrawnTextString(i)->x;
                y = GetDrawnTextString(i)->y;
                return;
            }
        FAIL() << name << ": " << DrawnStrings();
    };
    float x = 0.0f, y = 0.0f, mainX = 0.0f, mainY = 0.0f, hostX = 0.0f, hostY = 0.0f;
    placed("options", x, y);
    placed("main", mainX, mainY);
    placed("host", hostX, hostY);
    menus.ClearStatusMessage();
    EXPECT_NEAR(mainX - x, 75.0f, 1.0f);
    EXPECT_NEAR(mainY, y, 0.5f);
    EXPECT_NEAR(hostX, x, 1.0f);
    EXPECT_LT(hostY, y - 100.0f) << "down at 180";
}
