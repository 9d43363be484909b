// The guard decision: with an object to use, use it (or drop a carried weapon for a weapon
// lying there); otherwise drop a carried weapon and probe ahead for an actor to grab or
// throw, or an object to lift.
#include "combat/handlers/GuardDecideHandler.h"

#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentValues.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/files/GameInstall.h"
#include "app/Client.h"
#include "core/data/Strings.h"
#include "entities/ActionEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/ZoneLinkEnt.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
// A victim on this team is not grabbed; FaceVictim only clears the press for it.
constexpr int32_t kTeamNone = 28;
constexpr int32_t kChainSpecial3 = 26;
constexpr int32_t kChainSpecial4 = 27;
constexpr int32_t kGuardButton = 27;
constexpr int32_t kDropActorButton = 35;
constexpr int32_t kNoChain = 35;
constexpr int32_t kInterruptPriority = 5;
constexpr int32_t kDropWeaponSound = 26;
// The probe is a box swept 48 units ahead of the actor's centre. A player's box is 32 units wide
// and an AI actor's 78, so the AI catches targets much further off its line.
constexpr float kProbeHalf = 16.0f, kProbeHalfAi = 39.0f, kProbeLength = 48.0f;
constexpr float kStepBack = 10.0f, kStepBackTime = 0.15f;
constexpr uint16_t kTooHeavyString = 137;
constexpr uint32_t kTooHeavyColour = 0xffccccccu; // (0.8, 0.8, 0.8, 1.0)
constexpr float kTooHeavyLife = 0.75f;
constexpr int32_t kHeliInstallPart = 2;
constexpr float kStealRelease = 0.5f;

// One id for the whole game, whichever actor tried to lift. It goes back to the HUD with the next
// message and is replaced by the id returned.
int32_t g_iTooHeavyText = 0;

// Null when the actor has no style set, the node is null or nothing is chained. ChangeTo ignores
// null, so the two can be nested and a missing chain leaves the actor where it is.
CCombatNode* ChainOf(CActor* actor, CCombatNode* node, int32_t action)
{
    SStyleSet* set = actor->GetStyleSet();
    return set && node ? FindChainedNode(*set, node, action, actor) : nullptr;
}

void ChangeTo(CActor* actor, CCombatNode* node)
{
    if (node) actor->ChangeNode(node, true, -1);
}

void ClearPresses(CActor* actor)
{
    actor->SetBufferedPresses(0);
}

// An actor without a record counts as not having the flag; the same holds for HasCharacterFlagA.
bool HasCharacterFlagB(CActor* actor, uint8_t flag)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsB & flag);
}

bool HasCharacterFlagA(CActor* actor, uint8_t flag)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsA & flag);
}

// Drops the carried weapon at the actor's origin with the drop sound; the dropped entity.
CEntity* DropCarriedWeapon(CActor* actor)
{
    GetCombatSystem().PlayHitSound(kDropWeaponSound, nullptr, actor->GetOrigin(), 0.0f, 1.0f);
    return actor->DropWeapon(actor->GetOrigin(), {0.0f, 0.0f, 0.0f}, false, false);
}

// Takes the decision when the use search has found something. The press is cleared before any
// test, so each way out of here has consumed it, including those that use nothing.
void UseFoundObject(CActor* actor, CEntity* object)
{
    ClearPresses(actor);
    if (GetGameObject().IsStateFlag3()) return;
    CEntity* weapon = AsPickupWeaponEntity(object);
    const bool usable = AsGameEntity(object) && object->TestFlag(kFlagActOnUse);
    // Armed covers both kinds of load: a carried weapon (handle other than -1) and another actor
    // wielded as a weapon.
    const bool armed = actor->GetCurrentWeapon() != -1 || actor->IsActorAsWeapon();
    if (usable && IsEntityOfClass(object, "zonelinkent"))
    {
        const char* next = static_cast<CZoneLinkEntity*>(object)->GetNextZone();
        // The link to this zone needs an install part. While that part is absent the client is put
        // into its install wait and the link is not used, so the zone change does not begin.
        if (!strcasecmp(next, "act1/heli/heli2") && !GetGameInstall().IsPartInstalled(kHeliInstallPart))
        {
            if (IClient* client = GetClient()) client->SetInstallWaitMode(1);
            return;
        }
    }
    const bool inventory = IsEntityOfClass(object, "inventoryent");
    // Empty hands and an object that is no inventory item, actor or act-on-use entity leave
    // nothing to use, so only the "use_button" node is played, and not in flight. An armed actor
    // goes on, because a weapon lying there may be exchanged.
    if (!inventory && !AsActor(object) && !usable && !armed)
    {
        if (!actor->IsFlying()) ChangeTo(actor, actor->FindNode("use_button"));
        return;
    }
    // The hands are emptied before UseObject takes the new weapon. DropWieldedActor returns at
    // once when no actor is wielded.
    if (weapon && armed)
    {
        DropCarriedWeapon(actor);
        DropWieldedActor(actor, actor->GetCurrentNode(), false);
    }
    actor->UseObject();
}

