/*
 * Computes particles directly from a time value and draws them as squares that face the camera.
 * Nothing is simulated from frame to frame: each record holds coefficients, and evaluating it at a
 * time gives its position, colour and size, so time may jump either way. The sprite attribute
 * takes the records from its array and the time from its second attribute, and places them by the
 * transforms above its node. Counting and drawing share one visibility test, so they agree on
 * which particles show.
 */
#include "gap/Particles.h"

#include <algorithm>
#include <cmath>

#include "gap/Window.h"

namespace Gap::Gfx
{
Core::igMetaObject igParticleArrayCommon::s_meta("igParticleArrayCommon", nullptr, sizeof(igParticleArrayCommon),
                                                 nullptr);

// The count set here bounds every index check below. It is clamped to 0 up to kMaxParticles, and
// the particle records themselves are left untouched.
void igParticleArray2::configure(const igParticleFormat& format, int32_t count, float lifeStart,
                                 float lifeEnd)
{
    m_format = format;
    _maxNum = count < 0 ? 0 : count > kMaxParticles ? kMaxParticles : count;
    _particleLifeStart = lifeStart;
    _particleLifeEnd = lifeEnd;
}

igParticle* igParticleArray2::getParticle(int32_t index)
{
    return index >= 0 && index < _maxNum ? &m_particles[index] : nullptr;
}
const igParticle* igParticleArray2::getParticle(int32_t index) const
{
    return index >= 0 && index < _maxNum ? &m_particles[index] : nullptr;
}
bool igParticleArray2::setParticle(int32_t index, const igParticle& particle)
{
    igParticle* at = getParticle(index);
    if (!at) return false;
    *at = particle;
    return true;
}

// Each quantity is start + rate * age + square * age², with the square term not halved. Position
// starts at f[0], its rate at f[3] and its square term at f[6]; with 1, 2 and -0.5, age 2 gives x
// = 3. f[34] is the lifetime and f[35] shifts the particle in time.
igParticleState igParticleArray2::evaluate(int32_t index, float time) const
{
    igParticleState s;
    const igParticle* p = getParticle(index);
    if (!p) return s;
    const float* f = p->f;
    // Within the array's life window a particle is born again each lifetime, so a stream
    // keeps its particles for as long as the window lasts; without a window it lives once.
    const float local = time + f[35];
    float age = local;
    if (_particleLifeEnd > _particleLifeStart && f[34] > 0.0f)
    {
        s.m_bAlive = local >= _particleLifeStart && local < _particleLifeEnd;
        // With a window from 0 to 10, a lifetime of 2 and a shift of 0.5, time 4 gives local 4.5
        // and so age 0.5, in the third life.
        if (s.m_bAlive) age = std::fmod(local - _particleLifeStart, f[34]);
    }
    else
        s.m_bAlive = local >= 0.0f && local < f[34];
    // The values are filled in for a dead particle too, so callers must look at m_bAlive.
    s.m_age = age;
    const float a2 = age * age;
    s.m_position = {f[0] + f[3] * age + f[6] * a2, f[1] + f[4] * age + f[7] * a2,
                    f[2] + f[5] * age + f[8] * a2};
    for (int k = 0; k < 4; ++k)
        s.m_color[k] = f[17 + k] + f[13 + k] * age + f[9 + k] * a2;
    s.m_width = f[25] + f[23] * age + f[21] * a2;
    s.m_height = f[26] + f[24] * age + f[22] * a2;
    return s;
}
Core::igMetaObject igParticleSpritesAttr::s_meta("igParticleSpritesAttr", &Sg::igDrawableAttr::s_meta,
                                                 sizeof(igParticleSpritesAttr),
                                                 Core::igCreateMetaInstance<igParticleSpritesAttr>);

igParticleSpritesAttr* igParticleSpritesAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igParticleSpritesAttr>(pool);
}

