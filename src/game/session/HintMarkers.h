// Hint markers: the small icon models that float 12 units above interactive entities and
// turn toward the camera, in a pool of 16 addressed by generation-tested handles. The
// models, the entities and the camera are reached through a host.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/MathUtils.h"

// Hint types.
enum : uint8_t
{
    kHintNone = 0,
    kHintUse = 1,
    kHintObjective = 2,
    kHintTalk = 3,
    kHintImportantTalk = 4,
    kHintObjectiveHide = 5,
    kHintUseToggle = 6,
    kHintPower = 7,
    kHintHeld = 8,
    kHintExit = 9,
    kHintBoss = 10,
    kHintUnknown = 12
};

// The hint type of a name ("use", "talk", ...); kHintUnknown for any other name.
uint8_t HintTypeFromName(const char* name);
// The icon model of a hint type, null when it has none.
const char* HintTypeModel(uint8_t type);

class IHintMarkerHost
{
  public:
    struct SEntity
    {
        bool m_bGameEntity = false;
        bool m_bEnabled = false;
        SVec3 m_vOrigin = {0.0f, 0.0f, 0.0f};
        float m_fTop = 0.0f;
    };
    virtual ~IHintMarkerHost() = default;
    // A model instance of the named model, parked out of sight; 0 when none was made.
    virtual uint32_t CreateModel(const char* name) = 0;
    virtual void ReleaseModel(uint32_t model) = 0;
    virtual void AttachModel(uint32_t model) = 0;
    virtual void PlaceModel(uint32_t model, const SVec3& position, const SVec3& angles, float scale) = 0;
    virtual SVec3 GetCameraFocus() = 0;
    // False when the handle names no entity.
    virtual bool GetEntity(uint32_t handle, SEntity& out) = 0;
};

IHintMarkerHost& GetHintMarkerHost();
// Installs a host (null restores the running game's).
void SetHintMarkerHost(IHintMarkerHost* host);

class CHintMarkers
{
  public:
    static constexpr int32_t kMarkers = 16;
    static constexpr float kHeight = 12.0f;
    static constexpr float kFree = -1.0f;

    struct SMarker
    {
        uint32_t m_uModel = 0;
        uint32_t m_uEntity = 0;
        uint8_t m_uType = kHintNone;
        float m_fExpiry = kFree;
        uint8_t m_uAttached = 0;
    };

    // A marker over the entity, or the existing one of the same type and entity; 0 when
    // the model name is null or every record is in use.
    uint32_t Add(uint32_t entity, const char* model, uint8_t type, float duration, float gameTime);
    void Remove(uint32_t entity, uint8_t type);
    // Frees the marker of a valid handle; a stale or foreign handle is ignored.
    void Release(uint32_t handle);
    void Update(float gameTime);
    void Clear();

    const SMarker* Find(uint32_t handle) const { return m_pool.Find(handle); }
    int32_t GetCount() const { return m_pool.GetUsedCount(); }

  private:
    void Free(int32_t index);

    CHandlePool<SMarker, kMarkers> m_pool;
};
