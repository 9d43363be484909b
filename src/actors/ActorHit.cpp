// The actor's hit pipeline: the entry rules of a hit, the hit context, the ordered chain
// of stages, the death check, the lethal-hit rescue, the finisher chain and the actor
// queries that combat code asks before it hits, grabs, knocks, stuns, freezes or lifts.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "actors/ActorGrab.h"
#include "actors/ActorHit.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/HandlePool.h"
#include "gap/Math.h"
#include "entities/World.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

// Bit 2 of the record's flag byte (bBaseFlagA) marks a silent hit.
namespace
{
using FinisherPool = CHandlePool<SFinisherChain, kFinisherChainPoolSize>;

FinisherPool* Finishers()
{
    return CPoolSingleton<FinisherPool>::Get();
}

// The type name is compared before the cast because the handle may name an entity of some other
// kind. A handle that resolves to nothing, or to another type, gives null, and the entry rules
// then treat the hit as having no harm source.
CAffectableHarmEntity* HarmSourceOf(const SAttackInfo& attack)
{
    CEntity* entity = GetEntity(attack.hAttacker); // dbg
    if (!entity || std::strcmp(entity->GetTypeName(), "affectableharment") != 0) return nullptr;
    return static_cast<CAffectableHarmEntity*>(entity);
}
} // namespace

SFinisherChain* FindFinisherChain(uint32_t handle)
{
    FinisherPool* pool = Finishers();
    return pool ? pool->Find(handle) : nullptr;
}

int32_t GetFinisherChainsInUse()
{
    FinisherPool* pool = Finishers();
    return pool ? pool->GetUsedCount() : 0;
}

void CActor::ReceiveDamage(SAttackInfo& attack, bool playEffects, bool, bool)
{
    CAffectableHarmEntity* harm = HarmSourceOf(attack);
    if (GetConversationSystem().IsActive())
    {
        const bool silentCoop = GetGameObject().IsRuntimeFlag11() && attack.bBaseFlagA;
        // During a conversation a hit passes in two cases: the runtime flag and the silent bit are
        // both set, or a harm entity without kConversationOff caused it. An ordinary actor's blow
        // has a null harm and stops here.
        if (!silentCoop && !(harm && !harm->HasHarmFlag(SHarmRecord::kConversationOff))) return;
    }
    if (GetHud().IsCinematic()) return;
    if (GetMap().IsCombatLocked() && !attack.bBaseFlagA &&
        !(harm && harm->HasHarmFlag(SHarmRecord::kAllowCombatLocked)))
        return;
    if (GetTeam() == kFlagTeamNone) return;
    SHitContext context;
    BuildHitContext(context, this, attack, playEffects, true);
    ApplyHit(context);
}

// Takes a private copy of the attack, so the stages may change its modifiers without touching the
// caller's record. The context also freezes what later stages can no longer ask the victim: its
// health, its facing and whether it was already stunned before this hit.
SHitContext& CActor::BuildHitContext(SHitContext& context, CActor* victim, const SAttackInfo& attack,
                                     bool feedback, bool reaction)
{
    ClearAttackInfo(context.attack);
    CopyAttackInfo(context.attack, attack);
    // The two last bits are not the copy's; the pipeline reads the zero-damage one.
    context.attack.bZeroDamage = attack.bZeroDamage;
    context.attack.bNoAttackerSide = attack.bNoAttackerSide;
    context.pVictim = victim;
    context.pAttackerEntity = GetEntity(attack.hAttacker); // dbg
    context.pAttackerActor = AsActor(context.pAttackerEntity);
    uint8_t flags = 0;
    if (feedback && !(attack.uDamageMods & kModNoHitEffect)) flags |= SHitContext::kFeedback;
    if (reaction) flags |= SHitContext::kReactionAllowed;
    if (victim && victim->IsStunned()) flags |= SHitContext::kWasStunned;
    context.fHealthAtStart = victim ? victim->GetHealth() : 0.0f;
    if (victim) context.attack.hVictim = victim->GetHandle();
    context.vVictimFacing = victim ? AnglesToDirection(victim->GetAngles()) : SVec3{0.0f, 0.0f, 0.0f};

    SVec3 d = attack.vDirection;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
    {
        // Without an attacker the direction is straight up: the victim's origin taken as a
        // vector would point anywhere.
        if (context.pAttackerEntity && victim)
        {
            const SVec3& a = context.pAttackerEntity->GetOrigin();
            const SVec3& v = victim->GetOrigin();
            d = {v.x - a.x, v.y - a.y, v.z - a.z};
        }
        else
            d = {0.0f, 0.0f, 1.0f};
    }
    // Attacker and victim may share one origin, which leaves a zero vector and would make the
    // division below fail. With the attacker at (0, 0, 0) and the victim at (3, 4, 0) the inverse
    // length is 0.2 and the direction is (0.6, 0.8, 0).
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) d = {0.0f, 0.0f, 1.0f};
    const float inverse = 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    context.vHitDirection = {d.x * inverse, d.y * inverse, d.z * inverse};
    context.vReverseDirection = {-context.vHitDirection.x, -context.vHitDirection.y,
                                 -context.vHitDirection.z};
    context.fDamage = 0.0f;
    context.sKnockback = 0;
    context.uReactionClass = 0;
    context.uFlagsA = uint8_t(flags | SHitContext::kReact);
    context.uFlagsB = 0;
    return context;
}

