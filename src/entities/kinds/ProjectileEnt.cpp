// The projectile: its record pool, keys, attacks, launch direction, contact, detonation
// and coming to rest. The motion step is in ProjectileMotion.cpp.
#include "entities/kinds/ProjectileEnt.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "actors/Actor.h"
#include "characters/DamageTypes.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
// The event classes need the event base declared first.
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/AttackEventClasses.h"
#include "combat/events/SpawnEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/kinds/Percent16.h"
#include "fx/FxManager.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "quib/free_ring.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "Engine/Sound/SoundSystem.h"

// Carries a projectile from its keys to its end, with most of its state in a pooled record reached
// through m_pData. The constructor takes the record and reads the keys; after that OnContact
// decides whether a touch hurts, explodes, starts a countdown, kills the projectile or lets it go
// on. Detonate and Finish are the two endings, and both set kFinished so that later contacts are
// ignored. Attacks are built afresh from the record's direct and explosion parts. The record can
// be null when the pool is full, so the methods that may run then test it.
CEntityFactory<CProjectileEntity, CPhysicalEntity> CProjectileEntity::s_factory("projectileent", "physent");

namespace
{
static_assert(std::is_trivially_destructible_v<SProjectileData>, "a record is made again over the last one");

// Each slot pairs raw storage with the handle that is current or will be given out next. Handles
// start at kCapacity + i, so none is 0, and their low bits give the slot's index.
struct SPool
{
    // A record is made when it is taken, so the first projectile touches its own record only,
    // not every page of the table.
    alignas(SProjectileData) unsigned char m_aStorage[ProjectileDataPool::kCapacity][sizeof(SProjectileData)];
    uint32_t m_auHandles[ProjectileDataPool::kCapacity];
    uint32_t m_auOwners[ProjectileDataPool::kCapacity];
    quib::free_ring<ProjectileDataPool::kCapacity> m_ring;
    SPool()
    {
        for (int32_t i = 0; i < ProjectileDataPool::kCapacity; ++i)
            m_auHandles[i] = static_cast<uint32_t>(ProjectileDataPool::kCapacity + i);
    }
    SProjectileData& Data(uint32_t index) { return *std::launder(reinterpret_cast<SProjectileData*>(m_aStorage[index])); }
};
SPool& Pool()
{
    // Built on the first call, so the pool is ready whenever it is first asked for.
    static SPool s_pool;
    return s_pool;
}

// A value text read as a number, a pair or a named tuning value: a draw between its bounds.
bool ReadValue(IEntityDef* def, const char* key, float& out)
{
    const char* text = def->GetString(key, nullptr);
    if (!text) return false;
    float high = 0.0f;
    const float low = GetValues().GetByName(text, &high);
    // The upper bound starts at 0 and counts only when it is above the lower one: a low of 10 with
    // no high gives 10, while 10 and 20 give a draw between them. A missing key leaves the
    // caller's value alone.
    out = high > low ? RandomFloatRange(low, high, true) : low;
    return true;
}
} // namespace

// --- The record pool ------------------------------------------------------------------

bool ProjectileDataPool::IsValid(uint32_t handle)
{
    const uint32_t index = handle & kIndexMask;
    // The whole handle must equal the slot's present one. A handle kept from an earlier use has
    // the same index but an older number, and fails.
    return handle != 0 && Pool().m_auHandles[index] == handle &&
           Pool().m_ring.in_use(static_cast<int32_t>(index));
}

SProjectileData* ProjectileDataPool::Get(uint32_t handle)
{
    return IsValid(handle) ? &Pool().Data(handle & kIndexMask) : nullptr;
}

SProjectileData* ProjectileDataPool::Acquire(uint32_t& handle, uint32_t owner)
{
    // A handle that is still valid gets its own record back unchanged; a new slot is taken only
    // for a null or stale handle.
    if (SProjectileData* data = Get(handle)) return data;
    const int32_t index = Pool().m_ring.take();
    // With no free slot the caller gets null and its handle is left as it was.
    if (index < 0) return nullptr;
    SProjectileData* data = new (Pool().m_aStorage[index]) SProjectileData();
    Pool().m_auOwners[index] = owner;
    handle = Pool().m_auHandles[index];
    return data;
}

