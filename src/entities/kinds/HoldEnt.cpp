// The hold volume: holding the brain of the actor that set it off, and letting go.
#include "entities/kinds/HoldEnt.h"

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/EntityDefinitions.h"

// Puts an actor's brain on hold when the actor sets the volume off and releases it after the actor
// has left. Act stores the actor in m_uHolder, and Deactivate or Disable clears it; while it is
// set, no other actor can take the volume.
CEntityFactory<CHoldEntity, CScriptTriggerEntity> CHoldEntity::s_factory("holdent", "scripttriggerent");

CHoldEntity::CHoldEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CScriptTriggerEntity(handle, name, def, origin, angles), m_uHolder(0), m_uHoldRadius(480)
{
    if (!def) return;
    int32_t radius = 480;
    def->GetInt("holdradius", radius);
    m_uHoldRadius = static_cast<uint16_t>(radius);
}

void CHoldEntity::HoldBrain(bool on)
{
    CActor* holder = GetActor(m_uHolder);
    // A holder removed from the zone has no brain left to hold or release.
    if (!holder) return;
    GetAi().SetHoldAI(holder->GetBrain(), on, static_cast<float>(m_uHoldRadius));
}

bool CHoldEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (m_uHolder || !activator || !AsActor(activator)) return false;
    if (!CScriptTriggerEntity::Act(activator, silent, cause)) return false;
    // Stored before the call, because HoldBrain finds the actor through this handle; for the same
    // reason both releases clear it only afterwards.
    m_uHolder = activator->GetHandle();
    HoldBrain(true);
    return true;
}

bool CHoldEntity::Deactivate()
{
    if (!m_uHolder) return false;
    CActor* holder = GetActor(m_uHolder);
    const SBox* world = GetBounds();
    // A holder still inside refuses the deactivation and a new think is scheduled. A holder that
    // no longer exists falls through, so the volume becomes free again.
    if (holder && world && WithinBox(holder->GetOrigin(), *world))
    {
        ScheduleThink();
        return false;
    }
    if (!CScriptTriggerEntity::Deactivate()) return false;
    HoldBrain(false);
    m_uHolder = 0;
    return true;
}

void CHoldEntity::Enable()
{
    // An actor already standing inside is picked up on enabling: the first hero in the box that is
    // not AI-controlled.
    if (IsEnabled()) return;
    CGameEntity::Enable();
    CStaticQuery* query = CreateQueryOfType(FindEntityFactory("actor"), 0);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagTeamHero);
    if (const SBox* world = GetBounds()) query->FilterBox(world->m_vMin, world->m_vMax, false, false);
    const CSortOrder resultOrder;
    if (CStaticOrder* order = CreateOrder(*query, resultOrder))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CActor* actor = AsActor(order->GetEntity(i));
            if (!actor || actor->IsAiControlled()) continue;
            Act(actor, false, nullptr);
            break;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

void CHoldEntity::Disable()
{
    if (IsEnabled())
    {
        // Disabling lets go at once, even with the holder still inside.
        HoldBrain(false);
        m_uHolder = 0;
    }
    CGameEntity::Disable();
}
