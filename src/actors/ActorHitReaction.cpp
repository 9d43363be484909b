// The hit pipeline's reaction stages: whether the victim reacts, the reaction it plays
// (tagged node events, pop-up, knock-back, trip, stun, death node or pain, the hit
// powerup, the turn and the rumble), the knock-back velocity with its knock record, and the
// pieces other code reuses: the pain reaction, the hit zone, the impact damage of a knocked
// body, the controller rumble and the health and energy grants.
#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorGrab.h"
#include "actors/ActorHit.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupPools.h"
#include "powerups/StatCache.h"

namespace
{
constexpr uint32_t kAttackPunch = 1, kAttackKick = 2, kAttackThrow = 3, kAttackBlast = 4, kAttackProjectile = 5,
                   kAttackBeam = 6, kAttackPsionic = 8;
constexpr uint32_t kDmgCold = 0x40000u, kDmgWind = 0x80000u;
// The modifiers that move the body. A hit with one of them skips the heroes' shrug-off test, and a
// holder struck by an outsider loses them all.
constexpr uint32_t kModKnockPopTrip = kModAutoKnockback | kModPopup | kModTrip;
constexpr uint32_t kModReactAlways = 0x1000u;
constexpr uint32_t kModSkipReaction = 0x80001u;
constexpr uint32_t kModNoTaunt = 0x80000000u;
constexpr int32_t kNoticePain = 28;
constexpr int32_t kNoticeStun = 27;
constexpr uint32_t kSharedStunned = 5;
constexpr int32_t kValueImpactDamage = 1, kValueLeastKnockback = 3, kValueBodyKnockback = 4,
                  kValueBodyKnockbackCap = 5;
constexpr int32_t kAnimPainAirHeadFirst = 31, kAnimPainAirFeetFirst = 32, kAnimPainAirspin = 35;
constexpr float kAirborneHeight = 36.0f;

// The hit stages' per-actor state, one record per world slot: the last pain time, the
// attack node that caused it and the knock record.
struct SActorHitState
{
    // The full handle of the actor the record belongs to. Slots are reused, so the index alone
    // cannot tell a new actor from the one that held the slot before.
    uint32_t m_uOwner = 0;
    float m_fLastPainTime = 0.0f;
    // Only compared, never followed: a style reload may free the node.
    const CCombatNode* m_pPainCause = nullptr;
    SAttackInfo m_knock;
};
// Sized by the index mask plus one, so the masked index of any handle lies inside the array.
SActorHitState g_aHitStates[CWorld::kIndexMask + 1];

SActorHitState& HitState(const CActor* actor)
{
    SActorHitState& state = g_aHitStates[actor->GetHandle() & CWorld::kIndexMask];
    // The first access by a new occupant of the slot wipes the old record. Without this, a fresh
    // actor would inherit the last pain time and knock record of its predecessor.
    if (state.m_uOwner != actor->GetHandle())
    {
        state = SActorHitState();
        state.m_uOwner = actor->GetHandle();
    }
    return state;
}

float Tuning(int32_t index)
{
    return GetValues().GetByIndex(index, nullptr);
}

bool HasFlagB(const CActor* actor, uint8_t bit)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsB & bit);
}
bool HasFlagC(const CActor* actor, uint8_t bit)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsC & bit);
}
bool UsesStandardPain(const CActor* actor)
{
    return HasFlagB(actor, kFlagB_NonHumanoid) || HasFlagC(actor, kFlagC_StandardPainOnly);
}
bool IsLarge(const CActor* actor)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsA & kFlagA_Large);
}
const char* DeathNodeName(const CActor* actor)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    // Gives an empty string when the record or its stats are missing, so EnterHitReaction can test
    // the first character without a null check.
    return record && record->m_pStats ? record->m_pStats->GetDeathNode() : "";
}

bool IsLevitated(const CActor* actor)
{
    return (GetGrabBits(actor->GetHandle()) & grab_state::kLevitated) != 0;
}

float PainScale(CActor* actor)
{
    return actor->GetFreshStatCache().painDefScale;
}

CCombatNode* NodeOfRecord(const SAttackInfo& attack)
{
    SCombatNodeRef ref;
    ref.node = handle_str<3>::FromValue(attack.hNodeName);
    ref.style = handle_str<3>::FromValue(attack.hStyleName);
    return CCombatSystem::FindNodeByRef(ref);
}

