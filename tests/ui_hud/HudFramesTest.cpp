// The hero frames' drawing, the target panels, the input maps, the combo announcement and
// the button prompts, on the headless game with the party of a new game. Each draws into
// the HUD's sheets, whose rectangle lists the tests read before the next frame takes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityBits.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "../game/GameFixture.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/StatCache.h"

namespace
{
class HudFramesTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        for (int32_t i = 0; i < 600 && !GetHud().IsPlayInputAllowed(); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetHud().IsPlayInputAllowed());
        m_pHero = nullptr;
        for (int32_t i = 0; i < GetGameObject().GetHeroCount() && !m_pHero; ++i)
            if (CActor* a = GetActor(GetGameObject().GetHero(i)); a && !a->IsAiControlled()) m_pHero = a;
        ASSERT_NE(m_pHero, nullptr);
        GetHud().GetSheets().ClearLists();
    }
    // The rectangles of a glyph queued on sheet 1 since the lists were cleared.
    static int32_t Count(uint16_t glyph)
    {
        int32_t n = 0;
        for (int32_t i = 0; const SProcRect* r = GetHud().GetSheets().lists[1].GetRect(i); ++i)
            n += r->coordIndex == glyph;
        return n;
    }
    // The n-th rectangle of a glyph, null when there are fewer.
    static const SProcRect* Find(uint16_t glyph, int32_t n = 0, int32_t sheet = 1)
    {
        for (int32_t i = 0; const SProcRect* r = GetHud().GetSheets().lists[sheet].GetRect(i); ++i)
            if (r->coordIndex == glyph && n-- == 0) return r;
        return nullptr;
    }
    // The first ring of the glyph in the colour.
    static const SProcRect* FindArc(uint16_t glyph, uint32_t colour)
    {
        for (int32_t i = 0; const SProcRect* r = GetHud().GetSheets().lists[1].GetRect(i); ++i)
            if (r->coordIndex == glyph && r->kind == SProcRect::kRing && r->colour == colour) return r;
        return nullptr;
    }
    static uint32_t Colour41()
    {
        return PackColor(*reinterpret_cast<const float(*)[4]>(GetMenuMgr().GetColor(41, 1, 1)));
    }
    static int32_t Strings(int32_t line) { return GetHud().GetTextLayer()->GetLine(line)->GetStringCount(); }
    static bool HasString(const char* text)
    {
        for (int32_t line = 0; line < CTextLayer::kLines; ++line)
            for (int32_t i = 0;
                 const SProcTextEntry* e = GetHud().GetTextLayer()->GetLine(line)->GetString(i); ++i)
                if (std::strcmp(e->text, text) == 0) return true;
        return false;
    }
    static void SetFlag34(CEntity* e, bool on)
    {
        SEntityFlags flags = e->GetFlags();
        on ? flags.Set(34) : flags.Clear(34);
        e->SetFlagWords(flags);
    }
    CActor* m_pHero = nullptr;
};
} // namespace