void ProjectileDataPool::Release(uint32_t handle)
{
    // Null and stale handles are ignored, so releasing the same record twice does not free a slot
    // that someone else now uses.
    if (!IsValid(handle)) return;
    const int32_t index = static_cast<int32_t>(handle & kIndexMask);
    // Adding kCapacity changes the number and keeps the index: slot 3 goes from kCapacity + 3 to 2
    // * kCapacity + 3. Old copies of the handle stop matching from here on. Past 0x7fffffff the
    // count starts over at its first value, which again avoids 0.
    uint32_t next = handle + kCapacity;
    if (next > 0x7fffffffu) next = static_cast<uint32_t>(kCapacity + index);
    Pool().m_auHandles[index] = next;
    Pool().m_auOwners[index] = 0;
    Pool().m_ring.give(index);
}

int32_t ProjectileDataPool::CountInUse()
{
    return Pool().m_ring.used_count();
}

// --- Construction and keys ------------------------------------------------------------

CProjectileEntity::CProjectileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                     const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_pData(nullptr), m_uDataHandle(0),
      m_detonateEvent(), m_fxOnOtherEvent()
{
    m_pData = ProjectileDataPool::Acquire(m_uDataHandle, m_uHandle);
    if (!m_pData)
    {
        m_uDataHandle = 0;
        // A projectile without a record cannot work, so it asks for its own removal and skips its
        // keys. It may still be called before it goes, hence the null tests elsewhere.
        Remove(nullptr, 0.0f, false);
        return;
    }
    // Set before the keys are read, because "updateRate" may replace it.
    m_fStepInterval = kStepInterval;
    m_pData->m_fLaunchTime = GetGameTime();
    if (def) ReadDefinition(def);
}

CProjectileEntity::~CProjectileEntity()
{
    ProjectileDataPool::Release(m_uDataHandle);
    m_pData = nullptr;
    m_uDataHandle = 0;
}