// The stages share the context and depend on their order. Damage is settled before it is applied,
// rewards need the health from before the loss, and the reaction is chosen only once the victim
// may already be dead. A refusal by ResolveIncomingDamage ends the hit with no health lost and no
// reaction.
void CActor::ApplyHit(SHitContext& context)
{
    HitNotifyAndReflect(context);
    if (!ResolveIncomingDamage(context)) return;
    HitBookkeeping(context);
    RecordHitTimes(context);
    RescueLethalHit(context);
    CActor* victim = context.pVictim;
    // Read after the rescue stage and not taken from fHealthAtStart, so a health change made by
    // the earlier stages does not count as part of this loss.
    const float healthBefore = victim ? victim->GetHealth() : 0.0f;
    if (victim)
    {
        SAttackInfo applied;
        applied.Assign(context.attack);
        applied.fDamage = context.fDamage;
        applied.bZeroDamage = 0;
        // The qualified call goes to the base class on purpose. The actor's own ReceiveDamage
        // would build a new context and run this pipeline again without end. The copy carries the
        // resolved damage and a cleared zero-damage bit, while the context keeps the bit for the
        // later stages.
        victim->CPhysicalEntity::ReceiveDamage(applied, false, false, false);
    }
    AfterDamage(context, healthBefore);
    PlayHitFeedback(context);
    PlayHurtVoice(context);
    AwardKillRewards(context, healthBefore);
    if (victim) victim->Extras().m_fLastHitTime = GetGameTime();
    // False comes back only for a missing victim or a living levitated one, so leaving here cannot
    // skip the death check of a dead victim. A hit that merely causes no flinch still returns
    // true, with kReact cleared.
    if (!DecideHitReaction(context)) return;
    // A hit reaction interrupts the move: a teleport mark's hiding ends with it.
    if (context.uFlagsA & SHitContext::kReact) ReleaseTeleportHiding(victim);
    EnterHitReaction(context);
    CheckDeathAfterHit(context);
}

void CActor::CheckDeathAfterHit(SHitContext& context)
{
    CActor* victim = context.pVictim;
    if (!victim || !victim->IsDead()) return;
    const SCharacterRecord* record = victim->GetStatRecord();
    // The hero counts as lost only outside a running course, for a hit without the silent bit, and
    // when the victim's record name belongs to one of the players.
    if (!GetSimulator().IsCourseActive() && !context.attack.bBaseFlagA && record &&
        GetGameObject().FindPlayerByName(record->m_name.c_str()) >= 0)
    {
        GetGameObject().SetHeroLost();
    }
    victim->Die(context.pAttackerActor ? context.pAttackerActor->GetHandle() : 0,
                context.fDamage != kInstantKillDamage);
    // The next think would hand over to the dead think; a body goes to it at once.
    victim->ScheduleDeadThink(0.001f);
}

bool CActor::GrantLastChance()
{
    const bool heroSide = IsHeroSide();
    if (!heroSide || m_iPlayerSlot < 0) return false;
    // The party's faithful hero may leap to the rescue of the hero the player drives.
    const bool leap = GetExtrnalCombatNodeInterface().TryTeleportLeap(this);
    // A successful leap grants the rescue at any time. Otherwise only an AI-controlled hero
    // qualifies, and only after its wait has run out: rescued at time 100, it gets no further
    // chance of its own until after 160. A leap restarts the same wait.
    const float now = GetGameTime();
    if (!leap && !(IsAiControlled() && now > Extras().m_fLastChanceTime)) return false;
    Extras().m_fLastChanceTime = now + 60.0f;
    SetInvulnerable(5.0f);
    return true;
}

