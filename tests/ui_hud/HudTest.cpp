// The HUD object on the headless game with the demo zone: the play-input gate, the
// lifecycle and modes, the layout table and sheets, button glyphs, the frame's drawing,
// the message, hint and popup pools, the message component and the hero frames' state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "app/Display.h"
#include "characters/items/InventorySystem.h"
#include "core/data/XmlbDocument.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetWaitState.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "render/Scene.h"
#include "../game/GameFixture.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

class HudTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        // The zone plays and its fade is down once the gate opens.
        for (int32_t i = 0; i < 600 && !GetHud().IsPlayInputAllowed(); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_EQ(GetHud().GetPlayInputBlock(), CHud::kBlockNone);
    }
    // The strings queued on the HUD's text layer line.
    static int32_t Strings(int32_t line) { return GetHud().GetTextLayer()->GetLine(line)->GetStringCount(); }
    static bool HasString(const char* text)
    {
        for (int32_t line = 0; line < CTextLayer::kLines; ++line)
        {
            const CProcText* layer = GetHud().GetTextLayer()->GetLine(line);
            for (int32_t i = 0; i < layer->GetStringCount(); ++i)
                if (const SProcTextEntry* e = layer->GetString(i); e && std::strcmp(e->text, text) == 0)
                    return true;
        }
        return false;
    }
};

// Counts the 2-D plays of the sounds it knows by name.
class CSoundLog final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (int32_t i = 0; i < 2; ++i)
            if (name && std::strcmp(name, kNames[i]) == 0) return i;
        return -1;
    }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool PlaySfx2D(int32_t id) override
    {
        if (id >= 0 && id < 2) ++m_aiPlays[id];
        return true;
    }
    static constexpr const char* kNames[2] = {"zone_shared/special/question_mark",
                                              "common/game/objectives_up"};
    int32_t m_aiPlays[2] = {};
};
} // namespace

TEST_F(HudTest, ThePlayInputGateAnswersEveryBlockInItsOrder)
{
    CHud& hud = GetHud();
    CGame& game = GetGameObject();
    const struct
    {
        const char* m_what;
        void (*m_on)();
        void (*m_off)();
        int32_t m_block;
    } kCases[] = {
        {"cinematic mode", [] { GetHud().StartCinematic("", ""); }, [] { GetHud().EndCinematic(); },
         CHud::kBlockStoryMode},
        {"cut-scene mode", [] { GetHud().StartCutScene(); }, [] { GetHud().EndCutScene(); },
         CHud::kBlockStoryMode},
        {"the game blocks all players", [] { GetGameObject().LockControls(10.0f, -1); },
         [] { GetGameObject().ClearControlLocks(); }, CHud::kBlockPlayers},
        {"a popup is open", [] { GetPopupDialog().ShowTimed("wait", 5.0f, 0, false); },
         [] { GetPopupDialog().CloseAll(); }, CHud::kBlockPopup},
        {"the fade is above 0.5", [] { GetHud().StartFade(0.6f, 0.0f, false); },
         [] { GetHud().StartFade(0.0f, 0.0f, false); }, CHud::kBlockFade},
        {"a sheet model is missing",
         [] { ReleaseHudTextures(GetHud().GetSheets(), GetHud().GetHudPlayfield()); },
         [] { LoadHudTextures(GetHud().GetSheets(), GetHud().GetHudPlayfield(), false); },
         CHud::kBlockSheets},
        {"the network waits", [] { GetNetWaitState().SetFlags(1, true); },
         [] { GetNetWaitState().ClearFlags(3); }, CHud::kBlockNetwork},
        {"the special mode pitfall", [] { GetGameObject().SetSpecialMode(s_hPitfall.value()); },
         [] { GetGameObject().SetSpecialMode(0); }, CHud::kBlockPitfall},
    };
    for (const auto& c : kCases)
    {
        c.m_on();
        EXPECT_EQ(hud.GetPlayInputBlock(), c.m_block) << c.m_what;
        EXPECT_FALSE(hud.IsPlayInputAllowed()) << c.m_what;
        c.m_off();
        EXPECT_TRUE(hud.IsPlayInputAllowed()) << c.m_what << " undone";
    }
    // The second half of a game-over countdown.
    hud.SetGameOverCountdown(0.4f);
    EXPECT_TRUE(hud.IsPlayInputAllowed()) << "the first half still plays";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_EQ(hud.GetPlayInputBlock(), CHud::kBlockGameOver);
    hud.SetGameOverCountdown(-1.0f);
    EXPECT_TRUE(hud.IsPlayInputAllowed());
    (void)game;
}

