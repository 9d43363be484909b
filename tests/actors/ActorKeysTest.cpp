// The definition keys: character, team, heaviness, pickups, weapon, leader and idle time.
#include "ActorTestSupport.h"
#include "characters/weapons/Weapons.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// The pointer leads to the record itself, not to a copy, so what a test writes through it reaches
// actors spawned afterwards and has to be put back.
SCharacterRecord* Record(const char* name)
{
    return GetCharacters().GetRecordByName(name, -1);
}
} // namespace

TEST_F(ActorCrowdTest, DefinitionKeysSetTheCharacterTeamAndPickups)
{
    // "character" decides the record when both keys are given, "name" serves when it stands alone,
    // and with neither key the actor gets "default". A "team" key replaces the team that
    // "ash_grunt" has without it, 30.
    const struct
    {
        std::map<std::string, std::string> m_keys;
        const char* m_pRecord;
        int32_t m_iTeam;
        int32_t m_iPickups;
    } cases[] = {
        {{{"character", "ash_warden"}, {"name", "ash_grunt"}}, "ash_warden", 30, 3},
        {{{"name", "ash_grunt"}}, "ash_grunt", 30, 3},
        {{}, "default", 28, 3},
        {{{"character", "ash_grunt"}, {"team", "Hero"}}, "ash_grunt", 29, 0}, // a hero never drops
        {{{"character", "ash_grunt"}, {"team", "neutral"}}, "ash_grunt", 28, 3},
        {{{"character", "ash_grunt"}, {"team", "altenemy"}, {"randompickups", "5"}}, "ash_grunt", 31, 5},
    };
    for (const auto& c : cases)
    {
        CActor* actor = Spawn(c.m_keys);
        ASSERT_NE(actor, nullptr);
        // Names the failing row, for example "ash_grunt team 29", since all rows run through the
        // same three checks.
        const std::string what = c.m_pRecord + std::string(" team ") + std::to_string(c.m_iTeam);
        EXPECT_EQ(actor->GetStatRecord(), Record(c.m_pRecord)) << what;
        EXPECT_EQ(actor->GetTeam(), c.m_iTeam) << what;
        EXPECT_EQ(actor->GetRandomPickups(), c.m_iPickups) << what;
    }
}

TEST_F(ActorTest, HeavinessComesFromTheRecordCappedAndRaisedForLargeCharacters)
{
    SCharacterRecord* grunt = Record("ash_grunt");
    ASSERT_NE(grunt, nullptr);
    // A copy by value, because the loop overwrites two fields of the record in place.
    const SCharacterRecord saved = *grunt;
    // 200 is capped to 3, and a large character's 1 is raised to 2. Only the rows that end at 3
    // lose the two flags, so 2 still leaves the actor unpushable.
    const struct
    {
        uint8_t m_uHeaviness;
        bool m_bLarge;
        uint8_t m_uExpected;
        bool m_bPushable;
    } cases[] = {{3, false, 3, true}, {200, false, 3, true}, {1, true, 2, false}, {1, false, 1, false}};
    for (const auto& c : cases)
    {
        // The record is changed before the spawn, because the new actor takes its heaviness from
        // it.
        grunt->m_uHeaviness = c.m_uHeaviness;
        // Built from the saved flags and not the current ones, so that the large bit of one row
        // does not carry over into the next.
        grunt->m_uFlagsA =
            uint8_t(c.m_bLarge ? (saved.m_uFlagsA | kFlagA_Large) : (saved.m_uFlagsA & ~kFlagA_Large));
        CActor* actor = Spawn({{"character", "ash_grunt"}, {"nopush", "true"}, {"nopickup", "true"}});
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetHeaviness(), c.m_uExpected) << int(c.m_uHeaviness);
        // Heaviness 3 clears "nopush" and "nopickup".
        EXPECT_EQ(actor->TestFlag(kFlagNoPush), !c.m_bPushable) << int(c.m_uHeaviness);
        EXPECT_EQ(actor->TestFlag(kFlagNoPickup), !c.m_bPushable) << int(c.m_uHeaviness);
    }
    // Without this, later spawns of "ash_grunt" would keep the last row's heaviness of 1.
    grunt->m_uHeaviness = saved.m_uHeaviness;
    grunt->m_uFlagsA = saved.m_uFlagsA;
}