void ShowTooHeavy(CActor* actor)
{
    float colour[4];
    UnpackColor(kTooHeavyColour, colour);
    g_iTooHeavyText =
        GetHud().SetMessage(g_iTooHeavyText, GetStrings().Get(kTooHeavyString), kTooHeavyLife, colour, 0);
    actor->SayTooHeavy();
}

// A victim's weapon that may be stolen is taken through its "steal_node": the victim is
// held by the actor and let go 0.5 s later.
bool StealWeapon(CActor* actor, CCombatNode* decision, CActor* victim)
{
    // A negative handle means the victim is unarmed. Each false return comes before anything has
    // been changed, so FaceVictim can still try a grab.
    const int32_t handle = victim->GetCurrentWeapon();
    IWeaponInfo* weapon = handle >= 0 ? GetWeapons().GetWeapon(handle) : nullptr;
    if (!weapon) return false;
    // A weapon that drops only when stolen is taken only while the victim's weapon timer runs.
    if (weapon->GetFlag4() && !victim->HasActiveNodeTimer()) return false;
    // The weapon names the node, but it is looked up among the victim's nodes, since it is the
    // victim who plays it.
    const char* name = weapon->GetTextField6Raw();
    CCombatNode* steal = name && name[0] ? victim->FindNode(name) : nullptr;
    if (!steal) return false;
    // A victim held by another live entity cannot be robbed. No owner, this actor as owner, or a
    // handle that is no longer valid does not stand in the way.
    const uint32_t holder = victim->GetOwner();
    if (holder && holder != actor->GetHandle() && IsEntityHandleValid(holder)) return false;
    // The actor lets go of whatever actor it wields before it becomes the victim's owner.
    DropWieldedActor(actor, decision, false);
    victim->SetOwner(actor->GetHandle());
    victim->ClearOwnerAfter(kStealRelease);
    victim->ChangeNode(steal, true, -1);
    ClearPresses(actor);
    return true;
}

// The guard press facing an actor.
void FaceVictim(CActor* actor, CCombatNode* decision, CActor* victim, bool allyThrow)
{
    // A victim in the ball state may be thrown by a team mate even if the actor lacks the
    // ally-throw flag or friendly fire is on.
    allyThrow = allyThrow || victim->IsBallState();
    // In a simulator course a player on the enemy team grabs only with "grab_scale_dmg".
    if (GetSimulator().IsCourseActive() && actor->GetTeam() == kFlagTeamEnemy && !actor->IsAiControlled() &&
        !(GetTalentValues().GetNamedValue(actor->GetStatRecord(), CTalentValues::kGrabScaleDmg, nullptr) > 0.0f))
        return;
    const bool throwable = victim->IsBallState() || HasCharacterFlagA(victim, kFlagA_CanBeAllyThrown);
    const bool sameTeam = victim->GetTeam() == actor->GetTeam();
    // A team mate is left alone unless both sides agree: the actor may throw allies and the victim
    // may be thrown. With the actor's flag set but an ordinary team mate ahead, throwable is false
    // and the press is just consumed.
    if (sameTeam && !(allyThrow && throwable))
    {
        ClearPresses(actor);
        return;
    }
    CCombatNode* current = victim->GetCurrentNode();
    // A victim without a current node has nothing to interrupt and counts as interruptible.
    const bool interruptible = !current || current->AllowsInterruption(kInterruptPriority, victim);
    // Stealing comes before grabbing and does not ask whether the victim can be interrupted, so an
    // armed victim may lose its weapon where a grab would fail.
    if (StealWeapon(actor, decision, victim)) return;
    if (victim->CanBeGrabbedBy(actor->GetHandle(), true) && interruptible)
    {
        if (allyThrow && sameTeam)
        {
            DropWieldedActor(actor, decision, false);
            ChangeTo(actor, actor->FindNode("throwally"));
            actor->SetVictim(victim->GetHandle());
        }
        else if (victim->GetTeam() != kTeamNone)
        {
            DropWieldedActor(actor, decision, false);
            // The victim is stored before the change, so the guard chain's node already finds it
            // when it starts.
            actor->SetVictim(victim->GetHandle());
            ChangeTo(actor, ChainOf(actor, decision, kChainGuard));
        }
        ClearPresses(actor);
        return;
    }
    // A grab-immune victim is not answered with the step back.
    if (victim->IsGrabImmune())
    {
        ClearPresses(actor);
        return;
    }
    // The grab failed, so the actor plays its "special3" node, turns to the victim and is moved
    // back from it.
    ChangeTo(actor, ChainOf(actor, decision, kChainSpecial3));
    const SVec3 rel = handlers::Sub(victim->GetOrigin(), actor->GetOrigin());
    // Requires more than 0.1 unit between the two (0.1 squared is 0.01), which also keeps the
    // division by the length below away from zero.
    if (handlers::Dot(rel, rel) > 0.01f)
    {
        const SVec3 unit = handlers::Scale(rel, 1.0f / handlers::Length(rel));
        actor->SetAngles(DirectionToAngles(unit));
        // The direction is negated to move away from the victim: with the victim along +x the unit
        // vector is (1, 0, 0) and the offset (-10, 0, 0), covered in 0.15 s.
        actor->SetMoveTarget(handlers::Scale(unit, -kStepBack), kStepBackTime, 0, kStepBack, false, false);
    }
}
} // namespace

