/*
 * Builds actors for the tests from a map of text keys, parsed on each read, and brings up the demo
 * zone they stand in. The typed readers return false and leave the output alone when a key is
 * missing, so the caller's default survives. SetUp has to finish before an actor is spawned.
 */
#include "ActorTestSupport.h"

#include <cstdlib>
#include <strings.h>

#include "entities/World.h"
#include "render/ActorMotion.h"

// An empty value counts as missing. The pointer returned is into the map, so it is good only while
// the definition lives.
const char* CTestDef::ReadString(SDefKey key, const char* def) const
{
    auto it = m_keys.find(key.c_str());
    return it == m_keys.end() || it->second.empty() ? def : it->second.c_str();
}

// Unlike ReadString, tells an empty value ("") from a missing key (null).
const char* CTestDef::ReadRawValue(SDefKey key) const
{
    auto it = m_keys.find(key.c_str());
    return it == m_keys.end() ? nullptr : it->second.c_str();
}

bool CTestDef::ReadInt(SDefKey key, int32_t& out) const
{
    const char* v = GetString(key, nullptr);
    if (!v) return false;
    // Text that is no number gives 0 and still counts as read; "12abc" gives 12.
    out = int32_t(std::strtol(v, nullptr, 10));
    return true;
}

bool CTestDef::ReadShort(SDefKey key, int16_t& out) const
{
    int32_t v = 0;
    if (!GetInt(key, v)) return false;
    // Clamps instead of wrapping: 40000 becomes 32767 and -40000 becomes -32767, so -32768 never
    // comes out.
    out = int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
    return true;
}

bool CTestDef::ReadFloat(SDefKey key, float& out) const
{
    const char* v = GetString(key, nullptr);
    if (!v) return false;
    out = std::strtof(v, nullptr);
    return true;
}

bool CTestDef::ReadBool(SDefKey key, bool& out) const
{
    const char* v = GetString(key, nullptr);
    if (!v) return false;
    // Only "true", in any case, is true; "1" or "yes" reads as false.
    out = strcasecmp(v, "true") == 0;
    return true;
}

bool CTestDef::ReadBoolDefault(SDefKey key, bool def) const
{
    bool v = def;
    GetBool(key, v);
    return v;
}

bool CTestDef::ReadVec3(SDefKey, float&, float&, float&) const
{
    return false;
}

bool CTestDef::ReadFlagBit(SDefKey key, int bit, SEntityFlags& flags) const
{
    bool v = false;
    if (!GetBool(key, v)) return false;
    // A key that is present but false clears the bit; a missing key leaves it as it was.
    flags.Assign(bit, v);
    return true;
}

void ActorTest::SetUp()
{
    GameTest::SetUp();
    ASSERT_TRUE(Frame());
    // Without its enemies the zone leaves the actor models to the test's own actors.
    ASSERT_TRUE(
        Exec(WithZoneEnemies() ? "loadmap demo_zone" : "zoneenemies 0;loadmap demo_zone;zoneenemies"));
    ASSERT_TRUE(Frame());
    // The heroes' motion set, which a hero's own package caches when the game makes the
    // hero; the heroes spawned here come straight from a definition.
    ASSERT_NE(GetAnimMotionCache().Load("hero_light", CAnimMotionCache::kPermanentGroup), nullptr);
}

CActor* ActorTest::SpawnNamed(const char* defName, std::map<std::string, std::string> keys)
{
    // The definition lasts only for this call, so pointers into its strings must not be kept.
    CTestDef def(defName, std::move(keys));
    return AsActor(CActor::s_factory.Create(defName, &def, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}));
}

CActor* ActorTest::Spawn(std::map<std::string, std::string> keys)
{
    CTestDef def(std::move(keys));
    return AsActor(CActor::s_factory.Create("test_actor", &def, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}));
}