TEST_F(HudFramesTest, AHeroFrameShowsHealthEnergyAndDeath)
{
    CHudFrames& frames = GetHud().GetFrames();
    const SVec3 p{100.0f, 0.0f, 100.0f};
    frames.DrawHeroFrame(0, m_pHero, p, 0.0f, false, true, false);
    EXPECT_EQ(Count(77), 1) << "the frame background";
    EXPECT_EQ(Count(78), 1) << "the pointer";
    const SProcRect* health = FindArc(93, Colour41());
    ASSERT_NE(health, nullptr);
    EXPECT_LT(health->startAngle, health->endAngle) << "a live hero's health fills the arc";
    EXPECT_EQ(Count(5), 0) << "no death shade";

    // Dead and not undying: no health, no energy, the shade and the dark red mark.
    const float life = m_pHero->GetHealth();
    m_pHero->SetHealth(0.0f);
    GetHud().GetSheets().ClearLists();
    frames.DrawHeroFrame(0, m_pHero, p, 0.0f, false, true, false);
    health = FindArc(93, Colour41());
    const SProcRect* energy = FindArc(94, Colour41());
    ASSERT_TRUE(health && energy);
    EXPECT_FLOAT_EQ(health->startAngle, health->endAngle);
    EXPECT_FLOAT_EQ(energy->startAngle, energy->endAngle);
    EXPECT_EQ(Count(5), 1) << "the death shade";
    const SProcRect* mark = Find(3);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, PackColor(0.33f, 0.0f, 0.0f, 1.0f));
    m_pHero->SetHealth(life);

    // A hero wielding an actor shows the weapon's health on arc 95 in place of its energy;
    // a spent weapon gives the energy arc back.
    const float back[4] = {1.0f, 1.0f, 1.0f, 0.25f};
    struct SWield
    {
        float current, maximum;
        uint16_t shown, hidden;
    };
    for (const SWield& c : {SWield{30.0f, 60.0f, 95, 94}, SWield{0.0f, 60.0f, 94, 95}})
    {
        SCOPED_TRACE(c.current);
        m_pHero->SetHeldEntity(m_pHero->GetHandle());
        m_pHero->SetWieldedWeaponHealth(c.current, c.maximum);
        GetHud().GetSheets().ClearLists();
        frames.DrawHeroFrame(0, m_pHero, p, 0.0f, false, true, false);
        const SProcRect* fill = FindArc(c.shown, Colour41());
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(FindArc(c.hidden, Colour41()), nullptr);
        if (c.shown == 95)
        {
            EXPECT_NEAR(fill->endAngle - fill->startAngle, -0.5f * (1.9634954f - 0.008726646f), 1e-3f)
                << "half the weapon's health, filled from the outer end";
            EXPECT_NE(FindArc(95, PackColor(back)), nullptr) << "the white background";
        }
    }
    m_pHero->SetHeldEntity(0);
    m_pHero->SetWieldedWeaponHealth(0.0f, 0.0f);
}

TEST_F(HudFramesTest, TheCrossCollapsesForOneHeroAndShowsItsHeadModel)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    CGame& game = GetGameObject();
    ASSERT_GE(game.GetHeroCount(), 2) << "a new game brings a party";
    frames.Draw();
    EXPECT_EQ(Count(97), 1) << "the direction arrow of a party";

    // One hero in the list: every cross offset is zero and no arrow is drawn.
    uint32_t party[CGame::kPlayers];
    const int32_t count = game.GetHeroCount();
    for (int32_t i = 0; i < count; ++i)
        party[i] = game.GetHero(i);
    game.ClearHeroes();
    game.AddHero(m_pHero->GetHandle());
    hud.GetSheets().ClearLists();
    frames.Draw();
    EXPECT_EQ(Count(97), 0);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(frames.slots[17 - i].target[k], 0.0f) << "player slot " << i;
    const int32_t slot = m_pHero->GetPlayerIndex();
    ASSERT_GE(slot, 0);
    EXPECT_NE(static_cast<IModel*>(frames.heroes[slot].headModel), nullptr)
        << "the hero's head hangs in the frame";
    game.ClearHeroes();
    for (int32_t i = 0; i < count; ++i)
        game.AddHero(party[i]);
}