// Pays the special meter for finishers landed in a row and starts over after the third. With a
// highest hero level of 20 the unit is 30 * 0.000333 = 0.01, so the first pays 0.01, the second
// 0.04 and the third 0.08 if the two stored names differ, else 0.01. AddSpecialMeter may still
// scale these amounts.
void CActor::AdvanceFinisherChain(handle_str<3> node)
{
    if (IsAiControlled()) return;
    FinisherPool* pool = Finishers();
    if (!pool) return;
    // A reference into the actor's extras, so the assignment below stores the new chain's handle
    // on the actor. If the pool has no free slot, the finisher pays nothing.
    uint32_t& handle = Extras().m_uFinisherChain;
    SFinisherChain* chain = pool->Find(handle);
    if (!chain)
    {
        const int32_t index = pool->Take();
        if (index < 0) return;
        chain = new (pool->Slot(index)) SFinisherChain();
        chain->uOwner = m_uHandle;
        handle = pool->HandleAt(index);
    }
    const float unit = (float(GetCharacters().GetHighestHeroLevel()) + 10.0f) * 0.00033333333f;
    float gain = unit;
    ICombatSystem& combat = GetCombatSystem();
    if (chain->uCount == 0)
    {
        chain->names[0] = node;
        chain->uCount = 1;
    }
    else if (chain->uCount == 1)
    {
        combat.PlayHitSound(20, nullptr, m_vOrigin, 0.0f, 1.0f);
        chain->names[1] = node;
        chain->uCount = 2;
        gain = 4.0f * unit;
    }
    else
    {
        // The names must be compared before the reset, which gives the record's slot back to the
        // pool.
        const bool differ = chain->names[0] != chain->names[1];
        ResetFinisherChain();
        gain = differ ? 8.0f * unit : unit;
        combat.PlayHitSound(differ ? 22 : 21, nullptr, m_vOrigin, 0.0f, 1.0f);
    }
    AddSpecialMeter(gain);
}

void CActor::ResetFinisherChain()
{
    FinisherPool* pool = Finishers();
    if (!pool) return;
    pool->Release(pool->IndexOfHandle(Extras().m_uFinisherChain));
}

// The order of the tests matters: links, a no-damage node and an old or large body refuse every
// attack, while the modifier mask below them lets an attack past the repeat, structure and ground
// tests.
bool CActor::CanBeHitBy(const SAttackInfo& attack)
{
    if (IsLinkedTo(attack.hAttacker)) return false;
    if (m_pNode && (m_pNode->GetFlagsB() & CCombatNode::kBNoDamage)) return false;
    const bool large = m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_Large);
    if (IsDead() && (GetGameTime() - m_fDeathTime > 2.0f || large)) return false;
    if (attack.uDamageMods & 0x40200000u) return true;
    // One attack id hits an actor once in a row, however many contacts it reports. Id 0 means no
    // id and is exempt from this test.
    if (attack.iAttackId != 0 && attack.iAttackId == GetLastAttackId()) return false;
    // Structure holds off attacks up to and including its own level: with structure 2 a level 2
    // attack is refused and a level 3 attack passes. An instant kill passes whatever the level,
    // and a dead body has no such protection.
    if (IsAlive() && attack.uDamageLevel <= m_uStructure && attack.fDamage != kInstantKillDamage)
        return false;
    if (m_uGroundPose != 0 && (attack.iAttackType == 1 || attack.iAttackType == 2) &&
        !(attack.uDamageMods & 0x20000u))
        return false;
    return true;
}

bool IsFlyingFromThrow(const CActor& actor)
{
    const SCombatState* state = actor.GetCombatState();
    return state && (state->m_uKnockState & 0x08u) && actor.IsKnockRunning();
}

bool CActor::CanStartAction(uint32_t acting, bool groundCheck)
{
    if (IsStunned()) return false;
    // A body still flying from a throw, one already seized as a grab victim, or one whose
    // input is cut off.
    if (IsFlyingFromThrow(*this)) return false;
    if (GetGrabBits(m_uHandle) & grab_state::kGrabbed) return false;
    if (TestState(kSInputIgnored)) return false;
    // A held or owner handle blocks only while it still resolves to an entity, so a stale one does
    // not lock the actor. The owner test lets the acting entity through when it is itself the
    // holder.
    if (m_uHeld && GetEntity(m_uHeld)) return false;
    const uint32_t holder = GetOwner();
    if (holder && GetEntity(holder) && holder != acting) return false;
    return !(groundCheck && m_uGroundPose != 0);
}

