// The widgets screen in the running game on the demo data: the volume bar follows
// "setincrement", the on/off text follows "set", pad presses move the head grid's cell,
// the scene's lights reach menu frame 1's light slots, the text box shows its first
// window with the down arrow, and the character stage of the demo hero wears its menu
// dress.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MenuScreensFixture.h"
#include "characters/CharacterRecord.h"
#include "fx/FxManagerImpl.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "game/session/GameObject.h"
#include "game/options/Options.h"
#include "gap/Window.h"
#include "render/ActorMotion.h"
#include "render/Playfield.h"
#include "render/UIExtension.h"
#include "ui/hud/ProcText.h"
#include "render/RigidAnim.h"
#include "render/UIFrame.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuWidgets.h"

using namespace Gap::Display;

namespace
{
class WidgetsGameTest : public MenuScreenGameTest
{
  protected:
    template <class T> static T* Item(CMenu* menu, const char* name)
    {
        return menu ? static_cast<T*>(menu->FindItem(name)) : nullptr;
    }
    // The rectangles the menu scene's nodes give the items (the scene's nodes carry no
    // sizes in the demo yet).
    static void Place(CMenuItem* item, int x, int y, int w, int h)
    {
        item->m_iX = int16_t(x);
        item->m_iY = int16_t(y);
        item->m_iWidth = int16_t(w);
        item->m_iHeight = int16_t(h);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // The interface light slots of the kind the engine recorded in the last frame ended.
    static std::vector<igSceneCall> LastFrameLights(int32_t type)
    {
        std::vector<igSceneCall> calls;
        igSceneCall c;
        for (int32_t i = 0; igGetSceneCall(kSceneLightSlot, i, c); ++i)
            if (c.m_frame + 1 == igGetSceneCallFrame() && c.m_type == type) calls.push_back(c);
        return calls;
    }
    // The write of lamp_a, the point light of radius 4, among them.
    static const igSceneCall* LampA(const std::vector<igSceneCall>& calls)
    {
        for (const igSceneCall& c : calls)
            if (c.m_values[9] == 0.125f) return &c;
        return nullptr;
    }
    // The recorded calls of the kind since the last clear.
    static std::vector<igSceneCall> Calls(igSceneCallKind kind)
    {
        std::vector<igSceneCall> calls;
        igSceneCall c;
        for (int32_t i = 0; igGetSceneCall(kind, i, c); ++i)
            calls.push_back(c);
        return calls;
    }
};
} // namespace

TEST_F(WidgetsGameTest, TheWidgetsScreenFollowsItsVariablesPadAndScene)
{
    CMenu* menu = OpenMenu("widgets");
    ASSERT_NE(menu, nullptr);
    auto* bar = Item<CMenuItemBar>(menu, "volume");
    auto* binary = Item<CMenuItemBinary>(menu, "subtitles");
    auto* heads = Item<CMenuItemListBoxModels>(menu, "heads");
    auto* about = Item<CMenuItemTextBox>(menu, "about");
    ASSERT_TRUE(bar && binary && heads && about);
    Place(bar, -200, -150, 200, 12);
    Place(about, 0, 100, 400, 60);
    about->UpdateRectFromModel();

    // The volume bar: 0.8 of its width, then wider after a step up.
    Frames(2);
    const float before = bar->GetDrawnWidth();
    EXPECT_NEAR(before, 160.0f, 0.5f);
    ASSERT_TRUE(Exec("setincrement musicvolume"));
    Frames(3);
    EXPECT_GT(bar->GetDrawnWidth(), before);

    // The on/off text follows its variable.
    ASSERT_TRUE(Exec("set subtitles 1"));
    Frames(3);
    EXPECT_STREQ(binary->GetText(), "Subtitles on");
    ASSERT_TRUE(Exec("set subtitles 0"));
    Frames(3);
    EXPECT_STREQ(binary->GetText(), "Subtitles off");

    // The head grid has the focus: right, then down, move its selected cell.
    ASSERT_EQ(menu->GetFocusItem(), heads);
    EXPECT_EQ(heads->GetSelectedColumn(), 0);
    Right();
    EXPECT_EQ(heads->GetSelectedColumn(), 1);
    Down();
    EXPECT_EQ(heads->GetSelectedIndex(), 1);
    char name[64];
    heads->GetSelectedName(name);
    EXPECT_STREQ(name, "locked") << "line 1, cell 1 is row 5";

    // The scene's lights as the engine recorded the slots written in the last frame: the
    // two point lights in two slots, the directional one.
    std::vector<igSceneCall> omni = LastFrameLights(igSceneCall::kLightOmni);
    ASSERT_EQ(omni.size(), 2u) << "lamp_a and lamp_b";
    EXPECT_NE(omni[0].m_index, omni[1].m_index);
    auto* lampA = Item<CMenuItemLight>(menu, "lamp_a");
    ASSERT_NE(lampA, nullptr);
    const igSceneCall* a = LampA(omni);
    ASSERT_NE(a, nullptr) << "radius 4 gives the attenuation (0, 0, 0.125)";
    EXPECT_EQ(a->m_index, lampA->GetLastSlot());
    // At the node lamp_a (x -100), moved as its frame snaps to half units.
    EXPECT_FLOAT_EQ(a->m_values[4], -100.5f) << "at the node lamp_a";
    EXPECT_FLOAT_EQ(a->m_values[0], 1.0f) << "its diffuse colour";
    const std::vector<igSceneCall> sun = LastFrameLights(igSceneCall::kLightDirectional);
    ASSERT_EQ(sun.size(), 1u);
    EXPECT_FLOAT_EQ(sun[0].m_values[0], 0.2f) << "its ambient colour";
    EXPECT_FLOAT_EQ(sun[0].m_values[11], 3.0f) << "an actor light";
    IPlayfield** frame = GetMenuMgr().GetUIFrame(1);
    IUIExtension* lights = frame && *frame ? (*frame)->GetUIExtension() : nullptr;
    ASSERT_NE(lights, nullptr);
    float held[IUIExtension::kOmniValues];
    lights->GetUIOmni(a->m_index, held);
    EXPECT_FLOAT_EQ(held[9], 0.125f) << "menu frame 1's light set holds what was written";

    // A hidden light writes no slot and darkens; shown again it brightens from there.
    lampA->SetHidden(true);
    for (int i = 0; i < 10; ++i)
    {
        Frame();
        omni = LastFrameLights(igSceneCall::kLightOmni);
        EXPECT_EQ(LampA(omni), nullptr) << "frame " << i << " while hidden";
        EXPECT_EQ(omni.size(), 1u) << "lamp_b goes on";
    }
    const float dim = lampA->GetCurrentColour()[0];
    EXPECT_LT(dim, 1.0f);
    lampA->SetHidden(false);
    Frame();
    a = LampA(omni = LastFrameLights(igSceneCall::kLightOmni));
    ASSERT_NE(a, nullptr) << "written again once shown";
    EXPECT_GT(a->m_values[0], dim);
    EXPECT_LT(a->m_values[0], 1.0f);

    // The text box: its first window of lines and its down arrow in menu frame 0.
    Frames(2);
    ASSERT_GT(about->GetVisibleLines(), 0);
    EXPECT_EQ(about->GetScrollLine(), 0);
    EXPECT_EQ(about->GetArrowFlags() & 2, 2) << "the down arrow";
    EXPECT_EQ(about->GetArrowFlags() & 1, 0) << "no up arrow at the top";
    bool first = false;
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
        first = first || std::strncmp(GetDrawnTextString(i)->text, "The road north", 14) == 0;
    EXPECT_TRUE(first) << "the first lines are drawn";
}

TEST_F(WidgetsGameTest, TheCharacterStageWearsTheHerosMenuDress)
{
    CMenu* menu = OpenMenu("widgets");
    auto* stage = Item<CMenuItemActorModel>(menu, "stage");
    ASSERT_NE(stage, nullptr);
    const SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    igClearSceneCalls();
    EXPECT_TRUE(stage->SetCharacter(tavi, -1));
    EXPECT_FALSE(stage->SetCharacter(tavi, -1)) << "already shown";
    ASSERT_NE(stage->GetActorModel(), nullptr);
    // The engine was told: every segment shown, segment 6 hidden, white.
    const std::string skin = stage->GetActorModel()->GetSceneName();
    bool all = false, six = false, white = false;
    for (const igSceneCall& c : Calls(kSceneSegment))
        if (skin == c.m_owner)
        {
            all = all || (std::string(c.m_detail) == "*" && !six);
            six = six || (c.m_index == 6 && c.m_type == 1);
        }
    for (const igSceneCall& c : Calls(kSceneColor))
        white = white || (skin == c.m_owner && c.m_values[0] == 1.0f && c.m_values[1] == 1.0f &&
                          c.m_values[2] == 1.0f);
    EXPECT_TRUE(all && six) << "all shown, then segment 6 hidden";
    EXPECT_TRUE(white);
    EXPECT_TRUE(stage->IsAttached());
    const CBoltOn* bolts = stage->GetBoltOns();
    EXPECT_TRUE(bolts[CBoltOn::SlotFromName("ebolton_autoanim")].IsAttached()) << "the menu-only banner";
    CModelActor* actor = stage->GetActorModel()->GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->IsSegmentHidden("hood")) << "the menu part";
    EXPECT_FALSE(actor->IsSegmentHidden("sheath_full")) << "not the weapon part";
    igClearSceneCalls();
    stage->PlayAnim("no_such_anim", 0.0f, 0.0f);
    EXPECT_STREQ(stage->GetAnimName(), "idle");
    const std::vector<igSceneCall> plays = Calls(kSceneAnimPlay);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0].m_type, igSceneCall::kPlayMotion);
    EXPECT_STREQ(plays[0].m_detail, "idle") << "the engine plays idle";
    EXPECT_FLOAT_EQ(plays[0].m_values[2], 0.0f) << "played directly, not blended in";
    EXPECT_GT(stage->GetAnimLength(), 0.0f);
    // A null record for a player's slot: nothing shown, true, and the slot holds the talents
    // of the player's hero again.
    GetGameObject().ChangeActivatingHero(1, handle_str<0>("odo"));
    CTalentSystem& talents = GetTalentSystem();
    EXPECT_EQ(talents.ReleaseSlot(9), 0) << "odo's record is not in use: its talents go";
    EXPECT_EQ(talents.CountCategoryTalents(9), 0);
    EXPECT_TRUE(stage->SetCharacter(nullptr, 9));
    EXPECT_EQ(stage->GetActorModel(), nullptr);
    const int32_t held = talents.CountCategoryTalents(9);
    EXPECT_GT(held, 0) << "slot 9's talents rebuilt";
    EXPECT_TRUE(talents.ApplyForSlot(9));
    EXPECT_EQ(talents.CountCategoryTalents(9), held) << "rebuilt, not added twice";
    // Slots outside the players' and a player without a hero rebuild nothing.
    EXPECT_FALSE(talents.ApplyForSlot(12));
    EXPECT_FALSE(talents.ApplyForSlot(11));
    EXPECT_TRUE(stage->SetCharacter(nullptr, 11));
    EXPECT_EQ(talents.CountCategoryTalents(11), 0);

    // Player 2's hero package is the one shown but its slot lost its talents: the skin is
    // applied again and brings them back.
    const SCharacterRecord* sela = GetCharacters().GetRecordByName("sela", -1);
    ASSERT_NE(sela, nullptr);
    char package[64] = {};
    ASSERT_TRUE(sela->BuildModelPath(package, int32_t(sizeof(package)), 2));
    GetGameObject().ChangeActivatingHero(2, handle_str<0>("sela"));
    GetGameObject().SetPlayerName(2, package);
    talents.UnloadCategory(10);
    EXPECT_TRUE(stage->SetCharacter(sela, 10));
    EXPECT_GT(talents.CountCategoryTalents(10), 0);
}

