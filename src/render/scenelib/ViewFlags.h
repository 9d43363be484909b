// The scene library's view-flag attribute: the views (bits) that the drawables after it
// belong to, kept as the renderer's current view flags when it is applied.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

namespace Tolan::SceneLib
{
class igViewFlagAttr : public Gap::Sg::igAttr
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static igViewFlagAttr* instantiateFromPool(Gap::Core::igMemoryPool* pool);
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    uint32_t getFlags() const { return m_flags; }
    void apply(Gap::Display::igVisualContext* context) const override;

    uint32_t m_flags = 0;
};
igViewFlagAttr* CreateViewFlagAttr(Gap::Core::igMemoryPool* pool);

// The view flags the last applied view-flag attribute set.
uint32_t GetCurrentViewFlags();
void SetCurrentViewFlags(uint32_t flags);
} // namespace Tolan::SceneLib
