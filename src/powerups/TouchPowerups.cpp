// The touch-damage and vacuum powerups.
#include "powerups/TouchPowerups.h"

#include <cmath>

#include "characters/DamageTypes.h"
#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/MathUtils.h"
#include "core/Random.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

// ---------------------------------------------------------------------------------------
// Touch damage.

CPUTouchDamage::CPUTouchDamage() : m_uDamage(ParseTalentValueRange("1")), m_uDamageType(kDmgDirect)
{
    // Sets a default damage of "1", which holds until a "damage" key replaces it.
    EnableTrigger(kPowerupTouch);
}

bool CPUTouchDamage::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "damage"))
        m_uDamage = ParseTalentValueRange(value ? value : "");
    else if (KeyIs(key, "damageType"))
        m_uDamageType = ParseDamageType(value ? value : "");
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUTouchDamage::CopyFrom(IPowerup& other)
{
    // A source of another class, or this object itself, skips the two fields but still reaches the
    // base copy.
    if (CPUTouchDamage* source = PowerupCast<CPUTouchDamage>(other); source && source != this)
    {
        m_uDamage = source->m_uDamage;
        m_uDamageType = source->m_uDamageType;
    }
    CPowerup::CopyFrom(other);
}

// Hurts the toucher in the carrier's name: the carrier is the attacker given to HitVictim, while
// the amount is worked out from the record and charge of the powerup's source.
void CPUTouchDamage::OnTouch(const TAttachedRef& attached, uint32_t other)
{
    CActor* toucher = ActorOf(other);
    if (!toucher || !attached.IsValid()) return;
    const uint32_t target = attached.Get()->GetTarget();
    if (!target || !IsEntityHandleValid(target)) return;
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    const int32_t team = toucher->GetTeam();
    // An actor without a team is passed over even with friendly fire on.
    if (team == kFlagTeamNone) return;
    if (!GetGameSwitches().bFriendlyFire && team == carrier->GetTeam()) return;
    if (toucher->IsDead()) return;
    const float now = GetGameTime();
    // The time is kept on the toucher, so all carriers share one interval: an actor hurt at 10.0 s
    // by one carrier is ignored by a second at 10.4 s. A refused touch does not restart the wait.
    if (!(now - toucher->GetLastTouchDamageTime() > kTouchInterval)) return;
    toucher->SetLastTouchDamageTime(now);

    CActor* source = SourceActor(attached);
    const SCharacterRecord* record = RecordOf(source);
    const float charge = ChargeOf(source) * ChargeOf(source);
    int32_t high = 0;
    // Returns the low end and writes the high end through the pointer; the damage is then drawn
    // between the two.
    const int32_t low = ResolveTalentValueInt(m_uDamage, record, charge, &high);
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.fDamage = RandomFloatRange(float(low), float(high), true);
    hit.iAttackType = 0;
    hit.uDamageType = m_uDamageType;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(carrier, toucher, hit, true);
}

// ---------------------------------------------------------------------------------------
// Vacuum.

namespace
{
// Far actors get a new velocity and close ones the applying node's event, never both in one call.
void PullActor(const TAttachedRef& attached, CActor* actor, const SVec3& pull, float distance, CActor* source)
{
    if (GetGameTime() - actor->GetVictimisedTime() < CPUVacuum::kRecentlyHit || actor->IsHoldingValid())
        return;
    if (distance >= CPUVacuum::kCloseDistance)
    {
        const SVec3& v = actor->GetVelocity();
        // Averaging with the current velocity builds speed up over successive updates: under a
        // steady pull of 300, an actor at rest goes to 150, then 225.
        const SVec3 velocity = {(pull.x + v.x) * 0.5f, (pull.y + v.y) * 0.5f, (pull.z + v.z) * 0.5f};
        actor->SetVelocity(velocity);
        actor->SendFloatMessage(DirectionToEuler(velocity).z);
        CCombatNode* flight = actor->FindNode("thrownfwdloop");
        // Without the second test each update would enter the flight node again.
        if (flight && flight != actor->GetCurrentNode())
        {
            actor->SetSupport(0);
            actor->TryEnterNode(flight, -1, -1.0f, 0, false, false, 0);
        }
        return;
    }
    CCombatNode* node = reinterpret_cast<CCombatNode*>(attached.Get()->GetApplyingNode());
    CCombatNodeEvent* event = node ? node->FindEventByTag(CPUVacuum::kCloseEventTag) : nullptr;
    if (event) event->Execute(actor, source);
}
} // namespace

void CPUVacuum::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CActor* source = SourceActor(attached);
    if (!carrier || !source) return;
    IEntityFactory* physical = FindRegisteredFactory("physent");
    CStaticQuery* query = physical ? CreateQueryOfType(physical, carrier->GetHandle()) : nullptr;
    // Past this point the query has to be released, so the loop skips candidates with continue and
    // does not return.
    if (!query) return;
    SVec3 centre;
    carrier->GetCenter(centre);
    query->FilterSphere(centre, kRadius, 0, false);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->CombineTypeBits(kQueryRemove, kFlagNoPickup);
    CCombatSystem::AddAttackTargetFilters(*query, source);
    CStaticOrder* order = CreateOrder(*query, CSortOrder());
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
    {
        CEntity* entity = order->GetEntity(i);
        if (!entity || AsProjectileEntity(entity)) continue;
        CPhysicalEntity* candidate = combat::PhysicalOf(entity->GetHandle());
        if (!candidate || candidate->GetHeaviness() > 1) continue;
        CActor* actor = AsActor(entity);
        if (!actor) continue;
        SVec3 at;
        candidate->GetCenter(at);
        const SVec3 d = {centre.x - at.x, centre.y - at.y, centre.z - at.z};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Scales the offset to a length of 300: (60, 80, 0) has distance 100 and scale 3, giving
        // (180, 240, 0). At distance 0 the test avoids a division by zero and the pull stays zero.
        const float scale = distance > 0.0f ? kPull / distance : kPull;
        SVec3 pull = {d.x * scale, d.y * scale, d.z * scale};
        // An actor whose bottom is less than 36 units above the ground gets the full upward pull,
        // so (180, 240, 0) becomes (180, 240, 300).
        if (candidate->GetLocalBounds().m_vMin.z + candidate->GetHeightAboveGround() < kLowAboveGround)
            pull.z = kPull;
        PullActor(attached, actor, pull, distance, source);
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
}
