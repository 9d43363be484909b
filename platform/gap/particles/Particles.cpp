#include "gap/Particles.h"

#include <cmath>

namespace Gap::Gfx
{
Core::igMetaObject igParticleArrayCommon::s_meta("igParticleArrayCommon", nullptr, sizeof(igParticleArrayCommon),
                                                 nullptr);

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
        if (s.m_bAlive) age = std::fmod(local - _particleLifeStart, f[34]);
    }
    else
        s.m_bAlive = local >= 0.0f && local < f[34];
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
} // namespace Gap::Gfx