int32_t CountLivingHeroes()
{
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    int32_t living = 0;
    for (int32_t i = 0; i < count; ++i)
        if (CActor* hero = GetActor(heroes[i])) living += hero->IsAlive() ? 1 : 0;
    return living;
}

// The heroes shrug off plain hits: whether this one still reacts.
bool HeroReacts(SHitContext& c)
{
    CActor* victim = c.pVictim;
    const bool flinch = CActor::HeroFlinches(c);
    CActor* attacker = GetActor(c.attack.hAttacker);
    const SCharacterRecord* record = attacker ? attacker->GetStatRecord() : nullptr;
    if (attacker && !flinch && record && record->m_fDangerRating > 10.0f && CountLivingHeroes() >= 2)
    {
        if (c.attack.iAttackType == kAttackProjectile && attacker->IsLeader()) return false;
        return !victim->TestState(CActor::kSBlocking);
    }
    return (c.attack.uDamageMods & kModReactAlways) || victim->IsFlying() || flinch;
}
} // namespace

// Tells a power that costs energy and has been re-entered for more than 2 units of game time. A
// start time of 0 means no power is being timed. Such a node makes a hero flinch and loses its
// protection against interruption in DecideHitReaction.
bool CActor::IsNodeHeldTooLong() const
{
    return m_pNode && m_pNode->IsPower() && (m_pNode->GetFlagsD() & CCombatNode::kDCostsEnergy) &&
           Extras().m_fPowerStartTime > 0.0f && m_bReEntered && GetGameTime() - Extras().m_fPowerStartTime > 2.0f;
}

float CActor::GetLastPainTime() const
{
    return HitState(this).m_fLastPainTime;
}

// The reference points into the slot table, not into the actor. Copy the record if it has to
// outlive the actor, since the slot's next occupant resets it.
const SAttackInfo& CActor::GetKnockRecord() const
{
    return HitState(this).m_knock;
}

void CActor::SetKnockRecord(const SAttackInfo& record)
{
    HitState(this).m_knock = record;
}

bool CActor::HeroFlinches(const SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim) return false;
    const SVec3& v = victim->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const SVec3 forward = AnglesToDirection(victim->GetAngles());
    const float scale = victim->GetScale();
    // The product is high when the blow travels the way the victim faces, so this catches a fast
    // runner struck from behind. At scale 1 the limit of 0.7 allows about 45 degrees off the
    // facing; a larger actor reaches it at wider angles.
    const float dot = (forward.x * c.vHitDirection.x + forward.y * c.vHitDirection.y +
                       forward.z * c.vHitDirection.z) * scale;
    if (speed > 0.75f * victim->GetAnimTableParam(1) && dot > 0.7f) return true;
    return victim->IsNodeHeldTooLong();
}

