// The zone extension: the operations of the main playfield that only the zone playfield
// has (the zone's scene, its light set and the registry of directional, omni and point
// lights), reached through IPlayfield::GetZoneExtension of playfield 0.
#pragma once
#include <cstdint>

#include "render/LightPicker.h"

namespace Gap::Core
{
class igObjectList;
}

// The omni description: a light that can cast shadows (and, in the point pool, one that
// feeds the general lights only).
using SZoneLight = SLightDesc;
// The directional description.
using SZoneDirectionalLight = SDirLight;

class IZoneExtension
{
  public:
    static constexpr int32_t kMaxDirectionalLights = 16;
    static constexpr int32_t kMaxOmniLights = 80;
    static constexpr int32_t kMaxPointLights = 80;

    virtual ~IZoneExtension() = default;
    // Takes the zone's scene ("<zone>.igb", filed by the zone's package under the zone
    // group); false when a zone is loaded already or the scene is not filed.
    virtual bool LoadZoneScene(const char* zoneName) = 0;
    // False when no zone is loaded.
    virtual bool UnloadZoneScene() = 0;
    // The corners of the zone root's axis-aligned bound; false (outputs unchanged) without
    // a loaded zone or such a bound.
    virtual bool GetZoneBounds(float (&outMin)[3], float (&outMax)[3]) const = 0;
    // The light list of the zone's scene record, null when it has none.
    virtual Gap::Core::igObjectList* GetZoneFileLightSet() const = 0;
    // The scale of the light groups switched on below (a negative scale is 1).
    virtual void SetLightGroupScale(float scale) = 0;
    virtual void EnableLightGroupScale(int32_t group) = 0;
    virtual void DisableLightGroupScale(int32_t group) = 0;
    // The scene ambient plus the light ambient; answers out.
    virtual float* GetAmbient(float (&out)[4]) const = 0;
    virtual void SetSceneAmbient(const float (&rgba)[4]) = 0;
    // The lights the zone's scene brought, by index (an index out of range does nothing).
    virtual int32_t GetZoneDirectionalCount() const = 0;
    virtual void GetZoneDirectionalLight(SZoneDirectionalLight& out, int32_t index) const = 0;
    virtual void SetZoneDirectionalLight(const SZoneDirectionalLight& light, int32_t index) = 0;
    virtual int32_t GetZoneOmniCount() const = 0;
    virtual void GetZoneOmniLight(SZoneLight& out, int32_t index) const = 0;
    virtual void SetZoneOmniLight(SZoneLight& light, int32_t index) = 0;
    // The registry. Ids carry a generation: a removed light's id no longer matches. Add
    // answers -1 when the pool is full; the others do nothing (and answer false) for an
    // id not in use.
    virtual int32_t AddDirectionalLight(const SZoneDirectionalLight& light) = 0;
    virtual void RemoveDirectionalLight(int32_t id) = 0;
    virtual bool SetDirectionalLight(int32_t id, const SZoneDirectionalLight& light) = 0;
    virtual bool GetDirectionalLight(int32_t id, SZoneDirectionalLight& out) const = 0;
    // Set computes the description's range, near distance and shadow constant first (in
    // the caller's record too); Add does the same on its copy.
    virtual int32_t AddOmniLight(const SZoneLight& light) = 0;
    virtual void RemoveOmniLight(int32_t id) = 0;
    virtual bool SetOmniLight(int32_t id, SZoneLight& light) = 0;
    virtual bool GetOmniLight(int32_t id, SZoneLight& out) const = 0;
    virtual int32_t AddPointLight(const SZoneLight& light) = 0;
    virtual void RemovePointLight(int32_t id) = 0;
    virtual bool SetPointLight(int32_t id, SZoneLight& light) = 0;
    virtual bool GetPointLight(int32_t id, SZoneLight& out) const = 0;
    // The picker picks again on each of the next count frames.
    virtual void SetRepickFrames(int32_t count) = 0;
    // Empties the light set.
    virtual void ClearLights() = 0;
    virtual void SetZoneFlag(bool on) = 0;
};

class CZonePlayfield;

// The zone extension of playfield 0; before the scene has made its playfields (tools,
// unit tests) a zone playfield of its own.
IZoneExtension& GetZoneExtension();
// The same object as the zone playfield.
CZonePlayfield& GetZonePlayfieldObject();
// The derived values of an omni or point description: near 0, shadow constant 0.01 and
// the range at which its colour, attenuated by 1 / (a d^2), falls to 0.1 (an a of 0 or
// below taken as 5e-5).
void ComputeOmniDerived(SZoneLight& light);
