/*
 * Builds clouds of particles from random draws, runs their clock and shows them through a scene
 * node. A cloud takes one recycled system from the shared pool, and its setters write particles
 * into the pool's single build area: position in f[0..2], velocity in f[3..5], acceleration in
 * f[6..8], then colours, sizes, rotation, life and birth offset. Timing comes before motion,
 * because the motion setters multiply by scales the timing sets. Start copies the build area into
 * the system's array; then Move edits unborn particles and Update advances the clock.
 */
#include "render/ParticleCloud.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "render/ModelComponents.h"

using Gap::Gfx::igParticle;
using Gap::Math::igMatrix44f;
using Gap::Math::igVec3f;

namespace
{
constexpr float kCloudPi = 3.1415927f;

float Draw()
{
    return RandomFloat(false);
}

// No setter here writes f[29] or f[30], so the 1 given below is what each particle starts with.
void ResetParticle(igParticle& p)
{
    for (float& f : p.f)
        f = 0.0f;
    p.f[29] = p.f[30] = 1.0f;
}
} // namespace

igVec3f RandomPointInBox(const SParticleBox& box, const igMatrix44f& matrix)
{
    // Separate declarators run from left to right, which fixes the draw order as z, y, x. Drawing
    // inside the braces below would take x first and give other points for the same random
    // sequence.
    const float rz = Draw(), ry = Draw(), rx = Draw();
    const igVec3f local{box.m_min.x + rx * (box.m_max.x - box.m_min.x),
                        box.m_min.y + ry * (box.m_max.y - box.m_min.y),
                        box.m_min.z + rz * (box.m_max.z - box.m_min.z)};
    return matrix.transformPoint(local);
}

// A span is an offset from the base, not an upper bound: base 2 and span 3 with a draw of 0.5 give
// 3.5.
SParticleDraw DrawRange(const SParticleRange& range)
{
    const float rz = Draw(), ry = Draw(), rx = Draw();
    return {range.m_base[0] + rx * range.m_span[0], range.m_base[1] + ry * range.m_span[1],
            range.m_base[2] + rz * range.m_span[2], range.m_pass[0], range.m_pass[1]};
}

// ---- The pool ----

CParticleSystemPool::CParticleSystemPool()
{
    MakeSystems();
}

void CParticleSystemPool::Reset()
{
    MakeSystems();
}

// Rebuilds systems and free stack in place. A pointer from Take keeps its address but loses its
// contents and its claim, so no cloud may hold one now.
void CParticleSystemPool::MakeSystems()
{
    m_helper = Gap::Gfx::igParticleArrayHelper{};
    m_iFree = 0;
    for (int32_t i = 0; i < kSystems; ++i)
    {
        // Assigned before the attribute receives the array's address below; a later assignment
        // would overwrite that link.
        m_systems[i] = SParticleSystem{};
        m_abUsed[i] = false;
        SParticleSystem& s = m_systems[i];
        s.m_matrix.makeIdentity();
        s.m_format._position = 3, s.m_format._color = 3, s.m_format._width = 3, s.m_format._height = 3;
        s.m_format._textureCoord = 0, s.m_format._primType = 0, s.m_format._spriteType = 1;
        s.m_format._spriteSpace = 0, s.m_format._rotation = 3, s.m_format._lifetime = 2;
        s.m_attr._bUseCurrentTime = false;
        s.m_array._hardwareSupport = true;
        s.m_array.configure(s.m_format, kParticles, 0.0f, 1.0f);
        s.m_attr.setParticleArray(&s.m_array, kParticles, 0);
        s.m_array._timeControlState = 3;
        m_helper.setArray(&s.m_array);
        m_helper.setup(igVec3f{1.0f, 1.0f, 1.0f}, 1.0f);
        // The free list is a stack: after the loop index 79 lies on top and is the first one Take
        // hands out.
        m_aiFree[m_iFree++] = i;
    }
    ResetBuildArea();
}

SParticleSystem* CParticleSystemPool::Take()
{
    if (m_iFree <= 0) return nullptr;
    const int32_t index = m_aiFree[--m_iFree];
    m_abUsed[index] = true;
    return &m_systems[index];
}