// Needs a valid m_pData. Order matters in several places: defaults come before the keys that
// change them, the explosion radius before the lifetime, both pierce sources before they are
// matched, and the step interval before the launch.
void CProjectileEntity::ReadDefinition(IEntityDef* def)
{
    SProjectileData& d = *m_pData;
    m_flags.Assign(kFlagNoPush, true);
    m_flags.Assign(kFlagNoPickup, true);
    m_flags.Assign(kFlagSmartEnt, false);
    float radius = 0.0f;
    // The radius sets only the width: 8 gives a box 16 by 16 wide and 2 high.
    if (def->GetFloat("radius", radius)) SetLocalBox({-radius, -radius, -1.0f}, {radius, radius, 1.0f});
    def->GetFlagBit("nopickup", kFlagNoPickup, m_flags);
    PublishFlags();
    if (const char* trail = def->GetString("trailfx", nullptr))
    {
        d.m_uTrailFx = GetFxManager()->GetEffectId(trail, def->GetPoolId());
        // The spacing is read only when the trail effect was found.
        if (d.m_uTrailFx) def->GetFloat("avgFxSpacing", d.m_fTrailSpacing);
    }
    if (const char* fx = def->GetString("explodefx", nullptr))
        d.m_uExplodeFx = GetFxManager()->GetEffectId(fx, def->GetPoolId());
    int16_t knockback = 0;
    // One key serves both attacks, so the blast pushes as hard as the direct hit.
    if (def->GetShort("knockback", knockback)) d.m_direct.sKnockback = d.m_explosion.sKnockback = knockback;
    // Writes the bit only when the key is present, so the record's own default survives a missing
    // key. The plain helper further down instead clears the bit when the key is missing.
    auto flag = [&](const char* key, int byte, uint8_t bit)
    {
        bool on = false;
        if (def->GetBool(key, on)) d.Set(byte, bit, on);
    };
    flag("stopontileorworldonly", 0, SProjectileData::kStopOnTileOrWorldOnly);
    flag("stopfxonmovementstopped", 1, SProjectileData::kStopFxOnMovementStopped);
    flag("grounddeathevent", 0, SProjectileData::kGroundDeathEvent);
    flag("dieoncontact", 0, SProjectileData::kDieOnContact);
    flag("explodeoncontact", 0, SProjectileData::kExplodeOnContact);
    flag("explosionhitsfirstvictim", 0, SProjectileData::kExplosionHitsFirstVictim);
    def->GetFloat("exploderadius", d.m_fExplodeRadius);
    float lifetime = 0.0f;
    if (const char* text = def->GetString("lifetime", nullptr))
        lifetime = static_cast<float>(std::atof(text));
    // An exploding projectile detonates just before its life runs out.
    if (d.m_fExplodeRadius > 0.0f && lifetime > 0.1f) ScheduleDetonate(lifetime - 0.1f);
    def->GetFloat("contactanimspeed", d.m_fContactAnimSpeed);
    def->GetFloat("contactcountdown", d.m_fContactCountdown);
    def->GetFloat("postanimlife", d.m_fPostAnimLife);
    if (const char* sound = def->GetString("contactsound", nullptr))
        d.m_iContactSound = GetSoundSystem()->GetSoundId(sound, 0, 0);
    if (const char* node = def->GetString("nodename", nullptr)) d.m_contactNode.Assign(node);
    def->GetFloat("bounce", d.m_fBounce);
    def->GetShort("numbounces", d.m_sBouncesLeft);
    def->GetFloat("friction", d.m_fFriction);
    ReadValue(def, "explodedamage", d.m_explosion.fDamage);
    float rate = 60.0f;
    // A rate of 30 gives steps of about 0.033 s. Zero and negative rates are passed over, which
    // also avoids the division by 0.
    if (def->GetFloat("updateRate", rate) && rate > 0.0f) m_fStepInterval = 1.0f / rate;
    auto plain = [&](const char* key, int byte, uint8_t bit)
    { d.Set(byte, bit, def->GetBoolDefault(key, false)); };
    plain("homing", 1, SProjectileData::kHoming);
    plain("hometarget", 1, SProjectileData::kHomeTarget);
    plain("nozhoming", 1, SProjectileData::kNoZHoming);
    plain("ownernode", 1, SProjectileData::kOwnerNode);
    plain("lobbed", 1, SProjectileData::kLobbed);
    plain("reorient", 1, SProjectileData::kReorient);
    plain("stickintarget", 2, SProjectileData::kStickInTarget);
    plain("hurtfriendlies", 2, SProjectileData::kHurtFriendlies);
    int32_t number = 0;
    if (def->GetInt("victimfxlevel", number)) d.m_uVictimFxLevel = static_cast<uint8_t>(number);
    if (def->GetInt("deathspawncount", number)) d.m_uDeathSpawnCount = static_cast<uint8_t>(number);
    if (def->GetInt("deathspawnrandom", number)) d.m_uDeathSpawnRandom = static_cast<uint8_t>(number);
    if (def->GetInt("deathcombatevent", number)) d.m_uDeathCombatEvent = static_cast<uint8_t>(number);
    plain("pierce", 0, SProjectileData::kPierce);
    ReadValue(def, "damage", d.m_direct.fDamage);
    // An unknown type word reads as physical damage.
    if (const char* type = def->GetString("damagetype", nullptr))
        d.m_direct.uDamageType = ParseDamageType(type);
    if (const char* type = def->GetString("explodedamagetype", nullptr))
        d.m_explosion.uDamageType = ParseDamageType(type);
    float level = 0.0f;
    if (ReadValue(def, "damagelevel", level))
        d.m_direct.uDamageLevel = static_cast<uint8_t>(ClampToInt<int32_t>(level));
    if (const char* mods = def->GetString("damagemods", nullptr))
        d.m_direct.uDamageMods = ParseDamageModWords(mods);
    // Piercing can come from the "pierce" key or from the damage mods. These two lines bring flag
    // and mod into agreement, since contact tests the flag while the attack carries the mod.
    if (d.m_direct.uDamageMods & kModPierce) d.Set(0, SProjectileData::kPierce, true);
    if (d.Test(0, SProjectileData::kPierce)) d.m_direct.uDamageMods |= kModPierce;
    if (const char* mods = def->GetString("explodedamagemods", nullptr))
        d.m_explosion.uDamageMods = ParseDamageModWords(mods);
    // One id for the whole flight; the explosion derives its own from it in BuildExplosionAttack.
    d.m_direct.iAttackId = GetCombatSystem().NextAttackId();
    float speed = 0.0f;
    if (ReadValue(def, "speed", speed))
    {
        // The launch follows the entity's angles, and the update then gets the motion going.
        // Without a "speed" key neither happens here, and the projectile waits for others to set
        // it moving.
        const SVec3 dir = AnglesToDirection(m_vAngles);
        SetVelocity({dir.x * speed, dir.y * speed, dir.z * speed});
        TimedUpdate(-1.0f, false);
    }
    plain("steerable", 3, SProjectileData::kSteerable);
    plain("orbitowner", 3, SProjectileData::kOrbitOwner);
    SVec3 axis = d.m_vOrbitAxis;
    if (def->GetVec3("orbitaxis", axis.x, axis.y, axis.z))
    {
        const float length = VecLength(axis);
        // Scaled to length 1, so (3, 0, 4) becomes (0.6, 0, 0.8). An axis of almost no length has
        // no direction and falls back to straight up.
        d.m_vOrbitAxis =
            length > 1e-6f ? SVec3{axis.x / length, axis.y / length, axis.z / length} : SVec3{0, 0, 1};
    }
    def->GetFloat("orbitangle", d.m_fOrbitAngle);
    def->GetFloat("orbitdistance", d.m_fOrbitDistance);
    def->GetFloat("orbitspeed", d.m_fOrbitSpeed);
    plain("nodeatheventfromactorcol", 4, SProjectileData::kNoDeathEventFromActorCol);
    plain("slideonground", 4, SProjectileData::kSlideOnGround);
}