// The menu effect manager advances by the menu clock's step: the screen's lasting glow
// spawns its primitives in the running game, with no recorder in place of the manager.
TEST_F(WidgetsGameTest, TheMenuEffectsSpawnOnTheMenuClock)
{
    ASSERT_NE(OpenMenu("widgets"), nullptr);
    int32_t live = 0;
    for (int i = 0; i < 30 && live == 0; ++i)
    {
        Frame();
        live = GetMenuFxManagerImpl().CountLive();
    }
    EXPECT_GT(live, 0);
}

// The screen's "close" segment plays the animation of the screen's own scene backwards: a
// quarter of a second during which the scene is moved from its end to its start, frame by
// frame, the screen staying until the segment is done.
TEST_F(WidgetsGameTest, TheClosingPlaysTheScreensOwnSceneAnimationBackwards)
{
    // Opened over the main menu, the screen closes back to it.
    ASSERT_NE(OpenMenu("main"), nullptr);
    CMenu* menu = OpenMenu("widgets");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetFrame(0), nullptr);
    IRigidAnimCtrl* anim = menu->GetFrame(0)->GetAnimCtrl();
    EXPECT_NEAR(anim->GetDuration(), 0.25f, 1e-3f);
    ASSERT_TRUE(Exec("closemenu"));
    std::vector<float> times;
    bool done = false;
    for (int i = 0; i < 60 && !done && GetMenuMgr().IsLiveMenu("widgets"); ++i)
    {
        const SMenuSceneAnim* segment = menu->GetSceneAnimChannel(0);
        // The command runs in the frame after it is given.
        if (!segment && times.empty() && i < 2)
        {
            Frame();
            continue;
        }
        ASSERT_NE(segment, nullptr) << "the close segment";
        EXPECT_NEAR(GetSceneAnimDuration(menu, *segment), 0.25f, 1e-3f);
        times.push_back(anim->GetNormalizedTime(0.0f));
        done = IsMenuAnimDone(segment);
        Frame();
    }
    ASSERT_TRUE(done) << "the closing ended before its segment";
    // At 60 frames a second the closing takes fifteen frames.
    ASSERT_GE(times.size(), 8u);
    EXPECT_GT(times.front(), 0.5f);
    EXPECT_FLOAT_EQ(times.back(), 0.0f);
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
    EXPECT_GT(std::set<float>(times.begin(), times.end()).size(), 6u) << "the scene moves frame by frame";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("main"));
}
