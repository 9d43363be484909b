// The actor's think: the living and the dead think with their cadence, the co-op
// off-screen timer, the control block of cinematics, the move-intent classification,
// regeneration, the meter-full powerup, the zone breath and underwater effects and the
// actor's two looping effects.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/HandleStr.h"
#include "core/Random.h"
#include "entities/Scheduler.h"
#include "fx/FxManager.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/SharedConstants.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/AttachmentBones.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"
#include "simulator/Simulator.h"

namespace
{
// Runs an actor's recurring update as scheduler events. Think serves the living and DeadThink the
// dead; each hands over to the other when health or the undying state says so, and otherwise
// reschedules itself. Within a think, control is gathered from the player or the AI, filtered for
// cinematics, scaled and classified, and only then applied to the actor and its combat node.
// Regeneration, the meter powerup and zone effects follow, and the model is placed last. Skin and
// weapon effects loop on events of their own.
constexpr uint32_t kBitAttack = 1u << 4, kBitSmash = 1u << 5, kBitMove = 1u << 6, kBitPower = 1u << 7,
                   kBitGuard = 1u << 8, kBitTargetLock = 1u << 11;
// The actions that stay in a record emptied for a cinematic.
constexpr uint32_t kCinematicKeep = 0xFFFC2E03u;
constexpr int32_t kBoneHead = 6, kBoneNeck = 5;

bool IsHeroTeam(const CActor& actor)
{
    return actor.GetTeam() == kFlagTeamHero;
}

bool MoreThanOnePlayer()
{
    return GetMultiplayer().GetActivePlayerCount() > 1;
}

// "0.001 s later" means the next scheduler pass: never a time the running pass would
// still reach, whatever clock the game reports.
float NextPassDelay(float delay)
{
    const float pass = GetScheduler()->GetPassTime();
    const float now = GetGameTime();
    // With the pass at 10.0, the clock at 9.95 and a delay of 0.001, the result is 0.051, which
    // lands at 10.001, just behind the pass.
    return now + delay < pass ? pass - now + delay : delay;
}

bool IsPlayInputAllowed()
{
    return GetHud().IsPlayInputAllowed();
}
} // namespace

void CActor::OnEvent(const EThinkOne&)
{
    ++m_uThinkCount;
    Think();
}

void CActor::OnEvent(const EDeadThink&)
{
    DeadThink();
}

void CActor::OnEvent(const EPlaySkinEffect&)
{
    PlaySkinEffects();
}

void CActor::OnEvent(const EWeaponLoopFX&)
{
    PlayWeaponLoopFx();
}

