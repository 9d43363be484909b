// Trigger volumes: the volume test pass, acting, deactivation and re-arming.
#include "entities/kinds/ScriptTriggerEnt.h"

#include <cmath>

#include "actors/Actor.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "entities/EntityState.h"
#include "game/options/Options.h"
#include "game/session/Game.h"
#include "game/tips/TipSystem.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

// Acts when an actor enters a box and deactivates when nobody is left inside. A touch only
// schedules a test pass; Think then checks living actors against the exact volume and repeats
// itself while one of them is near. The bits in m_uTriggerState link the steps: Act is called once
// per occupation, and Deactivate either clears the bits for another round or marks the volume
// spent. SaveState and LoadState carry the spent mark over to the next visit. Derived classes hook
// in through the inside, outside and occupied callbacks.
CEntityFactory<CScriptTriggerEntity, CGameEntity> CScriptTriggerEntity::s_factory("scripttriggerent",
                                                                                  "gameent");

bool WithinBox(const SVec3& p, const SBox& box)
{
    return p.x >= box.m_vMin.x && p.x <= box.m_vMax.x && p.y >= box.m_vMin.y && p.y <= box.m_vMax.y &&
           p.z >= box.m_vMin.z && p.z <= box.m_vMax.z;
}

namespace
{
// Dead: used up and not kept alive.
bool IsDeadActor(const CActor* actor)
{
    return actor->IsDead();
}
} // namespace

CScriptTriggerEntity::CScriptTriggerEntity(uint32_t handle, const char* name, IEntityDef* def,
                                           const SVec3& origin, const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_uDeactRecord(0), m_deactSpawn(), m_deactTargets(),
      m_tipDialog(), m_iTipId(-1), m_uTriggerState(0), m_thinkEvent()
{
    if (def) ReadDefinition(def);
    m_flags.Assign(kFlagActOnTouch, true);
    PublishFlags();
}

CScriptTriggerEntity::~CScriptTriggerEntity()
{
    // The effect record is held by handle and belongs to this entity, so it is released here as
    // well as before each new read of the keys.
    EntityFxRecord::Release(m_uDeactRecord);
}

void CScriptTriggerEntity::ReadDefinition(IEntityDef* def)
{
    // Reading a definition makes the volume idle again; whether it may re-arm is settled
    // separately from "NoReset" below.
    m_uTriggerState &= static_cast<uint8_t>(~(kTriggered | kSpent));
    EntityFxRecord::Release(m_uDeactRecord);
    EntityFxRecord::ReadKeys(m_uDeactRecord, kDeactFxKeys, def, GetPoolId());
    const bool noReset = def->GetBoolDefault("NoReset", false);
    m_uTriggerState = noReset ? (m_uTriggerState & ~kRearm) : (m_uTriggerState | kRearm);
    // Without keys of their own, both deactivation lists fall back to the act lists, so leaving
    // the volume runs the same targets as entering it.
    m_deactSpawn.Assign(def->GetStringOrEmpty("deactspawn", m_actSpawn.c_str()));
    m_deactTargets.Assign(def->GetStringOrEmpty("deacttargets", m_actTargets.c_str()));
    m_tipDialog.Assign(def->GetString("tipdialog", m_tipDialog.c_str()));
    def->GetInt("tipid", m_iTipId);
}

void CScriptTriggerEntity::OnTouch(CEntity* toucher)
{
    // A touch without a toucher skips the filters and still starts the test.
    if (toucher)
    {
        if (TestOption(kOptMatchTeam) && toucher->GetTeam() != GetTeam()) return;
        // The two player filters concern actors only. Another kind of entity may pass them, but
        // the pass it schedules looks at actors alone.
        const bool actor = AsActor(toucher) != nullptr;
        if (actor && TestOption(kOptTeamPlayer) && GetActorPlayerSlots()->GetPlayerSlot(toucher) == -1)
            return;
        if (actor && TestOption(kOptLeader) && !IsPlayerSlotActor(toucher)) return;
    }
    ScheduleThink();
}

bool CScriptTriggerEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // The base act runs first and its result is returned as it is; the tip and the dialog do not
    // change it.
    const bool result = CGameEntity::Act(activator, silent, cause);
    if (m_tipDialog.value()) GetPopupDialog().LoadDialogText(m_tipDialog.c_str(), -1, nullptr);
    // An id of -1 means no tip, while 0 is a usable id.
    if (m_iTipId >= 0 && GetOptions().AreTipsEnabled(false))
    {
        // Fetching the text marks the tip seen.
        const char* text = GetTipSystem().GetTipText(m_iTipId);
        char expanded[512];
        GetFontMgr().ExpandTokens(text ? text : "", expanded, int32_t(sizeof(expanded)));
        GetHud().SetQuestionMarker(expanded);
    }
    return result;
}

