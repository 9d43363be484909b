// The combat-node handler registry (every keyword resolves to its own handler in the
// registration order, unknown names to "%default%") and the handler record tables.
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "entities/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
// The keywords in the order the registry must register them.
const char* const kExpectedOrder[kCombatNodeHandlerKeywords] = {
    "ch_idle",
    "ch_bored_loop",
    "ch_bored_generic",
    "ch_guard_decide",
    "ch_move",
    "ch_jump",
    "ch_move_jump",
    "ch_move_jump_land",
    "ch_tele_jump",
    "ch_jump_punch",
    "ch_jump_smash",
    "ch_jump_smash_release",
    "ch_jump_lift_attack",
    "ch_dive_kick_prep",
    "ch_dive_kick",
    "ch_teleport_stomp",
    "ch_teleport_frenzy_dash",
    "ch_teleport_dash_start",
    "ch_move_tele_land",
    "ch_strafe",
    "ch_spin",
    "ch_flying",
    "ch_skating",
    "ch_surfing",
    "ch_tavrin_surfing",
    "ch_bumper_move",
    "ch_bfg",
    "ch_bfgfire",
    "ch_bfgend",
    "ch_charge_move",
    "ch_jump_attack",
    "ch_fly_charge",
    "ch_fly_move",
    "ch_grab_hold_base",
    "ch_grab_hold",
    "ch_grab_throw_ally",
    "ch_restore_visible_on_interrupt",
    "ch_hold_smash",
    "ch_swim",
    "ch_move_swim",
    "ch_move_swim_land",
    "ch_swim_hold_smash",
    "ch_swim_charge",
    "ch_team_vorkan",
    "ch_lock_strafe",
    "ch_require_owner",
    "ch_grab_victim",
    "ch_grab_victim_no_break",
    "ch_thrown",
    "ch_thrown_land",
    "ch_thrown_getup",
    "ch_thrown_hit_wall",
    "ch_fastball",
    "ch_wall_lunge",
    "ch_pickup_grab",
    "ch_pickup",
    "ch_pickup_idle",
    "ch_pickup_walk",
    "ch_pickup_throw",
    "ch_popup",
    "ch_popup_land",
    "ch_air_spin",
    "ch_popup_attack",
    "ch_pain",
    "ch_trip",
    "ch_telekinesis",
    "ch_lockon",
    "ch_lockedon",
    "ch_constantbeam",
    "ch_vaskeldecide",
    "ch_vaskelboltons",
    "ch_vaskelmovingboltons",
    "ch_weapon_semi_auto",
    "ch_grenade",
    "ch_block",
    "ch_pushpull",
    "ch_pushpull_begin",
    "ch_pushpull_lockon",
    "ch_pushpull_moving",
    "ch_pushpull_end",
    "ch_pushpullbreakout_moving",
    "ch_push_moving",
    "ch_grivak_frenzy",
    "ch_grivak_lunge",
    "ch_ombral_fury",
    "ch_calvane_chain_lightning",
    "ch_button_tap_sequence",
    "ch_arlox_sling_forward",
    "ch_arlox_move_jump",
    "ch_arlox_web_zip",
    "ch_pellora_stick",
    "ch_twirl_stick_loop",
    "ch_twirl_stick_loop2",
    "ch_repeat_attack",
    "ch_climbing",
    "ch_lunge",
    "ch_brannoc_lightning",
    "ch_returning_projectile",
    "ch_stuck",
    "ch_cgidle",
    "ch_bounce_roll",
    "ch_bounce_dash",
    "ch_hold_leap",
    "ch_morwick_spinning_top",
    "ch_abort_node",
};

// The default handler sits right behind the keywords, at the index equal to their count. Indices
// outside the table, on either side, give null rather than the default.
TEST(CombatNodeHandlerRegistry, RegistersEveryKeywordInOrderThenTheDefault)
{
    for (int32_t i = 0; i < kCombatNodeHandlerKeywords; ++i)
        EXPECT_STREQ(GetCombatNodeHandlerName(i), kExpectedOrder[i]) << i;
    EXPECT_STREQ(GetCombatNodeHandlerName(kCombatNodeHandlerKeywords), "%default%");
    EXPECT_EQ(GetCombatNodeHandlerName(kCombatNodeHandlerEntries), nullptr);
    EXPECT_EQ(GetCombatNodeHandlerName(-1), nullptr);
    // The map is keyed by name, so a keyword registered twice would leave it smaller than the
    // number of entries.
    EXPECT_EQ(GetCombatNodeHandlerMap().size(), kCombatNodeHandlerEntries);
}