// A running fade is judged by the alpha it shows, not the value it started from: halfway
// down from black play input opens and a zone load hides the HUD; halfway up it closes.
TEST_F(HudTest, TheGateAndTheZoneLoadReadTheFadeAsShownMidFade)
{
    CHud& hud = GetHud();
    struct SCase
    {
        const char* m_what;
        float m_from, m_to;
        bool m_allowed;
    };
    const SCase cases[] = {{"down from black", 1.0f, 0.0f, true}, {"up to black", 0.0f, 1.0f, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        hud.StartFade(c.m_from, 0.0f, false);
        ASSERT_TRUE(Frame());
        hud.StartFade(c.m_to, 1.0f, false);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
        EXPECT_EQ(hud.IsPlayInputAllowed(), c.m_allowed) << hud.GetPlayInputBlock();
        hud.HideForZoneLoad();
        EXPECT_TRUE(hud.IsHidden()) << "no full black is shown yet";
        hud.Show();
        hud.StartFade(0.0f, 0.0f, false);
        ASSERT_TRUE(Frame());
    }
    EXPECT_TRUE(hud.IsPlayInputAllowed());
}

TEST_F(HudTest, LifecycleModesCountdownAndQuestionMarker)
{
    // A HUD of its own, not started yet: hiding does nothing.
    auto fresh = std::make_unique<CHud>();
    fresh->Hide();
    EXPECT_FALSE(fresh->IsHidden());
    // Started twice: the one-time loads happen once, the reset each time.
    ASSERT_TRUE(fresh->Start(false));
    ASSERT_TRUE(fresh->Start(false));
    EXPECT_EQ(fresh->GetResourceLoads(), 1);
    EXPECT_EQ(fresh->GetCoordLoads(), 1);
    EXPECT_EQ(fresh->GetResets(), 2);
    EXPECT_TRUE(fresh->IsStarted());
    EXPECT_EQ(fresh->GetFlagsA() & (CHud::kAFramesInit | CHud::kAIndicatorsInit | CHud::kAAutoMapInit),
              CHud::kAFramesInit | CHud::kAIndicatorsInit | CHud::kAAutoMapInit);
    EXPECT_EQ(fresh->GetCoordCount(), CHud::kCoords);
    fresh->Shutdown();
    fresh.reset();

    CHud& hud = GetHud();
    // Showing while shown does nothing: the menu's frame stays as it is.
    IPlayfield** frame = GetMenuMgr().GetUIFrame(0);
    ASSERT_TRUE(frame && *frame);
    (*frame)->Enable();
    ASSERT_FALSE(hud.IsHidden());
    hud.Show();
    EXPECT_TRUE((*frame)->IsEnabled());
    // A fade that covers the screen keeps the HUD shown through a zone load's hide (the
    // shown alpha is a byte: 0.99 shows as 252 / 255, below the mark).
    hud.StartFade(1.0f, 0.0f, false);
    hud.HideForZoneLoad();
    EXPECT_FALSE(hud.IsHidden());
    hud.StartFade(0.0f, 0.0f, false);
    hud.HideForZoneLoad();
    EXPECT_TRUE(hud.IsHidden());
    hud.Show();
    EXPECT_FALSE(hud.IsHidden());
    EXPECT_FALSE((*frame)->IsEnabled()) << "showing the HUD takes the menu's frames off";

    // The two modes hide the cursor each under its own reason.
    CInput& input = GetInput();
    hud.StartCinematic("", "skip()");
    hud.StartCutScene();
    hud.EndCinematic();
    EXPECT_FALSE(input.IsCursorVisible()) << "the cut-scene still hides it";
    hud.EndCutScene();
    EXPECT_TRUE(input.IsCursorVisible());

    // The game-over countdown: 5 starts it, 5 again changes nothing, 0 nothing, -1 stops.
    hud.SetGameOverCountdown(5.0f);
    ASSERT_TRUE(Frame());
    const float left = hud.GetCountdownLeft();
    EXPECT_LT(left, 5.0f);
    hud.SetGameOverCountdown(5.0f);
    hud.SetGameOverCountdown(0.0f);
    EXPECT_FLOAT_EQ(hud.GetCountdownLeft(), left);
    EXPECT_FLOAT_EQ(hud.GetCountdownTotal(), 5.0f);
    hud.SetGameOverCountdown(-1.0f);
    EXPECT_FLOAT_EQ(hud.GetCountdownLeft(), -1.0f);
    EXPECT_FLOAT_EQ(hud.GetCountdownTotal(), -1.0f);

    // The question marker: the sound only when no text is stored; an empty text hides it
    // and keeps the text.
    ISoundSystem* sound = GetSoundSystem();
    CSoundLog log;
    SetSoundSystem(&log);
    hud.SetQuestionMarker("First tip");
    hud.SetQuestionMarker("Second tip");
    EXPECT_EQ(log.m_aiPlays[0], 1);
    EXPECT_TRUE(hud.IsQuestionShown());
    hud.SetQuestionMarker("");
    EXPECT_FALSE(hud.IsQuestionShown());
    EXPECT_STREQ(hud.GetQuestionText(), "Second tip");
    SetSoundSystem(sound);
}

TEST_F(HudTest, TheLayoutTableAndTheSheets)
{
    CHud& hud = GetHud();
    // The demo layout: two "coords" elements of 10 and 95 children.
    EXPECT_EQ(hud.GetCoordCount(), CHud::kCoords);
    EXPECT_FLOAT_EQ(hud.GetCoordRect(1)[0], 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(hud.GetCoordRect(1)[1], 1.0f);
    EXPECT_FLOAT_EQ(hud.GetCoordAspect(1), 1.0f);
    // Past the table's end a coordinate reads the last entry (the button glyphs 106-109).
    EXPECT_EQ(hud.GetCoordRect(109), hud.GetCoordRect(104));
    EXPECT_FLOAT_EQ(hud.GetCoordAspect(109), hud.GetCoordAspect(104));

    // 10 and 100 children make 105 entries; a bare "coord" is a zero rectangle of aspect
    // 0; a size of 0 counts as 256.
    std::string xml = "<coords width='0' height='128'><coord/>";
    for (int32_t i = 1; i < 10; ++i)
        xml += "<coord left='0' top='0' right='64' bottom='32'/>";
    xml += "<coords>";
    for (int32_t i = 0; i < 100; ++i)
        xml += "<coord left='" + std::to_string(i) + "' top='0' right='" + std::to_string(i + 8) +
               "' bottom='4'/>";
    xml += "</coords></coords>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("coords", bytes.data(), int32_t(bytes.size())));
    hud.ReadHudCoords(document.GetRoot("coords"));
    EXPECT_EQ(hud.GetCoordCount(), CHud::kCoords);
    for (int32_t k = 0; k < 8; k += 2)
        EXPECT_FLOAT_EQ(hud.GetCoordRect(0)[k], 0.0f) << k;
    EXPECT_FLOAT_EQ(hud.GetCoordAspect(0), 0.0f);
    EXPECT_FLOAT_EQ(hud.GetCoordRect(1)[4], 64.0f / 256.0f) << "width 0 counts as 256";
    EXPECT_FLOAT_EQ(hud.GetCoordRect(1)[3], 1.0f - 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(hud.GetCoordRect(104)[0], 94.0f / 256.0f) << "the 95th child of the second element";
    EXPECT_TRUE(hud.ReloadHudCoords());
    EXPECT_FLOAT_EQ(hud.GetCoordAspect(0), 1.0f) << "the demo table again";

    // The HUD's own sheets hang in the second list of the HUD playfield; with the PC
    // sheets sheet 2 still samples texture 0 only and hangs in the second list.
    auto* playfield = static_cast<CPlayfield*>(hud.GetHudPlayfield());
    ASSERT_NE(playfield, nullptr);
    const SHudSheets& own = hud.GetSheets();
    ASSERT_TRUE(own.AllModelsPresent());
    for (const CSafePtr<IModel>& model : own.models)
        EXPECT_TRUE(playfield->IsInSecondList(model));
    auto pc = std::make_unique<SHudSheets>();
    LoadHudTextures(*pc, playfield, true);
    ASSERT_TRUE(pc->AllModelsPresent());
    EXPECT_NE(pc->textures[1], 0u);
    EXPECT_TRUE(playfield->IsInSecondList(pc->models[2]));
    // The units and the material live in the models' attributes.
    const IModelAttributes* sheet2 = pc->models[2]->GetAttributes();
    ASSERT_NE(sheet2, nullptr);
    EXPECT_FALSE(sheet2->IsMultiTexture());
    EXPECT_EQ(sheet2->GetTexture(0), pc->textures[0]);
    EXPECT_EQ(sheet2->GetTexture(1), 0u);
    EXPECT_EQ(sheet2->GetMaterialFlag(), 1u);
    for (int32_t i : {1, 3})
    {
        const IModelAttributes* sheet = pc->models[i]->GetAttributes();
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(playfield->IsInSecondList(pc->models[i])) << i;
        EXPECT_TRUE(sheet->IsMultiTexture()) << i;
        for (int16_t unit : {0, 1, 2, 5})
            EXPECT_EQ(sheet->GetTexture(unit), pc->textures[unit == 5 ? 3 : unit]) << i << " unit " << unit;
        EXPECT_EQ(sheet->GetMaterialFlag(), 0u) << i;
    }
    ReleaseHudTextures(*pc, playfield);
    EXPECT_FALSE(pc->flags & SHudSheets::kLoaded);
}

TEST_F(HudTest, ButtonGlyphsShowKeyNamesForKeyboardPlayersOnly)
{
    CHud& hud = GetHud();
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    const int32_t keyboard = input.GetKeyboardPlayer();
    ASSERT_EQ(keyboard, 0);
    const int32_t pad = keyboard == 0 ? 1 : 0;
    const float at[3] = {100.0f, 0.0f, 200.0f}, size[2] = {20.0f, 20.0f};
    GetHud().GetTextLayer()->Clear();
    EXPECT_TRUE(hud.DrawButtonGlyph(at, size, kWhite, 34, pad)) << "a gamepad player";
    EXPECT_EQ(Strings(0), 0);
    const struct
    {
        uint16_t m_coord;
        bool m_answer;
    } kCases[] = {{106, true}, {34, false}, {39, false}, {60, true}, {33, true}};
    for (const auto& c : kCases)
    {
        GetHud().GetTextLayer()->Clear();
        EXPECT_EQ(hud.DrawButtonGlyph(at, size, kWhite, c.m_coord, keyboard), c.m_answer) << c.m_coord;
        if (c.m_coord == 33)
        {
            EXPECT_EQ(Strings(0), 0) << "coordinate 33 is no button";
            continue;
        }
        ASSERT_EQ(Strings(0), 1) << c.m_coord;
        const SProcTextEntry* e = GetHud().GetTextLayer()->GetLine(0)->GetString(0);
        ASSERT_NE(e, nullptr);
        // The key's label: the fonts have no glyphs for the keyboard's keys.
        EXPECT_EQ(std::string(e->text).rfind("[", 0), 0u) << e->text;
        EXPECT_EQ(std::string(e->text).find('$'), std::string::npos) << e->text;
    }
}

TEST_F(HudTest, DrawingOffHidesAndClearsWhileTheFrameStillRuns)
{
    CHud& hud = GetHud();
    hud.SetFlag6(true);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(hud.IsHidden());
    EXPECT_EQ(Strings(0) + Strings(1), 0);
    hud.SetFlag6(false);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(hud.IsHidden());

    // The game-over tint climbs to 0.5 and stays there.
    hud.SetGameOverCountdown(0.2f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    hud.Draw();
    bool tint = false;
    for (int32_t i = 0; i < hud.GetSheets().lists[1].GetCount(); ++i)
    {
        float rgba[4];
        hud.GetSheets().lists[1].GetRect(i)->GetColor(rgba);
        if (rgba[0] > 0.29f && rgba[0] < 0.31f && rgba[1] == 0.0f) tint = rgba[3] > 0.49f && rgba[3] < 0.51f;
    }
    EXPECT_TRUE(tint);
    hud.SetGameOverCountdown(-1.0f);
    hud.GetSheets().ClearLists();

    // The pitfall bars cover what lies outside 0..512, with a 50-unit margin.
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    hud.Draw();
    const CDisplay& display = GetDisplay();
    const CProcHUD& list = hud.GetSheets().lists[1];
    ASSERT_GE(list.GetCount(), 2);
    const SProcRect* left = list.GetRect(list.GetCount() - 2);
    const SProcRect* right = list.GetRect(list.GetCount() - 1);
    EXPECT_FLOAT_EQ(left->x, display.GetScreenLeft() - 50.0f);
    EXPECT_FLOAT_EQ(left->x + left->width, 0.0f);
    EXPECT_FLOAT_EQ(right->x, 512.0f);
    EXPECT_FLOAT_EQ(right->x + right->width, display.GetScreenRight() + 50.0f);
    EXPECT_FLOAT_EQ(left->y, display.GetScreenTop() + 50.0f);
    EXPECT_FLOAT_EQ(left->y - left->height, display.GetScreenBottom() - 50.0f);
    GetGameObject().SetSpecialMode(0);
    hud.GetSheets().ClearLists();
}

TEST_F(HudTest, WhichMessagesTheFrameDraws)
{
    CHud& hud = GetHud();
    hud.Reset();
    // The special-attack display keeps types 1 to 3 off the screen, but they age.
    ASSERT_TRUE(hud.IsPlayInputAllowed());
    const uint32_t hero = GetGameObject().GetHero(0);
    hud.ShowVorkanMessage(hero, handle_str<3>("Storm"), handle_str<3>());
    ASSERT_TRUE(hud.GetTeamVorkan().IsActive());
    const int32_t centre = hud.AddMessage("centre", 0.2f, kWhite, 2);
    hud.GetTextLayer()->Clear();
    hud.DrawHudMessages(6);
    EXPECT_FALSE(HasString("centre"));
    GetGameObject().SetGameTime(GetGameObject().GetGameTime() + 0.3f);
    hud.DrawHudMessages(6);
    EXPECT_EQ(hud.FindMessage(centre), nullptr) << "its time ran out all the same";
    hud.ClearVorkanMessage();

    // A message whose time ends in this frame is drawn once more, then removed.
    const int32_t last = hud.AddMessage("last", 0.1f, kWhite, 2);
    GetGameObject().SetGameTime(GetGameObject().GetGameTime() + 0.1f);
    hud.GetTextLayer()->Clear();
    hud.DrawHudMessages(6);
    EXPECT_EQ(hud.FindMessage(last), nullptr);

    // With play blocked and message mode 6 only type 5 draws.
    hud.StartCutScene();
    hud.AddMessage("panel", 3.0f, kWhite, 0);
    hud.AddMessage("always", 3.0f, kWhite, 5);
    hud.GetTextLayer()->Clear();
    hud.DrawHudMessages(6);
    EXPECT_TRUE(HasString("always"));
    EXPECT_FALSE(HasString("panel"));
    hud.EndCutScene();
}

// A bottom message is stacked at half the safe width and drawn with the same lines: a text
// wider than that half but narrower than the whole width is drawn on two lines.
TEST_F(HudTest, ABottomMessageIsDrawnWithTheLinesItWasStackedWith)
{
    CHud& hud = GetHud();
    hud.Reset();
    const CDisplay& display = GetDisplay();
    const float full = float(int32_t(display.GetSafeRight() - display.GetSafeLeft()));
    std::string text = "Bottom";
    while (GetFontMgr().MeasureText(text.c_str(), 1.0f, 0) < full / 2.0f + 30.0f)
        text += " words";
    ASSERT_LT(GetFontMgr().MeasureText(text.c_str(), 1.0f, 0), full - 10.0f);
    hud.AddMessage(text.c_str(), 3.0f, kWhite, 0);
    hud.GetTextLayer()->Clear();
    hud.DrawHudMessages(0);
    const SProcTextEntry* drawn = nullptr;
    for (int32_t line = 0; line < CTextLayer::kLines && !drawn; ++line)
    {
        const CProcText* layer = GetHud().GetTextLayer()->GetLine(line);
        for (int32_t i = 0; i < layer->GetStringCount(); ++i)
            if (const SProcTextEntry* e = layer->GetString(i); e && std::strncmp(e->text, "Bottom", 6) == 0)
                drawn = e;
    }
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(std::strchr(drawn->text, '\n'), nullptr) << drawn->text;
}

TEST_F(HudTest, TheJoinReminderShowsOncePerGame)
{
    CGame& game = GetGameObject();
    game.SetJoinReminder(false);
    // More players than heroes (the game forgets its hero list here).
    game.ClearHeroes();
    uint32_t heroes[CGame::kPlayers];
    for (int32_t p = 1; p < CGame::kPlayers; ++p)
        GetMultiplayer().CommitPlayer(p);
    ASSERT_LT(game.GetHeroes(heroes, -1), GetMultiplayer().GetActivePlayerCount());
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    EXPECT_TRUE(game.GetJoinReminder());
    EXPECT_TRUE(GetPopupDialog().IsOpen());
    GetPopupDialog().CloseAll();
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    EXPECT_FALSE(GetPopupDialog().IsOpen()) << "once per game";
    for (int32_t p = 1; p < CGame::kPlayers; ++p)
        GetMultiplayer().CancelPlayer(p);
}

TEST_F(HudTest, MessagePoolsIdsAndReuse)
{
    CHud& hud = GetHud();
    hud.Reset();
    const float now = hud.GetGameTime();
    // Eleven type-2 messages: the eleventh replaces the one that ends first.
    int32_t ids[10];
    for (int32_t i = 0; i < 10; ++i)
        ids[i] = hud.AddMessage("two", 5.0f + float((i + 3) % 10), kWhite, 2);
    const int32_t eleventh = hud.AddMessage("eleven", 20.0f, kWhite, 2);
    EXPECT_NE(eleventh, 0);
    EXPECT_EQ(hud.GetMessageCount(), 10u);
    EXPECT_EQ(hud.FindMessage(ids[7]), nullptr) << "the earliest end (5 s) went";
    // Ten of type 1: a type-2 message finds no room.
    hud.Reset();
    for (int32_t i = 0; i < 10; ++i)
        hud.AddMessage("one", 3.0f, kWhite, 1);
    EXPECT_EQ(hud.AddMessage("two", 3.0f, kWhite, 2), 0);
    EXPECT_EQ(hud.SetMessage(0, "two", 3.0f, kWhite, 2), 0);

    // One text shown uniquely twice: one id, a later hold, the first colour.
    hud.Reset();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f}, blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const int32_t a = hud.ShowUniqueMessage("unique", 1.0f, 3.0f, red, 0);
    const float hold = hud.FindMessage(a)->holdTime;
    EXPECT_FLOAT_EQ(hold, now + 1.0f);
    const int32_t b = hud.ShowUniqueMessage("unique", 2.0f, 3.0f, blue, 0);
    EXPECT_EQ(a, b);
    EXPECT_GT(hud.FindMessage(a)->holdTime, hold);
    EXPECT_FLOAT_EQ(hud.FindMessage(a)->colour[0], 1.0f);
    char text[8];
    EXPECT_TRUE(hud.GetMessageText(a, text, sizeof(text)));
    EXPECT_STREQ(text, "unique");
    EXPECT_FALSE(hud.GetMessageText(0, text, sizeof(text)));

    // Type 3 upper-cases its text.
    const int32_t loud = hud.AddMessage("Zone Title", 3.99f, kWhite, 3);
    EXPECT_STREQ(hud.FindMessage(loud)->text, "ZONE TITLE");

    // Button hints: an id each, duration 0 removes one.
    const uint32_t params[5] = {7, 0, 0, 0, 0};
    const int32_t hint = hud.ShowButtonHint(0, 2.0f, params);
    ASSERT_NE(hud.FindEvent(hint), nullptr);
    EXPECT_EQ(hud.FindEvent(hint)->params[0], 7u);
    EXPECT_EQ(hud.UpdateButtonHint(hint, 0.0f, nullptr), 0);
    EXPECT_EQ(hud.FindEvent(hint), nullptr);
    EXPECT_EQ(hud.UpdateButtonHint(hint, 1.0f, nullptr), 0) << "an id not in the list";
}

TEST_F(HudTest, DamageNumbersMergeFormatAndStackApart)
{
    char text[20];
    const struct
    {
        float m_amount;
        const char* m_text;
    } kAmounts[] = {{-7.2f, "+8"}, {0.4f, "1"}, {-0.4f, "+1"}, {0.0f, ""}, {2.5f, "3"}, {-2.5f, "+3"}};
    for (const auto& c : kAmounts)
    {
        FormatPopupAmount(text, c.m_amount);
        EXPECT_STREQ(text, c.m_text) << c.m_amount;
    }

    CHud& hud = GetHud();
    hud.Reset();
    GetOptions().SetSwitch(COptions::kDisplayDamage, true);
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->IsAiControlled());
    // Two hits on the hero in one frame: one number with their sum; a critical one turns
    // it yellow-white and makes it flash.
    hud.ShowDamageNumber(4.0f, hero->GetHandle(), 0, false, false, 0, false, false);
    hud.ShowDamageNumber(3.0f, hero->GetHandle(), 0, false, true, 0, false, false);
    ASSERT_EQ(hud.GetPopupCount(), 1);
    const SHudPopup* popup = hud.GetPopupAt(0);
    EXPECT_STREQ(popup->text, "7");
    EXPECT_FLOAT_EQ(popup->colour[2], 0.5f);
    EXPECT_FLOAT_EQ(popup->pulse, 0.25f);
    // A heal of another kind is a number of its own, green with a plus.
    hud.ShowDamageNumber(-5.0f, hero->GetHandle(), 0, true, false, 0, false, false);
    ASSERT_EQ(hud.GetPopupCount(), 2);
    EXPECT_STREQ(hud.GetPopupAt(1)->text, "+5");
    EXPECT_FLOAT_EQ(hud.GetPopupAt(1)->colour[0], 0.6f);

    // Two popups in one column are pushed 0.7 line heights apart when drawn.
    hud.Reset();
    const float at[3] = {hero->GetOrigin().x, hero->GetOrigin().y, hero->GetOrigin().z};
    const float grey[3] = {0.9f, 0.9f, 0.9f};
    ASSERT_TRUE(hud.AddScorePopup("one", at, grey, 1.0f, true));
    ASSERT_TRUE(hud.AddScorePopup("two", at, grey, 1.0f, true));
    hud.GetTextLayer()->Clear();
    hud.DrawScorePopups(0.01f);
    const CProcText* line = hud.GetTextLayer()->GetLine(0);
    ASSERT_EQ(line->GetStringCount(), 2);
    const int32_t d = int32_t(0.7f * GetFontMgr().MeasureTextHeight(0, 1.0f));
    const SProcTextEntry* first = line->GetString(0);
    const SProcTextEntry* second = line->GetString(1);
    ASSERT_TRUE(first && second);
    EXPECT_GT(d, 0);
    // The spacing is laid in virtual units: on the screen (the entries' font pixels) the
    // two stand 0.7 line heights apart, whatever the display's lines.
    EXPECT_NEAR(std::abs(first->y - second->y), float(d), 3.0f) << "one of the two moved down";
}

// The letterbox bars of a cut scene are opaque black.
TEST_F(HudTest, TheCutScenesLetterboxBarsAreOpaqueBlack)
{
    CHud& hud = GetHud();
    const CDisplay& display = GetDisplay();
    hud.StartCutScene();
    hud.GetSheets().ClearLists();
    hud.Draw();
    int32_t bars = 0;
    const CProcHUD& list = hud.GetSheets().lists[0];
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const SProcRect* rect = list.GetRect(i);
        if (rect->x != display.GetScreenLeft() - 50.0f || rect->height != 100.0f) continue;
        ++bars;
        float rgba[4];
        rect->GetColor(rgba);
        EXPECT_EQ(rgba[3], 1.0f);
        EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0.0f);
    }
    EXPECT_EQ(bars, 2);
    hud.EndCutScene();
    hud.GetSheets().ClearLists();
}

