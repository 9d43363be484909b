// The button-tap hold and the carried-actor weapon powerups.
#include "powerups/HoldPowerups.h"

#include <cstdlib>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/AttackInfo.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "ui/hud/Hud.h"

using namespace powerup_carriers;

namespace
{
// Runs two powerups in which one actor holds another. In the tap hold the attachment sits on the
// victim, with the holder as its source; presses, death, coming expiry and removal lead to
// RunEvent, which fires a tagged event of the holder's node and marks the attachment as fired. In
// the carried weapon, activation saves and changes the held actor's flags, Update and OnDamage
// follow its health, Drop starts the exit and Release puts the flags back. What belongs to a
// single hold is kept in the attachment, not in the definition.
constexpr int32_t kChainSpecial5 = 28;
constexpr uint8_t kDropEventTag = 254;
constexpr float kScheduleDelay = 0.01f;
constexpr float kTimedHoldWarning = 2.0f;
constexpr float kHintSeconds = 0.25f;
constexpr float kCarriedHealthFloor = 1.0f, kCarriedHealthRaised = 2.0f;

// The attachments of these definitions are always made by their own attached class.
CAPButtonTapCount* TapHold(const TAttachedRef& attached)
{
    return attached.IsValid() ? static_cast<CAPButtonTapCount*>(attached.Get()) : nullptr;
}
CAPCarryingActorAsWeapon* Carrying(const TAttachedRef& attached)
{
    return attached.IsValid() ? static_cast<CAPCarryingActorAsWeapon*>(attached.Get()) : nullptr;
}

// The actor the carrier holds, or null.
CActor* HeldActor(CActor* carrier)
{
    return carrier ? GetActor(carrier->GetHeldEntity()) : nullptr;
}

void SetFlagAndMove(CActor* actor, int bit, bool on)
{
    actor->SetEntityFlag(bit, on);
    actor->MoveAttached();
}

void UpdateWeaponPair(CActor* carrier, CActor* held)
{
    if (held && held->IsAlive())
        carrier->SetWieldedWeaponHealth(held->GetHealth(), held->GetMaxHealth());
    else
        carrier->SetWieldedWeaponHealth(0.0f, 0.0f);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Button-tap hold.

CPUButtonTapCount::CPUButtonTapCount()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupDeath);
    EnableTrigger(kPowerupThink);
    EnableTrigger(kPowerupControlInput);
    EnableTrigger(kPowerupCinematicStart);
}

bool CPUButtonTapCount::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "button_hits_needed"))
        m_iHitsNeeded = int32_t(std::strtol(text, nullptr, 10));
    else if (KeyIs(key, "button"))
    {
        // Button names mapped to bit numbers in the pressed mask. An unlisted name matches no row
        // and leaves m_uButton unchanged, 4 (attack) by default.
        static constexpr struct
        {
            const char* m_pszName;
            uint32_t m_uBit;
        } kButtons[] = {{"attack", 4}, {"smash", 5}, {"move", 6}, {"guard", 8}};
        for (const auto& row : kButtons)
            if (strcasecmp(text, row.m_pszName) == 0) m_uButton = row.m_uBit;
    }
    else if (KeyIs(key, "combat_node"))
        m_combatNode.Assign(text);
    else if (KeyIs(key, "event_tag"))
        m_iEventTag = int32_t(std::strtol(text, nullptr, 10));
    else if (KeyIs(key, "normalize_event"))
        m_iNormalizeEvent = int32_t(std::strtol(text, nullptr, 10));
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUButtonTapCount::CopyFrom(IPowerup& other)
{
    if (CPUButtonTapCount* source = PowerupCast<CPUButtonTapCount>(other); source && source != this)
    {
        m_iHitsNeeded = source->m_iHitsNeeded;
        m_uButton = source->m_uButton;
        m_combatNode = source->m_combatNode;
        m_iEventTag = source->m_iEventTag;
    }
    CPowerup::CopyFrom(other);
}

// Looks the node up on the holder, not on the victim. If the attachment, the victim or the holder
// is missing, nothing fires and the attachment stays unfired.
void CPUButtonTapCount::RunEvent(const TAttachedRef& attached, int32_t tag, bool immediate)
{
    CAPButtonTapCount* hold = TapHold(attached);
    CActor* carrier = CarrierActor(attached);
    CActor* source = SourceActor(attached);
    if (!hold || !carrier || !source) return;
    // Either tag sets the fired flag, but the flag blocks event_tag alone. A normalize event that
    // ran first, such as at a cinematic start, therefore also suppresses the break-free event on
    // removal. With both tags at their default of 100, the first event is the last.
    if (hold->IsFired() && tag == m_iEventTag) return;
    if (CCombatNode* node = source->FindNode(m_combatNode))
    {
        // Both forms keep the low 8 bits of the tag, so 300 would fire event 44. The delayed form
        // names the holder by handle instead of pointer.
        if (immediate)
            node->FireTaggedEvent(uint8_t(tag), carrier, source);
        else
            ScheduleNodeEvent(*carrier, node, tag & 0xFF, source->GetHandle(), kScheduleDelay);
    }
    // Set when the event is queued, not when it runs, so a think or press during the 0.01 s delay
    // can't queue event_tag again. A node that wasn't found sets it too.
    hold->SetFired(true);
}