void CActor::Think()
{
    // Returns without scheduling another living think, so only one of the two think chains goes
    // on. DeadThink makes the opposite switch if the actor is revived or becomes undying.
    if (!IsUndying() && m_fHealth <= 0.0f)
    {
        ScheduleDeadThink(0.0f);
        return;
    }
    if (!m_pNode)
    {
        // No node yet, or its style went: "idle" starts at the control pass.
        SetCurrentNode(nullptr);
        m_bChangePending = m_pNode != nullptr;
    }
    if (m_iPlayerSlot >= 0 && MoreThanOnePlayer()) UpdateOffscreenTimer();
    if (m_pRecord && (m_pRecord->m_uFlagsB & kFlagB_TalentValuesStale)) m_pRecord->RecomputeTalentValues(this);
    // Taken before any movement of this think, because the average speed further down is measured
    // from it.
    const SVec3 before = GetOrigin();
    if (UpdateTeamSwitch())
    {
        GetAi().PauseBrain(m_uBrain, 0.0f);
        GetAi().SetBrainTeamPlayer(m_uBrain, IsHeroTeam(*this));
    }
    SActorControl control;
    const float now = GetGameTime();
    if (!IsStunned())
    {
        // The player steers only while the auto-control time lies between -0.5 and now. A time
        // still ahead, or a value such as -1, sends a player's actor down the branches below as if
        // the AI drove it.
        if (!IsAiControlled() && m_fAutoControlTime <= now && m_fAutoControlTime >= -0.5f)
        {
            ReadPlayerControl(control);
            GetAi().UpdateBrain(m_uBrain, &control);
            // The AI teams update from the thinks of the players' heroes.
            GetAi().RunTeamUpdate(m_uBrain);
        }
        else if (IsKnockRunning())
        {
            GetAi().UpdateBrain(m_uBrain, &control);
            GetAi().RunTeamUpdate(m_uBrain);
        }
        else
        {
            ReadAIControl(control);
            const SVec3& d = control.m_vMoveDir;
            // One NaN or infinite component discards the whole direction, so it cannot spread into
            // the movement and the actor's position.
            if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
                control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
        }
    }
    // Holding power throws away the buffered presses before they are merged below, unless the
    // current node asks to keep them.
    if ((control.m_uHeld & kBitPower) && (!m_pNode || !m_pNode->IsStorePowerButtons()))
        m_uBufferedPresses = 0;
    // Merged ahead of BlockControlInCinematic, so buffered presses pass through the same cinematic
    // mask as fresh ones.
    control.m_uPressed |= m_uBufferedPresses;
    UpdateNodeMotion();
    BlockControlInCinematic(control);
    // The movement factor (0 while suspended) scales the controlled movement.
    control.m_fStick *= GetMovementFactor();
    // Runs before ClassifyMoveIntent, which looks at m_uTarget and so sees the target chosen in
    // this think.
    UpdateTarget(control);
    if (!IsStunned())
    {
        ClassifyMoveIntent(control);
        ApplyControl(control);
        // A node whose change is still pending is not updated; it has to be entered first.
        if (m_pNode && !m_bChangePending) m_pNode->Update(this, &control);
    }
    UpdateWeaponMode();
    UpdateRegeneration();
    UpdateSpecialMeterPowerup();
    // Smooths the speed with 30 percent of the new value and 70 percent of the old: 0.6 units in
    // 0.1 s is 6, and with an old average of 4 this gives 4.6. A zero time step would divide by
    // zero, so it resets the average instead.
    if (control.m_fDt > 0.0f)
    {
        const SVec3& at = GetOrigin();
        const float dx = at.x - before.x, dy = at.y - before.y, dz = at.z - before.z;
        Extras().m_fAverageSpeed =
            0.3f * std::sqrt(dx * dx + dy * dy + dz * dz) / control.m_fDt + 0.7f * Extras().m_fAverageSpeed;
    }
    else
        Extras().m_fAverageSpeed = 0.0f;
    if (IsHeroTeam(*this))
    {
        // Zero means not armed yet: the first hero think only sets a small start time, and a later
        // one plays the effect. If the zone has no such effect the time stays in the past, so the
        // effect starts at the first think in a zone that has one.
        if (Extras().m_fNextZoneEffect <= 0.0f)
            Extras().m_fNextZoneEffect = 0.01f;
        else if (now > Extras().m_fNextZoneEffect)
        {
            CMap& map = GetMap();
            const bool cold = map.IsCold() && map.GetColdEffect() != 0;
            // Cold wins where a zone is both cold and underwater, so a single effect plays at a
            // time.
            const bool underwater = !cold && map.IsUnderwater() && map.GetUnderwaterEffect() != 0;
            if (cold || underwater)
            {
                const uint32_t effect = uint32_t(cold ? map.GetColdEffect() : map.GetUnderwaterEffect());
                SFxPlayParams request = {};
                request.m_uTemplateId = effect;
                request.m_vPosition = GetOrigin();
                request.m_vDirection = AnglesToDirection(GetAngles());
                request.m_uFirstEntity = m_uHandle;
                request.m_uSecondEntity = m_uHandle;
                request.m_iSecondBone = cold ? kBoneHead : kBoneNeck;
                request.m_secondNode.Assign(GetBoneName(request.m_iSecondBone));
                request.m_fTimeScale = GetScale();
                request.m_fLifeOverride = -1.0f;
                request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
                GetFxManager()->PlayEffect(request);
                const float loop = GetFxManager()->GetLoopTime(effect, true);
                // The wait is the effect's loop plus a partly random pause. For a loop of 2 s and
                // a random value of 0.5, cold waits 2.375 s and underwater 2.75 s.
                Extras().m_fNextZoneEffect = cold ? now + loop + 0.5f - RandomFloat(true) * 0.25f
                                         : now + loop + 1.0f - RandomFloat(true) * 0.5f;
            }
        }
    }
    // The model stands where the think left the actor, posed at the game time.
    PlaceModel();
    // Actors in view, those with a move request, and heroes while IsVorkanActive holds think on
    // the next pass; others wait about a tenth of a second.
    const bool fast = TestFlag(kFlagInView) || HasMoveRequest() || (IsHeroTeam(*this) && GetGame()->IsVorkanActive());
    ScheduleThink(NextPassDelay(fast ? 0.001f : 0.1f));
}

