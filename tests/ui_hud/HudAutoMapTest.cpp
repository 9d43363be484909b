// The HUD automap, the off-screen indicators, the overlay image and the team banners on the
// headless game: the marker list, the toggle's feedback, the pan's recentring, the arrow's
// edge placement, the overlay's screen cover and the banners' timing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "collision/Query.h"
#include "core/data/Strings.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "../game/GameFixture.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Loads a zone, waits until the hero can be played, and then drives the HUD's parts directly on
// the live game, reading their state back instead of looking at pixels. Zone() names the load
// command, so the derived fixture runs the same SetUp on another zone by overriding it. The tests
// work on objects reached through global getters such as GetHud() and GetCamera(), and several put
// back what they changed before they end. Time is passed in, stepped through the menu clock or
// advanced by Frame(), depending on the part under test.
class HudAutoMapTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Exec("builddefaultteam"));
        ASSERT_TRUE(Exec(Zone()));
        // Adding 8 skips the prefix "loadmap " and leaves the bare zone name, "demo_zone" here. An
        // override of Zone() must therefore keep exactly that prefix.
        ASSERT_TRUE(UntilZonePlaysWithHero(Zone() + 8));
        // A zone that starts black stays so until its script lifts the fade.
        GetHud().StartFade(0.0f, 0.0f, false);
        // The bound of 600 frames turns a fade that never lifts into a failed assertion that
        // prints the input block, not an endless loop.
        for (int32_t i = 0; i < 600 && !GetHud().IsPlayInputAllowed(); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetHud().IsPlayInputAllowed()) << GetHud().GetPlayInputBlock();
    }
    virtual const char* Zone() const { return "loadmap demo_zone"; }
};

class HudAutoMapNoDataTest : public HudAutoMapTest
{
  protected:
    // The tests on this fixture need a zone without automap data, which they assert first.
    const char* Zone() const override { return "loadmap demo_zone2"; }
};

