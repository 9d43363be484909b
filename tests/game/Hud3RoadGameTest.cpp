// The third HUD road (screens_hud3.txt) played in the program from the start screen as
// `--input` plays it: the demo zone's corner map beside the fight at the start, the
// landing, which has no map, answering the pause menu's hero frames option, and the
// landing's watch bell, whose two camera magnets look down on the party from high over it
// and then past it toward a far mark. And the corner map on the brawler road
// (powerups2.txt): the brawler's sense curse on the lead marks the foes about him.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string TextOf(const CMenu* menu, const char* name)
{
    CMenuItem* item = menu ? menu->FindItem(name) : nullptr;
    return item && item->IsTextItem() ? static_cast<CMenuItemText*>(item)->GetText() : "";
}

// The HUD messages showing the text.
int32_t MessagesWithText(const CHud& hud, const std::string& text)
{
    int32_t n = 0;
    for (int32_t i = 0; const CHudMessage* message = hud.GetMessageAt(i); ++i)
        if (text == message->text) ++n;
    return n;
}

// The glyphs of the kind the corner map drew last.
int32_t DrawnGlyphs(const CHudAutoMap& map, uint16_t glyph)
{
    int32_t n = 0;
    for (int32_t i = 0; i < map.GetDrawnGlyphCount(); ++i)
        if (map.GetDrawnGlyph(i)->glyph == glyph) ++n;
    return n;
}

// The living foes of the zone.
int32_t LivingFoes()
{
    constexpr int32_t kFoeTeam = 30;
    IWorld* world = GetWorld();
    int32_t n = 0;
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(world->GetEntityByIndex(i));
            actor && actor->GetTeam() == kFoeTeam && actor->GetHealth() > 0.0f)
            ++n;
    return n;
}

class Hud3RoadGameTest : public StartingGameTest
{
};
} // namespace

