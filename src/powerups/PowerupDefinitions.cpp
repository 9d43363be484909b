// The powerup system as entities reach it: the definition side (validity, name match,
// descriptions, triggers) over the manager's pools. The attached side answers as the null
// system until attached powerups are built.
#include <strings.h>

#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupSystem.h"

namespace
{
TAttachedRef AttachedRefFromHandle(const SPowerupHandle& handle)
{
    TAttachedPowerupPool* pool = GetAttachedPowerupPool();
    if (!pool || handle.m_uPool != uint64_t(reinterpret_cast<uintptr_t>(
                                       static_cast<IPoolInterface<IAttachedPowerup>*>(pool))))
        return {};
    return {handle.m_uIndex, pool};
}

class CPowerupDefinitionSystem final : public IPowerupSystem
{
  public:
    bool IsDefinitionValid(const SPowerupHandle& definition) override
    {
        return PowerupRefFromHandle(definition).IsValid();
    }
    bool DefinitionMatchesName(const SPowerupHandle& definition, const char* name) override
    {
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        return ref.IsValid() && name && strcasecmp(ref.Get()->GetName()->c_str(), name) == 0;
    }
    void OnTrigger(const SPowerupHandle& definition, const SPowerupHandle& attached, int32_t trigger,
                   uint32_t, uint32_t entity, uint32_t, uint32_t) override
    {
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        // TODO(powerups): the attack record and the trail and control arguments reach the
        // definition once the trigger raisers pass them.
        if (ref.IsValid())
            ref.Get()->OnTrigger(AttachedRefFromHandle(attached), trigger, entity, nullptr, nullptr, nullptr);
    }
    bool GetDescription(const SPowerupHandle& definition, const SPowerupHandle& attached, char* buffer,
                        int32_t size) override
    {
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        if (!ref.IsValid()) return false;
        bool flag = false;
        return ref.Get()->GetDescription(AttachedRefFromHandle(attached), buffer, size, &flag) > 0;
    }
};

CPowerupDefinitionSystem g_definitionSystem;
} // namespace

void InstallPowerupDefinitionSystem()
{
    SetPowerupSystem(&g_definitionSystem);
}