float Length(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

TEST_F(HudAutoMapTest, OnlyTheFirst32MarkerEntitiesInQueryOrderAreListed)
{
    std::vector<uint32_t> order;
    CStaticQuery* query = CreateQueryOfType(&CGameEntity::s_factory, 0);
    ASSERT_NE(query, nullptr);
    // GetFirst() is used as a drain: each entity is removed before anything can skip it, since a
    // continue ahead of the removal would return the same entity forever.
    while (CEntity* entity = query->GetFirst())
    {
        query->CombineEntity(kQueryRemove, entity->GetHandle());
        auto* game = static_cast<CGameEntity*>(AsGameEntity(entity));
        if (!game || AsActor(entity)) continue;
        game->SetHintType(2);
        // A disabled entity classifies as kGlyphNone, so each one is enabled to make sure it
        // counts as a marker.
        if (!game->IsEnabled()) game->Enable();
        order.push_back(entity->GetHandle());
    }
    ReleaseQuery(query);
    // One entity more than the list holds is needed, or the cap would never be reached and the
    // count would prove nothing.
    ASSERT_GE(order.size(), 33u) << "the demo zone has enough objects to mark";
    CHudAutoMap& map = GetHud().GetAutoMap();
    map.RefreshMarkers();
    ASSERT_EQ(map.GetMarkerCount(), CHudAutoMap::kMarkers);
    for (int32_t i = 0; i < CHudAutoMap::kMarkers; ++i)
        EXPECT_EQ(map.GetMarker(i), order[size_t(i)]) << i;
    float colour[4];
    float size = 0.0f;
    EXPECT_EQ(CHudAutoMap::ClassifyMarker(GetEntity(order[0]), colour, size), CHudAutoMap::kGlyphObjective);
    EXPECT_FLOAT_EQ(size, 1.0f);
    // A disabled objective has no marker.
    static_cast<CGameEntity*>(AsGameEntity(GetEntity(order[0])))->Disable();
    EXPECT_EQ(CHudAutoMap::ClassifyMarker(GetEntity(order[0]), colour, size), CHudAutoMap::kGlyphNone);
}

TEST_F(HudAutoMapTest, ThePanStaysWhileHeldAndRecentresAsTheHeroMovesAgainstIt)
{
    CHudAutoMap& map = GetHud().GetAutoMap();
    CAutoMap& grid = GetAutoMap();
    CActor* hero = GetPlayerHero(0);
    ASSERT_NE(hero, nullptr);
    const float now = GetHud().GetGameTime();
    // Held without the stick: the offset stays, whatever the hero does.
    grid.SetPanOffset({300.0f, 0.0f, 0.0f});
    hero->SetVelocity({0.0f, 0.0f, 0.0f});
    SAutoMapInput hold;
    // held is a bit mask indexed by action number, so the pan action is one shifted bit.
    hold.held = 1u << CHudAutoMap::kPanAction;
    map.Step(now, hold);
    EXPECT_FLOAT_EQ(grid.GetPanOffset()->x, 300.0f);
    struct SCase
    {
        const char* what;
        SVec3 pan, velocity;
        bool decays;
    };
    // With the pan at (300, 0, 0), the sign of pan · velocity tells the moving cases apart: 300 *
    // 100 is positive and stays, sideways gives 0 and stays, 300 * -100 is negative and decays.
    // Standing also gives 0 yet decays, and the 2000 pan decays although the hero walks towards
    // it.
    const SCase cases[] = {
        {"walking towards the panned view", {300.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, false},
        {"walking sideways", {300.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, false},
        {"standing", {300.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
        {"walking against it", {300.0f, 0.0f, 0.0f}, {-100.0f, 10.0f, 0.0f}, true},
        {"panned more than R away", {2000.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, true},
    };
    for (const SCase& c : cases)
    {
        grid.SetPanOffset(c.pan);
        hero->SetVelocity(c.velocity);
        SAutoMapInput release;
        release.dt = 1.0f / 30.0f;
        // The same time goes into every step, so the 1/30 s in dt is the only elapsed time a case
        // supplies.
        map.Step(now, release);
        const float after = Length(*grid.GetPanOffset());
        if (c.decays)
            EXPECT_LT(after, Length(c.pan)) << c.what;
        else
            EXPECT_FLOAT_EQ(after, Length(c.pan)) << c.what;
        // Cases that recentre and cases that do not share one map, so the flag must follow the
        // latest step and not stick from an earlier one.
        EXPECT_EQ(map.IsRecentring(), c.decays) << c.what;
    }
    hero->SetVelocity({0.0f, 0.0f, 0.0f});
    grid.SetPanOffset({0.0f, 0.0f, 0.0f});
}

TEST_F(HudAutoMapTest, TheZoneWithAMapDrawsItAndTogglesWithAClick)
{
    CHudAutoMap& map = GetHud().GetAutoMap();
    ASSERT_TRUE(GetHud().HasAutoMapData());
    EXPECT_EQ(map.GetMode(), 1u);
    EXPECT_TRUE(map.IsActive());
    GetHud().ToggleAutoMap();
    EXPECT_EQ(map.GetMode(), 0u);
    EXPECT_FALSE(map.IsActive());
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 0);
    GetHud().ToggleAutoMap();
    EXPECT_EQ(map.GetMode(), 1u);
    EXPECT_TRUE(map.IsActive());
    // The large map goes off.
    map.SetMode(2);
    // Mode 2 goes to 0 and not to 1, so the toggle switches any shown map off, and only mode 0
    // leads back to the corner map.
    map.ToggleModeWithFeedback();
    EXPECT_EQ(map.GetMode(), 0u);
    map.SetMode(1);
}

TEST_F(HudAutoMapNoDataTest, AZoneWithoutAMapShowsOneNoMapMessageHoweverOftenToggled)
{
    CHudAutoMap& map = GetHud().GetAutoMap();
    EXPECT_FALSE(GetHud().HasAutoMapData());
    EXPECT_FALSE(map.IsActive()) << "no map without data";
    const char* text = GetStrings().Get(CHudAutoMap::kNoDataString);
    uint32_t expected = map.GetMode(), messages = 0;
    EXPECT_EQ(expected, 1u) << "the zone load asks for the corner map";
    for (int32_t i = 0; i < 4; ++i)
    {
        GetHud().ToggleAutoMap();
        // Mirrors the toggle: from 1 the four rounds expect 0, 1, 0, 1. The mode keeps switching
        // even though the map never becomes active.
        expected = expected == 1 ? 0 : 1;
        EXPECT_EQ(map.GetMode(), expected) << i;
        EXPECT_FALSE(map.IsActive()) << i;
        // The baseline is taken after the first toggle, which may add the message; the three later
        // toggles must leave the count alone.
        if (i == 0) messages = GetHud().GetMessageCount();
        EXPECT_EQ(GetHud().GetMessageCount(), messages) << "toggle " << i << " adds no message";
    }
    const CHudMessage* message = GetHud().FindMessageByText(text);
    ASSERT_NE(message, nullptr);
    // Comparing pointers shows that the lookup by text and the map's own id lead to the same
    // message object.
    EXPECT_EQ(GetHud().FindMessage(map.GetMessageId()), message) << "the one message, refreshed";
    EXPECT_NEAR(message->endTime - GetHud().GetGameTime(), 3.0f, 0.01f);
}

// ---- Off-screen indicators ----

TEST_F(HudAutoMapTest, TheArrowSitsAtTheEdgeTowardsTheTarget)
{
    const CDisplay& d = GetDisplay();
    // The y axis grows upwards: the top edge has the larger value, which is why the insets below
    // are top - 8 and bottom + 8.
    const float cx = d.GetScreenCenterX(), cy = d.GetScreenBottom() + (d.GetScreenTop() - d.GetScreenBottom()) * 0.5f;
    struct SCase
    {
        const char* what;
        float px, py;
        float x, y, angle, ox, oy;
    };
    // The target lies opposite the projected point: a point right of the centre means a
    // target to the left.
    const SCase cases[] = {
        {"left", cx + 100.0f, cy, d.GetSafeLeft() + 8.0f, cy, -kPi / 2.0f, 32.0f, -8.0f},
        {"right", cx - 100.0f, cy, d.GetSafeRight() - 8.0f, cy, kPi / 2.0f, -16.0f, -8.0f},
        {"top", cx, cy - 100.0f, cx, d.GetSafeTop() - 8.0f, 0.0f, 8.0f, -32.0f},
        {"bottom", cx, cy + 100.0f, cx, d.GetSafeBottom() + 8.0f, kPi, 8.0f, 16.0f},
        {"top left", cx + 100.0f, cy - 100.0f, d.GetSafeLeft() + 8.0f, d.GetSafeTop() - 8.0f, -kPi / 4.0f, 26.0f,
         -24.0f},
        {"bottom right", cx - 100.0f, cy + 100.0f, d.GetSafeRight() - 8.0f, d.GetSafeBottom() + 8.0f,
         3.0f * kPi / 4.0f, -8.0f, 10.0f},
    };
    for (const SCase& c : cases)
    {
        SOffscreenArrow arrow;
        ASSERT_TRUE(PlaceOffscreenArrow(c.px, c.py, arrow)) << c.what;
        EXPECT_NEAR(arrow.x, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(arrow.y, c.y, 1e-3f) << c.what;
        // Angles start at 0 for up and grow clockwise. For "top left" the point is (+100, -100)
        // from the centre, the target direction is (-100, +100), and the angle is -kPi / 4.
        // Straight down must come out as +kPi, because the comparison is signed.
        EXPECT_NEAR(arrow.angle, c.angle, 1e-5f) << c.what;
        // In the four straight cases the portrait offset lies 24 from (8, -8), on the side towards
        // the screen centre: left gives 8 + 24 = 32, top gives -8 - 24 = -32.
        EXPECT_FLOAT_EQ(arrow.portraitX, c.ox) << c.what;
        EXPECT_FLOAT_EQ(arrow.portraitY, c.oy) << c.what;
    }
    SOffscreenArrow none;
    EXPECT_FALSE(PlaceOffscreenArrow(cx, cy, none)) << "a target on the centre has no direction";
}

TEST_F(HudAutoMapTest, AnIndicatorFollowsItsTargetOnAndOffScreenAndByItsHealth)
{
    CActor* hero = GetPlayerHero(0);
    ASSERT_NE(hero, nullptr);
    CActor* foe = nullptr;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    ASSERT_NE(query, nullptr);
    while (CEntity* entity = query->GetFirst())
    {
        query->CombineEntity(kQueryRemove, entity->GetHandle());
        CActor* actor = AsActor(entity);
        if (!actor || actor == hero || !actor->GetStatRecord() || entity->GetTeam() != 30) continue;
        // Only the first match is kept, but the loop runs on until the query is empty.
        if (!foe) foe = actor;
    }
    ReleaseQuery(query);
    ASSERT_NE(foe, nullptr);
    CZephraCamera& camera = GetCamera();
    const SVec3 lookAt = *camera.GetReferencePoint();
    const SVec3 eye = *camera.GetEye();
    // Mirrors the look-at point through the eye: with the eye at -400 and the look-at point at 0
    // on one axis, the result is -800, as far behind the camera as the look-at point is in front.
    const SVec3 behind = VecOps::Add(eye, VecOps::Sub(eye, lookAt));
    CHudOffscreen indicator;
    indicator.Init(&GetHud());
    const float now = GetHud().GetGameTime();
    // Behind the camera: an arrow; walked onto the look-at point: off in the same update.
    foe->SetOrigin(behind);
    indicator.SetTarget(foe->GetHandle(), 1);
    indicator.Update(now);
    EXPECT_TRUE(indicator.IsActive());
    foe->SetOrigin(lookAt);
    indicator.SetTarget(foe->GetHandle(), 1);
    indicator.Update(now);
    EXPECT_FALSE(indicator.IsActive());
    // Health exactly 0 still shows one; below 0 none.
    foe->SetOrigin(behind);
    for (const float health : {0.0f, -1.0f})
    {
        foe->SetHealth(health, false);
        indicator.SetTarget(foe->GetHandle(), 1);
        indicator.Update(now);
        // The foe is behind the camera in both rounds, so health alone decides whether the
        // indicator shows.
        EXPECT_EQ(indicator.IsActive(), health == 0.0f) << health;
    }
    // Only the focus enemy gets a portrait; a new target releases it.
    const uint32_t focus = AIFocusTarget;
    AIFocusTarget = foe->GetHandle();
    // Clearing the target first means the foe is set anew, now with the focus already on it.
    indicator.SetTarget(0, 1);
    indicator.SetTarget(foe->GetHandle(), 1);
    EXPECT_NE(indicator.GetPortrait(), nullptr);
    indicator.SetTarget(hero->GetHandle(), 0);
    EXPECT_EQ(indicator.GetPortrait(), nullptr);
    AIFocusTarget = focus;
    indicator.Shutdown(false);
    // The health loop left the foe at -1, so it gets a positive health back.
    foe->SetHealth(100.0f, false);
}

// ---- Overlay image ----

TEST_F(HudAutoMapTest, TheOverlayCoversTheVisibleScreenAndAnEmptyNameOnlyHidesIt)
{
    CHud& hud = GetHud();
    const CDisplay& d = GetDisplay();
    hud.SetOverlayModelByName("textures/ui/demo_overlay", {-1.0f, -1.0f}, {-1.0f, -1.0f}, 0);
    CHudOverlay* overlay = hud.GetOverlay(0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->IsActive());
    EXPECT_NE(overlay->GetTexture(), 0u) << "the demo's overlay image";
    // Draw runs before the rectangle is read. Given -1 for both pairs, the overlay ends at the
    // left and top screen edges, with the display's half extents as its width and height.
    overlay->Draw();
    EXPECT_FLOAT_EQ(overlay->GetRect().x, d.GetScreenLeft());
    EXPECT_FLOAT_EQ(overlay->GetRect().y, d.GetScreenTop());
    EXPECT_FLOAT_EQ(overlay->GetRect().width, d.GetHalfWidth());
    EXPECT_FLOAT_EQ(overlay->GetRect().height, d.GetHalfHeight());
    IModel* model = overlay->GetModel();
    ASSERT_NE(model, nullptr);
    hud.SetOverlayModelByName("", {-1.0f, -1.0f}, {-1.0f, -1.0f}, 0);
    EXPECT_FALSE(overlay->IsActive());
    EXPECT_EQ(overlay->GetModel(), model) << "hidden, not released";
    // Only the component's own size call makes a negative width zero.
    overlay->SetSize(-5.0f, -1.0f);
    EXPECT_FLOAT_EQ(overlay->GetRect().width, 0.0f);
    EXPECT_FLOAT_EQ(overlay->GetRect().height, 0.0f);
    EXPECT_EQ(hud.GetOverlay(1), nullptr);
}

// ---- Team special-attack banners ----

TEST_F(HudAutoMapTest, BannersQueueSlideOutAndFollowTheSpecialAttack)
{
    CHudTeamVorkan& banners = GetHud().GetTeamVorkan();
    IMenuMgr& menus = GetMenuMgr();
    CGame& game = GetGameObject();
    CActor* hero = GetPlayerHero(0);
    ASSERT_NE(hero, nullptr);
    const uint32_t who = hero->GetHandle();
    banners.Clear();
    game.StartVorkanMode(1.0f, 30.0f);
    ASSERT_TRUE(game.IsStateFlag3());
    banners.Show(who, handle_str<3>("First"), handle_str<3>("a"));
    // Banners age by menu time, so the test moves them on without running frames.
    menus.AdvanceMenuTime(1.0f);
    banners.Show(who, handle_str<3>("Second"), handle_str<3>("b"));
    EXPECT_LE(banners.GetRemaining(0), 0.25f) << "the first leaves at once";
    EXPECT_FLOAT_EQ(banners.GetRemaining(1), 4.0f);
    banners.Show(who, handle_str<3>("Third"), handle_str<3>("c"));
    // The third banner pushes out "First", and the rest move down one index: "Second" is now 0 and
    // "Third" is 1.
    ASSERT_EQ(banners.GetCount(), 2);
    EXPECT_STREQ(banners.GetBanner(0)->title.c_str(), "Second") << "the oldest went first";
    EXPECT_STREQ(banners.GetBanner(1)->title.c_str(), "Third");
    EXPECT_NE(banners.GetBanner(1)->portrait, nullptr);
    // With the special attack running a banner runs its four seconds.
    for (int32_t i = 0; i < 39; ++i)
    {
        menus.AdvanceMenuTime(0.1f);
        banners.Draw();
    }
    EXPECT_TRUE(banners.IsActive());
    // After 39 * 0.1 = 3.9 s "Third" has about 0.1 s left. It is still found at index 1, so
    // "Second" keeps its place although its own time is up.
    EXPECT_GT(banners.GetRemaining(1), 0.0f);
    // This brings the total to 4.1 s, past the four seconds, and the next Draw empties the whole
    // list.
    menus.AdvanceMenuTime(0.2f);
    banners.Draw();
    EXPECT_FALSE(banners.IsActive());
    EXPECT_EQ(banners.GetCount(), 0);
    // Once it ends a new banner is on its way out within 0.25 s.
    game.EndVorkanMode();
    // The state flag may take some frames to clear after the end call, so the test waits for it,
    // for at most 120 frames.
    for (int32_t i = 0; i < 120 && game.IsStateFlag3(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(game.IsStateFlag3());
    banners.Clear();
    banners.Show(who, handle_str<3>("Late"), handle_str<3>(""));
    banners.Draw();
    EXPECT_LE(banners.GetRemaining(0), 0.25f);
    menus.AdvanceMenuTime(0.26f);
    banners.Draw();
    EXPECT_FALSE(banners.IsActive());
    // An entity without a character record never shows.
    game.StartVorkanMode(1.0f, 30.0f);
    // The special attack is running again here, so the banner's absence comes from the entity and
    // not from the mode.
    banners.Show(0, handle_str<3>("Nobody"), handle_str<3>(""));
    EXPECT_FLOAT_EQ(banners.GetRemaining(0), 0.0f);
    banners.Draw();
    EXPECT_FALSE(banners.IsActive());
    EXPECT_EQ(banners.GetCount(), 0);
    game.EndVorkanMode();
}