// --- Operations -----------------------------------------------------------------------

void CProjectileEntity::OnSupportMoved(CEntity*)
{
    // Calls the base version by name, past this class's own TimedUpdate, so a moved support asks
    // for a step at once without the test that could declare the projectile stopped.
    CGameEntity::TimedUpdate(0.0f, true);
}

bool CProjectileEntity::Act(CEntity*, bool, CEntity*)
{
    // Being triggered means exploding, whoever the activator is. The answer is true even if the
    // projectile had already ended and Detonate did nothing.
    Detonate(nullptr);
    return true;
}

bool CProjectileEntity::HandleDeath()
{
    Detonate(nullptr);
    return true;
}

// Passes the request on and uses a refusal as the sign that the projectile has come to rest.
// Forced calls, a pending removal and a step already under way do not count as rest.
bool CProjectileEntity::TimedUpdate(float delay, bool force)
{
    // Stuck in a victim it is at rest only in its own frame: its steps keep it on the victim.
    if (m_pData && m_pData->m_uStuckVictim && GetEntity(m_pData->m_uStuckVictim)) force = true;
    const bool result = CPhysicalEntity::TimedUpdate(delay, force);
    // False also means that a step is already due no later than the one asked for: a
    // projectile launched with a speed is on its way then, not at rest.
    if (!result && !IsRemovePending() && !force && m_pData && !m_moveEvent.IsPending()) OnStopped();
    return result;
}

float CProjectileEntity::GetStrengthPercent() const
{
    // Strength is kept packed in 16 bits; without a record it reads as full strength.
    return m_pData ? UnpackPercent16(m_pData->m_uStrength) : 1.0f;
}

void CProjectileEntity::SetStrengthPercent(float percent)
{
    if (m_pData) m_pData->m_uStrength = PackPercent16(percent);
}

void CProjectileEntity::SetHomingTarget(uint32_t handle)
{
    if (m_pData) m_pData->m_uHomingTarget = handle;
}

void CProjectileEntity::ScheduleDetonate(float delay)
{
    if (!m_pData) return;
    // The lifetime, the contact countdown and outside callers share this one event. A negative
    // delay means at once.
    ScheduleEntityEvent(this, &m_detonateEvent, delay < 0.0f ? 0.0f : delay);
}

void CProjectileEntity::SetAttackInfo(const SAttackInfo& attack)
{
    if (!m_pData) return;
    CopyAttackBase(m_pData->m_direct, attack);
    // The type is 5 whatever the given attack holds.
    m_pData->m_direct.iAttackType = 5;
    // A piercing mod turns the flag on, but an attack without it does not turn the flag off again.
    if (m_pData->m_direct.uDamageMods & kModPierce) m_pData->Set(0, SProjectileData::kPierce, true);
}

void CProjectileEntity::SetExplodeAttackInfo(const SAttackInfo& attack)
{
    if (m_pData) CopyAttackBase(m_pData->m_explosion, attack);
}

void CProjectileEntity::BuildDirectAttack(SAttackInfo& out) const
{
    if (!m_pData) return;
    // The caller's attacker is read before the structure is filled, so it must hold a proper value
    // on entry; OnContact clears it first. It is put back when the recorded attacker is unset or
    // no longer exists. The direction is the velocity itself, not scaled to length 1.
    const uint32_t former = out.hAttacker;
    InitAttackInfo(out, m_pData->m_direct);
    out.vDirection = m_vVelocity;
    if (!m_pData->m_direct.hAttacker || !GetEntity(m_pData->m_direct.hAttacker)) out.hAttacker = former;
}