TEST_F(ActorTest, WeaponLeaderAndIdleKeys)
{
    SCharacterRecord* grunt = Record("ash_grunt");
    ASSERT_NE(grunt, nullptr);
    const int32_t weapon = grunt->m_iWeapon;
    const int32_t gun = GetWeapons().FindWeapon("demo_gun");
    ASSERT_NE(gun, -1);
    // Both actors spawn while the record names the gun. The -1 of the second one therefore comes
    // from its "weapon" key and not from a record without a weapon.
    grunt->m_iWeapon = gun;
    CActor* armed = Spawn({{"character", "ash_grunt"}});
    CActor* bare = Spawn({{"character", "ash_grunt"}, {"weapon", "NONE"}});
    ASSERT_TRUE(armed && bare);
    EXPECT_EQ(armed->GetCurrentWeapon(), gun);
    EXPECT_EQ(bare->GetCurrentWeapon(), -1);
    grunt->m_iWeapon = weapon;

    // A flying leader without a powerup name draws among the first six at difficulty 0.
    const uint8_t flags = grunt->m_uFlagsA;
    grunt->m_uFlagsA = uint8_t(flags | kFlagA_CanFly);
    GetGameObject().SetDifficulty(0);
    // The powerup is drawn anew for each leader, so one spawn could land in range by luck; twelve
    // make a wrong range likely to show.
    for (int i = 0; i < 12; ++i)
    {
        CActor* leader = Spawn({{"character", "ash_grunt"}, {"leader", "true"}});
        ASSERT_NE(leader, nullptr);
        EXPECT_TRUE(leader->IsLeader());
        EXPECT_LE(leader->GetLeaderPowerupIndex(), 5);
        // One more than the 3 that an "ash_grunt" has without the leader key.
        EXPECT_EQ(leader->GetRandomPickups(), 4);
        EXPECT_FLOAT_EQ(leader->GetLeaderSizeFactor(), 1.28f);
        // Each goes again: the world holds 32 actors.
        GetWorld()->RemoveEntity(leader->GetHandle());
    }
    grunt->m_uFlagsA = flags;
    // Spawned with the record's own flags back in place. Index 12 lies outside the six of the draw
    // above, so it can only come from the key.
    CActor* named = Spawn({{"character", "ash_grunt"}, {"leader", "true"}, {"leaderpowerup", "LDR_2VULN"}});
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetLeaderPowerupIndex(), 12);
    // An unknown name and a null one are both refused and leave index 12 standing, while "none" is
    // a valid name that clears the powerup.
    EXPECT_FALSE(named->SetLeaderPowerup("no_such_powerup"));
    EXPECT_FALSE(named->SetLeaderPowerup(nullptr));
    EXPECT_EQ(named->GetLeaderPowerupIndex(), 12);
    EXPECT_TRUE(named->SetLeaderPowerup("none"));
    EXPECT_EQ(named->GetLeaderPowerupIndex(), CActor::kLeaderPowerupNone);

    // The next idle time lies 35 to 45 s ahead.
    for (int i = 0; i < 8; ++i)
    {
        // Read before the spawn, since the idle time is a point on the game clock: spawned at 10
        // s, the actor must get a value from 45 to 55.
        const float now = GetGameTime();
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        EXPECT_GE(actor->GetNextIdleTime() - now, 35.0f);
        EXPECT_LE(actor->GetNextIdleTime() - now, 45.0f);
        // Each goes again, so that the zone's actors and these leave room for the next.
        GetWorld()->RemoveEntity(actor->GetHandle());
    }
}
