// The zone map object: zone keys of the "world" definition and their defaults, the
// physical constants, flags, combat locks and the forms of a zone name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "app/Client.h"
#include "entities/EntityDefinitions.h"
#include "game/map/Map.h"
#include "render/ResourceCaches.h"
#include "game/session/GameObject.h"

namespace
{
using Keys = std::map<std::string, std::string>;

// A "world" definition holding the given keys as texts.
class CFakeWorldDef final : public IEntityDef
{
  public:
    explicit CFakeWorldDef(std::map<std::string, std::string> keys) : m_keys(std::move(keys)) {}
    const char* GetName() const override { return "world"; }
    // The text belongs to m_keys, so the pointer must not be used after the definition is gone.
    const char* ReadString(SDefKey key, const char* def) const override
    {
        const std::string* v = Find(key.c_str());
        return v ? v->c_str() : def;
    }
    // A missing key leaves out as it was, so a default that the caller set beforehand survives.
    // The other readers follow the same rule. Text that is no number reads as 0 but still counts
    // as found.
    bool ReadInt(SDefKey key, int32_t& out) const override
    {
        const std::string* v = Find(key.c_str());
        if (v) out = std::atoi(v->c_str());
        return v != nullptr;
    }
    bool ReadShort(SDefKey, int16_t&) const override { return false; }
    bool ReadFloat(SDefKey key, float& out) const override
    {
        const std::string* v = Find(key.c_str());
        if (v) out = std::strtof(v->c_str(), nullptr);
        return v != nullptr;
    }
    // The case of the letters does not matter, so "TRUE" is true. Other text reads as false and
    // still reports the key as found.
    bool ReadBool(SDefKey key, bool& out) const override
    {
        const std::string* v = Find(key.c_str());
        if (v) out = strcasecmp(v->c_str(), "true") == 0;
        return v != nullptr;
    }
    bool ReadBoolDefault(SDefKey key, bool def) const override
    {
        // Starting from def makes a missing key return the default, since ReadBool does not touch
        // its output then.
        bool out = def;
        GetBool(key, out);
        return out;
    }
    bool ReadVec3(SDefKey key, float& x, float& y, float& z) const override
    {
        const std::string* v = Find(key.c_str());
        // With fewer than three numbers in the text the remaining coordinates keep their old
        // values.
        if (v) std::sscanf(v->c_str(), "%f %f %f", &x, &y, &z);
        return v != nullptr;
    }
    bool ReadFlagBit(SDefKey, int, SEntityFlags&) const override { return false; }
    uint32_t GetPoolId() const override { return 0; }

  private:
    // An empty text counts as a missing key. Key names are compared exactly, including case. The
    // pointer refers into m_keys.
    const std::string* Find(const char* key) const
    {
        auto it = m_keys.find(key);
        return it == m_keys.end() || it->second.empty() ? nullptr : &it->second;
    }
    std::map<std::string, std::string> m_keys;
};

class MapKeys : public ::testing::Test
{
  protected:
    CMap map;
    // The game object is shared by all tests, while the map is new for each. A test that sets a
    // special mode must therefore clear it again.
    CGame& game = GetGameObject();
    // Stands for the bounds already computed for the zone. ReadZoneKeys changes both arrays in
    // place where the extent keys say so.
    float boundsMin[3] = {-500, -600, -70};
    float boundsMax[3] = {500, 600, 90};
};
} // namespace

TEST_F(MapKeys, AZoneWithoutAWorldDefinitionKeepsEveryDefault)
{
    EXPECT_TRUE(map.IsZoneCombatLocked()); // until the first zone's keys are read
    // Set before the read, so the check below proves that reading clears the flag and does not
    // merely leave a new map alone.
    map.SetAstral(true);
    // A null definition is allowed. The zone script then comes back as an empty string, not as
    // null.
    EXPECT_STREQ(map.ReadZoneKeys(nullptr, boundsMin, boundsMax, CGame::kNoFloor), "");
    EXPECT_FLOAT_EQ(map.GetGravityVector()[2], -1300.0f);
    // The vector points down with a negative z, while the strength is its positive length.
    EXPECT_FLOAT_EQ(map.GetGravityStrength(), 1300.0f);
    EXPECT_FLOAT_EQ(map.GetAirFriction(), 0.0f);
    EXPECT_FLOAT_EQ(map.GetMapCellSize()[1], 120.0f);
    EXPECT_FALSE(map.IsAstral() || map.IsCold() || map.IsUnderwater() || map.IsNoSave() ||
                 map.IsStartBlack());
    EXPECT_FALSE(map.IsZoneCombatLocked());
    EXPECT_EQ(map.GetLevel(), -1);
    EXPECT_FLOAT_EQ(game.GetPartyLightRadius(), 230.0f);
    // Neither a killz key nor a floor is given, so the height stays at a value far below the zone.
    EXPECT_FLOAT_EQ(game.GetReviveValue(), -1e30f);
    EXPECT_FLOAT_EQ(boundsMin[2], -70.0f);
}