void CParticleSystemPool::Give(SParticleSystem* system)
{
    if (!system) return;
    const int32_t index = int32_t(system - m_systems);
    // The used flag makes a second Give of one system do nothing. Without it an index could be
    // stacked twice, and two clouds would share a system.
    if (index < 0 || index >= kSystems || !m_abUsed[index]) return;
    m_abUsed[index] = false;
    m_aiFree[m_iFree++] = index;
}

void CParticleSystemPool::ResetBuildArea()
{
    for (igParticle& p : m_build)
        ResetParticle(p);
}

CParticleSystemPool& GetParticleSystemPool()
{
    static CParticleSystemPool s_pool;
    return s_pool;
}

// ---- The component ----

CParticleCloud::CParticleCloud()
{
    // When no system is left, capacity and count become 0 and the fill loops do nothing. The build
    // area is shared, so creating another cloud before this one has started wipes what was built
    // here.
    CParticleSystemPool& pool = GetParticleSystemPool();
    m_pSystem = pool.Take();
    pool.ResetBuildArea();
    m_spin.makeIdentity();
    m_iCapacity = m_pSystem ? m_pSystem->m_array._maxNum : 0;
    m_iCount = m_iCapacity;
}

CParticleCloud::~CParticleCloud()
{
    GetParticleSystemPool().Give(m_pSystem);
}

// Comes before the setters that fill particles, since they go by m_iCount. With capacity 100,
// count 40 and scale 0.25 give 10, scale 5 gives 100, and scale 0.01 gives 1 because 0.4 is below
// one. A NaN scale fails both comparisons and also gives 1.
void CParticleCloud::SetParticleCount(int32_t count, bool scaled, float scale)
{
    if (count < 1) count = 40;
    if (scaled)
    {
        // Compared before the conversion: a huge or non-finite scale stays in range.
        const float scaledCount = float(count) * scale;
        count = scaledCount >= float(m_iCapacity) ? m_iCapacity
                : scaledCount >= 1.0f             ? int32_t(scaledCount)
                                                  : 1;
    }
    m_iCount = std::min(count, m_iCapacity);
}

// Adds to the positions, so several shapes can be summed; this relies on the build area having
// been zeroed.
void CParticleCloud::AddBoxPositions(const SParticleBox& box, const igMatrix44f& matrix)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const igVec3f p = RandomPointInBox(box, matrix);
        float* f = Build()[i].f;
        f[0] += p.x, f[1] += p.y, f[2] += p.z;
    }
}

// The array's clock counts particle lives after SetTiming, so velocity is multiplied by the life
// and acceleration by its square. With a life of 2, velocity 10 becomes 20 and acceleration 3
// becomes 12.
void CParticleCloud::AddBoxMotion(const SParticleBox& velocity, const SParticleBox& acceleration,
                                  const igMatrix44f& velocityMatrix, const igMatrix44f& accelerationMatrix)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        float* f = Build()[i].f;
        const igVec3f v = RandomPointInBox(velocity, velocityMatrix);
        f[3] += m_fVelocityScale * v.x, f[4] += m_fVelocityScale * v.y, f[5] += m_fVelocityScale * v.z;
        const igVec3f a = RandomPointInBox(acceleration, accelerationMatrix);
        f[6] += m_fAccelScale * a.x, f[7] += m_fAccelScale * a.y, f[8] += m_fAccelScale * a.z;
    }
}