// Looks up each keyword by name and compares the result with the handler at its index, so the map
// and the ordered table must agree.
TEST(CombatNodeHandlerRegistry, EveryKeywordResolvesToItsOwnHandler)
{
    CCombatNodeHandler* fallback = GetCombatNodeHandler("%default%");
    ASSERT_NE(fallback, nullptr);
    // Lookup by name, by index and through the direct accessor must all lead to one object, since
    // callers may compare against any of them.
    EXPECT_EQ(fallback, GetCombatNodeHandlerAt(kCombatNodeHandlerKeywords));
    EXPECT_EQ(fallback, GetDefaultCombatNodeHandler());
    std::set<const CCombatNodeHandler*> seen;
    for (int32_t i = 0; i < kCombatNodeHandlerKeywords; ++i)
    {
        CCombatNodeHandler* handler = GetCombatNodeHandler(kExpectedOrder[i]);
        ASSERT_NE(handler, nullptr) << kExpectedOrder[i];
        EXPECT_EQ(handler, GetCombatNodeHandlerAt(i)) << kExpectedOrder[i];
        // A keyword that is not registered would quietly resolve to the default and still be
        // non-null, so this has to be checked separately.
        EXPECT_NE(handler, fallback) << kExpectedOrder[i];
        // The insertion reports false when the pointer is already in the set, which catches two
        // keywords sharing one handler object.
        EXPECT_TRUE(seen.insert(handler).second) << kExpectedOrder[i];
    }
}

TEST(CombatNodeHandlerRegistry, UnknownEmptyAndNullNamesGiveTheDefault)
{
    CCombatNodeHandler* fallback = GetCombatNodeHandlerAt(kCombatNodeHandlerKeywords);
    // Names must match exactly: a different case or a trailing space counts as unknown. Null is
    // accepted like any other unknown name, so callers get a usable handler without checking
    // first.
    for (const char* name :
         {"ch_no_such_handler", "", "CH_IDLE", "ch_idle ", static_cast<const char*>(nullptr)})
        EXPECT_EQ(GetCombatNodeHandler(name), fallback) << (name ? name : "(null)");
    // A lookup of an unknown name does not store it.
    EXPECT_TRUE(handle_str<0>::Find("ch_no_such_handler").empty());
}

// Reads the defaults through the "%default%" handler. Several calls pass null for the first
// argument, so these base versions must answer without looking at it.
TEST(CombatNodeHandlerRegistry, TheBaseAnswersItsDefaults)
{
    CCombatNodeHandler* base = GetCombatNodeHandler("%default%");
    uint32_t entity = 0;
    bool allowed = true;
    float scale = 1.0f;
    EXPECT_TRUE(base->CanUse(&entity));
    EXPECT_FALSE(base->OverrideInterrupt(nullptr, 3, &allowed));
    EXPECT_FALSE(base->GetShadowScale(nullptr, &scale));
    EXPECT_EQ(base->GetPromptKind(nullptr), 7);
    EXPECT_FALSE(base->IsGuardDecision());
}

// The zero default is what lets a test tell a new record from one it has marked.
struct SMark
{
    int32_t m_iValue = 0;
};

// Publishes a game whose clock the tests set by hand, because the tables stamp their records with
// its time. It is withdrawn in TearDown, before the member object goes away.
class CombatHandlerData : public ::testing::Test
{
  protected:
    void SetUp() override { PublishGame(&m_game); }
    void TearDown() override { PublishGame(nullptr); }

    // Hands out a record to `actor` at time `t` and marks it.
    template <class Table> void Touch(Table& table, uint32_t actor, float t, int32_t mark)
    {
        // The clock has to be set before Get, which stamps the record with the current time. A
        // mark of 0 leaves the stored value alone, so the call merely renews the stamp.
        m_game.m_fTime = t;
        SMark* record = table.Get(actor);
        ASSERT_NE(record, nullptr);
        if (mark) record->m_iValue = mark;
    }

    CRecordingGame m_game;
};

