// What the combat handlers keep on an actor: the touch attack and its delivery by the
// actor's collision, the victim record, the forward of a contact to the current node and
// the room test of a growing actor.
#include "actors/Actor.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// The room test lifts the grown box this far off the ground so that the floor under the
// actor does not count as an obstacle.
constexpr float kRoomTestLift = 2.0f;
} // namespace

bool CActor::IsTouchAttackLive() const
{
    return GetGameTime() < GetTouchAttack().m_fExpiry;
}

bool CActor::DeliverTouchAttack(CEntity* other)
{
    STouchAttack& touch = GetTouchAttack();
    if (!other || other == this || !IsTouchAttackLive()) return false;
    CPhysicalEntity* victim = AsPhysicalEntity(other);
    if (!victim || victim->IsDead()) return false;
    // One delivery per attack id and entity; a re-armed attack has a fresh id.
    if (touch.m_uLastVictim == other->GetHandle() && touch.m_uLastAttackId == touch.m_attack.iAttackId) return false;
    const int32_t team = GetTeam();
    if (team == other->GetTeam() && !GetGameSwitches().bFriendlyFire) return false;
    touch.m_uLastVictim = other->GetHandle();
    touch.m_uLastAttackId = touch.m_attack.iAttackId;
    ++touch.m_iCount;
    SAttackInfo attack = touch.m_attack;
    attack.hVictim = other->GetHandle();
    other->GetCenter(attack.vHitPoint);
    GetCombatSystem().HitVictim(this, other, attack, true);
    return true;
}

void CActor::OnContact(CEntity* other, const SCollisionHit* contact)
{
    if (other) CPhysicalEntity::OnTouch(other);
    DeliverTouchAttack(other);
    if (m_pNode) m_pNode->OnTouch(this, other ? other->GetHandle() : 0u, contact);
}

void CActor::OnContact(const SCollisionHit& wall)
{
    // The zone's geometry touches nothing; the current node's rule still sees the wall.
    if (m_pNode) m_pNode->OnTouch(this, wall.m_uEntity, &wall);
}

void CActor::OnTouch(CEntity* toucher)
{
    OnContact(toucher, nullptr);
}

void CActor::SetVictim(uint32_t victim)
{
    SHandlerActorState& state = Extras().m_handler;
    state.m_uVictim = victim;
    CActor* other = GetActor(victim);
    if (!other || other == this) return;
    const float now = GetGameTime();
    other->Extras().m_handler.m_fVictimisedTime = now;
    other->m_uAttacker = GetHandle();
    other->m_uVictimState = 2;
    SetBestScore(victim, now);
    state.m_uLastChargeVictim = victim;
    state.m_fLastChargeTime = now;
}

bool CActor::FindCoverPoint(float factor, bool grow)
{
    const SBox box = GetLocalBounds();
    const float scale = grow ? factor : 1.0f;
    const SVec3 half = {0.5f * (box.m_vMax.x - box.m_vMin.x) * scale, 0.5f * (box.m_vMax.y - box.m_vMin.y) * scale,
                        0.5f * (box.m_vMax.z - box.m_vMin.z) - kRoomTestLift};
    if (half.z <= 0.0f) return true;
    const SVec3& o = GetOrigin();
    const SVec3 centre = {o.x + 0.5f * (box.m_vMin.x + box.m_vMax.x), o.y + 0.5f * (box.m_vMin.y + box.m_vMax.y),
                          o.z + 0.5f * (box.m_vMin.z + box.m_vMax.z) + kRoomTestLift};
    SCollisionHit* hit = nullptr;
    const SVec3 end = {centre.x, centre.y, centre.z + 0.01f};
    return !TraceOneShot(GetHandle(), centre, end, half, hit);
}