namespace
{
// The drawing layout of a sprite corner: position, colour 0xAARRGGBB, uv (24 bytes).
struct SSpriteVertex
{
    float m_position[3];
    uint32_t m_colour;
    float m_uv[2];
};
// A square takes 4 corners and each one after the first adds 2 joining corners, so n particles use
// 6n - 2 and always fit.
constexpr int32_t kMostSpriteVertices = igParticleArray2::kMaxParticles * 6;
// One draw's corners: drawing happens on one thread at a time, so one area serves all.
SSpriteVertex g_spriteVertices[kMostSpriteVertices];

uint32_t PackChannel(float value, int32_t shift)
{
    // NaN and both infinities become 0, which also keeps the cast below defined. A value of 0.5
    // packs as 128.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    return uint32_t(v * 255.0f + 0.5f) << shift;
}

// A particle with only one side at zero still counts as drawn.
bool Drawn(const igParticleState& state)
{
    return state.m_bAlive && std::isfinite(state.m_position.x) && std::isfinite(state.m_position.y) &&
           std::isfinite(state.m_position.z) && (state.m_width != 0.0f || state.m_height != 0.0f);
}

// The node's place in the world: the transforms from it up to its root.
Math::igMatrix44f WorldOf(const Sg::igNode* node)
{
    Math::igMatrix44f world;
    world.makeIdentity();
    // The depth limit ends the walk even if the parent links form a loop; transforms higher than
    // 64 levels are ignored.
    for (int32_t depth = 0; node && depth < 64; node = node->getParent(), ++depth)
        if (node->isOfType(&Sg::igTransform::s_meta))
        {
            Math::igMatrix44f next;
            // The inner transform comes first and the parent's second, as row vectors need. The
            // result goes to a separate matrix because world is still being read.
            Math::igMatrix44f::multiply(next, world, static_cast<const Sg::igTransform*>(node)->getMatrix());
            world = next;
        }
    return world;
}
} // namespace

int32_t igParticleSpritesAttr::countLive() const
{
    if (!m_pArray || !m_pAttr) return 0;
    int32_t live = 0;
    // The attribute may ask for more particles than the array has, so the smaller count wins.
    const int32_t count = std::min(m_count, m_pArray->_maxNum);
    for (int32_t i = 0; i < count; ++i)
        live += Drawn(m_pArray->evaluate(i, m_pAttr->_time)) ? 1 : 0;
    return live;
}

void igParticleSpritesAttr::draw(Display::igVisualContext* context) const
{
    if (!context || !m_pArray || !m_pAttr) return;
    const Math::igMatrix44f world = WorldOf(m_pNode);
    // The view's first two columns are the camera's right and up axes in the world.
    const float* view = context->getViewMatrix();
    const igVec3f right{view[0], view[4], view[8]}, up{view[1], view[5], view[9]};
    int32_t particles = 0, vertices = 0;
    const int32_t count = std::min(m_count, m_pArray->_maxNum);
    for (int32_t i = 0; i < count; ++i)
    {
        const igParticleState state = m_pArray->evaluate(i, m_pAttr->_time);
        if (!Drawn(state)) continue;
        // Only the centre goes through the node's transforms. The corners are added in world space
        // along the camera axes, so a rotated or scaled node moves its sprites without turning or
        // resizing them.
        const igVec3f centre = world.transformPoint(state.m_position);
        const float w = state.m_width * 0.5f, h = state.m_height * 0.5f;
        const uint32_t colour = PackChannel(state.m_color[3], 24) | PackChannel(state.m_color[0], 16) |
                                PackChannel(state.m_color[1], 8) | PackChannel(state.m_color[2], 0);
        // Left top, left bottom, right top, right bottom: the order of a triangle strip. The same
        // signs give the uv, so (-1, 1) becomes (0, 0) and (1, -1) becomes (1, 1).
        const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
        SSpriteVertex quad[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            const float a = corners[c][0] * w, b = corners[c][1] * h;
            quad[c] = {{centre.x + right.x * a + up.x * b, centre.y + right.y * a + up.y * b,
                        centre.z + right.z * a + up.z * b},
                       colour,
                       {corners[c][0] * 0.5f + 0.5f, 0.5f - corners[c][1] * 0.5f}};
        }
        // Two repeated corners join this square to the last one without drawing between them.
        if (particles > 0)
        {
            // The repeats make triangles without area. There are two of them, an even number, so
            // the next square keeps its winding. Two sprites take 4 + 2 + 4 = 10 vertices.
            const SSpriteVertex last = g_spriteVertices[vertices - 1];
            g_spriteVertices[vertices++] = last;
            g_spriteVertices[vertices++] = quad[0];
        }
        for (const SSpriteVertex& v : quad)
            g_spriteVertices[vertices++] = v;
        ++particles;
    }
    // The vertices stay in the shared area only until the next draw of any sprite attribute writes
    // over them.
    if (particles > 0) context->drawParticles(g_spriteVertices, vertices, particles);
}
} // namespace Gap::Gfx