// Records are stamped on use, and a full table gives the slot with the oldest stamp to a new
// actor. Among equal stamps the one nearest the front goes.
TEST_F(CombatHandlerData, AFullTableEvictsTheLeastRecentlyUsedFrontFirst)
{
    TCombatHandlerData<SMark, 4> table(false);
    Touch(table, 1, 1.0f, 11);
    Touch(table, 2, 1.0f, 12);
    Touch(table, 3, 2.0f, 13);
    Touch(table, 4, 3.0f, 14);
    Touch(table, 1, 4.0f, 0); // refreshed: 2 is now the oldest (ties resolved to the front)
    // The stamps are now 4 for actor 1, 1 for actor 2, 2 for actor 3 and 3 for actor 4, so actor 2
    // makes room and the count stays at 4.
    Touch(table, 5, 5.0f, 15);
    EXPECT_EQ(table.GetCount(), 4);
    // Reading through Get also renews the stamp, so the order of these checks matters. Actors 1, 3
    // and 5 move to time 6 while 4 stays at 3, which makes 4 the next to go.
    m_game.m_fTime = 6.0f;
    EXPECT_EQ(table.Get(1)->m_iValue, 11);
    EXPECT_EQ(table.Get(3)->m_iValue, 13);
    EXPECT_EQ(table.Get(5)->m_iValue, 15);
    // The evicted actor gets a fresh default record, taking the place of 4 (oldest).
    EXPECT_EQ(table.Get(2)->m_iValue, 0);
    // All four stamps are now equal: the front entry (1) gives way, 5 stays.
    EXPECT_EQ(table.Get(4)->m_iValue, 0);
    EXPECT_EQ(table.Get(5)->m_iValue, 15);
}

// The refresh at time 3 makes actor 2, stamped 2, the older of the two, so actor 3 replaces it and
// 1 keeps its mark.
TEST_F(CombatHandlerData, TwoEntryTableAndRemove)
{
    TCombatHandlerData<SMark, 2> table(false);
    Touch(table, 1, 1.0f, 11);
    Touch(table, 2, 2.0f, 12);
    Touch(table, 1, 3.0f, 0);
    Touch(table, 3, 4.0f, 13); // evicts 2
    EXPECT_EQ(table.Get(1)->m_iValue, 11);
    table.Remove(1);
    // Removing an actor that has no record changes nothing: the count is 1 because of the removal
    // of actor 1 alone.
    table.Remove(99);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.Get(3)->m_iValue, 13);
    // After its removal actor 1 starts again with a default record; the earlier 11 must not
    // reappear.
    EXPECT_EQ(table.Get(1)->m_iValue, 0);
}

TEST_F(CombatHandlerData, TheFamiliesTablesRegisterInOrderAndClearTogether)
{
    CCombatHandlerDataSystem& system = GetCombatHandlerDataSystem();
    // At least eight, so further tables may follow the ones named here. It is an assertion because
    // the loop below relies on those indices.
    ASSERT_GE(system.GetTableCount(), 8);
    CCombatHandlerDataBase* const expected[8] = {&g_buttonTapData,
                                                 &g_grappleAttackerData,
                                                 &g_pushPullData,
                                                 &g_returningProjectileData,
                                                 &g_chainLightningData,
                                                 &g_telekinesisData,
                                                 &g_brannocChainLightningData,
                                                 &g_twirlStateData};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(system.GetTable(i), expected[i]) << i;

    // Three actors ask for a record but the count ends at 2, so this table holds two and the third
    // request has pushed one out.
    g_chainLightningData.Get(1);
    g_chainLightningData.Get(2);
    g_chainLightningData.Get(3);
    EXPECT_EQ(g_chainLightningData.GetCount(), 2);
    g_twirlStateData.Get(7);
    // Walk must keep the record of actor 7; ClearAll is the call that empties the tables, and it
    // does so for all eight.
    system.Walk();
    EXPECT_EQ(g_twirlStateData.GetCount(), 1);
    system.ClearAll();
    for (CCombatHandlerDataBase* table : expected)
        EXPECT_EQ(table->GetCount(), 0);
}

// The system has room for 12 tables. Registering one more is ignored without disturbing the
// others: index 11 still holds the twelfth table and index 12 gives null.
TEST(CombatHandlerDataSystem, IgnoresAThirteenthTable)
{
    // A local system, so the shared one that holds the real tables is not filled up by this test.
    CCombatHandlerDataSystem system;
    CCombatHandlerDataBase tables[13];
    for (auto& table : tables)
        system.Register(&table);
    EXPECT_EQ(system.GetTableCount(), 12);
    EXPECT_EQ(system.GetTable(11), &tables[11]);
    EXPECT_EQ(system.GetTable(12), nullptr);
}
} // namespace