TEST_F(HudFramesTest, CoopCornersTakeFollowersAndCountDownTheRespawn)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    CGame& game = GetGameObject();
    const int32_t slot = m_pHero->GetPlayerIndex();
    ASSERT_EQ(slot, 0);
    // An actor in the hero list that plays no player's character takes the first corner
    // that drew nothing.
    CActor* follower =
        AsActor(SpawnEntity("ash_warden_foe", "hud_follower", m_pHero->GetOrigin(), {0, 0, 0}, -1));
    ASSERT_NE(follower, nullptr);
    ASSERT_LT(game.FindPlayerByName(follower->GetStatRecord()->m_name.c_str()), 0);
    uint32_t party[CGame::kPlayers];
    const int32_t count = game.GetHeroCount();
    for (int32_t i = 0; i < count; ++i)
        party[i] = game.GetHero(i);
    game.ClearHeroes();
    game.AddHero(m_pHero->GetHandle());
    game.AddHero(follower->GetHandle());
    frames.DrawCoop();
    game.ClearHeroes();
    for (int32_t i = 0; i < count; ++i)
        game.AddHero(party[i]);
    ASSERT_EQ(Count(77), 2) << "the player's corner and the follower's";
    const SVec3 corner = frames.GetCoopCorner(1);
    const SProcRect* second = Find(77, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->x + second->width / 2.0f, corner.x, 0.01f) << "the first empty corner";
    follower->Kill();

    // Co-op play with the hero down and 0.2 s of its respawn time left shows "1".
    const int32_t device = GetMultiplayer().DeviceOfPlayer(slot);
    ASSERT_GE(device, 0);
    game.PlayerJoinTimer(device);
    // The timer counts game time, which stood still through the opening movie.
    ASSERT_TRUE(RunUntil(GameSeconds() + game.GetPlayerFloat(device) - 0.2f - hud.GetGameTime()));
    const float left = game.GetPlayerFloat(device) - hud.GetGameTime();
    ASSERT_GT(left, 0.0f);
    ASSERT_LT(left, 0.25f);
    game.SetCoopMode(true);
    const float life = m_pHero->GetHealth();
    m_pHero->SetHealth(0.0f);
    hud.GetTextLayer()->Clear();
    hud.GetSheets().ClearLists();
    frames.DrawCoop();
    EXPECT_TRUE(HasString("1"));
    EXPECT_EQ(Count(34), 0) << "no downed marker while the countdown runs";
    m_pHero->SetHealth(life);
    game.SetCoopMode(false);
}

TEST_F(HudFramesTest, CounterTabsCountTheirGainAndUnfold)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    SHudCounterTab& tab = frames.tabs[3];
    GetInventorySystem().SetMoney(0, 100);
    // A gain of 5 counts for half a second, 10 or more for one; no gain shows at once.
    struct SCase
    {
        float gain, seconds;
    };
    for (const SCase& c : {SCase{5.0f, 0.5f}, SCase{10.0f, 1.0f}, SCase{40.0f, 1.0f}, SCase{0.0f, 0.0f}})
    {
        tab = SHudCounterTab();
        frames.InitCounterTabs();
        frames.StartTabCount(3, c.gain);
        float w = 0.0f, h = 0.0f;
        frames.DrawTab(3, {50.0f, 0.0f, 150.0f}, w, h);
        EXPECT_NEAR(tab.countEndTime - tab.startTime, c.seconds, 1e-4f) << "gain " << c.gain;
        if (c.gain == 0.0f)
        {
            EXPECT_FLOAT_EQ(tab.lastValue, 100.0f) << "the value itself, without counting";
        }
    }

    // In its first quarter second a tab is its icon pieces and cap only.
    tab = SHudCounterTab();
    frames.InitCounterTabs();
    frames.StartTabCount(3, 5.0f);
    hud.GetSheets().ClearLists();
    const int32_t strings = Strings(tab.textLine);
    float w = 0.0f, h = 0.0f;
    frames.DrawTab(3, {50.0f, 0.0f, 150.0f}, w, h);
    for (uint16_t glyph : {82, 84, 91, 100, 85})
        EXPECT_EQ(Count(glyph), 1) << "glyph " << glyph;
    for (uint16_t glyph : {86, 87, 88, 89})
        EXPECT_EQ(Count(glyph), 0) << "no body piece " << glyph;
    EXPECT_EQ(Strings(tab.textLine), strings) << "no value text yet";
}

