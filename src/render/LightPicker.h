// The light picker: the lights of a zone's scene turned into light descriptions (taken out
// of the scene graph, animated by the codes in their light sets' names), pools of cast,
// no-cast and directional lights that gameplay adds to, and the per-frame pick of the few
// lights nearest the view that the shaders take, fading lights in and out as the pick
// changes.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Core.h"
#include "gap/Math.h"
#include "gap/SceneInfo.h"
#include "render/RecordPool.h"

// One point light.
struct SLightDesc
{
    float vColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SVec3 vPosition = {0.0f, 0.0f, 0.0f};
    SVec3 vAttenuation = {0.0f, 0.0f, 0.0f};
    // Priority class: lower is more important.
    int32_t iKind = 0;
    // Animation type (0 none, 1 to 6 by the light set's name code) and its parameters.
    int32_t iAnim = 0;
    float vAnim[3] = {0.0f, 0.0f, 0.0f};
    uint8_t bEnabled = 0;
    float fFadeTime = 0.0f;
    float fRadius = 0.0f;
    float mTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float afExtra[2] = {0.0f, 0.0f};
};

// One directional light: kind 2 lights the world, kind 3 ("noworld") does not.
struct SDirLight
{
    float vAmbient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float vDiffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SVec3 vDirection = {0.0f, 0.0f, 0.0f};
    int32_t iKind = 0;
    SVec3 vAttenuation = {0.0f, 0.0f, 0.0f};
    uint8_t bEnabled = 0;
};

// A light of the pick: its description's handle, steady (0), fading in (1) or out (2).
struct SActiveLight
{
    uint32_t uHandle = 0;
    int32_t iState = 0;
    float fTimer = 0.0f;
    float fFadeTime = 0.0f;
};

// The lights of the pick by handle, in handle order: at most four.
struct SActiveLightMap
{
    static constexpr int32_t kCapacity = 4;
    SActiveLight aEntries[kCapacity];
    int32_t iCount = 0;
    bool Insert(const SActiveLight& entry);
    void EraseAt(int32_t at);
};

class CLightPicker
{
  public:
    using LightPool = TRecordPool<SLightDesc, 80, 128>;
    using DirPool = TRecordPool<SDirLight, 16, 16>;
    static constexpr int32_t kMaxOutput = 4;
    // The six view planes (a, b, c, d): a point p is in front of one when a p.x + b p.y +
    // c p.z + d >= 0.
    using Planes = float[6][4];

    CLightPicker() { ResetLightSet(); }
    CLightPicker(const CLightPicker&) = delete;
    CLightPicker& operator=(const CLightPicker&) = delete;

    // Empties every pool, list, map and output and starts the next two frames without fades.
    void ResetLightSet();
    // Resets, then takes every light set below the root out of the graph into the pools
    // (point lights to the cast or no-cast pool, directional lights to theirs, the ambient
    // light into the scene ambient colour).
    void BuildFromScene(Gap::Sg::igNode* root);
    // Picks, fades and animates the lights for the view point at the engine time.
    void Update(const SVec3& point, int64_t timeNs, const Planes& planes, const SVec3& second);
    // Sums the ambient colours of the enabled world directional lights, once after each
    // build or change.
    void AccumulateAmbient();
    void SetRefreshFrames(int32_t frames) { m_iRefreshFrames = frames; }

    // Adds a description to a pool: its handle, or 0 when the pool is full.
    static uint32_t AddLightDesc(LightPool& pool, const SLightDesc& desc);
    static void CopyLightDesc(SLightDesc& to, const SLightDesc& from) { to = from; }
    static SActiveLight* FindLightById(SActiveLightMap& map, uint32_t handle);
    // The animation code in a light set's name and its three values; 0 for none, or for
    // fewer than three values.
    static int32_t ParseLightCode(const char* name, float (&values)[3]);
    // The description as its animation shows it at the time (seconds).
    static SLightDesc AnimateLightDesc(float seconds, const SLightDesc& desc);
    static bool IsInView(const SLightDesc& desc, const Planes& planes);
    // The six planes of a view from the eye along the view matrix's rows (0 right, 1 up,
    // 2 backward), the field of view in degrees (across the wider side) and the far
    // distance.
    static void MakeViewPlanes(const SVec3& eye, const Gap::Math::igMatrix44f& view, float fovDegrees,
                               float farDistance, Planes& out);