bool CActor::CanBeGrabbedBy(uint32_t grabber, bool groundCheck)
{
    if (m_pRecord && (m_pRecord->m_uFlagsB & kFlagB_NonHumanoid)) return false;
    if (!CanStartAction(grabber, groundCheck)) return false;
    if (m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_Large)) return false;
    if (TestFlag(4)) return false;
    return !IsGrabImmune();
}

bool CActor::IsGrabImmune()
{
    const StatCache* cache = GetStatCache();
    return cache && (cache->stateFlags & StatCache::kStateNoGrab);
}

bool CActor::HasActiveNodeTimer() const
{
    const float now = GetGameTime();
    return Extras().m_fNextFireTime > now || Extras().m_fWarmUpEnd > now;
}

bool CActor::IsBoss() const
{
    const CActorAIDecision* brain = m_uBrain ? GetActorAIDecision(m_uBrain) : nullptr;
    return brain && (brain->mFlagsH & (1u << 5));
}

// Without a stat cache the actor counts as having no resistance. A scale of 0 or below means full
// immunity, here and in the stun and freeze queries.
bool CActor::CanBeKnockedBack()
{
    const StatCache* cache = GetStatCache();
    const bool large = m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_Large);
    return !IsStunned() && !large && (!cache || cache->knockbackDefScale > 0.0f) && !TestFlag(3);
}

bool CActor::CanBeStunned()
{
    const StatCache* cache = GetStatCache();
    return !cache || cache->stunFreezeDefScale > 0.0f;
}

bool CActor::CanBeFrozen(bool livingOnly)
{
    if (livingOnly && IsDead()) return false;
    const StatCache* cache = GetStatCache();
    if (m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_Large)) return false;
    if (cache && ((cache->statusFlags & StatCache::kStatusNoIceShell) || cache->stunFreezeDefScale <= 0.0f))
        return false;
    if (GetGameObject().IsVorkanActive() && GetTeam() == kFlagTeamHero) return false;
    return true;
}

bool CActor::CanLiftEntity(CEntity* other)
{
    CPhysicalEntity* physical = AsPhysicalEntity(other);
    if (!physical) return false;
    if (physical->TestFlag(kFlagNoPickup)) return false;
    // Heaviness 3 and above stays on the ground whatever the might level. Below that the level
    // must reach the heaviness: level 1 lifts 0 and 1 but not 2, and an actor without a stat cache
    // lifts only heaviness 0.
    if (physical->GetHeaviness() >= 3) return false;
    const StatCache* cache = GetStatCache();
    const uint32_t level = cache ? uint32_t(cache->GetMightLevel()) : 0u;
    return level >= physical->GetHeaviness();
}

bool CActor::IsActionLocked() const
{
    // ApplyKnockbackVelocity sets this time to 1.5 past the current time when it writes a knock
    // record.
    return m_fSlowedUntil > GetGameTime();
}

bool CActor::IsTouchOfDeathVulnerable() const
{
    return m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->IsTouchOfDeathVulnerable();
}

void CActor::GetGrenadeLaunch(SVec3& position, SVec3& direction, float& speed, const SAttackOrigin& origin)
{
    SAttackOrigin bone = origin;
    // Without a bone of its own the launch uses bone 7. If the origin lookup fails, the position
    // stays at the actor's origin, which is why that is assigned first.
    if (bone.iBone == -1) bone.iBone = 7;
    Gap::Math::igMatrix44f matrix;
    matrix.makeIdentity();
    position = m_vOrigin;
    if (GetAttackOrigin(bone, this, matrix))
    {
        const Gap::Math::igVec3f t = matrix.getTranslation();
        position = {t.x, t.y, t.z};
    }
    // The added angle is 7/4 pi, a full turn less 45 degrees, so the launch is tilted an eighth of
    // a turn from the actor's pitch. The yaw is kept and the middle angle dropped.
    direction = AnglesToDirection({m_vAngles.x + 5.4977875f, 0.0f, m_vAngles.z});
    speed = 450.0f;
}
