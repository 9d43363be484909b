// Test support for the entity framework: entity classes of the tests, recording
// neighbour services and a fixture that starts every test from an empty world.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "gap/Math.h"
#include "app/Client.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityGrid.h"
#include "entities/Scheduler.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"

struct EFirstTag
{
};
struct ESecondTag
{
};
struct SBigArg
{
    char m_ac[64];
};

// An entity that records what is done to it.
class CProbeEntity : public CEntity
{
  public:
    static IEntityFactory& Factory();
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
    const char* GetTypeName() const override { return "test_probe"; }
    void SetParentName(handle_str<3> name) override { m_parentCalls.push_back(name.c_str()); }
    void AttachToParent(CEntity* parent) override { m_iAttachNullCalls += parent == nullptr; }
    void OnSupportMoved(CEntity*) override { ++m_iSupportMoves; }
    void Kill(bool, bool) override { ++m_iKills; }
    void OnEvent(const EFirstTag&) { Log("first"); }
    void OnEvent(const ESecondTag&) { Log("second"); }
    void OnEvent(const EFirstTag&, const int& value) { Log("arg" + std::to_string(value)); }
    void OnEvent(const ESecondTag&, const SBigArg&) { Log("big"); }
    // Logs the pass; in pass 0 it may take another entity out of the world.
    void OnZoneStart(int32_t pass) override
    {
        Log("zone" + std::to_string(pass));
        if (pass == 0 && m_uRemoveAtZoneStart) GetWorld()->RemoveEntity(m_uRemoveAtZoneStart);
    }

    static std::vector<std::string>& Fired();
    void Log(const std::string& what) { Fired().push_back(std::string(m_name.c_str()) + ":" + what); }

    // Vectors live outside the entity memory's zeroed blocks; they are built by the
    // constructor and destroyed with the entity.
    std::vector<std::string> m_parentCalls;
    int m_iAttachNullCalls = 0;
    int m_iSupportMoves = 0;
    int m_iKills = 0;
    uint32_t m_uRemoveAtZoneStart = 0;
    COnlyOneEvent<CProbeEntity, EFirstTag> m_think;
    COnlyOneEventArgs<CProbeEntity, EFirstTag, int> m_thinkArg;
};

class CRecordingGame final : public IGame
{
  public:
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
    float m_fTime = 0.0f;
};

class CRecordingSound final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return std::string(name) == "known" ? 7 : -1;
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override { m_played.push_back(id); }
    std::vector<int32_t> m_played;
};

class CRecordingFx final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_requests.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_requests.push_back(request);
        return 9;
    }
    std::vector<SFxPlayParams> m_requests;
};

class CCountingClient final : public IClient
{
  public:
    void RenderFrame(int) override { ++m_iFrames; }
    int m_iFrames = 0;
};

// Registers the test classes (and the "actor" chain when no real classes carry it) once,
// then links the class tree.
void EnsureTestTypes();
CWorld* TestWorld();

class EntityFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A probe entity made directly through its factory.
    CProbeEntity* MakeProbe(const char* name, SVec3 origin = {0.0f, 0.0f, 0.0f});

    CRecordingGame m_game;
    CRecordingSound m_sound;
    CRecordingFx m_fx;
    CCountingClient m_client;
};

// A camera matrix at (x, y, 0) whose third axis is the given one (the view direction).
Gap::Math::igMatrix44f CameraAt(float x, float y, Gap::Math::igVec3f thirdAxis);