// Settles kReact, which stands for a flinch of a living victim, and adjusts knockback and
// modifiers for EnterHitReaction. The tests clear the flag without returning, because the later
// steps must still run. Returning false skips the reaction stage altogether.
bool CActor::DecideHitReaction(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim) return false;
    if (IsLevitated(victim) && victim->IsAlive()) return false;
    // Kept because tagged events and stuns may change the node before the pain reaction is chosen,
    // and that choice depends on the node the victim was in when it was struck.
    victim->m_pEnteringNode = victim->m_pNode;
    c.uFlagsA = uint8_t((c.uFlagsA & ~SHitContext::kLaunched) | SHitContext::kReact);
    SAttackInfo& a = c.attack;
    auto noReaction = [&c]() { c.uFlagsA &= uint8_t(~SHitContext::kReact); };
    const uint32_t type = a.iAttackType;
    if (victim->IsDead())
    {
        // A body always gets its reaction stage, even if the caller refused one, since the death
        // node is chosen under this flag. kReact is cleared for the dead further down, which rules
        // out only the flinch.
        c.uFlagsA |= SHitContext::kReactionAllowed;
        if (type == kAttackBlast || type == kAttackProjectile || type == kAttackBeam || type == kAttackPsionic)
        {
            // A ranged kill always throws the body. A strength that already comes with auto
            // knockback grows by half up to the tuned cap: 200 becomes 300, or the cap if that is
            // lower. Any other ranged kill gets the modifier and the tuned body strength in place
            // of its own.
            if (c.sKnockback != 0 && (a.uDamageMods & kModAutoKnockback))
                c.sKnockback = int16_t(std::trunc(std::min(float(c.sKnockback) * 1.5f, Tuning(kValueBodyKnockbackCap))));
            else
            {
                a.uDamageMods |= kModAutoKnockback;
                c.sKnockback = int16_t(std::trunc(Tuning(kValueBodyKnockback)));
            }
        }
    }
    const bool alive = victim->IsAlive();
    if (alive && victim->GetTeam() == kFlagTeamHero && a.uDamageType != kDmgCold && !(a.uDamageMods & kModKnockPopTrip) &&
        !HeroReacts(c))
        noReaction();
    if (!(c.uFlagsA & SHitContext::kReactionAllowed)) noReaction();
    if (a.uDamageMods & kModSkipReaction) noReaction();
    if (!alive) noReaction();
    if (victim->GetGroundPose() != 0 && victim->GetTeam() == kFlagTeamHero) noReaction();
    if (victim->TestState(CActor::kSTethered)) noReaction();
    CCombatNode* current = victim->m_pNode;
    // A node that refuses interruption at priority 4 suppresses the flinch, unless it has been
    // held too long.
    if (current && !victim->IsNodeHeldTooLong() && !current->AllowsInterruption(4, victim)) noReaction();

    CActor* attacker = c.pAttackerActor;
    SActorHitState& state = HitState(victim);
    // Limits how often a continuous power can make the same victim flinch. It applies only while
    // the attacker is still in the node that caused the last pain: a victim outside the hero team
    // waits 1.0 between flinches, a hero struck by a hero 3.0. Heroes struck by other teams get no
    // such pause.
    if (attacker && a.bFromPower && attacker->m_pNode && attacker->m_pNode->HasEnergyPerSecond() &&
        attacker->m_pNode == state.m_pPainCause && state.m_fLastPainTime > 0.0f)
    {
        const float since = GetGameTime() - state.m_fLastPainTime;
        const bool victimHero = victim->GetTeam() == kFlagTeamHero;
        if (!victimHero && since < 1.0f) noReaction();
        if (victimHero && attacker->GetTeam() == kFlagTeamHero && since < 3.0f) noReaction();
    }
    if (IsLarge(victim)) noReaction();
    // Comes after the other tests so that the pain notice is given only when the victim's pain
    // immunity, and not some earlier rule, is what stops the flinch.
    if ((c.uFlagsA & SHitContext::kReact) && PainScale(victim) <= 0.0f)
    {
        if (attacker)
            GetActorCombatQueries().SetPlayerTimingValue(attacker, victim, kNoticePain, GetGameTime());
        noReaction();
    }
    if (current && current->TestMarks(false)) noReaction();
    // A held body reacts only to its carrier, and a holder not at all: another's blow
    // leaves either unmoved and without knockback, pop-up, trip or stun.
    if (victim->IsHoldingValid() && c.pAttackerEntity && c.pAttackerEntity->GetHandle() != victim->GetOwner())
    {
        noReaction();
        c.sKnockback = 0;
        a.uDamageMods &= ~uint32_t(kModKnockPopTrip | kModStun);
    }
    return true;
}