void CScriptTriggerEntity::UpdateFxPositions()
{
    CGameEntity::UpdateFxPositions();
    SVec3 centre;
    GetCenter(centre);
    EntityFxRecord::MoveLoopSound(m_uDeactRecord, centre);
}

bool CScriptTriggerEntity::SaveState(EntityStateRecord& record)
{
    // A triggered volume without kRearm stores 0xA0 | 0x01 = 0xA1. A triggered one that may re-arm
    // stores 0xA0, so it comes back idle.
    const bool result = CGameEntity::SaveState(record);
    // A volume that may not re-arm and has acted is used up for the zone, even when the party
    // leaves it before it deactivates: its occupants are gone on the next visit. A volume that
    // re-arms starts the next visit idle, as its occupants left with the party.
    const bool spent =
        (m_uTriggerState & kSpent) || ((m_uTriggerState & kTriggered) && !(m_uTriggerState & kRearm));
    // Always written: the byte is not cleared with the rest of a reused record.
    record.m_auBlock[kStateBlockByte] = static_cast<uint8_t>(kStateTag | (spent ? kStoredSpent : 0u));
    return result;
}

bool CScriptTriggerEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CGameEntity::LoadState(record);
    // Both the tag and the mark must match: 0xA1 is accepted, while 0x31 has the mark but the
    // wrong tag and is ignored. Both state bits are then set, because Think stops early only when
    // it finds the two together.
    const uint8_t stored = record.m_auBlock[kStateBlockByte];
    if ((stored & kStateTagMask) == kStateTag && (stored & kStoredSpent))
        m_uTriggerState |= static_cast<uint8_t>(kTriggered | kSpent);
    return result;
}

bool CTriggerVolume::Contains(const SVec3& point)
{
    // The world box rejects most distant points without a matrix inversion. A transform once found
    // singular is remembered, so later calls end here too.
    if (!WithinBox(point, m_world) || m_bSingular) return false;
    if (!m_bHaveInverse)
    {
        // A singular transform (a scale of 0) holds no volume.
        m_bSingular = !m_transform.invert(m_inverse);
        m_bHaveInverse = true;
        if (m_bSingular) return false;
    }
    // The model-space test matters for turned volumes. A square of half size 10 turned by 45
    // degrees fits a world box of about 14.1, so (13,13) passes that box, yet it lies at about
    // 18.4 along a local axis and is outside.
    const Gap::Math::igVec3f local = m_inverse.transformPointProjective({point.x, point.y, point.z});
    return WithinBox({local.x, local.y, local.z}, m_local);
}

bool CTriggerVolume::ContainsByInverse(const SVec3& point) const
{
    // Works on a local inverse and leaves the cached one alone, which is why this test can be
    // const.
    Gap::Math::igMatrix44f inverse;
    if (!m_transform.invert(inverse)) return false;
    const Gap::Math::igVec3f local = inverse.transformPointProjective({point.x, point.y, point.z});
    return WithinBox({local.x, local.y, local.z}, m_local) && WithinBox(point, m_world);
}