TEST_F(HudFramesTest, TheOrderWheelMetersAndHealthBars)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    const int32_t slot = m_pHero->GetPlayerIndex();
    ASSERT_GE(slot, 0);
    SHudHeroRecord& record = frames.heroes[slot];
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The heroes' AI team forms on the brains' first thinks.
    for (int32_t i = 0; i < 600 && !GetAi().GetBrainTeam(m_pHero->GetBrain()); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_NE(GetAi().GetBrainTeam(m_pHero->GetBrain()), nullptr);
    // Closed: nothing, not even the mode entry.
    record.commandTime = 0.0f;
    record.commandHoldTime = 0.0f;
    EXPECT_FALSE(frames.DrawCommandWheel(m_pHero, slot, white, false));
    for (uint16_t glyph : {102, 100, 58, 59, 60, 61, 62})
        EXPECT_EQ(Count(glyph), 0) << "glyph " << glyph;
    // Held open: the three orders and the mode entry.
    record.commandHoldTime = 0.5f;
    ASSERT_TRUE(frames.DrawCommandWheel(m_pHero, slot, white, false)) << "a partner of the party is alive";
    EXPECT_EQ(Count(102), 4);

    // The mode entry shows what the team call would do: call the team back with nothing to
    // fight (58), go at a target (59); a mode order of the last 2 s shows instead. Asking
    // every frame starts no attack order.
    CEntity* stone = SpawnEntity("waystone", "wheel_stone", m_pHero->GetOrigin(), {0, 0, 0}, -1);
    ASSERT_NE(stone, nullptr);
    const uint32_t target = m_pHero->GetTarget();
    struct SMode
    {
        uint32_t target;
        int32_t command;
        uint16_t shown, hidden;
    };
    for (const SMode& c : {SMode{0, 0, 58, 59}, SMode{stone->GetHandle(), 0, 59, 58},
                           SMode{stone->GetHandle(), 1, 58, 59}, SMode{0, 2, 59, 58}})
    {
        m_pHero->SetTarget(c.target);
        record.command = c.command;
        record.commandTime = c.command ? hud.GetGameTime() : 0.0f;
        hud.GetSheets().ClearLists();
        for (int32_t frame = 0; frame < 3; ++frame)
            frames.DrawCommandWheel(m_pHero, slot, white, false);
        EXPECT_EQ(Count(c.shown), 3) << "target " << c.target << " order " << c.command;
        EXPECT_EQ(Count(c.hidden), 0) << "target " << c.target << " order " << c.command;
    }
    uint8_t kind = 0;
    EXPECT_FALSE(GetAi().GetTeamOrderFlag(m_pHero, kind)) << "the wheel holds no attack order";
    // The team call itself answers the same mode.
    m_pHero->SetTarget(stone->GetHandle());
    EXPECT_EQ(GetAi().ThinkForActor(m_pHero, true), kTeamCallAttack);
    m_pHero->SetTarget(target);
    record.command = 0;
    record.commandTime = 0.0f;
    record.commandHoldTime = 0.0f;

    // The overlay gauge: a frame at (186, 80) with its end icons; none below 0.
    hud.GetSheets().ClearLists();
    hud.SetOverlayLevel(-1.0f);
    frames.DrawOverlayMeter();
    EXPECT_EQ(Count(75), 0);
    hud.SetOverlayLevel(0.6f);
    frames.DrawOverlayMeter();
    EXPECT_EQ(Count(75), 1);
    EXPECT_EQ(Count(76), 1);
    const SProcRect* body = Find(89);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->x, 186.0f);
    EXPECT_FLOAT_EQ(body->width, 140.0f);
    hud.SetOverlayLevel(-1.0f);

    // Health bars only over entities marked with flag 34 that have a maximum health.
    struct SCase
    {
        bool flag;
        float maximum;
        bool bar;
    };
    const float maximum = m_pHero->GetMaxHealth();
    for (const SCase& c :
         {SCase{true, maximum, true}, SCase{false, maximum, false}, SCase{true, 0.0f, false}})
    {
        SetFlag34(m_pHero, c.flag);
        m_pHero->SetMaxHealth(c.maximum);
        hud.GetSheets().ClearLists();
        frames.DrawEntityHealthBars();
        EXPECT_EQ(Count(89) > 0, c.bar) << "flag " << c.flag << " maximum " << c.maximum;
    }
    m_pHero->SetMaxHealth(maximum);
    SetFlag34(m_pHero, false);
}