// Each pair is a base and a span: radius {10, 5} with a draw of 0.5 gives 12.5. With uniform the
// radius also serves for z; otherwise z uses a separately drawn height, which flattens or
// stretches the sphere and takes one more draw.
void CParticleCloud::AddSphere(const float (&radius)[2], const float (&height)[2], bool uniform, bool motion,
                               float speedMin, float speedSpan, float accelMin, float accelSpan)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        float* f = Build()[i].f;
        const float theta = Draw() * 2.0f * kCloudPi;
        const float phi = Draw() * kCloudPi;
        const float r = radius[0] + Draw() * radius[1];
        const igVec3f d{std::sin(theta) * std::sin(phi), std::cos(theta) * std::sin(phi), std::cos(phi)};
        const float vertical = uniform ? r : height[0] + Draw() * height[1];
        if (motion)
        {
            const float speed = (speedMin + Draw() * speedSpan) * m_fVelocityScale;
            // Assigned, not added: motion from an earlier AddBoxMotion is replaced, while a later
            // one adds to this.
            f[3] = d.x * speed, f[4] = d.y * speed, f[5] = d.z * speed;
            const float accel = (accelMin + Draw() * accelSpan) * m_fAccelScale;
            f[6] = d.x * accel, f[7] = d.y * accel, f[8] = d.z * accel;
        }
        f[0] += d.x * r, f[1] += d.y * r, f[2] += d.z * vertical;
    }
}

void CParticleCloud::AddCylinder(const float (&first)[2], const float (&second)[2], const float (&height)[2],
                                 bool motion, float speedMin, float speedSpan, float accelMin,
                                 float accelSpan)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        float* f = Build()[i].f;
        const float h = Draw();
        float a, b;
        if (Draw() > 0.5f)
        {
            f[2] += 0.5f * (height[0] + h * height[1]);
            a = (second[0] + Draw() * second[1]) * (h + 1.0f) / 2.0f;
            b = (first[0] + Draw() * first[1]) * (1.0f - h) / 2.0f;
        }
        else
        {
            f[2] -= 0.5f * (height[0] + h * height[1]);
            a = (second[0] + Draw() * second[1]) * (1.0f - h) / 2.0f;
            b = (first[0] + Draw() * first[1]) * (h / 2.0f + 0.5f);
        }
        const float distance = a + b, angle = Draw() * 2.0f * kCloudPi;
        const float c = std::cos(angle), s = std::sin(angle);
        f[0] += c * distance, f[1] += s * distance;
        if (motion)
        {
            const float speed = (speedMin + Draw() * speedSpan) * m_fVelocityScale;
            f[3] = c * speed, f[4] = s * speed, f[5] = 0.0f;
            const float accel = (accelMin + Draw() * accelSpan) * m_fAccelScale;
            f[6] = c * accel, f[7] = s * accel, f[8] = 0.0f;
        }
    }
}

// One draw per particle serves all four ranges, so the channels move along their spans together.
// Range k fills f[9 + k], f[13 + k] and f[17 + k] from its z, y and x values; range b, for
// instance, lands in f[10], f[14] and f[18].
void CParticleCloud::SetColors(const SParticleRange& a, const SParticleRange& b, const SParticleRange& c,
                               const SParticleRange& d)
{
    GetParticleSystemPool().GetHelper().setDefaultColor();
    const SParticleRange* ranges[4] = {&a, &b, &c, &d};
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        float* f = Build()[i].f;
        // Start copies the full capacity, so particles past the count need values too.
        if (i >= m_iCount)
        {
            for (int32_t k = 9; k <= 20; ++k)
                f[k] = 0.0f;
            continue;
        }
        const float r = Draw();
        for (int32_t k = 0; k < 4; ++k)
        {
            const SParticleRange& range = *ranges[k];
            f[9 + k] = range.m_base[2] + r * range.m_span[2];
            f[13 + k] = range.m_base[1] + r * range.m_span[1];
            f[17 + k] = range.m_base[0] + r * range.m_span[0];
        }
    }
}

// Each drawn value fills a pair of floats, in the order z, y, x as with the colours. Particles
// past the count get size 0 and take no draw.
void CParticleCloud::SetSizes(const SParticleRange& range, float scale)
{
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        float* f = Build()[i].f;
        const SParticleDraw d = i < m_iCount ? DrawRange(range) : SParticleDraw{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        f[21] = f[22] = d.z * scale;
        f[23] = f[24] = d.y * scale;
        f[25] = f[26] = d.x * scale;
    }
}

void CParticleCloud::SetRotations(const SParticleRange& range)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        float* f = Build()[i].f;
        const SParticleDraw d = DrawRange(range);
        f[31] = d.x, f[32] = -d.y, f[33] = d.z + 3.14159f;
    }
}