CTriggerVolume CScriptTriggerEntity::GetVolume() const
{
    Gap::Math::igMatrix44f transform;
    GetTransform(transform);
    const SBox* world = GetBounds();
    // Without a world box nothing is inside.
    const SBox none = {{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    return CTriggerVolume(world ? *world : none, GetLocalBounds(), transform);
}

void CScriptTriggerEntity::Think()
{
    // Each way out from here must release what was created so far, the order before the query it
    // came from.
    CStaticQuery* query = CreateQueryOfType(FindEntityFactory("actor"), 0);
    if (!query) return;
    if (TestOption(kOptMatchTeam)) query->CombineTypeBits(kQueryKeep, GetTeam());
    const CSortOrder resultOrder;
    CStaticOrder* order = CreateOrder(*query, resultOrder);
    if (!order)
    {
        ReleaseQuery(query);
        return;
    }
    // A used-up volume leaves without scheduling another pass, so the polling ends as well.
    if ((m_uTriggerState & (kTriggered | kSpent)) == (kTriggered | kSpent))
    {
        ReleaseOrder(order);
        ReleaseQuery(query);
        return;
    }
    SVec3 half, centre;
    GetHalfExtents(half);
    GetCenter(centre);
    // The radius reaches beyond the corners of the box, so polling goes on while an actor is just
    // outside. Half extents of 30, 40 and 0 give 1.1 * 50 + 60 = 115.
    const float nearRadius = 1.1f * std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z) + 60.0f;
    CTriggerVolume volume = GetVolume();
    bool anyNear = false;
    bool anyInside = false;
    for (int32_t i = 0; i < order->GetCount(); ++i)
    {
        CActor* actor = AsActor(order->GetEntity(i));
        // The dead count as neither near nor inside, so the death of the last occupant deactivates
        // the volume.
        if (!actor || IsDeadActor(actor)) continue;
        const SVec3& origin = actor->GetOrigin();
        // The tested point is 1 unit above the origin, so an actor standing 0.5 below the bottom
        // face still counts as inside.
        const SVec3 point = {origin.x, origin.y, origin.z + 1.0f};
        const float dx = point.x - centre.x, dy = point.y - centre.y, dz = point.z - centre.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < nearRadius) anyNear = true;
        // Nearness is noted before this test, so a disabled volume keeps polling and can react
        // once enabled. If it is disabled while occupied, nobody counts as inside and it
        // deactivates.
        if (!TestFlag(kFlagEnabled)) continue;
        if (TestOption(kOptTeamPlayer) && GetActorPlayerSlots()->GetPlayerSlot(actor) == -1) continue;
        if (TestOption(kOptLeader) && actor->IsAiControlled()) continue;
        const uint32_t handle = actor->GetHandle();
        if (volume.Contains(point))
        {
            anyInside = true;
            // Only the first actor found inside becomes the activator. Others, and later passes of
            // the same occupation, reach just the callback.
            if (!(m_uTriggerState & kTriggered))
            {
                Act(actor, false, nullptr);
                m_uTriggerState |= kTriggered;
            }
            OnEntityInside(handle);
        }
        else
            OnEntityOutside(handle);
    }
    if (anyInside)
        OnOccupied();
    else if ((m_uTriggerState & kTriggered) && !(m_uTriggerState & kSpent))
        Deactivate();
    // With nobody near the polling stops until the next touch. The deactivation above has had its
    // chance by then.
    if (anyNear) ScheduleThink();
    ReleaseOrder(order);
    ReleaseQuery(query);
}

bool CScriptTriggerEntity::Deactivate()
{
    if (TestFlag(kFlagToggleOnAct) && (m_uState1 & kS1ActTogglesAnim))
        SetFlag(kFlagToggleState, !TestFlag(kFlagToggleState));
    m_fLastActTime = GetGameTime();

    IEntityScript* script = GetEntityScript();
    const uint32_t self = m_uHandle;
    // No actor causes a deactivation, so the trigger itself serves as owner and activator while
    // the effects play. Both are cleared before the target list runs.
    script->SetOwner(&self);
    script->SetActivator(&self);
    SVec3 centre;
    GetCenter(centre);
    const SVec3 direction = AnglesToDirection({0.0f, m_vAngles.y, m_vAngles.z});
    EntityFxRecord::Play(m_uDeactRecord, m_uHandle, centre, direction, m_uEffectLevel, true,
                         RandomFloatRange(-600.0f, 600.0f, true));
    script->ClearOwner();
    script->ClearActivator();

    ForEachListedName(m_deactTargets, nullptr, nullptr);
    // The "deactspawn" list is read and kept; a spawn list handed over without an owner
    // entity spawns nothing, as the act's own list does not either.

    if (IsAnimating())
    {
        // The animation direction follows the toggle state flipped at the top, so successive
        // toggles can play it forwards and backwards.
        if (TestFlag(kFlagToggleOnAct))
            m_uState1 =
                TestFlag(kFlagToggleState) ? (m_uState1 | kS1AnimReverse) : (m_uState1 & ~kS1AnimReverse);
        StartModelAnim(0.0f);
    }
    // Clearing both bits allows a new act on the next entry. Otherwise kSpent joins the kTriggered
    // bit already set, and Think returns early from then on.
    if (m_uTriggerState & kRearm)
        m_uTriggerState &= static_cast<uint8_t>(~(kTriggered | kSpent));
    else
        m_uTriggerState |= kSpent;
    if (m_tipDialog.value() || m_iTipId >= 0) GetHud().SetQuestionMarker("");
    return true;
}
