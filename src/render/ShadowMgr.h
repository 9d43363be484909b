// The ground-decal manager: the decals drawn under entities, each with its flag bits, its
// visibility, where it lies and the second pair of vectors that draws it as a target
// ring. Bit 0 shows a decal as a shadow on the floor, so clearing it hides an actor's
// shadow and setting it shows it again. A stale or unknown decal handle is ignored.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CShadowMgr
{
  public:
    static constexpr uint32_t kDecalVisible = 1u << 0;
    static constexpr uint32_t kRingHostile = 1024;
    static constexpr uint32_t kRingFriendly = 2048;
    static constexpr int32_t kMaxDecals = 64;

    // What the manager keeps of one decal (the null backend draws nothing).
    struct SDecal
    {
        bool m_bInUse = false;
        bool m_bVisible = true;
        uint32_t m_uFlags = 0;
        SVec3 m_vPosition{};
        float m_fHeight = 0.0f;
        SVec3 m_vNormal{};
        float m_fAlpha = 1.0f;
        float m_fSize = 1.0f;
        SVec3 m_vRingOrigin{};
        SVec3 m_vRingPoint{};
        float m_fRingScale = 0.0f;
    };

    virtual ~CShadowMgr() = default;
    // A new decal's handle, -1 when all are taken.
    virtual int32_t CreateDecal();
    virtual void DestroyDecal(int32_t decal);
    virtual void ClearDecalFlags(int32_t decal, uint32_t bits);
    virtual void SetDecalFlags(int32_t decal, uint32_t bits);
    virtual void SetDecalVisible(int32_t decal, bool visible);
    // Lays the decal at a point with the height above the floor, the floor normal, the
    // alpha and a size multiplier.
    virtual void SetDecal(int32_t decal, const SVec3& position, float height, const SVec3& normal, float alpha,
                          float size);
    // The target ring's second pair of vectors and its scale.
    virtual void SetDecalAxesB(int32_t decal, const SVec3& origin, const SVec3& point, float scale);
    // The game's decal switch: while off, shows and hides leave the decals alone.
    bool IsDecalSwitchOn() const { return m_bSwitch; }
    void SetDecalSwitch(bool on) { m_bSwitch = on; }
    // The decal of a live handle, null for any other.
    const SDecal* GetDecal(int32_t decal) const;
    int32_t CountDecals() const;

  private:
    SDecal* Find(int32_t decal);
    SDecal m_aDecals[kMaxDecals];
    bool m_bSwitch = true;
};

CShadowMgr& GetShadowMgr();