// Modifiers are turned into a chosen node first, the node is entered next, and the turn and push
// come last because they depend on whether it was entered. Later choices overwrite earlier ones,
// so the order of the blocks is their ranking. Stun and pain enter their nodes directly and leave
// the choice empty.
void CActor::EnterHitReaction(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim) return;
    SAttackInfo& a = c.attack;
    CActor* attacker = c.pAttackerActor;
    CCombatNode* chosen = nullptr;
    bool rumble = false, airPop = false, entered = false;
    int32_t bonus = 0;
    if ((c.uFlagsA & SHitContext::kReact) && c.fDamage > 0.0f) victim->AbortActions();

    // The events live on the attack's node, which is looked up by style and node name because the
    // attacker may have moved on since. A counter, an unknown style or a vanished attacker fires
    // nothing.
    if (!a.bCounter && (a.uSelfEventTag || a.uVictimEventTag) && GetEntity(a.hAttacker))
    {
        const handle_str<3> styleName = handle_str<3>::FromValue(a.hStyleName);
        CFightStyle* style = styleName.empty() ? nullptr : GetCombatStyles().FindStyle(styleName.c_str());
        CCombatNode* node = style ? style->FindNode(handle_str<3>::FromValue(a.hNodeName)) : nullptr;
        if (attacker && node)
        {
            if (a.uVictimEventTag) node->FireTaggedEvent(a.uVictimEventTag, victim, attacker);
            if (a.uSelfEventTag) node->FireTaggedEvent(a.uSelfEventTag, attacker, attacker);
        }
    }
    if (a.bFromPower && c.pAttackerEntity && c.pAttackerEntity->GetTeam() == kFlagTeamHero)
    {
        CCombatNode* node = NodeOfRecord(a);
        // Added to the new node's priority when the current node is asked to give way: 1 for a
        // power from the hero side, 2 if the power's node carries the marks, 0 for the rest.
        bonus = node && node->TestMarks(false) ? 2 : 1;
    }
    // A killing punch or kick knocks the body back even when the attack did not ask for it, as
    // DecideHitReaction does for ranged kills.
    if ((a.iAttackType == kAttackPunch || a.iAttackType == kAttackKick) && c.fDamage > 0.0f && victim->IsDead() &&
        !(a.uDamageMods & kModKnockPopTrip))
        a.uDamageMods |= kModAutoKnockback;

    if (c.uFlagsA & SHitContext::kReactionAllowed)
    {
        float height = 120.0f;
        const bool attackerAirborne = attacker && attacker->IsAirborne();
        // Striking a victim more than 36 above the ground, from the ground or without an attacker,
        // pops it up again, but to a height of 30 where a normal pop-up reaches 120.
        if (!(a.uDamageMods & kModPopup) && victim->GetHeightAboveGround() > kAirborneHeight && !attackerAirborne &&
            (c.uFlagsA & SHitContext::kReact))
        {
            a.uDamageMods |= kModPopup;
            height = 30.0f;
            airPop = true;
        }
        if (victim->CanBeKnockedBack() && (a.uDamageMods & kModKnockPopTrip))
        {
            if (a.uDamageMods & kModPopup)
            {
                chosen = victim->FindNode(airPop && !victim->IsFlying() ? "airspin" : "popupstart");
                if (!chosen) return;
                CCombatNode* current = victim->m_pNode;
                if (!current || current->AllowsInterruption(bonus + chosen->GetPriorityOverride(), victim))
                {
                    // Without a horizontal direction the launch presets 30 upwards.
                    SVec3 velocity = {0.0f, 0.0f, 30.0f};
                    if (c.pAttackerEntity)
                    {
                        SVec3 from, to;
                        c.pAttackerEntity->GetCenter(from);
                        victim->GetCenter(to);
                        const float x = to.x - from.x, y = to.y - from.y;
                        const float lengthSq = x * x + y * y;
                        // Centres almost above each other give no usable direction, and dividing
                        // by their distance would blow up. Otherwise the sideways speed is 30: an
                        // offset of (3, 4) has length 5, the factor is 6 and the velocity (18, 24,
                        // 0).
                        if (lengthSq >= 0.01f)
                        {
                            const float inverse = 30.0f / std::sqrt(lengthSq);
                            velocity = {x * inverse, y * inverse, 0.0f};
                        }
                    }
                    victim->SetSupport(0);
                    float up = 0.0f;
                    // The lift is worked out for a fifth of the map's gravity. If no launch speed
                    // is found, the vertical part set above stays.
                    if (LaunchSpeedForHeight(1.0f, height, 0.2f * GetMap().GetGravityStrength(), up)) velocity.z = up;
                    victim->SetVelocity(velocity);
                    c.uFlagsA |= SHitContext::kLaunched;
                    rumble = true;
                }
            }
            // When pop-up and knockback come together, the pop-up's velocity remains but the
            // knockback node replaces its choice. A trip is looked at only without auto knockback.
            if (a.uDamageMods & kModAutoKnockback)
            {
                // A positive value means the blow travels the way the victim faces, so it came
                // from behind. The victim then falls forward, and the reverse direction is
                // replaced by the hit direction so that the turn below keeps its back to the blow.
                const float behind = c.vVictimFacing.x * c.vHitDirection.x + c.vVictimFacing.y * c.vHitDirection.y +
                                     c.vVictimFacing.z * c.vHitDirection.z;
                if (a.iAttackType == kAttackThrow)
                {
                    chosen = victim->FindNode("thrownupsidedownloop");
                    c.vReverseDirection = c.vHitDirection;
                }
                else if (behind > 0.1f)
                {
                    chosen = victim->FindNode("knockfwdstart");
                    c.vReverseDirection = c.vHitDirection;
                }
                else
                    chosen = victim->FindNode("knockbackstart");
                // Raises weak knockback to the tuned minimum, so a victim in a knock node is
                // pushed at least that far.
                c.sKnockback = int16_t(std::max(int32_t(c.sKnockback), int32_t(std::trunc(Tuning(kValueLeastKnockback)))));
                victim->Extras().m_uKnockState |= 4u;
                c.uFlagsA |= SHitContext::kLaunched;
                rumble = true;
            }
            else if (a.uDamageMods & kModTrip)
            {
                chosen = victim->FindNode("trip");
                CCombatNode* current = victim->m_pNode;
                // The lying pose is set only if the trip can take over the current node. Otherwise
                // the actor would count as lying on the ground while still playing its move.
                if (!current || (chosen && current->AllowsInterruption(bonus + chosen->GetPriorityOverride(), victim)))
                    victim->SetGroundPose(1);
            }
            const int32_t roll = RandomInt(0, 10, true);
            if (attacker && victim->IsAlive() && roll == 0 && !(a.uDamageMods & kModNoTaunt))
                attacker->SayTauntKnockdown();
        }
        else if ((a.uDamageMods & kModStun) && victim->IsAlive())
        {
            if (victim->CanBeStunned())
            {
                if (UsesStandardPain(victim))
                    if (CCombatNode* stun = victim->FindNode("pain_stun"))
                        victim->TryEnterNode(stun, -1, -1.0f, 0, false, false, 0);
                const TPowerupRef shared = GetPowerupAllocation().GetSharedPowerup(kSharedStunned);
                uint32_t source = attacker ? attacker->GetHandle() : 0;
                if (shared.IsValid()) AddPowerup(victim, shared, nullptr, source, 0, false, false, 0.0f);
            }
            else if (attacker)
                GetActorCombatQueries().SetPlayerTimingValue(attacker, victim, kNoticeStun, GetGameTime());
        }
        else if (victim->IsDead())
        {
            // A body in the air spins, and one on the ground takes the general death node. A body
            // already in a death or sequenced node keeps it, so further blows do not restart the
            // fall.
            if (victim->IsFlying() || IsLevitated(victim))
                chosen = victim->FindNode("airspin");
            else if (!victim->m_pNode || !(victim->m_pNode->IsDeath() || victim->m_pNode->IsSequenced()))
                chosen = victim->FindNode(GetStandardNodeName(kNodeDeathGen));
        }
        else if ((c.uFlagsA & SHitContext::kReact) && c.fDamage > 0.0f && !victim->IsStunned())
            victim->EnterPainReaction(victim->m_pEnteringNode, a);

        // The record's hit powerup goes on a living victim, for the record's life byte (255
        // for good, 0 for the definition's own life).
        if (a.hExtraName && victim->IsAlive())
        {
            const TPowerupRef hitPowerup =
                GetPowerupAllocation().FindPowerupDefByHandle(handle_str<3>::FromValue(a.hExtraName));
            uint32_t source = attacker ? attacker->GetHandle() : 0;
            TAttachedRef given;
            if (hitPowerup.IsValid() &&
                AddPowerup(victim, hitPowerup, &given, source, 0, false, false, 0.0f) && given.IsValid() &&
                a.uExtra8 != 0)
                given.Get()->SetLife(a.uExtra8 == 255 ? -1.0f : float(a.uExtra8));
        }
        // Read again here, since the stun and pain branches may have changed the node.
        CCombatNode* current = victim->m_pNode;
        const bool settled = current && (current->IsSequenced() || current->IsDeath());
        if (victim->IsDead() && UsesStandardPain(victim) && !settled)
            chosen = victim->FindNode(GetStandardNodeName(kNodeDeathGen));
        const char* deathNode = DeathNodeName(victim);
        // The record's own death node has the last word over every choice above.
        if (victim->IsDead() && deathNode[0]) chosen = victim->FindNode(handle_str<3>(deathNode));

        if (chosen)
        {
            if (victim->IsDead() && !victim->IsFlying() && !IsLevitated(victim))
            {
                // A body on the ground does not ask its node for permission: the old node is left
                // and the new one forced in. Only a death or sequenced node of priority 7 or more
                // holds out. Living, flying and levitated victims go through TryEnterNode and can
                // be refused.
                if (!(current && current->GetPriority() >= 7 && settled))
                {
                    if (current) current->Exit(victim);
                    victim->EnterNode(nullptr, chosen, chosen->GetAnimId(), chosen->GetPlaySpeed(victim), 4, false,
                                      true, -1.0f);
                }
            }
            else
                entered = victim->TryEnterNode(chosen, chosen->GetAnimId(), chosen->GetPlaySpeed(victim), 0, false,
                                               true, bonus);
        }
    }

    // kLaunched was set on the expectation that the node would be entered. It is withdrawn if the
    // entry was refused, so the turn below cannot spin a victim that is still in its own move.
    if ((c.uFlagsA & SHitContext::kLaunched) && !entered) c.uFlagsA &= uint8_t(~SHitContext::kLaunched);
    SVec3 reverse = c.vReverseDirection;
    if ((c.uFlagsA & SHitContext::kLaunched) && entered && victim->IsAlive() && (reverse.x != 0.0f || reverse.y != 0.0f) &&
        !victim->IsStunned() && victim->GetGroundPose() == 0)
    {
        // Only the yaw may change. The height of the blow is dropped so that it does not enter the
        // angle.
        reverse.z = 0.0f;
        victim->SetYaw(DirectionToAngles(reverse).z);
    }
    if (rumble) victim->Rumble(1, 0.4f, 0.2f);
    // kWasStunned looks at the state before this hit, so a victim that was stunned when struck is
    // not pushed.
    if (victim->CanBeKnockedBack() && !(c.uFlagsA & SHitContext::kWasStunned) && c.sKnockback > 0)
    {
        SVec3 v = {c.vHitDirection.x, c.vHitDirection.y, 0.15f};
        int16_t knockback = c.sKnockback;
        if (victim->GetTeam() == kFlagTeamHero)
        {
            // Heroes take half the strength, rounded down: 301 becomes 150, and 1 becomes 0, which
            // gives no push.
            knockback = int16_t(knockback / 2);
            v = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
        }
        // A copy and not a reference, because the wind step needs the velocity from before the
        // push. With 10 before and 110 after, the push added 100 and wind makes it 210.
        const SVec3 before = victim->GetVelocity();
        victim->ApplyKnockbackVelocity(v, uint16_t(knockback), a.hAttacker, (a.uDamageMods & kModAutoKnockback) != 0);
        // Wind pushes twice as far sideways. Doubling the direction alone would change
        // nothing once the push normalises it, so the horizontal part the push added is
        // added once more.
        if (a.uDamageType == kDmgWind)
        {
            const SVec3& after = victim->GetVelocity();
            victim->SetVelocity({2.0f * after.x - before.x, 2.0f * after.y - before.y, after.z});
        }
    }
}