TEST_F(MapKeys, UnderwaterWithoutGravityGivesTheUnderwaterPhysics)
{
    // One pair in nested braces can be read in more than one way, so the map type is written out.
    // The longer lists below do without it.
    CFakeWorldDef world(Keys{{"underwater", "true"}});
    map.ReadZoneKeys(&world, boundsMin, boundsMax, CGame::kNoFloor);
    EXPECT_TRUE(map.IsUnderwater());
    EXPECT_FLOAT_EQ(map.GetGravityVector()[2], -400.0f);
    EXPECT_FLOAT_EQ(map.GetAirFriction(), 3.0f);

    CFakeWorldDef withGravity({{"underwater", "true"}, {"gravity", "0 0 -900"}});
    map.ReadZoneKeys(&withGravity, boundsMin, boundsMax, CGame::kNoFloor);
    // The zone's own gravity wins over the underwater value of -400, but the friction still comes
    // from being under water.
    EXPECT_FLOAT_EQ(map.GetGravityVector()[2], -900.0f);
    EXPECT_FLOAT_EQ(map.GetAirFriction(), 3.0f);

    // Turning the underwater physics off restores the normal constants and not the zone's own: the
    // strength becomes 1300, although the key gave 900.
    map.ApplyUnderwaterPhysics(false);
    EXPECT_FLOAT_EQ(map.GetGravityStrength(), 1300.0f);
    EXPECT_FLOAT_EQ(map.GetAirFriction(), 0.0f);
}