void CProjectileEntity::BuildExplosionAttack(SAttackInfo& out) const
{
    if (!m_pData) return;
    const SProjectileData& d = *m_pData;
    const uint32_t former = out.hAttacker;
    InitAttackInfo(out, d.m_explosion);
    // Follows whichever attack was used, so the attacker test below looks at the right one. With
    // no "explodedamage", a "damage" of 20 and a radius of 100, the blast carries the direct
    // attack's 20 along with the rest of that attack.
    const SAttackInfo* source = &d.m_explosion;
    // An explosion without damage of its own carries the direct attack's.
    if (out.fDamage == 0.0f && !out.bSilent && d.m_direct.fDamage > 0.0f && d.m_fExplodeRadius > 0.0f)
    {
        InitAttackInfo(out, d.m_direct);
        source = &d.m_direct;
    }
    if (!source->hAttacker || !GetEntity(source->hAttacker)) out.hAttacker = former;
    // The same id makes the combat system skip a victim the contact already hit.
    out.iAttackId = d.m_direct.iAttackId + (d.Test(0, SProjectileData::kExplosionHitsFirstVictim) ? 1u : 0u);
    GetCenter(out.vHitPoint);
}

bool CProjectileEntity::FacesVelocity() const
{
    // A homing target counts only while it still exists; after that the "reorient" key alone
    // decides.
    if (!m_pData) return false;
    return m_pData->Test(1, SProjectileData::kReorient) ||
           (m_pData->m_uHomingTarget && GetEntity(m_pData->m_uHomingTarget));
}

void CProjectileEntity::EndVictimEffect()
{
    if (!m_pData || !m_pData->m_uVictimFx) return;
    GetFxManager()->StopEffect(m_pData->m_uVictimFx);
    // Zeroed so that a second call does nothing, as both endings and other callers may ask for it.
    m_pData->m_uVictimFx = 0;
}

// --- Contact, detonation, rest --------------------------------------------------------

void CProjectileEntity::Finish(const SVec3& position, const SVec3& orientation)
{
    // The quiet ending: it plays the death effect and removes the projectile, with no blast, death
    // spawns or death combat event. The flag goes up before the effect and the removal, so a
    // contact or Detonate call arriving during them returns at once.
    StopLoopFx(true);
    EndVictimEffect();
    m_pData->Set(1, SProjectileData::kFinished, true);
    EntityFxRecord::PlayEffect(m_uDeathFx, m_uHandle, position, orientation, m_uEffectLevel);
    Remove(nullptr, 0.0f, false);
}