void CPUButtonTapCount::Release(const TAttachedRef& attached)
{
    RunEvent(attached, m_iNormalizeEvent, true);
}

void CPUButtonTapCount::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (carrier && carrier->IsAlive())
        RunVictimPowerups(carrier, nullptr, GetName()->c_str(), nullptr, true, false, nullptr, nullptr);
}

void CPUButtonTapCount::OnDeactivate(const TAttachedRef& attached)
{
    RunEvent(attached, m_iEventTag, true);
}

void CPUButtonTapCount::OnDeath(const TAttachedRef& attached, void*)
{
    OnDeactivate(attached);
}

void CPUButtonTapCount::OnCinematicStart(const TAttachedRef& attached)
{
    RunEvent(attached, m_iNormalizeEvent, true);
}

void CPUButtonTapCount::Update(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    CActor* carrier = CarrierActor(attached);
    CActor* source = SourceActor(attached);
    if ((carrier && !carrier->IsAlive()) || (source && !source->IsAlive()))
    {
        RunEvent(attached, m_iEventTag, false);
        return;
    }
    const float expiry = attached.Get()->GetExpiryTime();
    // An expiry time of 0 skips this test. Otherwise the event goes out up to 2 seconds early: an
    // attachment expiring at 30.0 fires on the first think after 28.0, and the holder is no longer
    // moved from then on.
    if (expiry > 0.0f && expiry < GetGameTime() + kTimedHoldWarning)
    {
        RunEvent(attached, m_iEventTag, false);
        return;
    }
    if (!carrier || !source) return;

    // The holder is kept on its victim, through whatever stands between them.
    const SVec3 offset = {carrier->GetOrigin().x - source->GetOrigin().x,
                          carrier->GetOrigin().y - source->GetOrigin().y,
                          carrier->GetOrigin().z - source->GetOrigin().z};
    // The old no-clip state is restored below, so a holder that already had it keeps it. With the
    // holder at x 10 and the victim at x 14, the offset is 4 and the holder lands at 14.
    const bool noclip = source->TestFlag(kFlagNoClip);
    SetFlagAndMove(source, kFlagNoClip, true);
    const SVec3 at = source->GetOrigin();
    source->SetOrigin({at.x + offset.x, at.y + offset.y, at.z + offset.z});
    SetFlagAndMove(source, kFlagNoClip, noclip);

    carrier->SetButtonHintButton(int32_t(m_uButton));
    carrier->SetButtonHintStyle(1);
    if (carrier->IsAiControlled()) return;
    CHud& hud = GetHud();
    // The previous hint is cut to 0 seconds before a new one is shown for 0.25 seconds, so the
    // prompt lasts only while thinks keep renewing it.
    if (carrier->GetButtonHintHandle() != 0)
        hud.UpdateButtonHint(int32_t(carrier->GetButtonHintHandle()), 0.0f, nullptr);
    const uint32_t params[5] = {carrier->GetHandle(), 0, 0, 0, 0};
    carrier->SetButtonHintHandle(uint32_t(hud.ShowButtonHint(0, kHintSeconds, params)));
}

void CPUButtonTapCount::OnControlInput(const TAttachedRef& attached, void* argument)
{
    SActorControl* control = static_cast<SActorControl*>(argument);
    CAPButtonTapCount* hold = TapHold(attached);
    // Shifting a 32-bit value by 32 or more is undefined, so larger button numbers are turned away
    // before the shift.
    if (!control || !hold || m_uButton > 31) return;
    const uint32_t bit = 1u << m_uButton;
    if (!(control->m_uPressed & bit)) return;
    hold->SetTapCount(hold->GetTapCount() + 1);
    // The comparison is strict: with the default of 5, the sixth press fires the event. Later
    // presses get here too and stop at the fired flag.
    if (hold->GetTapCount() > m_iHitsNeeded) RunEvent(attached, m_iEventTag, false);
    // The press is used up.
    control->m_uPressed &= ~bit;
}

// ---------------------------------------------------------------------------------------
// Carried actor as a weapon.

CPUCarryActorAsWeapon::CPUCarryActorAsWeapon()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupDeath);
    EnableTrigger(kPowerupDamage);
    EnableTrigger(kPowerupThink);
}

// Both the slot and the name must match, since a different node chained there must not be taken
// for a throw. Case is ignored in the name.
CCombatNode* CPUCarryActorAsWeapon::FindThrowNode(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CCombatNode* node = carrier ? carrier->GetChainedNode(kChainSpecial5) : nullptr;
    return node && strcasecmp(node->GetName()->c_str(), "throw_guy") == 0 ? node : nullptr;
}