TEST_F(MapKeys, ZoneKeysReadBackAsGiven)
{
    CFakeWorldDef world({{"killz", "-250"},
                         {"extent_min", "-100 -200 0"},
                         {"extent_max", "100 200 300"},
                         {"mapcellsize", "64 64 32"},
                         {"astral", "true"},
                         {"cold", "TRUE"},
                         {"startblack", "true"},
                         {"air_friction", "1.5"},
                         {"nosave", "true"},
                         {"level", "12"},
                         {"act", "3"},
                         {"zonescript", "act3/intro"},
                         {"soundfile", "act3_music"},
                         {"partylight", "0.5 0.4 0.3"},
                         {"partylightradius", "150"},
                         {"next_gen_partylightradius", "180"},
                         {"boss_partylight", "1 0 0"},
                         {"combatlocked", "true"}});
    EXPECT_STREQ(map.ReadZoneKeys(&world, boundsMin, boundsMax, CGame::kNoFloor), "act3/intro");
    // The killz key does not stay in the map; it becomes the revive value of the game object.
    EXPECT_FLOAT_EQ(game.GetReviveValue(), -250.0f);
    EXPECT_FLOAT_EQ(boundsMin[0], -100.0f);
    EXPECT_FLOAT_EQ(boundsMin[2], -70.0f); // z of 0 keeps the computed bound
    EXPECT_FLOAT_EQ(boundsMax[2], 300.0f);
    EXPECT_FLOAT_EQ(map.GetMapCellSize()[2], 32.0f);
    EXPECT_TRUE(map.IsAstral() && map.IsCold() && map.IsStartBlack() && map.IsNoSave());
    EXPECT_FALSE(map.IsUnderwater());
    EXPECT_FLOAT_EQ(map.GetAirFriction(), 1.5f);
    EXPECT_EQ(map.GetLevel(), 12);
    int32_t level = 0;
    // The level is returned only to a caller that passes a pointer. With null the answer is -1,
    // even though the zone has level 12.
    EXPECT_EQ(map.GetEffectiveLevel(&level), 12);
    EXPECT_EQ(map.GetEffectiveLevel(nullptr), -1);
    EXPECT_STREQ(map.GetSoundFile(), "act3_music");
    EXPECT_FLOAT_EQ(game.GetPartyLightColor().g, 0.4f);
    // Both radius keys are present, and the next_gen one wins: 180, not 150.
    EXPECT_FLOAT_EQ(game.GetPartyLightRadius(), 180.0f);
    EXPECT_FLOAT_EQ(game.GetPartyLightRadiusScale(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetBossPartyLightColor().r, 1.0f);
    EXPECT_FLOAT_EQ(game.GetSmoothingMark(), -1.0f);
    EXPECT_TRUE(map.IsZoneCombatLocked());
    // The lock from the zone key is one of the things that make the general query true; the
    // pitfall mode is another.
    EXPECT_TRUE(map.IsCombatLocked());
    EXPECT_EQ(game.GetCurrentAct(), 3);

    // A zone restored from a save keeps its act.
    CFakeWorldDef act5(Keys{{"act", "5"}});
    // The restored state must be set before the keys are read, because the act is taken or skipped
    // during the read.
    map.SetState(CMap::kRestored, true);
    map.ReadZoneKeys(&act5, boundsMin, boundsMax, CGame::kNoFloor);
    EXPECT_EQ(game.GetCurrentAct(), 3);
    // The second definition has no combatlocked key, so the lock of the zone before does not carry
    // over.
    EXPECT_FALSE(map.IsCombatLocked());
}

TEST_F(MapKeys, ThePitfallModeLocksCombat)
{
    // A new map starts locked. Reading a zone without keys opens it, so that the effect of the
    // mode can be seen.
    map.ReadZoneKeys(nullptr, boundsMin, boundsMax, CGame::kNoFloor);
    EXPECT_FALSE(map.IsCombatLocked());
    // The mode is given as the hash of its name, and 0 means no special mode.
    game.SetSpecialMode(handle_str<0>("pitfall").value());
    EXPECT_TRUE(map.IsCombatLocked());
    game.SetSpecialMode(0);
    EXPECT_FALSE(map.IsCombatLocked());
}

TEST_F(MapKeys, TheBrainsQueriesFollowTheCombatLocks)
{
    struct SCase
    {
        const char* m_pszName;
        // The zone key case sets the script lock too. Compared with the script lock case it
        // differs in the key alone, which shows that halting follows the key, while targeting and
        // attacks are forbidden by either lock or by the mode.
        bool m_bZoneKey, m_bScriptLock, m_bPitfall;
        bool m_bForbids, m_bHalts;
    } cases[] = {
        {"open zone", false, false, false, false, false},
        {"zone key", true, true, false, true, true},
        {"script lock", false, true, false, true, false},
        {"pitfall mode", false, false, true, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Reading without a definition drops the zone-key lock left by the case before. The locks
        // are therefore set after this line, or the read would undo the first of them.
        map.ReadZoneKeys(nullptr, boundsMin, boundsMax, CGame::kNoFloor);
        if (c.m_bZoneKey) map.SetZoneCombatLocked(true);
        if (c.m_bScriptLock) map.LockCombat(true);
        // Set in each round, to 0 where the case does not want it, so the mode cannot leak into
        // the next case.
        game.SetSpecialMode(c.m_bPitfall ? handle_str<0>("pitfall").value() : 0u);
        EXPECT_EQ(map.ForbidsTargeting(), c.m_bForbids);
        EXPECT_EQ(map.ForbidsAttacks(), c.m_bForbids);
        EXPECT_EQ(map.IsQuietZone(), c.m_bForbids);
        EXPECT_EQ(map.IsHaltZone(), c.m_bHalts);
    }
    game.SetSpecialMode(0);
}

// The zone-flag query reads the zone state byte, never the zone's own flags: the zone-key
// lock is bit 5 (the no-save flag's bit in the other byte), under water is not bit 3.
TEST_F(MapKeys, TheZoneFlagsAreTheZoneStateBits)
{
    EXPECT_TRUE(map.IsZoneFlag(5)); // locked until the first zone's keys are read
    // These keys set flags of the zone itself. The false results for bits 3 and 4 below show that
    // the query does not look at them.
    CFakeWorldDef world({{"underwater", "true"}, {"nosave", "true"}, {"startblack", "true"}});
    map.ReadZoneKeys(&world, boundsMin, boundsMax, CGame::kNoFloor);
    ASSERT_TRUE(map.IsUnderwater());
    EXPECT_FALSE(map.IsZoneFlag(3));
    EXPECT_FALSE(map.IsZoneFlag(4));
    // No combatlocked key was given, so both sides are false here; the next two lines check the
    // locked state.
    EXPECT_EQ(map.IsZoneFlag(5), map.IsZoneCombatLocked());
    map.SetZoneCombatLocked(true);
    EXPECT_TRUE(map.IsZoneFlag(5));
    map.SetFirstMissionStart(true);
    EXPECT_TRUE(map.IsZoneFlag(3));
    map.SetState(CMap::kZoneActive, true);
    EXPECT_TRUE(map.IsZoneFlag(4));
    // A byte has bits 0 to 7. Indices on either side of that range must answer false.
    EXPECT_FALSE(map.IsZoneFlag(-1) || map.IsZoneFlag(8));
}

TEST_F(MapKeys, ACheckpointRecoveryLoadsAsARestoreAndTheMusicStepOnlyKeepsTheScreenAlive)
{
    EXPECT_FALSE(map.IsRestoredFromSave());
    // A checkpoint recovery counts as a restore without any save being loaded, and the answer goes
    // back to false with the flag.
    map.SetCheckpointRecover(true);
    EXPECT_TRUE(map.IsRestoredFromSave());
    map.SetCheckpointRecover(false);
    EXPECT_FALSE(map.IsRestoredFromSave());

    class CFrameCount final : public IClient
    {
      public:
        void RenderFrame(int) override { ++m_iFrames; }
        int32_t m_iFrames = 0;
    } client;
    SetClient(&client);
    // Setting the music draws exactly one frame through the client, even when there is no music to
    // play.
    map.SetMusic(nullptr, 0, -1.0f);
    EXPECT_EQ(client.m_iFrames, 1);
    // The client is a local object, so it must be taken out before the test ends.
    SetClient(nullptr);
    map.SetMusic(nullptr, 0, -1.0f); // no client: nothing drawn, no crash
}

TEST_F(MapKeys, ZoneNameForms)
{
    // The prefix "maps/" is added when it is missing. The folder is the path without its last
    // part, and the display name here is the last part of that folder with a capital: "Town", not
    // "Square".
    EXPECT_STREQ(map.DeriveZoneNames("act1/town/square"), "maps/act1/town/square");
    EXPECT_STREQ(map.GetZoneFolder(), "maps/act1/town");
    EXPECT_STREQ(map.GetZoneDisplayName(), "Town");
    EXPECT_STREQ(map.GetZoneMotionKey(), "");

    // A name that already has the prefix does not get a second one.
    EXPECT_STREQ(map.DeriveZoneNames("maps/act2/dock"), "maps/act2/dock");
    EXPECT_STREQ(map.GetZoneFolder(), "maps/act2");

    EXPECT_STREQ(map.DeriveZoneNames("arena"), "maps/arena");
    // Without a folder of its own the zone gets an empty one, not "maps", and the display name
    // comes from the zone name itself.
    EXPECT_STREQ(map.GetZoneFolder(), "");
    EXPECT_STREQ(map.GetZoneDisplayName(), "Arena");

    // The motion key stays only when the zone's motion set is cached.
    GetAnimMotionCache().AddMotion("zone_arena", 12);
    map.DeriveZoneNames("arena");
    EXPECT_STREQ(map.GetZoneMotionKey(), "zone_arena");
    GetAnimMotionCache().ReleaseGroup(12);
    map.DeriveZoneNames("arena");
    EXPECT_STREQ(map.GetZoneMotionKey(), "");

    map.SetZoneToLoad("act1/town");
    // Setting a new zone moves the current name into the previous one. An empty name is accepted
    // too and clears the current zone.
    map.SetZoneToLoad("act1/keep");
    EXPECT_STREQ(map.GetZoneName(), "act1/keep");
    EXPECT_STREQ(map.GetPreviousZoneName(), "act1/town");
    map.SetZoneToLoad("");
    EXPECT_STREQ(map.GetZoneName(), "");
}