void CProjectileEntity::OnContact(CEntity* touched, const SCollisionHit* hit)
{
    if (!m_pData || m_pData->Test(1, SProjectileData::kFinished)) return;
    SProjectileData& d = *m_pData;
    // The touched entity is told first, before it is known whether the projectile hurts it, passes
    // it or ends on it.
    if (touched) touched->OnTouch(this);
    SAttackInfo attack;
    ClearAttackInfo(attack);
    BuildDirectAttack(attack);
    // A contact may come without hit details, in which case the attack keeps the point and normal
    // it was built with.
    if (hit)
    {
        attack.vHitPoint = hit->m_vPosition;
        attack.vHitNormal = hit->m_vNormal;
    }
    // In the "pitfall" mode an enabled projectile's contact only disables it; an actor it
    // touched is handed to the zone's "log_ent" after 0.1 s.
    if (IsEnabled() && GetGame()->GetSpecialModeName() == s_hPitfall.value())
    {
        Disable();
        if (AsActor(touched))
            if (CStaticQuery* query = CreateQueryOfType(&CActionEntity::s_factory, 0))
            {
                query->CombineNamed(kQueryKeep, handle_str<3>("log_ent"), 0);
                if (CActionEntity* log = AsActionEntity(query->GetFirst()))
                    log->TryAct(touched, 0.1f, false, nullptr);
                ReleaseQuery(query);
            }
        return;
    }
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    const bool onWorld = touched && touched->GetHandle() == world;
    CActor* touchedActor = AsActor(touched);
    // A deflected shot has just changed to the deflector's side: it does not hit it.
    if (attack.fDamage != 0.0f && touched && !d.Test(3, SProjectileData::kDeflected))
    {
        // With a living link to the attacker, the hit goes through the combat system in that
        // actor's name. When the attacker is gone, the damage is given straight to the touched
        // body, so a shot outlives its shooter.
        if (CActor* attacker = GetActor(d.m_direct.hAttacker))
        {
            // A thing that is no actor is not hit twice in a row, as a projectile resting against
            // it would do at each contact. Actors are passed to HitVictim every time, which
            // decides for itself. The last victim is noted only after a hit that took effect.
            if (!(touched->GetHandle() == d.m_uLastVictim && !touchedActor) &&
                GetCombatSystem().HitVictim(attacker, touched, attack, false))
            {
                d.m_uLastVictim = touched->GetHandle();
                // A live victim is put into the attacker's node named by the contact node.
                if (touchedActor && touchedActor->IsAlive() && !d.m_contactNode.empty())
                    if (CCombatNode* node = attacker->FindNode(d.m_contactNode))
                        touchedActor->TryEnterNode(node, -1, -1.0f, 0, false, false, 0);
            }
        }
        else if (CPhysicalEntity* body = AsPhysicalEntity(touched))
            body->ReceiveDamage(attack, true, true, false);
    }
    // A deflected shot flies on: this contact neither explodes it, starts its countdown nor ends
    // it.
    if (d.Test(3, SProjectileData::kDeflected)) return;
    // Only actors can be pierced. A wall or an object still sets off or ends a piercing
    // projectile.
    const bool piercing = d.Test(0, SProjectileData::kPierce) && touchedActor;
    if (d.Test(0, SProjectileData::kExplodeOnContact) && !piercing)
    {
        Detonate(hit);
        return;
    }
    if (d.m_fContactCountdown > 0.0f)
    {
        // A projectile that bounces keeps moving during its countdown; one that does not is halted
        // where it hit. The code then goes on to the tests below, so the contact can still end it
        // before the countdown runs out.
        if (d.m_fBounce == 0.0f) Halt();
        if (d.m_iContactSound != -1) PlaySound(d.m_iContactSound, 1.0f);
        ScheduleDetonate(d.m_fContactCountdown);
        if (IsAnimating()) m_pModel->GetIGB()->GetAnimCtrl()->Resume(GetGameTime(), d.m_fContactAnimSpeed);
    }
    // Two separate reasons to end. "dieoncontact" waits while bounces are left and spares a
    // piercing hit on an actor; "stopontileorworldonly" ignores both and looks only at whether the
    // world or a tile was touched.
    const bool dies = (d.Test(0, SProjectileData::kDieOnContact) && !piercing && d.m_sBouncesLeft <= 0) ||
                      (d.Test(0, SProjectileData::kStopOnTileOrWorldOnly) && touched &&
                       (onWorld || (AsPhysicalEntity(touched) && AsPhysicalEntity(touched)->IsTile())));
    if (dies)
    {
        const SVec3 position = hit ? hit->m_vPosition : m_vOrigin;
        // On the world the death effect lines up with the surface, on anything else with the hit's
        // away vector, and without hit details it points up.
        const SVec3 orientation = hit ? (onWorld ? hit->m_vNormal : hit->m_vAway) : SVec3{0.0f, 0.0f, 1.0f};
        Finish(position, orientation);
        return;
    }
    if (!d.Test(0, SProjectileData::kPierce) || !touched) return;
    if (d.m_fBounce != 0.0f && !touchedActor) return;
    if (touched->GetHandle() == d.m_uHomingTarget)
    {
        if (!touchedActor || !touchedActor->WasVictimisedWithin(kRepeatVictimTime)) return;
    }
    d.m_uHomingTarget = touched->GetHandle();
}

