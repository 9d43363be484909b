// Actor tests run on the headless game with the demo zone loaded; actors are built from a
// small definition of keys written in the test.
#pragma once
#include <map>
#include <string>

#include "actors/Actor.h"
#include "entities/EntityDefinitions.h"
#include "game/GameFixture.h"

// A definition of the keys given, read as the zone definitions read theirs.
class CTestDef final : public IEntityDef
{
  public:
    CTestDef(std::map<std::string, std::string> keys) : m_keys(std::move(keys)), m_name("test_actor") {}
    CTestDef(const char* name, std::map<std::string, std::string> keys) : m_keys(std::move(keys)), m_name(name) {}
    bool IsValid() const override { return true; }
    const char* GetName() const override { return m_name.c_str(); }
    const char* ReadString(SDefKey key, const char* def) const override;
    bool ReadInt(SDefKey key, int32_t& out) const override;
    bool ReadShort(SDefKey key, int16_t& out) const override;
    bool ReadFloat(SDefKey key, float& out) const override;
    bool ReadBool(SDefKey key, bool& out) const override;
    bool ReadBoolDefault(SDefKey key, bool def) const override;
    bool ReadVec3(SDefKey key, float& x, float& y, float& z) const override;
    bool ReadFlagBit(SDefKey key, int bit, SEntityFlags& flags) const override;
    uint32_t GetPoolId() const override { return 12; }
    const char* ReadRawValue(SDefKey key) const override;

  private:
    std::map<std::string, std::string> m_keys;
    std::string m_name;
};

class ActorTest : public GameTest
{
  protected:
    void SetUp() override;
    // Whether the demo zone comes up with its enemy actors: a test that makes more actors
    // than fit beside them (an actor gives up with 8 or fewer actor models left) says no.
    virtual bool WithZoneEnemies() const { return true; }
    // An actor built by the actor factory from the keys; null when the world refused it.
    static CActor* Spawn(std::map<std::string, std::string> keys);
    // The same under a definition name of its own.
    static CActor* SpawnNamed(const char* defName, std::map<std::string, std::string> keys);
    // Steps frames for the game seconds.
    bool RunFor(float seconds) { return RunUntil(GameSeconds() + seconds); }
};

// The actor tests that make more actors than fit beside the demo zone's enemies.
class ActorCrowdTest : public ActorTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};
