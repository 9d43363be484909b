// Support of the effect record and action entity tests: definitions compiled from XML
// text, and neighbour services that record the sounds, effects and scripts asked of them.
#pragma once
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/EntityScript.h"

// Loads <entities>...</entities> of the given XML body into the definitions.
void LoadDefinitionsXml(const std::string& body);

// Keeps script texts in call order instead of interpreting them. RunScript appends to three
// vectors together, so one index gives a run's text and the owner and activator in force when it
// ran.
class CRecordingScript final : public IEntityScript
{
  public:
    void LoadScript(const char* text) override { m_loaded.push_back(text); }
    bool RunScript(const char* text, bool) override
    {
        m_runs.push_back(text);
        m_runOwners.push_back(m_uOwner);
        m_runActivators.push_back(m_uActivator);
        return true;
    }
    // The handle's value is copied at the call, and a null pointer records 0, the same as
    // ClearOwner.
    void SetOwner(const uint32_t* handle) override { m_uOwner = handle ? *handle : 0; }
    void SetActivator(const uint32_t* handle) override { m_uActivator = handle ? *handle : 0; }
    void ClearOwner() override { m_uOwner = 0; }
    void ClearActivator() override { m_uActivator = 0; }
    // Matches the whole text of a run, case included; each comparison adds 0 or 1.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& run : m_runs)
            n += run == text;
        return n;
    }

    std::vector<std::string> m_loaded;
    std::vector<std::string> m_runs;
    std::vector<uint32_t> m_runOwners;
    std::vector<uint32_t> m_runActivators;
    uint32_t m_uOwner = 0;
    uint32_t m_uActivator = 0;
};

// Records every sound call as a short line.
class CSoundLog final : public ISoundSystem
{
  public:
    // Names outside these three get -1. The liquid hit sound needs an id because SetUp loads the
    // material sounds after installing this log.
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        const std::string n = name;
        return n == "bell" ? 7 : n == "hum" ? 8 : n == "material/hit/hit_liquid" ? 9 : -1;
    }
    void Play3D(int32_t id, const SVec3&, float volume, float, float, float) override
    {
        Log("3d", id, volume);
    }
    int32_t PlayAt(int32_t id, const SVec3&, float volume, float, float, float, bool) override
    {
        Log("at", id, volume);
        return -1;
    }
    // The instance is derived from the sound id, so a later stop can be traced to its sound:
    // "bell" (7) returns 47, and stopping that logs "stop 47 0".
    int32_t PlayAtLimited(int32_t id, const SVec3&, float volume, float, float, float, bool) override
    {
        Log("limited", id, volume);
        return 40 + id;
    }
    int32_t SetMusicState(int32_t id, bool) override
    {
        Log("music", id, 0.0f);
        return 60 + id;
    }
    bool PlaySfx2D(int32_t id) override
    {
        Log("2d", id, 0.0f);
        return false;
    }
    void StopInstance(int32_t instance) override { Log("stop", instance, 0.0f); }
    // Volume is logged as a whole percentage with the fraction cut off: PlayAt with id 7 at volume
    // 0.5 gives "at 7 50".
    void Log(const char* what, int32_t id, float volume)
    {
        m_log.push_back(std::string(what) + " " + std::to_string(id) + " " +
                        std::to_string(static_cast<int>(volume * 100)));
    }
    std::vector<std::string> m_log;
};

// Knows the effects "spark" (id 33) and "glow" (34, a persistent loop).
class CFxLog final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    // Shares m_played with PlayEffect, so the list alone does not tell the two calls apart. Every
    // allocation returns handle 9.
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
        return 9;
    }
    uint32_t GetEffectId(const char* name, uint32_t pool) override
    {
        m_uLastPool = pool;
        const std::string n = name;
        return n == "spark" ? 33 : n == "glow" ? 34 : 0;
    }
    float GetLoopTime(uint32_t, bool) override { return m_fLoopTime; }
    bool IsPersistLoop(uint32_t id) override { return id == 34; }
    // Fills in 77 only where the caller's instance is still zero, so an instance already held is
    // kept. The update is counted even when the pointer is null.
    void UpdateEffect(const SFxPlayParams&, uint32_t* instance) override
    {
        ++m_iUpdates;
        if (instance && !*instance) *instance = 77;
    }
    void StopEffect(uint32_t instance) override { m_stopped.push_back(instance); }
    void FreePrimitive(uint32_t handle) override { m_freed.push_back(handle); }
    bool IsEffectValid(uint32_t) override { return true; }

    std::vector<SFxPlayParams> m_played;
    std::vector<uint32_t> m_stopped;
    std::vector<uint32_t> m_freed;
    uint32_t m_uLastPool = 0;
    int m_iUpdates = 0;
    float m_fLoopTime = 2.0f;
};

// SetUp installs the addresses of the members below as the global services, so they must outlive
// any use of them.
class ActionFixture : public EntityFixture
{
  protected:
    void SetUp() override;
    // The base teardown runs first, with m_script still installed; only then is the earlier hook
    // restored.
    void TearDown() override;
    // Advances game time and runs the scheduler.
    void RunTo(float time);

    CRecordingScript m_script;
    IEntityScript* m_pFoundScript = nullptr;
    CSoundLog m_soundLog;
    CFxLog m_fxLog;
};
