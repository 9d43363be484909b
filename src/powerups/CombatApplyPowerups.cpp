// The apply-in-combat and change-finisher powerups.
#include "powerups/CombatApplyPowerups.h"

#include <cstdlib>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

namespace
{
// Waits until a carrier is in a fight, then has it enter a combat node or gain a powerup, and
// repeats this over time. Update runs the cycle, and the attached powerup's class float holds its
// state: below 0.01 the wait has not begun, otherwise it is the game time of the next attempt.
// IsReady starts the first wait and later reports when it is over; ApplyInCombat acts and sets the
// next time. CPUChangeFinisher puts a step before that action, matching the carrier's random
// variant to that of a nearby actor in the same node or with the same powerup, or rolling a
// different one.
float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Rejects zero, the reserved none handle and handles that the entity system no longer accepts.
bool IsValidHandle(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle && IsEntityHandleValid(handle);
}

// An unset name counts as not carried, so a definition without a powerup name is never held back
// by this test.
bool CarriesPowerup(CActor* actor, handle_str<3> name)
{
    return !name.empty() && FindPowerupByName(actor, name.c_str(), nullptr);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Apply in combat.

bool CPUApplyInCombat::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    // Null is read as empty text, which atof turns into a delay or distance of 0.
    const char* text = value ? value : "";
    if (KeyIs(key, "initial_delay"))
        m_fInitialDelay = float(atof(text));
    else if (KeyIs(key, "new_powerup_delay"))
        m_fNewPowerupDelay = float(atof(text));
    else if (KeyIs(key, "apply_distance"))
        m_fApplyDistance = float(atof(text));
    else if (KeyIs(key, "combat_node"))
        m_combatNode.Assign(text);
    else if (KeyIs(key, "powerup_tag_name"))
        m_powerupTagName.Assign(text);
    else
        return CPUWeaponRequire::ParseKey(key, value);
    return true;
}

void CPUApplyInCombat::CopyFrom(IPowerup& other)
{
    if (CPUApplyInCombat* source = PowerupCast<CPUApplyInCombat>(other); source && source != this)
    {
        m_combatNode = source->m_combatNode;
        m_powerupTagName = source->m_powerupTagName;
        m_fNewPowerupDelay = source->m_fNewPowerupDelay;
        m_fApplyDistance = source->m_fApplyDistance;
    }
    CPUWeaponRequire::CopyFrom(other);
}

// Works in two phases. The first successful call only starts the timer and returns false; a later
// call returns true once that time has come.
bool CPUApplyInCombat::IsReady(const TAttachedRef& attached, CActor* carrier)
{
    // Checked in both phases: a carrier with a valid owner, or without a valid support, neither
    // starts its wait nor finishes it.
    if (IsValidHandle(carrier->GetOwner()) || !IsValidHandle(carrier->GetSupport())) return false;
    IAttachedPowerup* powerup = attached.Get();
    const float now = GetGameTime();
    const float next = powerup->GetClassFloat();
    // A value of 0.01 or more means the wait has started, so health and hero distance are not
    // looked at again.
    if (next >= 0.01f) return !(next > now);
    // A carrier that has lost health counts as fighting already. Only one at full health needs a
    // living hero within reach.
    if (carrier->GetHealth() == carrier->GetMaxHealth())
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t count = GetGameObject().GetHeroes(heroes, -1);
        const float reach = m_fApplyDistance * m_fApplyDistance;
        bool near = false;
        for (int32_t i = 0; i < count && !near; ++i)
        {
            CActor* hero = GetActor(heroes[i]);
            if (!hero || hero->IsDead()) continue;
            near = DistanceSquared(hero->GetOrigin(), carrier->GetOrigin()) < reach;
        }
        if (!near) return false;
    }
    // The initial delay varies by a fifth either way, so carriers met together do not act in step.
    // A delay of 5 at time 100 gives a moment between 104 and 106.
    powerup->SetClassFloat(now + m_fInitialDelay * RandomFloatRange(0.8f, 1.2f, true));
    return false;
}

