// The reflected shader-effects node type.
#include "render/scenelib/ShaderFx.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanShaderFx::s_meta("tolanShaderFx", &Gap::Sg::igGroup::s_meta,
                                              sizeof(tolanShaderFx),
                                              Gap::Core::igCreateMetaInstance<tolanShaderFx>);

tolanShaderFx* CreateShaderFxNode(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanShaderFx*>(tolanShaderFx::s_meta.create(pool));
}
} // namespace Tolan::SceneLib