void CActor::EnterPainReaction(CCombatNode* atHit, const SAttackInfo& attack)
{
    if (!atHit || IsGunMode()) return;
    const int32_t zone = GetHitZone(attack);
    CCombatNode* node = nullptr;
    int32_t anim = -1;
    const handle_str<3> name = *atHit->GetName();
    // The empty test keeps a node without a name from matching.
    auto named = [&name](const char* text) { return name == handle_str<3>::Find(text) && !name.empty(); };
    // In the air the pain continues the pose the victim already had: head first after a pop-up,
    // spinning after a spin, else feet first. Its motion is stopped, and since the push of this
    // hit comes later in EnterHitReaction, that push starts from rest.
    if (GetHeightAboveGround() > kAirborneHeight)
    {
        if (named("popupstart") || named("popuploop") || named("painairheadfirst"))
        {
            node = FindNode("painairheadfirst");
            anim = kAnimPainAirHeadFirst;
        }
        else if (named("airspin"))
        {
            node = FindNode("airspin");
            anim = kAnimPainAirspin;
        }
        else
        {
            node = FindNode("painairfeetfirst");
            anim = kAnimPainAirFeetFirst;
        }
        SetVelocity({0.0f, 0.0f, 0.0f});
    }
    else if (m_uGroundPose != 0)
    {
        // A lying actor whose node reports neither front nor back gets no pain node. The pain time
        // below is still recorded.
        anim = ChoosePainAnim(zone, attack.uDamageType);
        if (m_pNode && m_pNode->IsOnGroundFront())
            node = FindNode("pain_groundonfront");
        else if (m_pNode && m_pNode->IsOnGroundBack())
            node = FindNode("pain_groundonback");
    }
    else
    {
        anim = ChoosePainAnim(zone, attack.uDamageType);
        node = FindNode(GetStandardNodeName(kNodePain));
    }
    // Non-humanoid actors use the node's own animation in place of the one picked by hit zone.
    if (node && HasFlagB(this, kFlagB_NonHumanoid)) anim = node->GetAnimId();
    const float d = PainScale(this);
    // The pain scale works as a divisor of the play speed, so resistant actors recover sooner: 0.5
    // plays at double speed, and 0.05 would give 20 but is capped at 10. At 0 or below no node is
    // entered, which also avoids the division by zero.
    if (d > 0.0f && node) TryEnterNode(node, anim, std::min(1.0f / d, 10.0f), 12, false, false, 0);
    const float now = GetGameTime();
    SActorHitState& state = HitState(this);
    state.m_fLastPainTime = now;
    // DecideHitReaction compares this node with the attacker's current one to space out the
    // flinches of a continuous power.
    state.m_pPainCause = NodeOfRecord(attack);
    m_fNextIdleTime = NextIdleTime() + GetMotionDuration(m_iCurrentMotion);
    Extras().m_fIdleReference = now;
}