// True while one of the two 0x0C bits is set and the slow time has not passed. The bits alone are
// not enough, as they can outlast that time; DeadThink clears them half a second after it.
bool CActor::IsKnockRunning() const
{
    return m_pCombatState && (m_pCombatState->m_uKnockState & 0x0Cu) && m_fSlowedUntil >= GetGameTime();
}

void CActor::DeadThink()
{
    if (IsUndying() || m_fHealth > 0.0f)
    {
        ScheduleThink(0.0f);
        return;
    }
    if (m_iPlayerSlot >= 0 && MoreThanOnePlayer()) UpdateOffscreenTimer();
    if (UpdateTeamSwitch())
    {
        GetAi().PauseBrain(m_uBrain, 0.0f);
        GetAi().SetBrainTeamPlayer(m_uBrain, IsHeroTeam(*this));
    }
    const float now = GetGameTime();
    if (m_pCombatState && m_fSlowedUntil + 0.5f < now) m_pCombatState->m_uKnockState &= uint8_t(~0x0Cu);
    // Testing flag 1 first makes this a single step, taken once the actor has been dead for more
    // than 0.1 s and its node is not sequenced.
    if (m_pNode && !m_pNode->IsSequenced() && m_fDeathTime + 0.1f < now && !TestFlag(1))
    {
        m_flags.Set(1);
        PublishFlags();
        MoveAttached();
    }
    const float t = GetAnimTime(nullptr, true);
    // The death animation counts as finished when no motion is left or more than 99 percent has
    // played; only then does the body's look change.
    if (m_pNode && m_pNode->IsDeath() && (m_iCurrentMotion < 0 || t > 0.99f))
    {
        const int32_t pattern = GetPatternStat();
        if (pattern == 1 || pattern == 2)
        {
            m_flags.Set(33);
            PublishFlags();
        }
        else if (GetBaseAlpha() > 0.6f)
        {
            // The alpha test above keeps a body already at 0.6 from being handled again. Heroes
            // and actors flagged against fading keep their alpha, so for them the model update
            // repeats on later dead thinks.
            UpdateModel(0, 3);
            if (GetTeam() != kFlagTeamHero && !(GetStateB() & kBNoFadeOnDeath)) SetAlpha(0.6f);
        }
    }
    if (m_pNode && m_pNode->GetHandler() && m_pNode == FindNode(GetStandardNodeName(kNodePain)))
        m_pNode->Update(this, nullptr);
    const bool airborne = !TestFlag(2) && GetSupport() == 0;
    const bool deathOverride = m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->GetDeathNode()[0];
    // A body that is still falling, in a sequenced node, using its own death node or moving by
    // root motion keeps being driven with an empty control. Everything else settles into the
    // generic death node below.
    if (airborne || (m_pNode && m_pNode->IsSequenced()) || deathOverride ||
        (m_bRootMotion && t < 0.99f && !IsStunned()))
    {
        SActorControl control;
        UpdateNodeMotion();
        ApplyControl(control);
    }
    else
    {
        // An actor already in a death node is left there, so its animation does not restart on
        // every dead think.
        if (!m_pNode || !m_pNode->IsDeath())
        {
            m_pNode = FindNode(GetStandardNodeName(kNodeDeathGen));
            m_bChangePending = true;
            m_iNodeArg = -1;
        }
        // Also picks up a change that was pending before this think. Clearing the flag afterwards
        // makes sure the node is entered once.
        if (m_bChangePending && m_pNode)
        {
            CCombatNode* node = m_pNode;
            EnterNode(nullptr, node, node->GetAnimId(), node->GetPlaySpeed(this), uint32_t(m_iNodeArg), true,
                      true, -1.0f);
            m_bChangePending = false;
        }
    }
    PlaceModel();
    // A body out of view is revisited only about every half second; one in view thinks on the next
    // pass.
    ScheduleDeadThink(NextPassDelay(TestFlag(kFlagInView) ? 0.001f : 0.5f));
}

