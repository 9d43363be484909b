// The scene library's particle array and particle attribute: reflected classes that
// scene files may name, with no particles of their own: they draw nothing.
#pragma once
#include <cstdint>

#include "gap/Particles.h"
#include "gap/Sg.h"
#include "gap/Window.h"

namespace Tolan::SceneLib
{
class igWardrixParticleArray : public Gap::Gfx::igParticleArrayCommon
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    int32_t getParticleCount() const override { return 0; }
    bool isActive() const override { return false; }
    void restartTime() override {}

    Gap::igSmartPointer<Gap::Core::igObject> m_internalVertexArray;
    Gap::igSmartPointer<Gap::Core::igObject> m_context;
};
igWardrixParticleArray* CreateWardrixParticleArray(Gap::Core::igMemoryPool* pool);

class igWardrixParticleAttr : public Gap::Sg::igDrawableAttr
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Gap::Display::igVisualContext*) const override {}
    // Starts the particles' time again: the start time becomes 0 and the array is told.
    void restartTime();

    bool m_bUseCurrentTime = false;
    Gap::igSmartPointer<igWardrixParticleArray> m_particleArray;
    uint32_t m_uParticleNum = 0;
    uint32_t m_uParticleOffset = 0;
    int64_t m_iStartTime = -1;
    float m_fTime = 0.0f;
    float m_fOffset = 0.0f;
};
igWardrixParticleAttr* CreateWardrixParticleAttr(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
