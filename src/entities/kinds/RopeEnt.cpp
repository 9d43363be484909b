// The rope: the per-pass grab check and the carry of the hanging hero.
#include "entities/kinds/RopeEnt.h"

#include "actors/Actor.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

// Runs a rope as one self-repeating check that either looks for a hero to hang or carries the one
// already hanging. The constructor schedules the first pass and each completed pass schedules the
// next. The link is kept on both sides: the rope's owner is the hero, and the hero's owner and
// held entity are the rope. Grab makes that link, and a later pass drops the rope's side once the
// hero holds something else.
CEntityFactory<CRopeEntity, CInteractEntity> CRopeEntity::s_factory("ropeent", "interactent");

CRopeEntity::CRopeEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CInteractEntity(handle, name, def, origin, angles), m_checkEvent(), m_vLastGrab{0.0f, 0.0f, 0.0f},
      m_uRopeFlags(0)
{
    // Grabbed by walking under it, never with the use action.
    m_flags.Assign(kFlagActOnUse, false);
    PublishFlags();
    ScheduleEntityEvent(this, &m_checkEvent, 0.0f);
}

void CRopeEntity::ApplyStyle(CActor* user)
{
    // With no interaction name the hero keeps whatever style is already in place.
    if (GetInteractionName().empty()) return;
    user->SetNodeSetName(GetPoolId(), GetInteractionName(), true);
}

CCombatNode* CRopeEntity::FindRopeNode(CActor* user) const
{
    // Null is a normal result here: a missing record, an empty node name or a style without that
    // node all leave the hero in the current node.
    const SInteractionRecord* record = GetRecord();
    return record && !record->m_node.empty() ? user->FindNode(record->m_node) : nullptr;
}

void CRopeEntity::Grab(CActor* hero)
{
    // Both directions of the link are needed. The next pass finds the user through the rope's
    // owner and detects a release through the hero's held entity.
    hero->SetOwner(m_uHandle);
    hero->CancelClearOwner();
    hero->SetHeldEntity(m_uHandle);
    SetOwner(hero->GetHandle());
    CancelClearOwner();
    hero->ComputeAttachPoint(m_uHandle, -1, "grab1");
    ApplyStyle(hero);
    if (CCombatNode* node = FindRopeNode(hero)) hero->EnterNode(nullptr, node, -1, -1.0f, 0, false, false, -1.0f);
    const SVec3 rope = AnglesToDirection(m_vAngles);
    const SVec3 facing = AnglesToDirection(hero->GetAngles());
    // The sign of the dot product tells whether the hero faces against the rope. Rope (1,0,0) and
    // facing (-1,0,0) give -1, so reversed; a right angle gives 0 and is not.
    const bool reversed = rope.x * facing.x + rope.y * facing.y + rope.z * facing.z < 0.0f;
    m_uRopeFlags = uint8_t(reversed ? (m_uRopeFlags | kReversed) : (m_uRopeFlags & ~kReversed));
}

void CRopeEntity::CheckPotentialUsers()
{
    // Without a record the pass returns before the reschedule at the end, so the checking stops.
    if (!GetRecord()) return;
    CActor* user = GetActor(GetOwner());
    SVec3 grab = {0.0f, 0.0f, 0.0f};
    Gap::Math::igMatrix44f marker;
    const bool found = FindModelMarker("grab1", marker, true);
    if (found)
    {
        const Gap::Math::igVec3f t = marker.getTranslation();
        grab = {t.x, t.y, t.z};
        if (!user)
        {
            for (int32_t i = 0; i < CGame::kPlayers; ++i)
            {
                CActor* hero = GetActor(GetGame()->GetPlayerHeroName(i));
                // The owner test keeps a hero who already hangs on one rope from being taken by
                // another, because Grab sets that owner.
                if (!hero || hero->IsAiControlled() || hero->GetSupport() != 0 || hero->TestFlag(kFlagNoGravity) ||
                    IsEntityHandleValid(hero->GetOwner()))
                    continue;
                const SVec3& at = hero->GetOrigin();
                const SVec3 d = {at.x - grab.x, at.y - grab.y, at.z - grab.z};
                // Squared lengths avoid a root: 63 units away gives 3969 and grabs, exactly 64
                // gives 4096 and does not.
                if (d.x * d.x + d.y * d.y + d.z * d.z >= kGrabDistanceSq) continue;
                // One hero per pass: a second one in range would be left hanging too.
                Grab(hero);
                break;
            }
        }
        else if (user->GetHeldEntity() != m_uHandle)
        {
            // The hero has let go. Clearing the owner lets the next pass search for a new hero.
            SetOwner(0);
            CancelClearOwner();
        }
        else
        {
            // The style and node are checked on each carrying pass, so a hero knocked out of
            // either is put back.
            if (user->GetCombatState() && !user->GetOverrideStyle()) ApplyStyle(user);
            if (CCombatNode* node = FindRopeNode(user); node && node != user->GetCurrentNode())
                user->ChangeNode(node, true, -1);
            const float dt = GetGame()->GetFrameTime();
            const bool moved = grab.x != m_vLastGrab.x || grab.y != m_vLastGrab.y || grab.z != m_vLastGrab.z;
            if (dt > 0.0f && moved)
            {
                // The velocity matches the marker's motion: 2 units in 0.05 seconds gives 40 units
                // per second. The dt test above guards this division.
                user->SetVelocity(
                    {(grab.x - m_vLastGrab.x) / dt, (grab.y - m_vLastGrab.y) / dt, (grab.z - m_vLastGrab.z) / dt});
                user->Teleport(grab, user->GetAngles());
                if (IModel* model = user->GetModel())
                {
                    Gap::Math::igMatrix44f placed = marker;
                    // Only the copy's first row is negated, so the position stays on the marker.
                    if (IsReversed())
                        for (int32_t c = 0; c < 3; ++c)
                            placed.m[0][c] = -placed.m[0][c];
                    if (IModelTransform* transform = model->GetTransform()) transform->SetMatrix(placed);
                }
            }
        }
    }
    // Stored with or without a user, so the first carry after a grab measures one pass of motion.
    m_vLastGrab = grab;
    ScheduleEntityEvent(this, &m_checkEvent, 0.0f);
}
