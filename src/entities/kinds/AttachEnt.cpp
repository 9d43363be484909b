// The attached entity's think: follow the owner.
#include "entities/kinds/AttachEnt.h"

#include "entities/World.h"

// Spawning queues the first think without delay and each think queues the next, so the chain keeps
// itself going.
CEntityFactory<CAttachedEntity, CPhysicalEntity> CAttachedEntity::s_factory("attachent", "physent");

namespace
{
CEvent<CAttachedEntity, EAttachThink> g_thinkEvent;
constexpr float kThinkInterval = 0.01f;
} // namespace

void CAttachedEntity::OnSpawned()
{
    CPhysicalEntity::OnSpawned();
    ScheduleThink(0.0f);
}

bool CAttachedEntity::ScheduleThink(float delay)
{
    ScheduleEvent(&g_thinkEvent, delay);
    return true;
}

void CAttachedEntity::Think()
{
    // With no live owner the entity stays where it is, and thinking continues.
    if (CEntity* owner = GetOwner() ? GetEntity(GetOwner()) : nullptr) SetOrigin(owner->GetOrigin());
    ScheduleThink(kThinkInterval);
}