// Sorts the hit point by its angle to the facing, then by height. More than 120 degrees off is
// zone 0, the back; between 60 and 120 degrees is a side, 1 or 2 by sign. Within 60 degrees of the
// front the scaled height over the centre decides: above 15 is 3, from 12 to 15 is 4, below that
// 5. With a yaw of 90 degrees and a hit point at 0 the angle is 90, so zone 1.
int32_t CActor::GetHitZone(const SAttackInfo& attack) const
{
    SVec3 centre;
    GetCenter(centre);
    const SVec3 offset = {attack.vHitPoint.x - centre.x, attack.vHitPoint.y - centre.y, attack.vHitPoint.z - centre.z};
    const float a = WrapAngle(GetAngles().z - WrapAngle(DirectionToYaw(offset)));
    const float h = offset.z * GetScale();
    if (std::fabs(a) > 2.0f * kPi / 3.0f) return 0;
    if (a > kPi / 3.0f) return 1;
    if (a < -kPi / 3.0f) return 2;
    if (h > 15.0f) return 3;
    if (h >= 12.0f) return 4;
    return 5;
}

// Normalises the caller's direction in place and blends the push into the current velocity. A
// downward part is dropped, and any upward part takes the actor off its support even if the
// strength then turns out to be 0.
bool CActor::ApplyKnockbackVelocity(SVec3& direction, uint16_t strength, uint32_t attacker, bool knock)
{
    if (direction.z < 0.0f) direction.z = 0.0f;
    if (direction.z > 0.0f) SetSupport(0);
    const float lengthSq = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (lengthSq <= 0.001f) return true;
    const float inverse = 1.0f / std::sqrt(lengthSq);
    direction = {direction.x * inverse, direction.y * inverse, direction.z * inverse};
    // The unsigned strength is read as signed, so a negative knockback passed through the cast
    // gives no push instead of a huge one.
    const int16_t signedStrength = int16_t(strength);
    if (signedStrength <= 0) return true;
    const float s = float(std::min<int32_t>(signedStrength, 1000));
    // Strength is capped at 1000 and 50 is added, so 300 pushes with a speed of 350 and no push
    // exceeds 1050.
    const SVec3 push = {direction.x * (s + 50.0f), direction.y * (s + 50.0f), direction.z * (s + 50.0f)};
    const SVec3& v = GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    SVec3 result = push;
    // Below this speed the actor counts as at rest. Dividing by a speed near 0 would give a
    // meaningless direction.
    if (speed >= 0.1f)
    {
        const SVec3 u = {v.x / speed, v.y / speed, v.z / speed};
        const float along = push.x * u.x + push.y * u.y + push.z * u.z;
        // An opposing push is added, so 100 against 350 leaves 250 the other way. A push stronger
        // along the motion replaces it, so repeated hits do not pile up speed. Otherwise only the
        // sideways part is added: velocity (400, 0, 0) with push (300, 100, 0) becomes (400, 100,
        // 0).
        if (along < 0.0f)
            result = Add3(v, push);
        else if (along > speed)
            result = push;
        else
            result = {v.x + push.x - along * u.x, v.y + push.y - along * u.y, v.z + push.z - along * u.z};
    }
    SetVelocity(result);
    if (m_bFlying) return true;
    const float now = GetGameTime();
    // Strength 500 gives a slide of 1.0. Taking the later end keeps a weak push from cutting short
    // a longer slide already running.
    if (m_pCombatState) m_pCombatState->m_fSlideEnd = std::max(m_pCombatState->m_fSlideEnd, now + s * 0.002f);
    if (knock)
    {
        // The knock record; its end is the actor's slowed-until time.
        SAttackInfo record;
        record.fDamage = KnockImpactDamage(attacker, s);
        record.sKnockback = int16_t(s);
        record.uDamageType = kDmgPhysical;
        record.uDamageMods = 0;
        record.uDamageLevel = 2;
        record.hAttacker = attacker;
        // A fresh id is needed because CanBeHitBy refuses a nonzero id equal to the victim's last
        // one.
        record.iAttackId = GetCombatSystem().NextAttackId();
        HitState(this).m_knock = record;
        m_fSlowedUntil = now + 1.5f;
        Extras().m_uKnockState = uint8_t((Extras().m_uKnockState | 1u) & ~2u);
        Extras().m_uThrower = attacker;
    }
    return true;
}

