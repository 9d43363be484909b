// A particle cloud, what the particle-cloud model component carries: a burst or stream of up to 100 particles
// whose motion, colour, size, rotation and life are fixed when the cloud is built, so that the engine's
// particle array only evaluates them at the cloud's time. Clouds are built in the shared
// build area of the particle-system pool and copied into their own system's array when
// started; a cloud is built and started in one go.
#pragma once
#include <cstdint>

#include "gap/Math.h"
#include "gap/Particles.h"

// A box of the box distributions: its two corners.
struct SParticleBox
{
    Gap::Math::igVec3f m_min;
    Gap::Math::igVec3f m_max;
};
// A point drawn in the box (one draw per axis, z first), placed by the matrix.
Gap::Math::igVec3f RandomPointInBox(const SParticleBox& box, const Gap::Math::igMatrix44f& matrix);

// A range record: base x, y, z, two values passed through, span x, y, z.
struct SParticleRange
{
    float m_base[3];
    float m_pass[2];
    float m_span[3];
};
// A drawn range: x, y, z and the two passed-through values.
struct SParticleDraw
{
    float x, y, z, a, b;
};
SParticleDraw DrawRange(const SParticleRange& range);

// One recycled particle system: its matrix (the transform), array, attribute, format and
// the box that bounds it.
struct SParticleSystem
{
    Gap::Math::igMatrix44f m_matrix;
    Gap::Gfx::igParticleArray2 m_array;
    Gap::Gfx::igParticleAttr2 m_attr;
    Gap::Gfx::igParticleFormat m_format;
    Gap::Math::igVec3f m_boxMin{-200.0f, -200.0f, -200.0f};
    Gap::Math::igVec3f m_boxMax{200.0f, 200.0f, 200.0f};
};

class CParticleSystemPool
{
  public:
    static constexpr int32_t kSystems = 80;
    static constexpr int32_t kParticles = 100;

    CParticleSystemPool();
    // Every system back to its first state and free, and the shared helper made again (the
    // scene's shut-down, once no cloud holds a system).
    void Reset();
    // The system last given back, or null when all are taken.
    SParticleSystem* Take();
    void Give(SParticleSystem* system);
    int32_t GetFreeCount() const { return m_iFree; }
    // The shared build area and its reset.
    Gap::Gfx::igParticle* GetBuildArea() { return m_build; }
    void ResetBuildArea();
    Gap::Gfx::igParticleArrayHelper& GetHelper() { return m_helper; }

  private:
    void MakeSystems();

    SParticleSystem m_systems[kSystems];
    int32_t m_aiFree[kSystems] = {};
    bool m_abUsed[kSystems] = {};
    int32_t m_iFree = 0;
    Gap::Gfx::igParticle m_build[kParticles] = {};
    Gap::Gfx::igParticleArrayHelper m_helper;
};
CParticleSystemPool& GetParticleSystemPool();

class CParticleCloud
{
  public:
    CParticleCloud();
    ~CParticleCloud();
    CParticleCloud(const CParticleCloud&) = delete;
    CParticleCloud& operator=(const CParticleCloud&) = delete;

    void SetParticleCount(int32_t count, bool scaled, float scale);
    void AddBoxPositions(const SParticleBox& box, const Gap::Math::igMatrix44f& matrix);
    void AddBoxMotion(const SParticleBox& velocity, const SParticleBox& acceleration,
                      const Gap::Math::igMatrix44f& velocityMatrix,
                      const Gap::Math::igMatrix44f& accelerationMatrix);
    void AddSphere(const float (&radius)[2], const float (&height)[2], bool uniform, bool motion,
                   float speedMin, float speedSpan, float accelMin, float accelSpan);
    void AddCylinder(const float (&first)[2], const float (&second)[2], const float (&height)[2], bool motion,
                     float speedMin, float speedSpan, float accelMin, float accelSpan);
    void SetColors(const SParticleRange& a, const SParticleRange& b, const SParticleRange& c,
                   const SParticleRange& d);
    void SetSizes(const SParticleRange& range, float scale);
    void SetRotations(const SParticleRange& range);
    void SetLifetime(float lifetime, float speed, bool loop);
    void SetTiming(float total, float life, float spread, bool random);
    void Start(float time, const Gap::Math::igVec3f& position, int32_t ignored,
               const Gap::Math::igVec3f& angles, bool spin, bool fixed, bool worldSpace);
    void Move(const Gap::Math::igVec3f& offset, const Gap::Math::igVec3f& delta, float time,
              const Gap::Math::igMatrix44f* matrix, bool turnVelocity, bool turnAcceleration);
    float GetElapsed(float time) const { return (time - m_fStart) * m_fRate; }
    const Gap::Math::igMatrix44f& GetMatrix() const { return m_pSystem->m_matrix; }
    // False once the cloud's time has passed its duration.
    bool Update(float time);

    int32_t GetCount() const { return m_iCount; }
    int32_t GetCapacity() const { return m_iCapacity; }
    float GetRate() const { return m_fRate; }
    float GetVelocityScale() const { return m_fVelocityScale; }
    float GetAccelerationScale() const { return m_fAccelScale; }
    float GetDuration() const { return m_fDuration; }
    const SParticleSystem& GetSystem() const { return *m_pSystem; }
    // False when the pool had no system left: the cloud then builds, moves and draws nothing.
    bool HasSystem() const { return m_pSystem != nullptr; }

  private:
    Gap::Gfx::igParticle* Build() { return GetParticleSystemPool().GetBuildArea(); }

    SParticleSystem* m_pSystem = nullptr;
    float m_fRate = 1.0f;
    float m_fVelocityScale = 1.0f;
    float m_fAccelScale = 1.0f;
    float m_fDuration = 1.0f;
    float m_fStart = 1.0f;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
    uint8_t m_uFlags = 0; // 1 spin, 2 fixed, 4 world space
    Gap::Math::igMatrix44f m_spin;
};
