// The engine layer's particles: a particle format naming each quantity's coordinate kind,
// a particle array of records of 45 floats with its life window, the attribute that shows
// the array at a time, and the helper that sets arrays up. Nothing is drawn: the array
// evaluates each particle's polynomials at the attribute's time for whoever reads them.
#pragma once
#include <cstdint>

#include "gap/Math.h"
#include "gap/Meta.h"
#include "gap/Sg.h"

namespace Gap::Gfx
{
using Math::igVec3f;

enum IG_GFX_PARTICLE_COORD : int32_t
{
    IG_GFX_PARTICLE_COORD_NONE = 0,
    IG_GFX_PARTICLE_COORD_CONSTANT = 1,
    IG_GFX_PARTICLE_COORD_LINEAR = 2,
    IG_GFX_PARTICLE_COORD_QUADRATIC = 3,
};

struct igParticleFormat
{
    int32_t _position = 0, _color = 0, _width = 0, _height = 0, _textureCoord = 0, _primType = 0;
    int32_t _spriteType = 0, _spriteSpace = 0, _rotation = 0, _lifetime = 0;
};

// One particle: position 0-2, velocity 3-5, acceleration 6-8; colour coefficients (third
// 9-12, second 13-16, first 17-20, channels in order); width and height (third 21-22,
// second 23-24, first 25-26); 29 and 30 the engine's defaults of 1.0; rotation 31-33;
// lifetime 34; birth offset 35.
struct igParticle
{
    static constexpr int32_t kFloats = 45;
    float f[kFloats];
};

// What a particle shows at a time: its age is the time plus its birth offset; it lives
// while 0 <= age < lifetime, and each quantity is first + second × age + third × age². An
// array with a life window (life end above life start) gives each particle a new life every
// lifetime while its time plus offset lies in the window.
struct igParticleState
{
    bool m_bAlive = false;
    float m_age = 0.0f;
    igVec3f m_position{};
    float m_color[4] = {};
    float m_width = 0.0f, m_height = 0.0f;
};

class igParticleArray2
{
  public:
    static constexpr int32_t kMaxParticles = 100;
    int32_t _maxNum = 0;
    bool _hardwareSupport = false;
    int32_t _timeControlState = 0;
    float _particleLifeStart = 0.0f;
    float _particleLifeEnd = 0.0f;
    float _particleLifetimeEndOffset = 0.0f;
    igParticleFormat m_format;

    // Readies the array for the format and count (at most 100).
    void configure(const igParticleFormat& format, int32_t count, float lifeStart, float lifeEnd);
    // The particle at the index, null outside the array.
    igParticle* getParticle(int32_t index);
    const igParticle* getParticle(int32_t index) const;
    bool setParticle(int32_t index, const igParticle& particle);
    void markChanged() { ++m_changes; }
    int32_t getChangeCount() const { return m_changes; }
    // The particle's state at the time.
    igParticleState evaluate(int32_t index, float time) const;

  private:
    igParticle m_particles[kMaxParticles] = {};
    int32_t m_changes = 0;
};

struct igParticleAttr2
{
    igParticleArray2* m_pArray = nullptr;
    int32_t m_count = 0;
    int32_t m_offset = 0;
    bool _bUseCurrentTime = true;
    float _time = 0.0f;
    void setParticleArray(igParticleArray2* array, int32_t count, int32_t offset)
    {
        m_pArray = array, m_count = count, m_offset = offset;
    }
};

// The drawable of a particle geometry: the live particles of an array at its attribute's
// time, each a camera-facing square of its width and height in its colour, placed by the
// transforms above the geometry node it hangs in. It draws one strip per draw through the
// visual context's particle draw; no live particle draws nothing. The array, attribute and
// node are not held: their owner outlives the drawable's use.
class igParticleSpritesAttr : public Sg::igDrawableAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igParticleSpritesAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setSource(const igParticleArray2* array, const igParticleAttr2* attr, const Sg::igNode* node)
    {
        m_pArray = array, m_pAttr = attr, m_pNode = node;
    }
    // The first count particles of the array are drawn (at most the array's room).
    void setCount(int32_t count) { m_count = count; }
    int32_t getCount() const { return m_count; }
    // The live particles at the attribute's time (what a draw shows).
    int32_t countLive() const;
    void draw(Display::igVisualContext* context) const;

  private:
    const igParticleArray2* m_pArray = nullptr;
    const igParticleAttr2* m_pAttr = nullptr;
    const Sg::igNode* m_pNode = nullptr;
    int32_t m_count = 0;
};

// The base of particle arrays that draw themselves: it has no particles and draws
// nothing; its time restart does nothing.
class igParticleArrayCommon : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    virtual int32_t getParticleCount() const { return 0; }
    virtual bool isActive() const { return false; }
    virtual void restartTime() {}
};

class igParticleArrayHelper
{
  public:
    void setArray(igParticleArray2* array) { m_pArray = array; }
    void setup(const igVec3f& scale, float value)
    {
        m_scale = scale;
        m_value = value;
    }
    // The constant colour every particle starts from.
    void setDefaultColor() { m_bDefaultColor = true; }
    bool hasDefaultColor() const { return m_bDefaultColor; }

  private:
    igParticleArray2* m_pArray = nullptr;
    igVec3f m_scale{1.0f, 1.0f, 1.0f};
    float m_value = 1.0f;
    bool m_bDefaultColor = false;
};
} // namespace Gap::Gfx