    LightPool& GetCastPool() { return m_cast; }
    LightPool& GetNoCastPool() { return m_noCast; }
    DirPool& GetDirPool() { return m_dirs; }
    const LightPool& GetCastPool() const { return m_cast; }
    const LightPool& GetNoCastPool() const { return m_noCast; }
    const DirPool& GetDirPool() const { return m_dirs; }
    int32_t GetCastOutputCount() const { return m_iCastOut; }
    const SLightDesc& GetCastOutput(int32_t i) const { return m_aCastOut[i]; }
    int32_t GetNoCastOutputCount() const { return m_iNoCastOut; }
    const SLightDesc& GetNoCastOutput(int32_t i) const { return m_aNoCastOut[i]; }
    int32_t GetDirOutputCount() const { return m_iDirOut; }
    const SDirLight& GetDirOutput(int32_t i) const { return m_aDirOut[i]; }
    const SActiveLightMap& GetActiveCast() const { return m_activeCast; }
    const SActiveLightMap& GetActiveNoCast() const { return m_activeNoCast; }
    const float* GetSceneAmbient() const { return m_afSceneAmbient; }
    void SetSceneAmbient(const float (&color)[4]);
    const float* GetAccumulatedAmbient() const { return m_afAccumulated; }
    // The lights the build made, by list.
    int32_t GetBuiltCastCount() const { return m_iCastList; }
    int32_t GetBuiltNoCastCount() const { return m_iNoCastList; }
    int32_t GetBuiltWorldDirCount() const { return m_iWorldDirList; }
    // The handle of the build's light at an index of its list; 0 outside the list.
    uint32_t GetBuiltCastId(int32_t i) const { return i >= 0 && i < m_iCastList ? m_auCastList[i] : 0; }
    uint32_t GetBuiltWorldDirId(int32_t i) const
    {
        return i >= 0 && i < m_iWorldDirList ? m_auWorldDirList[i] : 0;
    }
    // A directional light changed: the next AccumulateAmbient sums again.
    void MarkChanged() { m_bAmbientDirty = true; }
    // Lights of a kind with the kind bit set are scaled in the outputs.
    void SetKindScale(uint32_t mask, float scale)
    {
        m_uKindMask = mask;
        m_fKindScale = scale;
    }

  private:
    struct SCandidate
    {
        uint32_t uHandle;
        int32_t iKind;
        float fDistance2;
        float fFadeTime;
    };
    void WalkScene(Gap::Sg::igNode* node);
    void ProcessLightSet(Gap::Sg::igLightSet* set);
    // Steps 3 to 6 of a pool's pick; limit is the room of the output (the no-cast pool may
    // widen it by one when a kind-0 light is met).
    void PickPool(LightPool& pool, const SVec3& point, const Planes& planes, int32_t limit, bool holdBack,
                  float dt, bool jump, float seconds, SActiveLightMap& map, SLightDesc* out,
                  int32_t& outCount);
    void Scaled(SLightDesc& light) const;

    LightPool m_cast;
    DirPool m_dirs;
    LightPool m_noCast;
    uint32_t m_uKindMask = 0;
    float m_fKindScale = 1.0f;
    uint32_t m_auCastList[80] = {};
    int32_t m_iCastList = 0;
    uint32_t m_auWorldDirList[16] = {};
    int32_t m_iWorldDirList = 0;
    uint32_t m_auNoCastList[80] = {};
    int32_t m_iNoCastList = 0;
    SActiveLightMap m_activeCast;
    SLightDesc m_aCastOut[kMaxOutput];
    int32_t m_iCastOut = 0;
    SDirLight m_aDirOut[kMaxOutput];
    int32_t m_iDirOut = 0;
    SActiveLightMap m_activeNoCast;
    SLightDesc m_aNoCastOut[kMaxOutput];
    int32_t m_iNoCastOut = 0;
    float m_afSceneAmbient[4] = {};
    bool m_bAmbientDirty = false;
    float m_afAccumulated[4] = {};
    Gap::igSmartPointer<Gap::Sg::igLight> m_ambientLight;
    SVec3 m_vPoint = {};
    Gap::Math::igMatrix44f m_walk = {};
    float m_fLastTime = 0.0f;
    SVec3 m_vLastPoint = {};
    SVec3 m_vLastSecond = {};
    int32_t m_iRefreshFrames = 2;
};