// In the demo zone the corner map shows the party's ground and its markers. The landing has
// no map: nothing of a map is drawn there, and the pause menu's hero frames option, which
// still steps its setting (small to full and back), says so each time it is pressed, in one
// message the second press refreshes rather than a second one beside it.
// Back in play the lead walks to the watch bell by the south wall and rings it (X): no
// magnet takes the view before the bell's marks rise; the high mark's overhead magnet lifts
// the eye far above the party, looking steeply down at it; then the far mark's magnet turns
// the view to look past the party toward that mark by the west wall.
TEST_F(Hud3RoadGameTest, TheLandingWithoutAMapAnswersTheHeroFramesOptionAndItsBellTurnsTheView)
{
    const std::string noMap = GetStrings().Get(142);
    ASSERT_EQ(noMap, "No map of this area");
    int32_t mostDrawnInZone = 0, mostDrawnInLanding = 0;
    bool landingHadData = false;
    std::string labelBefore, labelAfterFirst, labelAfterSecond;
    uint32_t modeBefore = 99, modeAfterFirst = 99, modeAfterSecond = 99;
    int32_t shownAfterFirst = 0, mostShown = 0;
    std::vector<std::string> magnets;
    bool magnetBeforeMarks = false;
    float eyeHeightBefore = 0.0f, highestOverhead = 0.0f, steepestOverhead = 0.0f, towardFar = -1.0f;
    const auto look = [&](uint32_t frame)
    {
        CHud& hud = GetHud();
        const std::string zone = PlayingZone();
        const int32_t drawn = hud.GetAutoMap().GetDrawnGlyphCount();
        if (zone == "demo_zone" && drawn > mostDrawnInZone) mostDrawnInZone = drawn;
        if (zone != "demo_zone2") return;
        if (drawn > mostDrawnInLanding) mostDrawnInLanding = drawn;
        landingHadData = landingHadData || hud.HasAutoMapData();
        const CMenu* live = GetMenuMgr().GetLiveMenu();
        const bool pda = std::string(GetMenuMgr().GetLiveMenuName()) == "pda";
        const int32_t shown = MessagesWithText(hud, noMap);
        if (shown > mostShown) mostShown = shown;
        // The option is pressed at frames 6540 and 6700.
        if (pda && frame == 6530)
        {
            labelBefore = TextOf(live, "label_option04");
            modeBefore = hud.GetAutoMapMode();
        }
        if (pda && frame == 6690)
        {
            labelAfterFirst = TextOf(live, "label_option04");
            modeAfterFirst = hud.GetAutoMapMode();
            shownAfterFirst = shown;
        }
        if (pda && frame == 6850)
        {
            labelAfterSecond = TextOf(live, "label_option04");
            modeAfterSecond = hud.GetAutoMapMode();
        }
        // The bell is rung at frame 7130.
        CZephraCamera& camera = GetCamera();
        const CActor* lead = GetActor(GetGameObject().GetHero(0));
        IWorld* world = GetWorld();
        if (!lead || !world) return;
        const SVec3 eye = *camera.GetEye(), at = lead->GetOrigin();
        if (frame == 7120) eyeHeightBefore = eye.z - at.z;
        const CEntity* high = world->FindEntityByName("watch_high_mark");
        const CEntity* far = world->FindEntityByName("watch_far_mark");
        constexpr int32_t kMagnetMode = 9;
        if (camera.GetMode() != kMagnetMode) return;
        const CEntity* magnet = GetEntity(camera.GetCurrentMagnet());
        const std::string name = magnet ? magnet->GetName().c_str() : "";
        if (name.rfind("watch_bell", 0) != 0) return;
        if (!high) magnetBeforeMarks = true;
        if (magnets.empty() || magnets.back() != name) magnets.push_back(name);
        SVec3 forward, right, up;
        camera.GetPosition(forward, right, up);
        if (name == "watch_bell_overhead")
        {
            highestOverhead = std::fmax(highestOverhead, eye.z - at.z);
            steepestOverhead = std::fmax(steepestOverhead, -forward.z);
        }
        if (name == "watch_bell_toward" && far)
        {
            // How closely the view's heading points from the lead toward the far mark.
            const float fx = forward.x, fy = forward.y, fl = std::hypot(fx, fy);
            const float dx = far->GetOrigin().x - at.x, dy = far->GetOrigin().y - at.y, dl = std::hypot(dx, dy);
            if (fl > 0.0f && dl > 0.0f) towardFar = (fx * dx + fy * dy) / (fl * dl);
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud3.txt", look));
    EXPECT_GT(mostDrawnInZone, 0) << "the demo zone's corner map drew no marker";
    EXPECT_FALSE(landingHadData);
    EXPECT_EQ(mostDrawnInLanding, 0) << "a map was drawn in the landing, which has none";
    EXPECT_EQ(modeBefore, 1u);
    EXPECT_EQ(labelBefore, "Hero frames: small");
    EXPECT_EQ(modeAfterFirst, 0u);
    EXPECT_EQ(labelAfterFirst, "Hero frames: full");
    EXPECT_EQ(shownAfterFirst, 1) << "the first press did not say that the landing has no map";
    EXPECT_EQ(modeAfterSecond, 1u);
    EXPECT_EQ(labelAfterSecond, "Hero frames: small");
    EXPECT_EQ(mostShown, 1) << "the second press added a message instead of refreshing the first";
    // The watch bell.
    EXPECT_FALSE(magnetBeforeMarks) << "a bell magnet took the view before its mark rose";
    EXPECT_EQ(magnets, (std::vector<std::string>{"watch_bell_overhead", "watch_bell_toward"}))
        << "the overhead magnet first, then the one that looks toward the far mark";
    EXPECT_GT(eyeHeightBefore, 0.0f);
    EXPECT_GT(highestOverhead, eyeHeightBefore + 250.0f) << "the overhead view is not lifted above the follow view";
    EXPECT_GT(steepestOverhead, std::sin(1.3089969f) - 0.01f) << "the overhead view looks down at 75 degrees or more";
    EXPECT_GT(towardFar, 0.97f) << "the view does not look past the lead toward the far mark";
}

// The brawler's curses on the lead who steps in beside it include a sense of foes for five
// seconds: while it lasts the corner map marks the living foes around him with the sense
// glyph (never more marks than foes live), and before it and once it has run out none.
TEST_F(Hud3RoadGameTest, TheBrawlersSenseCurseMarksTheFoesOnTheCornerMap)
{
    constexpr uint16_t kSenseGlyph = CHudAutoMap::kGlyphSense;
    uint32_t senseFrom = 0, senseTo = 0;
    int32_t mostMarks = 0, marksWithoutSense = 0, marksOverFoes = 0;
    const auto look = [&](uint32_t frame)
    {
        if (PlayingZone() != "demo_zone") return;
        CHud& hud = GetHud();
        const int32_t marks = DrawnGlyphs(hud.GetAutoMap(), kSenseGlyph);
        if (hud.GetSenseMode())
        {
            if (!senseFrom) senseFrom = frame;
            senseTo = frame;
            if (marks > mostMarks) mostMarks = marks;
            if (marks > LivingFoes()) ++marksOverFoes;
        }
        else if (marks > 0)
            ++marksWithoutSense;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "powerups2.txt", look));
    ASSERT_GT(senseFrom, 0u) << "the brawler's sense curse never reached the lead";
    EXPECT_NEAR((senseTo - senseFrom) / 120.0f, 5.0f, 0.25f) << "the sense lasts its five seconds";
    EXPECT_GE(mostMarks, 3) << "the corner map marked no foes while the lead sensed them";
    EXPECT_EQ(marksOverFoes, 0) << "more sense marks than living foes";
    EXPECT_EQ(marksWithoutSense, 0) << "sense marks without the sense";
}
