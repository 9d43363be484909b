// A recorder of effect plays for game tests: installed as the effect manager, it keeps a
// copy of every play block it is handed and passes every call on to the world's manager, so
// the game plays its effects as it always does.
#pragma once
#include <vector>

#include "fx/FxManager.h"

// Lives on the stack of a test: constructing it puts it in the way of effect calls, destroying it
// takes it out. Only calls made through this object are seen; whatever the world's manager starts
// by itself without coming back through here leaves no entry.
class CFxPlayRecorder final : public IFxManager
{
  public:
    // The forwarding target is set before the body installs this object, so the first call to
    // arrive already has somewhere to go.
    CFxPlayRecorder() : m_pWorld(GetDefaultFxManager()) { SetFxManager(this); }
    // Passes null, not the manager installed before, so a recorder nested in another would not put
    // the outer one back.
    ~CFxPlayRecorder() override { SetFxManager(nullptr); }
    // A copy's destructor would also call SetFxManager(nullptr), ending the recording while the
    // original still lives.
    CFxPlayRecorder(const CFxPlayRecorder&) = delete;
    CFxPlayRecorder& operator=(const CFxPlayRecorder&) = delete;

    bool Init(IPlayfield* playfield, uint32_t mode, const SVec3& vector) override
    {
        return m_pWorld->Init(playfield, mode, vector);
    }
    void Update(float t, float step, const SVec3& eye, const SVec3& direction, uint8_t flag) override
    {
        m_pWorld->Update(t, step, eye, direction, flag);
    }
    void UpdateEffects(float t, float step) override { m_pWorld->UpdateEffects(t, step); }
    bool Shutdown() override { return m_pWorld->Shutdown(); }
    uint32_t LoadEffectFile(const char* name, uint32_t group) override
    {
        return m_pWorld->LoadEffectFile(name, group);
    }
    uint32_t GetEffectId(const char* name, uint32_t group) override
    {
        return m_pWorld->GetEffectId(name, group);
    }
    bool IsEffectLoaded(const char* name, uint32_t group) override
    {
        return m_pWorld->IsEffectLoaded(name, group);
    }
    void UnloadEffectGroup(uint32_t group) override { m_pWorld->UnloadEffectGroup(group); }
    float GetLoopTime(uint32_t id, bool synchronised) override
    {
        return m_pWorld->GetLoopTime(id, synchronised);
    }
    bool IsPersistLoop(uint32_t id) override { return m_pWorld->IsPersistLoop(id); }
    void PlayEffect(const SFxPlayParams& params) override
    {
        // Recorded before forwarding, so a play that this one sets off through the recorder lands
        // after its cause.
        m_plays.push_back(params);
        m_pWorld->PlayEffect(params);
    }
    void UpdateEffect(const SFxPlayParams& params, uint32_t* handle) override
    {
        // Each call adds an entry, even for a handle already running; the handle itself is not
        // kept.
        m_plays.push_back(params);
        m_pWorld->UpdateEffect(params, handle);
    }
    void StopEffect(uint32_t handle) override { m_pWorld->StopEffect(handle); }
    uint32_t AllocPrimitive(const SFxPlayParams& params) override
    {
        m_plays.push_back(params);
        return m_pWorld->AllocPrimitive(params);
    }
    void FreePrimitive(uint32_t handle) override { m_pWorld->FreePrimitive(handle); }
    void StopAllEffects(int32_t group) override { m_pWorld->StopAllEffects(group); }
    bool IsEffectValid(uint32_t id) override { return m_pWorld->IsEffectValid(id); }
    SVec3* GetInitVector() override { return m_pWorld->GetInitVector(); }

    // In call order, with nothing to tell which of the three methods added an entry. A later play
    // may reallocate the vector, so pointers into it hold only until then.
    std::vector<SFxPlayParams> m_plays;

  private:
    // Not owned: it is never deleted here and must outlive the recorder.
    IFxManager* m_pWorld;
};
