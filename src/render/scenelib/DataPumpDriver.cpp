// The reflected data-pump driver node type.
#include "render/scenelib/DataPumpDriver.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanDataPumpDriver::s_meta("tolanDataPumpDriver", &Gap::Sg::igGroup::s_meta,
                                                    sizeof(tolanDataPumpDriver),
                                                    Gap::Core::igCreateMetaInstance<tolanDataPumpDriver>);

tolanDataPumpDriver* CreateDataPumpDriver(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanDataPumpDriver*>(tolanDataPumpDriver::s_meta.create(pool));
}
} // namespace Tolan::SceneLib