TEST_F(HudTest, TheMessageComponentFadesMovesAndRaisesItsLines)
{
    CHud& hud = GetHud();
    CGame& game = GetGameObject();
    const float t0 = game.GetGameTime();
    CHudMessage message;
    message.Init(&hud);
    message.SetActive(true);
    message.SetLifetime(2.0f);
    EXPECT_FLOAT_EQ(message.endTime, t0 + 2.0f);
    EXPECT_TRUE(message.Update(t0 + 1.7f));
    EXPECT_FLOAT_EQ(message.fade, 1.0f);
    EXPECT_TRUE(message.Update(t0 + 1.85f));
    EXPECT_NEAR(message.fade, 0.5f, 0.01f);
    EXPECT_FALSE(message.Update(t0 + 2.0f)) << "ends at 2 s";
    // A lifetime of 0 or less is kept as it is: no end.
    message.SetLifetime(0.0f);
    EXPECT_FLOAT_EQ(message.endTime, 0.0f);
    // A target half a unit away is reached in one step.
    message.SetActive(true);
    message.m_vAnchor = {10.0f, 0.0f, 10.0f};
    message.targetPosition = {10.5f, 0.0f, 10.0f};
    message.Update(t0);
    EXPECT_FLOAT_EQ(message.m_vAnchor.x, 10.5f);
    EXPECT_FLOAT_EQ(message.targetPosition.x, 0.0f);
    // A centred three-line text is raised by two lines against a one-line text.
    CProcText* line = hud.GetTextLayer()->GetLine(0);
    message.font = 0;
    message.alignment = 1;
    std::snprintf(message.text, sizeof(message.text), "one");
    hud.GetTextLayer()->Clear();
    message.Draw();
    std::snprintf(message.text, sizeof(message.text), "one\ntwo");
    message.Draw();
    std::snprintf(message.text, sizeof(message.text), "one\ntwo\nthree");
    message.Draw();
    ASSERT_EQ(line->GetStringCount(), 3);
    const int32_t byOne = line->GetString(1)->y - line->GetString(0)->y;
    const int32_t byTwo = line->GetString(2)->y - line->GetString(0)->y;
    EXPECT_GT(byOne, 0);
    EXPECT_NEAR(float(byTwo), 2.0f * float(byOne), 1.0f) << "two extra lines raise it twice as far";
    // Time spent blocked is pushed back.
    message.SetLifetime(1.0f);
    const float end = message.endTime;
    message.ShiftTimes(0.5f);
    EXPECT_FLOAT_EQ(message.endTime, end + 0.5f);
    EXPECT_FLOAT_EQ(message.fadeStart, end + 0.2f);
}