int32_t GetTooHeavyTextId()
{
    return g_iTooHeavyText;
}

// The result tells which road was taken, not whether a node was started: true only for a wielding
// actor sent through the chain, false for the "DropActorAsWeapon" road as well as for an actor
// that wields nobody.
bool DropWieldedActor(CActor* actor, CCombatNode* node, bool viaChain)
{
    if (!actor || !actor->IsActorAsWeapon()) return false;
    if (viaChain)
    {
        ChangeTo(actor, ChainOf(actor, node, kChainSpecial4));
        return true;
    }
    CCombatNode* drop = actor->FindNode("DropActorAsWeapon");
    if (drop) actor->TryStartNodeForButton(drop->GetHandler(), kDropActorButton, kNoChain);
    return false;
}

void CCHGuardDecide::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor || !params) return;
    // Set before any choice is made, so it holds for each way out below.
    params->m_uFlags |= SNodeStartParams::kNoMotion;
    CCombatNode* decision = params->m_pNode;
    if (!decision) return;

    // An object to use wins over everything else and is handled before the map test, so doors and
    // pickups still work where combat is not allowed.
    if (CEntity* object = GetEntityChecked(actor->GetUseTarget()))
    {
        UseFoundObject(actor, object);
        return;
    }

    // From here on the press would drop, grab or lift, which a non-combat zone or a combat lock
    // forbids.
    if (GetMap().IsNonCombatZone() || GetMap().IsCombatLocked())
    {
        ClearPresses(actor);
        return;
    }
    // The weapon is dropped at the actor's own origin, where the probe could hit it first. Its
    // handle is kept to take it out of the query.
    uint32_t dropped = 0;
    if (actor->GetCurrentWeapon() != -1)
        if (CEntity* weapon = DropCarriedWeapon(actor)) dropped = weapon->GetHandle();
    // An actor in flight may drop its weapon but does not probe for a victim.
    if (actor->IsFlying()) return;
    const bool allyThrow = HasCharacterFlagB(actor, kFlagB_CanThrowAlly) && !GetGameSwitches().bFriendlyFire;

    CStaticQuery* query = CreateQueryOfClassName("physent");
    if (!query) return;
    // The sweep starts inside the actor's own body, so the actor has to be removed or it could be
    // its own first hit.
    query->CombineEntity(kQueryRemove, actor->GetHandle());
    if (dropped && IsEntityHandleValid(dropped)) query->CombineEntity(kQueryRemove, dropped);
    query->CombineClassName(kQueryRemove, "attachent");
    SVec3 centre;
    actor->GetCenter(centre);
    const float half = actor->IsAiControlled() ? kProbeHalfAi : kProbeHalf;
    query->TraceRay(centre, actor->GetAngles(), kProbeLength, {half, half, half});
    // Only the first hit counts; what stands behind it is not considered. It is resolved to an
    // entity before the query is released.
    CEntity* hit = CollisionHitGetEntity(query->GetFirstHit());
    CPhysicalEntity* body = hit ? AsPhysicalEntity(hit) : nullptr;
    ReleaseQuery(query);

    // With nothing to grab or lift ahead, the press tries to start a node for the guard button
    // instead. If none starts, the press is cleared so that it does not stay buffered.
    if (!body || body->TestFlag(kFlagActOnUse) || body->TestFlag(kFlagNoPickup))
    {
        if (!actor->TryStartNodeForButton(decision->GetHandler(), -1, kGuardButton)) ClearPresses(actor);
        return;
    }
    // Actors are sorted out before the lifting test, so a person is never answered with the lift
    // or with the "too heavy" text.
    if (CActor* victim = AsActor(body))
    {
        FaceVictim(actor, decision, victim, allyThrow);
        return;
    }
    if (actor->CanLiftEntity(body))
    {
        DropWieldedActor(actor, decision, false);
        // The object to lift is stored in the victim field, as a grabbed actor is, and before the
        // chained node starts.
        actor->SetVictim(body->GetHandle());
        ChangeTo(actor, ChainOf(actor, decision, kChainSpecial));
        return;
    }
    if (!actor->IsAiControlled()) ShowTooHeavy(actor);
    ClearPresses(actor);
}
