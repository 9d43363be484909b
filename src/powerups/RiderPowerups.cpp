// The rider pair.
#include "powerups/RiderPowerups.h"

#include <cmath>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "combat/AttackInfo.h"
#include "core/MathUtils.h"
#include "core/NumberClamp.h"
#include "core/data/Values.h"
#include "entities/Entity.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupTrigger.h"

using namespace powerup_carriers;

namespace
{
// Throws the actor along the direction with the strength and turns it to face back.
void Throw(CActor* actor, SVec3 direction, uint16_t strength, uint32_t attacker)
{
    const SVec3 facing = DirectionToEuler(direction);
    actor->ApplyKnockbackVelocity(direction, strength, attacker, false);
    actor->SetAngles({facing.x, facing.y, WrapAngle(facing.z + kPi)});
}

void ClearCarryFlags(CActor* actor)
{
    actor->SetEntityFlag(kFlagNoPush, false);
    actor->SetEntityFlag(kFlagNoPickup, false);
}
} // namespace

CPURiderTop::CPURiderTop()
{
    EnableTrigger(kPowerupThink);
}

void CPURiderTop::Update(const TAttachedRef& attached)
{
    CActor* rider = CarrierActor(attached);
    if (!rider) return;
    if (CActor* mount = ActorOf(rider->GetCarrier()))
    {
        const SVec3 from = rider->GetOrigin(), to = mount->GetOrigin();
        // The rider follows its mount's place, stopping where something blocks it; the
        // move turns it by nothing.
        rider->Move({to.x - from.x, to.y - from.y, to.z - from.z}, {0.0f, 0.0f, 0.0f}, nullptr);
        return;
    }
    rider->DetachFromCarrier();
    rider->ScheduleDetachPowerup(AttachedHandleFromRef(attached), kDetachDelay);
}

CPURiderBottom::CPURiderBottom()
{
    EnableTrigger(kPowerupHurtAttempt);
}

void CPURiderBottom::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack)
{
    CActor* mount = CarrierActor(attached);
    if (!mount || !attack || (attack->uDamageMods & kModNoDamage)) return;
    CActor* rider = ActorOf(mount->GetHeldEntity());
    if (rider && rider != mount)
    {
        // Away from the attacker (or backwards without one), the mount 45 degrees to one
        // side and the rider 90 degrees further.
        const SVec3 angles = mount->GetAngles();
        SVec3 a = {angles.x, angles.y, WrapAngle(angles.z + kPi)};
        if (CActor* attacker = ActorOf(attack->hAttacker))
        {
            const SVec3 at = attacker->GetOrigin(), to = mount->GetOrigin();
            const SVec3 d = {to.x - at.x, to.y - at.y, to.z - at.z};
            const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
            if (lengthSq > 0.01f)
            {
                const float inverse = 1.0f / std::sqrt(lengthSq);
                a = DirectionToEuler({d.x * inverse, d.y * inverse, d.z * inverse});
            }
        }
        const int32_t k = ClampToInt<int32_t>(GetValues().GetByIndex(kThrowStrengthValue, nullptr));
        const uint16_t strength = uint16_t(k < 0 ? 0 : k > 0xFFFF ? 0xFFFF : k);
        const float mountYaw = WrapAngle(a.z - kPi / 4.0f);
        mount->ChangeNode(mount->FindNode("knockbackstart"), true, -1);
        Throw(mount, AnglesToDirection({0.0f, a.y, mountYaw}), strength, attack->hAttacker);
        const float riderYaw = WrapAngle(mountYaw + kPi / 2.0f);
        rider->ChangeNode(mount->FindNode("power5"), true, -1);
        Throw(rider, AnglesToDirection({0.0f, a.y, riderYaw}), strength, attack->hAttacker);
        const SVec3 v = rider->GetVelocity();
        rider->SetVelocity({v.x, v.y, v.z + float(k)});

        // The link is cut on both sides.
        rider->DetachFromCarrier();
        rider->SetEntityFlag(kFlagNoCollide, false);
        rider->MoveAttached();
        rider->SetDamageClass(0);
        ClearCarryFlags(rider);
        mount->SetVictim(0);
        mount->SetHeldEntity(0);
        ClearCarryFlags(mount);

        GetAi().RefreshBrainHandlers(mount->GetBrain());
        GetAi().RefreshBrainHandlers(rider->GetBrain());
        // The same attack reaches neither of them afterwards, unless it is a touch of death
        // that the mount admits.
        if (!(attack->uDamageMods & kModTouchODeath) || !mount->IsTouchOfDeathVulnerable())
        {
            mount->SetLastAttackId(attack->iAttackId);
            rider->SetLastAttackId(attack->iAttackId);
        }
    }
    mount->ScheduleDetachPowerup(AttachedHandleFromRef(attached), kDetachDelay);
}