void CProjectileEntity::Detonate(const SCollisionHit* hit)
{
    // The lifetime event, a contact, an act and a death can each ask for this, so only the first
    // call may go through.
    if (!m_pData || m_pData->Test(1, SProjectileData::kFinished)) return;
    SProjectileData& d = *m_pData;
    StopLoopFx(true);
    EndVictimEffect();
    // Fired while the projectile still stands at its end point and its record is valid, since the
    // event is looked up from the record.
    FireDeathCombatEvent(hit);
    const SVec3 up = {0.0f, 0.0f, 1.0f};
    EntityFxRecord::PlayEffect(m_uDeathFx, m_uHandle, m_vOrigin, hit ? hit->m_vNormal : up, m_uEffectLevel);
    if (d.m_uExplodeFx)
        PlayEffect(d.m_uExplodeFx, 0, nullptr, &m_vOrigin, &up, m_uEffectLevel, nullptr, nullptr, -1, nullptr,
                   -1.0f, 1.0f);
    if (m_deathSpawn.value())
    {
        // A count of 2 with a random part of 3 draws between 2 and 5. Each spawn gets its own
        // place within the blast radius along x and y, so in a square rather than a circle, and 5
        // units up.
        const int32_t n = RandomInt(d.m_uDeathSpawnCount, d.m_uDeathSpawnCount + d.m_uDeathSpawnRandom, true);
        const float r = d.m_fExplodeRadius;
        for (int32_t i = 0; i < n; ++i)
        {
            const SVec3 at = {m_vOrigin.x + RandomFloatRange(-r, r, true),
                              m_vOrigin.y + RandomFloatRange(-r, r, true), m_vOrigin.z + 5.0f};
            CEntity* spawned = SpawnEntity(m_deathSpawn.c_str(), "", at, {0.0f, 0.0f, 0.0f}, -1);
            if (CPhysicalEntity* body = AsPhysicalEntity(spawned))
            {
                body->SetVelocity({0.0f, 0.0f, 0.0f});
                // The body was just given no speed, so this update is what lets it begin to move
                // and settle.
                body->TimedUpdate(-1.0f, false);
            }
            // Actors start in their "spawn_in" node when they have one; others stay as they were
            // spawned.
            if (CActor* actor = AsActor(spawned))
                if (CCombatNode* node = actor->FindNode("spawn_in")) actor->ChangeNode(node, true, -1);
        }
    }
    SAttackInfo area;
    // BuildExplosionAttack reads the attacker already in the structure, so it has to be cleared
    // first.
    ClearAttackInfo(area);
    BuildExplosionAttack(area);
    // Every physical entity in the sphere; a radius of 0 hits nothing.
    if (d.m_fExplodeRadius > 0.0f) GetCombatSystem().AttackAreaAt(m_vOrigin, d.m_fExplodeRadius, area, this);
    m_uState &= static_cast<uint8_t>(~(1u << 3));
    d.Set(1, SProjectileData::kFinished, true);
    Remove(nullptr, 0.0f, false);
}

void CProjectileEntity::FireDeathCombatEvent(const SCollisionHit* hit)
{
    // Tag 0 means no event. The event belongs to the attacker's combat node, so it also needs an
    // attacker that still exists, and a node and tag that can be found from the names kept in the
    // direct attack.
    const uint8_t tag = m_pData ? m_pData->m_uDeathCombatEvent : 0;
    CActor* attacker = tag ? GetActor(m_pData->m_direct.hAttacker) : nullptr;
    if (!attacker) return;
    SCombatNodeRef ref;
    ref.node = handle_str<3>::FromValue(m_pData->m_direct.hNodeName);
    ref.style = handle_str<3>::FromValue(m_pData->m_direct.hStyleName);
    CCombatNode* node = CCombatSystem::FindNodeByRef(ref);
    CCombatNodeEvent* event = node ? node->FindEventByTag(tag) : nullptr;
    if (!event) return;
    // The event happens where the projectile ended (a spawn or blast takes the point), not
    // after a hit on an actor with "nodeatheventfromactorcol".
    if (!(hit && m_pData->Test(4, SProjectileData::kNoDeathEventFromActorCol) &&
          AsActor(CollisionHitGetEntity(hit))))
    {
        SVec3 at = m_vOrigin;
        SCollisionHit* ground = nullptr;
        // Looks for ground from 10 units above the end point to 1200 below, with a thin box.
        // Starting a little higher keeps a projectile lying on the floor from beginning inside it.
        // With nothing found, the end point itself is used.
        if (m_pData->Test(0, SProjectileData::kGroundDeathEvent) &&
            TraceOneShot(m_uHandle, {at.x, at.y, at.z + 10.0f}, {at.x, at.y, at.z - 1200.0f},
                         {0.2f, 0.2f, 0.2f}, ground) &&
            ground)
            at = CollisionHitGetPosition(ground);
        // Only spawn and blast events take a point, and it must be set before the event fires
        // below.
        if (event->IsA(EEventKind::CCEAtkSpawn))
            SetSpawnAttackPoint(at);
        else if (event->IsA(EEventKind::CCEAtkBlastObjects))
            SetBlastObjectsPoint(at);
    }
    node->FireTaggedEvent(tag, attacker, attacker);
}