void CPUCarryActorAsWeapon::OnActivate(const TAttachedRef& attached)
{
    CAPCarryingActorAsWeapon* carrying = Carrying(attached);
    CActor* carrier = CarrierActor(attached);
    if (!carrying || !carrier) return;
    if (CActor* held = HeldActor(carrier))
    {
        // The old state must be read before the lines below overwrite it. kSavedHidden holds the
        // distance-cull flag and kSavedVisible the no-distance-cull state. An actor with the smart
        // and distance-cull flags gives 1 + 2 = 3.
        uint8_t saved = 0;
        if (held->TestFlag(kFlagSmartEnt)) saved |= CAPCarryingActorAsWeapon::kSavedSmart;
        if (held->TestFlag(kFlagDistanceCull)) saved |= CAPCarryingActorAsWeapon::kSavedHidden;
        if (held->GetState3() & CGameEntity::kS3NoDistanceCull)
            saved |= CAPCarryingActorAsWeapon::kSavedVisible;
        carrying->SetSavedBits(saved);
        held->SetDecalHidden(true);
        SetFlagAndMove(held, kFlagNoCollide, true);
        held->SetEntityFlag(kFlagSmartEnt, false);
        held->SetEntityFlag(kFlagDistanceCull, false);
        held->SetVisibleFlag(true, false);
        // Update drops an actor at 1 health or less, so one picked up at that level is raised to 2
        // to last beyond the first think.
        if (held->GetHealth() <= kCarriedHealthFloor) held->SetHealth(kCarriedHealthRaised);
    }
    else
        carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), kScheduleDelay);
    // Marks the attack running at pickup as already counted, so it doesn't wear the actor down.
    carrying->SetLastAttackId(carrier->GetNodeAttackId());
    UpdateWeaponPair(carrier, HeldActor(carrier));
}

void CPUCarryActorAsWeapon::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    CActor* held = HeldActor(carrier);
    if (held)
    {
        held->SetOrigin(carrier->GetOrigin());
        UpdateWeaponPair(carrier, held);
    }
    // OnDamage leaves a spent actor at exactly 1 health when a throw is chained, so it is this
    // test that then starts the throw.
    if (carrier->IsAiControlled() || !held || held->GetHealth() <= kCarriedHealthFloor) Drop(attached);
}

void CPUCarryActorAsWeapon::OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo* attack)
{
    CAPCarryingActorAsWeapon* carrying = Carrying(attached);
    CActor* carrier = CarrierActor(attached);
    if (!carrying || !carrier) return;
    CActor* held = HeldActor(carrier);
    // One blow wears the held actor down once, however many victims it hits.
    if (held && held->IsAlive() && attack && attack->iAttackId == carrier->GetNodeAttackId() &&
        attack->iAttackId != carrying->GetLastAttackId())
    {
        carrying->SetLastAttackId(attack->iAttackId);
        // A blow of 15 against 10 health gives -5. With a throw node chained the actor is set to 1
        // instead, and the next think throws it.
        float health = held->GetHealth() - attack->fDamage;
        // A spent weapon about to be thrown holds out for the throw.
        if (health <= 0.0f && FindThrowNode(attached)) health = 1.0f;
        held->SetHealth(health);
    }
    UpdateWeaponPair(carrier, held);
}

void CPUCarryActorAsWeapon::OnDeactivate(const TAttachedRef& attached)
{
    Release(attached);
}

void CPUCarryActorAsWeapon::OnDeath(const TAttachedRef& attached, void*)
{
    Release(attached);
}

void CPUCarryActorAsWeapon::Drop(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    // Queued before the exits below, so the attachment goes whether the carrier throws, drops or
    // has no node for either.
    carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), kScheduleDelay);
    if (CCombatNode* thrown = FindThrowNode(attached))
    {
        carrier->SetNextNode(thrown);
        carrier->ChangeNode(thrown, true, -1);
        return;
    }
    CCombatNode* drop = carrier->FindNode("DropActorAsWeapon");
    if (drop && !carrier->TestState(CActor::kSInputIgnored))
        drop->FireTaggedEvent(kDropEventTag, carrier, carrier);
}

// Called on death and on removal. The saved bits are read but not cleared, so a second call while
// the actor is still held restores the same flags.
void CPUCarryActorAsWeapon::Release(const TAttachedRef& attached)
{
    CAPCarryingActorAsWeapon* carrying = Carrying(attached);
    CActor* carrier = CarrierActor(attached);
    if (!carrying || !carrier) return;
    if (CActor* held = HeldActor(carrier))
    {
        const uint8_t saved = carrying->GetSavedBits();
        held->SetDecalHidden(false);
        if (held->IsAlive()) SetFlagAndMove(held, kFlagNoCollide, false);
        held->SetEntityFlag(kFlagSmartEnt, (saved & CAPCarryingActorAsWeapon::kSavedSmart) != 0);
        // Activation forced the no-distance-cull state on and the distance-cull flag off, so each
        // is undone only if the saved bits show that it had been different before.
        if (!(saved & CAPCarryingActorAsWeapon::kSavedVisible)) held->SetVisibleFlag(false, false);
        if (saved & CAPCarryingActorAsWeapon::kSavedHidden) held->SetEntityFlag(kFlagDistanceCull, true);
        held->SetOrigin(carrier->GetOrigin());
        held->SetAngles(carrier->GetAngles());
    }
    carrier->SetWieldedWeaponHealth(0.0f, 0.0f);
}