TEST_F(HudFramesTest, TargetPanelsShareTheLargeLayoutAndTrailLosses)
{
    CHud& hud = GetHud();
    CHudFrames& frames = hud.GetFrames();
    CActor* boss = AsActor(SpawnEntity("ash_warden_foe", "hud_warden", m_pHero->GetOrigin(), {0, 0, 0}, -1));
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->IsLeader());
    CActor* partner = nullptr;
    for (int32_t i = 0; i < GetGameObject().GetHeroCount() && !partner; ++i)
        if (CActor* a = GetActor(GetGameObject().GetHero(i)); a && a != m_pHero) partner = a;
    ASSERT_NE(partner, nullptr);
    m_pHero->SetTarget(boss->GetHandle());
    partner->SetTarget(boss->GetHandle());
    CHudTarget& first = frames.targetPanels[0].target;
    CHudTarget& second = frames.targetPanels[1].target;
    CHudTarget::s_uLargeTarget = 0;
    CHudTarget::s_pLargeOwner = nullptr;
    first.SetTarget(boss->GetHandle(), m_pHero->GetHandle());
    second.SetTarget(boss->GetHandle(), partner->GetHandle());
    first.m_vAnchor = second.m_vAnchor = {256.0f, 0.0f, 300.0f};
    first.Draw();
    second.Draw();
    EXPECT_TRUE(first.GetFlags() & CHudTarget::kLarge) << "the first to claim it shows it large";
    EXPECT_FALSE(second.GetFlags() & CHudTarget::kLarge) << "the other shows the small bar";

    // SetTarget with target 0 and the same source keeps the target.
    first.SetTarget(0, m_pHero->GetHandle());
    EXPECT_EQ(first.GetTarget(), boss->GetHandle());

    // A loss leaves a trail above the health; after healing there is none.
    boss->SetHealth(boss->GetMaxHealth() * 0.5f);
    first.Draw();
    EXPECT_GT(first.GetLastTrail(), 0.5f);
    boss->SetHealth(boss->GetMaxHealth());
    first.Draw();
    EXPECT_FLOAT_EQ(first.GetLastTrail(), 0.0f);

    // A target that dies hides the small bar at once; the large panel keeps its frame
    // while its portrait shows.
    boss->SetHealth(0.0f);
    second.Draw();
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(second.GetTarget(), 0u);
    hud.GetSheets().ClearLists();
    first.Draw();
    if (first.GetPortrait())
    {
        EXPECT_GT(Count(89), 0) << "the large panel's frame";
    }
}

// The target frame's marks: a blue pulse at or below the health at which the target's
// health trigger fires, pale while nothing can hurt the target; an unbreakable target is
// no longer shown as fought once its set time has passed, one hurt by none for a while is.
TEST_F(HudFramesTest, TheTargetFrameMarksLowHealthAndTargetsNothingHurts)
{
    CHud& hud = GetHud();
    CActor* boss = AsActor(SpawnEntity("ash_warden_foe", "mark_warden", m_pHero->GetOrigin(), {0, 0, 0}, -1));
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->GetStatCache()->lowHealthThreshold, 0.0f);
    uint32_t source = boss->GetHandle();
    ASSERT_TRUE(AddPowerup(boss, GetPowerupAllocation().FindPowerupDef("demo_boss_threshold"), nullptr,
                           source, 0, false, false, 0.0f));
    EXPECT_FLOAT_EQ(boss->GetStatCache()->lowHealthThreshold, 0.5f) << "the trigger's health fraction";

    // The fill's colour: plain red, blue, pale red.
    auto fillKind = []() -> char
    {
        const SProcRect* body = Find(89);
        if (!body) return '-';
        float c[4];
        UnpackColor(body->colour, c);
        if (c[1] < 0.02f && c[2] < 0.02f) return 'r';
        return c[2] > c[0] ? 'b' : 'p';
    };
    CHudTarget::s_uLargeTarget = 0;
    CHudTarget::s_pLargeOwner = nullptr;
    CHudTarget panel;
    panel.Init(&hud);
    panel.m_vAnchor = {256.0f, 0.0f, 300.0f};
    const float maximum = boss->GetMaxHealth();
    struct SMark
    {
        float health;
        uint8_t structure;
        float invulnerable;
        char fill;
        bool engaged;
    };
    for (const SMark& c :
         {SMark{0.8f, 0, 0.0f, 'r', true}, SMark{0.5f, 0, 0.0f, 'b', true}, SMark{0.8f, 0, -1.0f, 'p', true},
          SMark{0.8f, 0, 30.0f, 'p', true}, SMark{0.8f, 2, 0.0f, 'p', false}})
    {
        SCOPED_TRACE(testing::Message() << "health " << c.health << " structure " << int(c.structure)
                                        << " invulnerable " << c.invulnerable);
        boss->SetHealth(maximum * c.health);
        boss->SetStructure(c.structure);
        boss->SetInvulnerable(0.0f);
        boss->SetInvulnerable(c.invulnerable);
        EXPECT_EQ(boss->IsEngaged(), c.structure >= 2 || c.invulnerable != 0.0f);
        EXPECT_EQ(boss->IsTimerRunning(), c.invulnerable != 0.0f);
        m_pHero->SetTarget(boss->GetHandle());
        panel.SetTarget(boss->GetHandle(), m_pHero->GetHandle());
        // Past the quarter second after the target was set.
        for (int32_t i = 0; i < 40; ++i)
            ASSERT_TRUE(Frame());
        boss->SetHealth(maximum * c.health);
        m_pHero->SetTarget(boss->GetHandle());
        hud.GetSheets().ClearLists();
        panel.Draw();
        EXPECT_EQ(fillKind(), c.fill);
        EXPECT_EQ((panel.GetFlags() & CHudTarget::kEngaged) != 0, c.engaged);
    }
    boss->SetStructure(0);
    boss->SetInvulnerable(0.0f);
    panel.Shutdown(false);
    CHudTarget::s_uLargeTarget = 0;
    CHudTarget::s_pLargeOwner = nullptr;
}