float CActor::KnockImpactDamage(uint32_t attacker, float strength)
{
    // A knock by an actor deals the flat tuned damage whatever its strength. For other attackers
    // it scales with strength through the attacking entity, or through this actor if the attacker
    // is gone or not physical.
    if (GetActor(attacker)) return Tuning(kValueImpactDamage);
    CPhysicalEntity* source = AsPhysicalEntity(GetEntity(attacker));
    if (!source) source = this;
    return source->GetImpactDamageScale(strength, 0, strength > 0.0f);
}

void CActor::Rumble(int32_t motor, float strength, float duration)
{
    if (IsAiControlled()) return;
    GetInput().Rumble(m_iPlayerSlot, motor, strength, duration);
}

namespace
{
// The feedback of a grant: the combat sound at the actor (27, or 28 for a big grant) and
// the combat system's grant effect on it.
void PlayGrantFeedback(CActor* actor, bool big, uint8_t level)
{
    ICombatSystem& combat = GetCombatSystem();
    combat.PlayHitSound(big ? 28 : 27, nullptr, actor->GetOrigin(), 0.5f, 1.0f);
    const uint32_t effect = combat.GetEffectId(10);
    if (effect)
        actor->PlayEffect(effect, level, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
}
} // namespace

void CActor::AddEnergyReserve(float amount, uint8_t level)
{
    PlayGrantFeedback(this, level > 3, level);
    // The grant is added to whichever is further ahead, the reserve or the energy: with energy 40
    // and reserve 60, a grant of 20 makes 80. The base class getter is used because the actor's
    // own reports the maximum while unlimited energy is on.
    const float reserve = std::max(Extras().m_fEnergyReserve, CPhysicalEntity::GetEnergy()) + amount;
    SetEnergyReserve(std::clamp(reserve, 0.0f, std::max(GetMaxEnergy(), 0.0f)));
}

void CActor::AddHealthBonus(float amount, uint8_t level)
{
    PlayGrantFeedback(this, level > 1, level);
    const float target = std::max(Extras().m_fHealthBonusTarget, GetHealth()) + amount;
    // The inner max keeps the upper bound from falling below 0, since std::clamp requires its low
    // bound not to exceed its high one. A negative amount can lower the target only to 0.
    SetHealthBonusTarget(std::clamp(target, 0.0f, std::max(GetMaxHealth(), 0.0f)));
}

// A released hold throws the actor back onto the ground: the knock-down node, entered
// whatever the current node, and the attacker kept as the last actor that hit it.
void CActor::KnockDown(CActor* attacker)
{
    if (attacker && attacker != this) Extras().m_uLastAttacker = attacker->GetHandle();
    if (CCombatNode* node = FindNode("knockbackstart")) ChangeNode(node, true, -1);
}