void CProjectileEntity::OnStopped()
{
    if (!m_pData) return;
    SetVelocity({0.0f, 0.0f, 0.0f});
    if (m_pData->Test(1, SProjectileData::kStopFxOnMovementStopped)) SetOption(kOptLoopFxOn, false);
    // Without a model there is nothing to play, and the removal is skipped too: such a projectile
    // stays until something else ends it. The same holds when the start animation option is on.
    if (!HasModel() || (m_uState1 & kS1AnimStartOn)) return;
    StartModelAnim(0.0f);
    // "postanimlife" is how long the projectile lies there once its animation has begun.
    Remove(nullptr, m_pData->m_fPostAnimLife, false);
}

void CProjectileEntity::OnFxSpawnOnOther()
{
    if (!m_pData || !m_pData->m_uStuckVictim) return;
    CEntity* victim = GetEntity(m_pData->m_uStuckVictim);
    if (!victim) return;
    IFxManager* fx = GetFxManager();
    // The chain ends here when the victim is out of view and the effect is no longer valid,
    // because no further event is scheduled.
    if (!victim->TestFlag(kFlagInView) && !fx->IsEffectValid(m_uLoopFxTemplate)) return;
    // A loop that keeps itself going needs no repeated start.
    if (fx->IsPersistLoop(m_uLoopFxTemplate)) return;
    const float d = fx->GetLoopTime(m_uLoopFxTemplate, true);
    // At the stuck bone: the effect's attachment places it by the victim's bone queries. The
    // instance is kept so that the sting can be stopped when the projectile comes away.
    victim->PlayEffect(m_uLoopFxTemplate, 0, nullptr, nullptr, nullptr, m_pData->m_uVictimFxLevel,
                       &m_pData->m_uVictimFx, nullptr, m_pData->m_iStuckBone, nullptr, -1.0f, 1.0f);
    // Plays again after one loop of the effect. A loop time of 0 becomes 0.1 s, which keeps the
    // event from firing without pause.
    ScheduleEntityEvent(this, &m_fxOnOtherEvent, d > 0.0f ? d : 0.1f);
}

CProjectileEntity* AsProjectileEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CProjectileEntity::s_factory)
               ? static_cast<CProjectileEntity*>(entity)
               : nullptr;
}

// Aims so that a thrown projectile comes down on the target, and tells by its result whether the
// arc was solved. The direction is both input and output: without a usable target or speed, the
// one passed in is raised by 20 degrees, so it must hold a real direction.
bool ComputeLobbedDirection(const CProjectileEntity& projectile, const SVec3& start, float speed,
                            const CEntity* target, SVec3& direction)
{
    if (target && speed > 0.0f)
    {
        SVec3 centre;
        target->GetCenter(centre);
        const float dx = centre.x - start.x, dy = centre.y - start.y, dz = centre.z - start.z;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Straight above or below there is no arc to aim: the raise below serves.
        if (d >= 0.001f)
        {
            const float g = GetMap().GetGravityStrength();
            // On level ground the sine of twice the launch angle is g * d / speed squared. With g
            // 800, d 100, factor 1 and speed 400 this is 0.5, so the doubled angle is 30 degrees
            // and the launch angle 15.
            const float s = g * d * projectile.GetGravityFactor() / (speed * speed);
            auto unit = [](SVec3 v)
            {
                const float length = VecLength(v);
                return length > 0.0f ? SVec3{v.x / length, v.y / length, v.z / length} : v;
            };
            // Above 1 no angle reaches that far. The shot goes out at 45 degrees, the longest
            // range on level ground, and false tells the caller it falls short.
            if (s > 1.0f)
            {
                direction = unit({dx / d, dy / d, 1.0f});
                return false;
            }
            // The arc sine gives the flatter of the two possible arcs. Values above 1 had to be
            // turned away first, as they have no arc sine.
            const float a = std::asin(s);
            const float c = std::cos(a / 2.0f), e = std::sin(a / 2.0f);
            const float t = d / (c * speed);
            // Adds the climb to a target at another height, spread over the flight time. In the
            // example t is about 0.26 s, so a target 20 units higher raises z from 0.259 to about
            // 0.45. Scaling to length 1 afterwards leaves the speed to the caller.
            const float z = e + (t > 0.0f ? dz / (t * speed) : 0.0f);
            direction = unit({c * dx / d, c * dy / d, z});
            return true;
        }
    }
    SVec3 angles = DirectionToEuler(direction);
    angles.y = WrapAngle(angles.y - 0.34906587f);
    direction = AnglesToDirection(angles);
    return false;
}