TEST_F(HudFramesTest, InputMapFansChoicesAndHighlightsTheChosenSlot)
{
    CHudFrames& frames = GetHud().GetFrames();
    CHudInputMap& map = frames.heroes[0].inputMap;
    const int32_t fills = CHudInputMap::GetDirectionFills();
    map.Init(&GetHud());
    EXPECT_EQ(CHudInputMap::GetDirectionFills(), fills) << "a second Init fills nothing again";

    // Three choices fan out to the side of the screen centre.
    SPowerList three;
    three.m_iCount = 3;
    map.choices = three;
    for (float x : {100.0f, 400.0f})
        for (int32_t i = 5; i < 8; ++i)
        {
            const SVec3 offset = map.GetEntryOffset(i, {x, 0.0f, 200.0f}, 1.0f, nullptr);
            EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 60.0f, 1e-3f);
            EXPECT_EQ(offset.x > 0.0f, x < 256.0f) << "anchor " << x << " entry " << i;
        }
    const SVec3 up = map.GetEntryOffset(6, {100.0f, 0.0f, 200.0f}, 1.0f, nullptr);
    EXPECT_NEAR(up.z, 0.0f, 1e-3f) << "the middle choice straight out";

    // An entry without a node and without a power slot is not drawn.
    GetHud().GetSheets().ClearLists();
    map.SetEntry(6, 1, -1, nullptr, 1.0f, false, false);
    map.DrawEntry(6, {100.0f, 0.0f, 200.0f}, 1.0f, -1);
    EXPECT_EQ(GetHud().GetSheets().lists[1].GetCount(), 0);

    // A map off the widened screen keeps its state when nobody asks for it.
    map.SetActive(true);
    map.openTime = map.pingTime = -10.0f;
    map.m_vAnchor = {-50.0f, 0.0f, 200.0f};
    map.Update(GetHud().GetGameTime());
    EXPECT_TRUE(map.IsActive());
    map.m_vAnchor = {100.0f, 0.0f, 200.0f};
    map.player = -1;
    map.Update(GetHud().GetGameTime());
    EXPECT_FALSE(map.IsActive());

    // With the hero's own power as the choice, its slot is highlighted and drawn last.
    const int32_t player = m_pHero->GetPlayerIndex();
    CHudInputMap& own = frames.heroes[player].inputMap;
    SCharacterRecord* record = m_pHero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    int32_t slot = -1;
    for (int32_t s = 0; s < 4 && slot < 0; ++s)
        if (record->GetPowerName(s)[0] && m_pHero->FindNode(record->GetPowerName(s))) slot = s;
    ASSERT_GE(slot, 0) << "the demo hero holds a power";
    SPowerList chosen;
    chosen.m_aNames[0] = record->GetPowerName(slot);
    chosen.m_iCount = 1;
    own.player = player;
    own.ShowPowerChoices(&chosen);
    own.Update(GetHud().GetGameTime());
    ASSERT_EQ(own.highlight, slot) << "the hero's node has its handler";
    EXPECT_EQ(own.order, slot) << "the order row that draws the slot last";
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_EQ((own.entries[s + 1].flags & 2u) != 0, s != slot) << "slot " << s;
    EXPECT_TRUE(own.entries[5].flags & 1u) << "the choice is marked";
}