void CPUApplyInCombat::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    if (carrier->IsDead())
    {
        // Detaching is left to the scheduler a moment later, rather than removing the powerup in
        // the middle of its own update.
        carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), 0.01f);
        return;
    }
    SVec3 screen;
    // Only the success of the projection matters here; the screen position is not used. The stored
    // time is absolute, so a running wait goes on while this test fails.
    if (!GetCamera().ProjectPoint(carrier->GetOrigin(), 0.0f, &screen)) return;
    IAttachedPowerup* powerup = attached.Get();
    const float now = GetGameTime();
    if (CarriesPowerup(carrier, m_powerupTagName))
    {
        // Pushed forward on each update that finds the powerup, so the delay counts from the last
        // time it was seen, not from when it was added. With a delay of 3, a powerup last seen at
        // 50 allows the next attempt after 53.
        powerup->SetClassFloat(now + m_fNewPowerupDelay);
        return;
    }
    if (powerup->GetClassFloat() < now && IsReady(attached, carrier)) ApplyInCombat(attached, carrier);
}

// A configured node takes precedence: the powerup name is then used only for the carrying test in
// Update, and no powerup is added here.
void CPUApplyInCombat::ApplyInCombat(const TAttachedRef& attached, CActor* carrier)
{
    if (!attached.IsValid() || !carrier) return;
    if (!m_combatNode.empty())
    {
        if (CCombatNode* node = carrier->FindNode(m_combatNode))
            carrier->TryEnterNode(node, node->GetAnimId(), node->GetPlaySpeed(carrier), 0, false, false, 0);
    }
    else
    {
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDefByHandle(m_powerupTagName);
        uint32_t source = kNoneEntityHandle;
        if (definition.IsValid()) AddPowerup(carrier, definition, nullptr, source, 0, false, false, 0.0f);
    }
    // Set whether or not anything was entered or added, so a missing node or a refused entry is
    // tried again after a second instead of on each update.
    attached.Get()->SetClassFloat(GetGameTime() + 1.0f);
}

// ---------------------------------------------------------------------------------------
// Change finisher.

bool CPUChangeFinisher::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "check_distance")) return CPUApplyInCombat::ParseKey(key, value);
    m_fCheckDistance = float(atof(value ? value : ""));
    return true;
}

void CPUChangeFinisher::CopyFrom(IPowerup& other)
{
    if (CPUChangeFinisher* source = PowerupCast<CPUChangeFinisher>(other); source && source != this)
        m_fCheckDistance = source->m_fCheckDistance;
    CPUApplyInCombat::CopyFrom(other);
}

void CPUChangeFinisher::ApplyInCombat(const TAttachedRef& attached, CActor* carrier)
{
    if (!attached.IsValid() || !carrier) return;
    // Negative means no neighbour to follow has been found. It also stays so if the query or the
    // order cannot be created.
    int32_t shared = -1;
    if (CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, carrier->GetHandle()))
    {
        query->FilterSphere(carrier->GetOrigin(), m_fCheckDistance, 0, false);
        if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
        {
            // Null when no node is configured or the carrier lacks it, in which case only the
            // carried powerup can make a neighbour match.
            CCombatNode* mine = m_combatNode.empty() ? nullptr : carrier->FindNode(m_combatNode);
            for (int32_t i = 0; i < order->GetCount() && shared < 0; ++i)
            {
                CActor* other = AsActor(order->GetEntity(i));
                // An actor whose variant has not been chosen yet has nothing to share.
                if (!other || !other->IsRandomVariantChosen()) continue;
                // The node is looked up by name on the other actor and compared with its current
                // one, since the carrier's own node pointer only shows that the carrier has such a
                // node.
                const bool sameNode = mine && other->GetCurrentNode() &&
                                      other->GetCurrentNode() == other->FindNode(m_combatNode);
                if (sameNode || CarriesPowerup(other, m_powerupTagName)) shared = other->GetRandomVariant();
            }
            // The order was built from the query, so it is released first.
            ReleaseOrder(order);
        }
        ReleaseQuery(query);
    }
    if (shared >= 0)
        carrier->SetRandomVariant(shared);
    else if (carrier->IsRandomVariantChosen())
    {
        const int32_t current = carrier->GetRandomVariant();
        int32_t roll = RandomInt(0, 2, true);
        // Skips the current variant without rolling again. With 1 as the current one, rolls of 0,
        // 1 and 2 become 0, 2 and 3.
        if (roll >= current) ++roll;
        carrier->SetRandomVariant(roll);
    }
    else
        carrier->GetRandomVariant();
    // The variant is settled before the base enters the node or adds the powerup, and the base
    // also sets the time of the next attempt.
    CPUApplyInCombat::ApplyInCombat(attached, carrier);
}