// The flag is rebuilt on each call and goes up only after a full second without a break off
// screen. Leaving the view at 30.0 raises it from 31.0 on; one call with the hero back in view
// sets the start to 0 and the count begins anew.
void CActor::UpdateOffscreenTimer()
{
    m_bOffscreen = false;
    const bool pitfallMode = GetGame()->GetSpecialModeName() == s_hPitfall.value();
    // A course of the shared-camera kind suppresses the check.
    SVec3 projected;
    if (!pitfallMode && !GetSimulator().IsSharedCameraCourse() && IsAlive() && m_iPlayerSlot >= 0 &&
        MoreThanOnePlayer() && IsPlayInputAllowed() &&
        !GetCamera().ProjectPoint(GetOrigin(), 0.0f, &projected))
    {
        const float now = GetGameTime();
        if (Extras().m_fOffscreenSince <= 0.0f) Extras().m_fOffscreenSince = now;
        if (now - Extras().m_fOffscreenSince >= 1.0f) m_bOffscreen = true;
        return;
    }
    Extras().m_fOffscreenSince = 0.0f;
}

void CActor::BlockControlInCinematic(SActorControl& control)
{
    // Here the auto-control time must be at least 0, while Think accepts values down to -0.5 for
    // player control. An actor at -0.3 is therefore still steered during a conversation.
    const bool conversation = GetConversationSystem().IsActive() && !IsAiControlled() && m_fAutoControlTime >= 0.0f &&
                              m_fAutoControlTime < GetGameTime();
    if (GetHud().IsCinematic() || conversation)
    {
        control.m_fStick = 0.0f;
        control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
        // The mask clears attack, smash, move, power and guard but keeps the target-lock bit, so a
        // lock survives the cinematic.
        control.m_uHeld &= kCinematicKeep;
        control.m_uPressed &= kCinematicKeep;
    }
    // Stored after the masking, so presses blocked by the cinematic are not added to the buffer.
    if (m_bInputOpen && control.m_uPressed) m_uBufferedPresses |= control.m_uPressed;
}

// Turns the stick into either an advance or a strafe amount relative to the facing. A player's
// actor needs a node that locks its angles; an AI actor must hold target lock and have either a
// target or a locked node with strafing allowed. A stick scaled to 0 leaves both amounts unset.
void CActor::ClassifyMoveIntent(SActorControl& control)
{
    bool applies;
    if (!IsAiControlled())
        applies = m_pNode && m_pNode->IsLockAngles();
    else
        // A locked node classifies only when the brain consents to strafing.
        applies = (control.m_uHeld & kBitTargetLock) &&
                  (GetEntity(m_uTarget) || (m_pNode && m_pNode->IsLockAngles() && GetAi().CanBrainStrafe(m_uBrain)));
    if (!applies || !(control.m_fStick > 0.0f)) return;
    const SVec3 f = AnglesToDirection(GetAngles());
    const SVec3& d = control.m_vMoveDir;
    const float along = f.x * d.x + f.y * d.y + f.z * d.z;
    // For unit vectors 0.707 is the cosine of 45 degrees, so the forward and backward cones are
    // each 90 degrees wide and the rest is strafing. A direction of (0.8, 0.6, 0) against a facing
    // of (1, 0, 0) gives 0.8 and counts as an advance.
    if (along > 0.707f)
        control.m_fAdvance = control.m_fStick;
    else if (along <= -0.707f)
        control.m_fAdvance = -control.m_fStick;
    else
    {
        // The facing's right in the ground plane.
        const float right = f.y * d.x - f.x * d.y;
        // Positive means right: facing (1, 0, 0) and moving along (0, -1, 0) gives 1 and so a
        // strafe of plus the stick.
        control.m_fStrafe = right < 0.0f ? -control.m_fStick : control.m_fStick;
    }
}