TEST_F(HudFramesTest, TheComboAnnouncement)
{
    CHud& hud = GetHud();
    CHudCombo& combo = hud.GetCombo();
    combo.Reset();
    CActor* partner = nullptr;
    for (int32_t i = 0; i < GetGameObject().GetHeroCount() && !partner; ++i)
        if (CActor* a = GetActor(GetGameObject().GetHero(i)); a && a != m_pHero) partner = a;
    ASSERT_NE(partner, nullptr);
    hud.ShowCombo(m_pHero->GetHandle(), partner->GetHandle(), 0, 12, "Tandem");
    ASSERT_TRUE(combo.IsActive());
    const float end = combo.endTime;
    // Kind 2 or an invalid handle leaves the running display as it is.
    hud.ShowCombo(m_pHero->GetHandle(), partner->GetHandle(), 2, 0, "Other");
    hud.ShowCombo(m_pHero->GetHandle(), 0x7FFFFF00u, 0, 0, "Other");
    EXPECT_TRUE(combo.IsActive());
    EXPECT_FLOAT_EQ(combo.endTime, end);
    EXPECT_STREQ(combo.nameA, "Tandem");

    // The title of each set of names, and the order in the languages that swap them.
    struct SCase
    {
        const char* a;
        const char* b;
        const char* language;
        uint32_t kind;
        const char* title;
    };
    char joined[128];
    snprintf(joined, sizeof(joined), "Rise %s Fall!", GetStrings().Get(3663));
    const SCase cases[] = {
        {"Fall", "Rise", "eng", 0, "Fall Rise!"}, {"Fall", "Rise", "fra", 0, joined},
        {"Fall", "Rise", "spa", 0, joined},       {"Fall", "Rise", "ita", 0, joined},
        {"Fall", "", "fra", 0, "Fall"},           {"", "Rise", "eng", 0, GetStrings().Get(143)},
        {"", "", "eng", 1, GetStrings().Get(144)}};
    for (const SCase& c : cases)
    {
        snprintf(combo.nameA, sizeof(combo.nameA), "%s", c.a);
        snprintf(combo.nameB, sizeof(combo.nameB), "%s", c.b);
        combo.kind = c.kind;
        char title[128];
        combo.FormatTitle(title, c.language);
        EXPECT_STREQ(title, c.title) << c.a << "/" << c.b << " in " << c.language;
    }

    // A short title still has a bar 212.5 wide and heads 85 from the centre.
    snprintf(combo.nameA, sizeof(combo.nameA), "Hi");
    combo.nameB[0] = 0;
    combo.kind = 0;
    EXPECT_FLOAT_EQ(combo.GetHalfWidth(), 85.0f);
    hud.GetSheets().ClearLists();
    combo.endTime = hud.GetGameTime() + 1.0f;
    combo.Draw();
    const SProcRect* left = Find(102, 0);
    const SProcRect* right = Find(102, 1);
    ASSERT_TRUE(left && right);
    EXPECT_NEAR((right->x + right->width / 2.0f) - (left->x + left->width / 2.0f), 170.0f, 1e-3f);
    EXPECT_TRUE(HasString("Hi"));
    EXPECT_TRUE(HasString((std::string("+12 ") + GetStrings().Get(132)).c_str()));

    // A menu opened during the display ends it for good.
    combo.endTime = hud.GetGameTime() + 1.5f;
    ASSERT_TRUE(Exec("openmenu pda"));
    for (int32_t i = 0; i < 30 && !hud.IsHidden(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(hud.IsHidden());
    EXPECT_FALSE(combo.IsActive());
    GetMenuMgr().CloseAllMenus();
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_LT(hud.GetGameTime(), combo.endTime) << "the display's time has not run out";
    EXPECT_FALSE(combo.IsActive()) << "it does not resume";
}

TEST_F(HudFramesTest, ButtonPromptsAndHints)
{
    CHud& hud = GetHud();
    // An AI-controlled hero gets no prompt; a player's hero does.
    CActor* partner = nullptr;
    for (int32_t i = 0; i < GetGameObject().GetHeroCount() && !partner; ++i)
        if (CActor* a = GetActor(GetGameObject().GetHero(i)); a && a->IsAiControlled()) partner = a;
    ASSERT_NE(partner, nullptr);
    hud.ShowActorPrompt(partner->GetHandle(), 4, 0, 1.0f, 0.0f);
    EXPECT_EQ(hud.GetSheets().lists[1].GetCount(), 0);
    hud.ShowActorPrompt(m_pHero->GetHandle(), 4, 0, 1.0f, 0.0f);
    EXPECT_EQ(Count(34), 1) << "ATTACK's plain glyph";
    EXPECT_EQ(Count(3), 1) << "its backing";

    // Style 7 (a hint without a player-control record) and a button of no prompt: nothing.
    hud.GetSheets().ClearLists();
    DrawButtonPrompt(hud, nullptr, 4, 7, 1.0f, false);
    DrawButtonPrompt(hud, nullptr, 7, 0, 1.0f, false);
    EXPECT_EQ(hud.GetSheets().lists[1].GetCount(), 0);

    // A large prompt over the hero takes its input map's place for the frame.
    CHudInputMap& map = hud.GetFrames().heroes[m_pHero->GetPlayerIndex()].inputMap;
    map.wanted = 0;
    DrawButtonPrompt(hud, m_pHero, 4, 0, 1.0f, true);
    EXPECT_EQ(map.wanted, 1);
    EXPECT_TRUE(map.IsShowing()) << "the map stays open";
    hud.GetSheets().ClearLists();
    map.SetActive(true);
    map.Render(1.0f, m_pHero->GetPlayerIndex());
    EXPECT_EQ(Count(102), 0) << "the map does not draw under the prompt";
    EXPECT_EQ(map.wanted, 0);

    // Style 1 at rate 1: the glyph blinks and the backing grows from 48 to 96 each 0.8 s;
    // style 2 blinks too over a fading square 0.7 of its size high.
    float smallest = 1000.0f, largest = 0.0f;
    bool released = false, pressed = false;
    const float start = GameSeconds();
    while (GameSeconds() < start + 0.9f)
    {
        hud.GetSheets().ClearLists();
        DrawButtonPrompt(hud, nullptr, 4, 1, 1.0f, false);
        const SProcRect* backing = Find(3);
        ASSERT_NE(backing, nullptr);
        smallest = backing->width < smallest ? backing->width : smallest;
        largest = backing->width > largest ? backing->width : largest;
        EXPECT_NEAR(backing->height, 0.85f * backing->width, 1e-3f);
        released = released || Count(39) == 1;
        pressed = pressed || Count(38) == 1;
        hud.GetSheets().ClearLists();
        DrawButtonPrompt(hud, nullptr, 4, 2, 0.5f, false);
        backing = Find(3);
        ASSERT_NE(backing, nullptr);
        EXPECT_NEAR(backing->height, 0.7f * backing->width, 1e-3f);
        EXPECT_EQ(Count(38) + Count(39), 1);
        ASSERT_TRUE(Frame());
    }
    EXPECT_GE(smallest, 48.0f);
    EXPECT_LT(smallest, 56.0f);
    EXPECT_LE(largest, 96.0f);
    EXPECT_GT(largest, 88.0f);
    EXPECT_TRUE(released && pressed);

    // A hint without an end time never runs out.
    CHudEvent hint;
    hint.Init(&hud);
    hint.endTime = 0.0f;
    EXPECT_TRUE(hint.Update(1.0e6f));
    hint.endTime = 1.0f;
    EXPECT_FALSE(hint.Update(2.0f));
}