TEST_F(HudTest, HeroFramesState)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    frames.ResetState();
    const float now = hud.GetGameTime();
    // A second count while one runs keeps its start.
    GetInventorySystem().SetMoney(0, 100);
    frames.StartTabCount(3, 50.0f);
    const SHudCounterTab& tab = frames.tabs[3];
    EXPECT_FLOAT_EQ(tab.startTime, now);
    EXPECT_FLOAT_EQ(tab.startValue, 50.0f);
    GetInventorySystem().SetMoney(0, 120);
    frames.StartTabCount(3, 20.0f);
    EXPECT_FLOAT_EQ(tab.startValue, 50.0f);
    char text[16];
    frames.FormatTabValue(tab, text, sizeof(text), 120.0f);
    EXPECT_STREQ(text, "120");
    SHudCounterTab timer;
    frames.FormatTabValue(timer, text, sizeof(text), 45.0f);
    EXPECT_STREQ(text, "~06 0:45");

    // A reward older than 3 s is 0 after the next update.
    frames.AddReward(25, 0);
    EXPECT_EQ(frames.heroes[2].reward, 25);
    frames.heroes[2].rewardTime = now - 3.5f;
    frames.Update(now);
    EXPECT_EQ(frames.heroes[2].reward, 0);

    // The zero vector as reference snaps a slot still at the origin.
    SHudSlot& slot = frames.slots[3];
    slot = SHudSlot();
    slot.target[0] = 40.0f;
    slot.target[2] = 30.0f;
    slot.target[3] = 0.5f;
    const SVec3 at = frames.GetSlotPosition(3, {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(at.x, 40.0f);
    EXPECT_FLOAT_EQ(slot.current[2], 30.0f);

    // No hero for the player: the origin, and no map is wanted.
    SVec3 anchor{1.0f, 1.0f, 1.0f};
    hud.GetFrameValue(anchor, 3);
    EXPECT_FLOAT_EQ(anchor.x + anchor.y + anchor.z, 0.0f);
    EXPECT_EQ(frames.heroes[3].inputMap.wanted, 0);

    // A target another panel shows for a dead hero still goes to this panel; for a live
    // one it stays there.
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    const uint32_t enemy = 12345;
    hud.SetFrameState(0, enemy, hero->GetHandle());
    hud.SetFrameState(1, enemy, 0);
    EXPECT_EQ(frames.targetPanels[1].target.GetTarget(), 0u);
    const float health = hero->GetHealth();
    hero->SetHealth(0.0f);
    hud.SetFrameState(1, enemy, 0);
    EXPECT_EQ(frames.targetPanels[1].target.GetTarget(), enemy);
    hero->SetHealth(health);
}
