// Fuzz target of the powerup file reader: any bytes either load as a binary-XML document
// whose "powerup" elements are read into definitions, or are refused; nothing crashes, and
// clearing the definitions gives every pooled object back.
#include <cstddef>
#include <cstdint>

#include "core/data/XmlbDocument.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupScope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    if (manager.GetPowerupClassCount() == 0) manager.RegisterPowerupClasses();
    if (size > (1u << 20)) return 0;
    XmlbDocument document;
    if (document.LoadFromMemory("fuzz", data, int32_t(size)))
    {
        manager.LoadPowerupDocument(document);
        manager.FindPowerupDef("shared_burn");
    }
    manager.ResetPowerupDefs();
    if (GetPowerupDefPool()->GetPool().GetUsedCount() != 0 ||
        GetAffecterPool()->GetPool().GetUsedCount() != 0 || GetScopePool()->GetPool().GetUsedCount() != 0 ||
        GetFxCoreDataPool()->GetPool().GetUsedCount() != 0 ||
        GetPowerupBoltOnPool()->GetPool().GetUsedCount() != 0)
        __builtin_trap();
    return 0;
}