// The clock runs at speed / lifetime and both motion scales return to 1. A loop staggers the
// births by a draw and lengthens the duration by 1 / lifetime: lifetime 4 gives 1.25.
void CParticleCloud::SetLifetime(float lifetime, float speed, bool loop)
{
    if (!m_pSystem) return;
    if (!(lifetime > 0.0f)) lifetime = 1.0f;
    Gap::Gfx::igParticleArray2& array = m_pSystem->m_array;
    m_fDuration = 1.0f;
    array._particleLifetimeEndOffset = 0.0f;
    m_fRate = speed / lifetime;
    m_fVelocityScale = m_fAccelScale = 1.0f;
    if (loop)
    {
        array._particleLifeStart = 0.0f;
        array._particleLifeEnd = lifetime;
        m_fDuration += 1.0f / lifetime;
        array._particleLifetimeEndOffset = 1.0f;
    }
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        float* f = Build()[i].f;
        if (i >= m_iCount)
        {
            f[34] = loop ? lifetime : 1.0f;
            f[35] = (m_fDuration + 1.0f) * 10.0f;
            continue;
        }
        f[34] = loop ? lifetime : 1.0f;
        f[35] = loop ? -Draw() : 0.0f;
    }
}

// The clamps leave room for one whole life after the last birth: total 4, life 3 and spread 2
// reduce the spread to 1. Tests written as !(x > 0) also catch NaN.
void CParticleCloud::SetTiming(float total, float life, float spread, bool random)
{
    if (!m_pSystem) return;
    if (!(total > 0.0f)) total = 0.1f;
    if (!(life > 0.0f)) life = total * 0.5f;
    if (!(spread > 0.0f)) spread = 0.0f;
    life = std::min(life, total);
    spread = std::min(spread, total - life);
    m_fRate = 1.0f / life;
    m_fVelocityScale = life;
    m_fAccelScale = life * life;
    m_fDuration = total / life;
    Gap::Gfx::igParticleArray2& array = m_pSystem->m_array;
    array._particleLifetimeEndOffset = 0.0f;
    array._particleLifeStart = 0.0f;
    // Whole lives that fit beside the spread. Total 4, life 1 and spread 1 give duration 4, k 3
    // and end offset 1. The 0.005 keeps a quotient such as 2.9999 from being floored to 2.
    const float k = std::floor((total - spread) * m_fRate + 0.005f);
    array._particleLifeEnd = k;
    array._particleLifetimeEndOffset = m_fDuration - k;
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        float* f = Build()[i].f;
        // A particle's own clock is f[35] plus the cloud time, so -0.25 is born at 0.25. Four
        // evenly spaced particles over a spread of one life get 0, -0.25, -0.5 and -0.75. Spare
        // ones get a large positive offset, 50 for the numbers above, which puts them past the
        // duration from the start.
        f[34] = 1.0f;
        if (i >= m_iCount)
            f[35] = (2.0f * m_fDuration - k) * 10.0f;
        else if (spread > 0.001f)
            f[35] = random ? Draw() * -spread * m_fRate : float(i) * (-spread * m_fRate / float(m_iCount));
        else
            f[35] = 0.0f;
    }
}

void CParticleCloud::Start(float time, const igVec3f& position, int32_t ignored, const igVec3f& angles,
                           bool spin, bool fixed, bool worldSpace)
{
    (void)ignored;
    if (!m_pSystem) return;
    // The whole capacity is copied so that nothing of the system's former cloud stays in the
    // array.
    for (int32_t i = 0; i < m_iCapacity; ++i)
        m_pSystem->m_array.setParticle(i, Build()[i]);
    m_uFlags = uint8_t((spin ? 1 : 0) | (fixed ? 2 : 0) | (worldSpace ? 4 : 0));
    if (spin) m_spin.makeEulerRotation(angles.x, angles.y, angles.z);
    m_fStart = time;
    m_pSystem->m_matrix.makeTranslation(position);
    m_pSystem->m_attr._time = 0.0f;
}

