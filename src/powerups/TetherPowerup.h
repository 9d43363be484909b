// The tether: "tethered" keeps its carrier within "tether_length" units of the point where
// it took hold (a length of 0 roots the carrier in its idle node); a carrier that cannot be
// grabbed throws every tether of the definition off at once.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/Powerup.h"

class CAPTethered : public CAttachedPowerup
{
  public:
    const SVec3& GetTetherPoint() const { return m_vTetherPoint; }
    void SetTetherPoint(const SVec3& point) { m_vTetherPoint = point; }

  private:
    SVec3 m_vTetherPoint = {0.0f, 0.0f, 0.0f};
};

class CPUTethered : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassTethered;
    // Pulls shorter than this (squared) are left alone.
    static constexpr float kMinPullSquared = 0.001f;

    CPUTethered();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    int16_t GetTetherLength() const { return m_sTetherLength; }

  private:
    int16_t m_sTetherLength = 0;
};