// Works out the health and energy rates anew from the stat cache and stores them for the recover
// event. Later steps override earlier ones: the cap can stop health, but an open bonus target
// raises it again, and blocked play input zeroes both.
void CActor::UpdateRegeneration()
{
    const StatCache& cache = GetFreshStatCache();
    float health = cache.healthRegen * cache.healthRegenScale;
    float energy = cache.energyRegen;
    // An enemy that switched sides regenerates as its new side does.
    if (GetTeam() == kFlagTeamEnemy && !TestFlag(kFlagTeamSwitched))
        energy += 15.0f;
    else if (cache.energyRegenScale != 0.0f && m_fEnergy < m_fMaxEnergy && GetGameTime() > m_fLastEnergyUse)
    {
        bool blocked = false;
        if (m_iPlayerSlot >= 0)
            if (IController* pad = GetInput().GetController(m_iPlayerSlot))
            {
                const uint32_t held = pad->GetActionMask();
                // Holding power together with attack, smash, move or guard stops the natural
                // refill; power alone does not.
                blocked = (held & kBitPower) && (held & (kBitAttack | kBitSmash | kBitMove | kBitGuard));
            }
        // A sixtieth of the maximum: with a maximum of 300 this adds 5 to the rate before scaling.
        if (!blocked) energy += m_fMaxEnergy * 0.016666668f;
    }
    energy *= cache.energyRegenScale;
    // Added after the scaling, so the regeneration scale does not change the drain.
    if (cache.energyDrain != 0.0f) energy += cache.energyDrain * m_fMaxEnergy;
    // The cap is a fraction of maximum health: 0.5 of 200 ends normal regeneration at 100.
    if (m_fHealth >= m_fMaxHealth * cache.healthRegenCap) health = 0.0f;
    // Until health reaches the target the rate is at least 75, so 20 becomes 75 and 90 stays. Once
    // reached, the target is cleared and later damage does not reopen it. The energy reserve
    // follows the same rule.
    if (Extras().m_fHealthBonusTarget > 0.0f && Extras().m_fHealthBonusTarget > m_fHealth)
        health = health > 75.0f ? health : 75.0f;
    else
        Extras().m_fHealthBonusTarget = 0.0f;
    if (Extras().m_fEnergyReserve > 0.0f && Extras().m_fEnergyReserve > m_fEnergy)
        energy = energy > 75.0f ? energy : 75.0f;
    else
        Extras().m_fEnergyReserve = 0.0f;
    if (!IsPlayInputAllowed())
    {
        m_fHealthRecovery = m_fEnergyRecovery = 0.0f;
    }
    else
    {
        // Small gains are lifted to 1, so 0.3 is stored as 1, while zero and losses pass
        // unchanged.
        const float stored = energy <= 0.0f ? energy : (energy < 1.0f ? 1.0f : energy);
        // While flying, the energy rate is left at its last value, whatever was worked out above.
        if (stored != m_fEnergyRecovery && !m_bFlying)
        {
            m_fEnergyRecovery = stored;
            if (stored != 0.0f) ScheduleRecover();
        }
        if (health != m_fHealthRecovery)
        {
            m_fHealthRecovery = health;
            if (health != 0.0f) ScheduleRecover();
        }
    }
    ScheduleRecover();
}