// In world space (bit 4) the matrix stays and delta shifts the unborn particles; otherwise delta
// moves the matrix, unless bit 2 holds it. Here time is the cloud's clock as GetElapsed returns
// it, because it is compared with birth offsets.
void CParticleCloud::Move(const igVec3f& offset, const igVec3f& delta, float time, const igMatrix44f* matrix,
                          bool turnVelocity, bool turnAcceleration)
{
    if (!m_pSystem) return;
    igVec3f o = offset;
    const float d2 = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (m_uFlags & 4u)
        o = igVec3f{offset.x + delta.x, offset.y + delta.y, offset.z + delta.z};
    else if (!(m_uFlags & 2u) && d2 > 1e-7f)
    {
        const igVec3f at = m_pSystem->m_matrix.getTranslation();
        m_pSystem->m_matrix.setTranslation(igVec3f{at.x + delta.x, at.y + delta.y, at.z + delta.z});
    }
    const bool turning = (m_uFlags & 4u) && matrix && (turnVelocity || turnAcceleration);
    const bool offsetting = o.x * o.x + o.y * o.y + o.z * o.z > 1e-7f;
    if (!turning && !offsetting) return;
    Gap::Gfx::igParticleArray2& array = m_pSystem->m_array;
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        igParticle* p = array.getParticle(i);
        // An offset of -0.5 at time 0.2 gives -0.3, so the particle is still changed; at 0.6 it is
        // born and keeps its path.
        if (!p || !(p->f[35] + time < 0.0f)) continue;
        float* f = p->f;
        if (offsetting) f[0] += o.x, f[1] += o.y, f[2] += o.z;
        if (turning && turnVelocity)
        {
            const igVec3f v = matrix->transformVector(igVec3f{f[3], f[4], f[5]});
            f[3] = v.x, f[4] = v.y, f[5] = v.z;
        }
        if (turning && turnAcceleration)
        {
            const igVec3f a = matrix->transformVector(igVec3f{f[6], f[7], f[8]});
            f[6] = a.x, f[7] = a.y, f[8] = a.z;
        }
        array.markChanged();
    }
}

bool CParticleCloud::Update(float time)
{
    if (!m_pSystem) return false;
    // The spin is applied once per call, so the turn follows the number of updates, not the time
    // between them.
    if (m_uFlags & 1u)
    {
        igMatrix44f turned;
        igMatrix44f::multiply(turned, m_spin, m_pSystem->m_matrix);
        m_pSystem->m_matrix = turned;
    }
    // With life 2 and total 6 the rate is 0.5 and the duration 3: a cloud started at 10 stands at
    // 2 at time 14 and ends after 16.
    const float e = (time - m_fStart) * m_fRate;
    if (e > m_fDuration)
    {
        m_pSystem->m_attr._time = 0.0f;
        return false;
    }
    m_pSystem->m_attr._time = e;
    return true;
}

// ---- The model component ----

namespace
{
// Each axis fills one row of an identity matrix whose other entries stay, so the result carries no
// translation.
igMatrix44f BasisMatrix(const SVec3 (&basis)[3])
{
    igMatrix44f m;
    m.makeIdentity();
    for (int32_t row = 0; row < 3; ++row)
    {
        m.m[row][0] = basis[row].x;
        m.m[row][1] = basis[row].y;
        m.m[row][2] = basis[row].z;
    }
    return m;
}
} // namespace

// HasSystem is asked first because GetMatrix dereferences the system. Starting, moving and
// updating can change the matrix, so those wrappers end with this call.
void CModelParticleCloud::ShowMatrix()
{
    if (m_node && m_cloud.HasSystem()) m_node->setMatrix(m_cloud.GetMatrix());
}

void CModelParticleCloud::SetCount(int32_t count, bool scaled, float factor)
{
    m_cloud.SetParticleCount(count, scaled, factor);
    // The sprites get the clamped count, not the one asked for.
    if (m_sprites) m_sprites->setCount(m_cloud.GetCount());
}

void CModelParticleCloud::SetOriginBox(const SParticleBox& box, const SVec3 (&basis)[3])
{
    m_cloud.AddBoxPositions(box, BasisMatrix(basis));
}

void CModelParticleCloud::SetMotionBoxes(const SParticleBox& velocity, const SParticleBox& acceleration,
                                         const SVec3 (&velocityBasis)[3], const SVec3 (&accelerationBasis)[3])
{
    m_cloud.AddBoxMotion(velocity, acceleration, BasisMatrix(velocityBasis), BasisMatrix(accelerationBasis));
}

void CModelParticleCloud::SetSphere(const float (&radius)[2], const float (&height)[2], bool radiusAsHeight,
                                    bool outward, float speedBase, float speedSpread, float accelerationBase,
                                    float accelerationSpread)
{
    m_cloud.AddSphere(radius, height, radiusAsHeight, outward, speedBase, speedSpread, accelerationBase,
                      accelerationSpread);
}

void CModelParticleCloud::SetRing(const float (&radius)[2], const float (&radius2)[2],
                                  const float (&height)[2], bool outward, float speedBase, float speedSpread,
                                  float accelerationBase, float accelerationSpread)
{
    m_cloud.AddCylinder(radius, radius2, height, outward, speedBase, speedSpread, accelerationBase,
                        accelerationSpread);
}

void CModelParticleCloud::SetColors(const SParticleRange& red, const SParticleRange& green,
                                    const SParticleRange& blue, const SParticleRange& alpha)
{
    m_cloud.SetColors(red, green, blue, alpha);
}

void CModelParticleCloud::SetSizes(const SParticleRange& size, float factor)
{
    m_cloud.SetSizes(size, factor);
}

void CModelParticleCloud::SetRotations(const SParticleRange& rotation)
{
    m_cloud.SetRotations(rotation);
}

// The default life matches the one CParticleCloud::SetTiming picks: emitterLife 4 and particleLife
// 0 give life 2 and spread 2. Without random births the spread is 0 and the particles are born
// together.
void CModelParticleCloud::SetTiming(float emitterLife, float particleLife, bool randomBirths)
{
    if (!(emitterLife > 0.0f)) emitterLife = 1.0f;
    // Random births spread over one particle life: the particles are born again every life
    // for as long as the cloud lasts, so the stream is steady from its first life on.
    const float life = particleLife > 0.0f ? particleLife : emitterLife * 0.5f;
    m_cloud.SetTiming(emitterLife, particleLife, randomBirths ? life : 0.0f, true);
}

void CModelParticleCloud::SetTravelTiming(float emitterLife, float travelTime, float spawnTime,
                                          bool randomBirths)
{
    m_cloud.SetTiming(emitterLife, travelTime, spawnTime, randomBirths);
}

void CModelParticleCloud::Start(float time, const SVec3& position, const SVec3& angles, bool turn,
                                bool carried, bool keepBorn)
{
    m_cloud.Start(time, {position.x, position.y, position.z}, 0, {angles.x, angles.y, angles.z}, turn,
                  carried, keepBorn);
    ShowMatrix();
}

void CModelParticleCloud::MoveEmitter(const SVec3& offsetStep, const SVec3& movement, float cloudTime,
                                      const igMatrix44f* turn, bool turnVelocities, bool turnAccelerations)
{
    m_cloud.Move({offsetStep.x, offsetStep.y, offsetStep.z}, {movement.x, movement.y, movement.z}, cloudTime,
                 turn, turnVelocities, turnAccelerations);
    ShowMatrix();
}

bool CModelParticleCloud::UpdateClock(float now)
{
    const bool running = m_cloud.Update(now);
    ShowMatrix();
    return running;
}

// Evaluates at the clock the last Update left; once the cloud has ended that clock is 0 again.
int32_t CModelParticleCloud::CountLiveParticles() const
{
    if (!m_cloud.HasSystem()) return 0;
    const SParticleSystem& system = m_cloud.GetSystem();
    int32_t live = 0;
    for (int32_t i = 0; i < m_cloud.GetCount(); ++i)
        live += system.m_array.evaluate(i, system.m_attr._time).m_bAlive ? 1 : 0;
    return live;
}