void CActor::UpdateSpecialMeterPowerup()
{
    if (!IsSpecialMeterReady()) return;
    // The meter-full powerup, once.
    CPowerupAllocation& allocation = GetPowerupAllocation();
    const TPowerupRef full = allocation.GetSharedPowerup(1);
    const char* name = allocation.GetSharedPowerupName(1);
    // This runs on every think with a ready meter, so the search by name is what prevents the
    // powerup from being added again and again.
    if (!full.IsValid() || !name || FindPowerupByName(this, name, nullptr)) return;
    uint32_t source = 0;
    AddPowerup(this, full, nullptr, source, 0, false, false, 0.0f);
}

void CActor::UpdateWeaponMode()
{
    if (m_iCurrentWeapon < 0 || !m_pCombatState || !(m_pCombatState->m_fWeaponEffectEnd > GetGameTime()))
        return;
    // Mode 0 of the weapon is aimed from the actor again while its effect runs.
    if (CWeaponInfo* weapon = GetWeapons().GetWeapon(m_iCurrentWeapon)) weapon->FireAtOrigin(0, this, 0);
}

void CActor::PlaySkinEffects()
{
    if (TestState(kSModelHidden) || !IsAlive() || !m_pRecord) return;
    // The character's stat effects of its skin and game mode that belong to no animation
    // play at their bones; the event comes back after the last one's loop.
    IFxManager* fx = GetFxManager();
    float loop = 0.0f;
    for (int32_t n = 0; fx; ++n)
    {
        uint32_t bone = 0xFFFFFFFFu;
        uint8_t level = 0;
        const char* boltPoint = nullptr;
        const SStatEffectRecord* effect = m_pRecord->NextStatEffect(nullptr, n, &bone, &level, &boltPoint);
        if (!effect) break;
        const uint32_t id = effect->m_effect.empty() ? 0 : fx->GetEffectId(effect->m_effect.c_str(), GetPoolId());
        if (id == 0) continue;
        PlayEffect(id, bone, boltPoint, nullptr, nullptr, level, nullptr, nullptr, -1, nullptr, 0.0f, -1.0f);
        // Each effect played overwrites the value, so the last one alone sets the wait: loops of 5
        // s and then 2 s bring the event back after 2 s. If nothing played, or the last loop is 0,
        // the event is not scheduled again.
        loop = fx->GetLoopTime(id, true);
    }
    if (loop > 0.0f) ScheduleEntityEvent(this, &m_skinEffectEvent, loop);
}

bool CActor::ScheduleWeaponLoopFx(float delay)
{
    return RescheduleEntityEvent(this, &m_weaponLoopEvent, delay);
}

void CActor::PlayWeaponLoopFx()
{
    SCombatState* state = m_pCombatState;
    if (m_iCurrentWeapon < 0 || !state || state->m_uWeaponLoopFx == 0) return;
    SFxPlayParams request = {};
    request.m_uTemplateId = state->m_uWeaponLoopFx;
    request.m_vPosition = GetOrigin();
    request.m_vDirection = AnglesToDirection(GetAngles());
    request.m_uFirstEntity = m_uHandle;
    // The effect rides the weapon's "fx" point on the bone the weapon hangs from.
    const CWeaponInfo* weapon = GetWeapons().GetWeapon(m_iCurrentWeapon);
    request.m_uSecondEntity = m_uHandle;
    request.m_iSecondBone = weapon ? weapon->GetActorBolt() : -1;
    request.m_secondNode = handle_str<3>("fx");
    // The handle is kept so that StopWeaponLoopFx can end the effect early; the call below brings
    // the event back after one loop.
    state->m_uWeaponLoopHandle = GetFxManager()->AllocPrimitive(request);
    ScheduleWeaponLoopFx(GetFxManager()->GetLoopTime(state->m_uWeaponLoopFx, true));
}

void CActor::StopWeaponLoopFx()
{
    // The event goes first so that it cannot start the effect anew after the release. Zeroing the
    // handle makes a second call harmless.
    m_weaponLoopEvent.Cancel();
    if (m_pCombatState && m_pCombatState->m_uWeaponLoopHandle)
    {
        GetFxManager()->FreePrimitive(m_pCombatState->m_uWeaponLoopHandle);
        m_pCombatState->m_uWeaponLoopHandle = 0;
    }
}
