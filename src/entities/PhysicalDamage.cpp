// The damage path of physical entities: immunity, knockback, hit reactions and health,
// the death sequence with its triggers, effects, spawns, targets and drops, the lethal
// kill, crushing on contact, and waking the entities stacked on top.
#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/StatSystem.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "entities/PhysicalEntity.h"
#include "collision/pelox/VecOps.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"

using namespace Pelox;

namespace
{
// RunDeathSequence compares the killer's team with this; an AI-controlled member of the team is
// not counted.
constexpr int32_t kHeroTeam = 29;

// Null comes back for no entity, for a non-physical one and for a physical one that is not an
// actor, so callers can use the result as the test for an actor attacker.
CPhysicalEntity* AsActorEntity(CEntity* entity)
{
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    return physical && physical->IsActor() ? physical : nullptr;
}

// A damage of magnitude below 1 counts as a whole point; zero stays zero.
float WholeDamage(float damage)
{
    // 0.4 becomes 1 and -0.4 becomes -1, while 2.5 passes through unrounded. The result is
    // subtracted from health, so a negative damage heals.
    if (damage > 0.0f && damage < 1.0f) return 1.0f;
    if (damage < 0.0f && damage > -1.0f) return -1.0f;
    return damage;
}

// Clears the whole record before setting the attacker and the amount, so callers must fill in
// type, level and modifiers themselves. An attacker of 0 stands for none.
SAttackInfo LethalRecord(uint32_t attacker)
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.hAttacker = attacker;
    attack.fDamage = CPhysicalEntity::kLethalDamage;
    return attack;
}
} // namespace

void CPhysicalEntity::ReceiveDamage(const void* attack)
{
    // The hit is applied to a copy because the main overload writes the final damage back into its
    // record; the caller's one stays as it was.
    if (!attack) return;
    SAttackInfo copy = *static_cast<const SAttackInfo*>(attack);
    ReceiveDamage(copy, true, false, true);
}

// Works in stages: adjust the damage on a private copy, fire the triggers, turn away repeated or
// shielded hits, push, react, take health, then play pain or run the death. The order matters,
// since each stage reads what the ones before left in the working copy.
void CPhysicalEntity::ReceiveDamage(SAttackInfo& attack, bool playEffects, bool, bool computeAttacker)
{
    SAttackInfo work;
    work.Assign(attack);
    if ((attack.uDamageMods & kModNoDamage) || attack.bZeroDamage) work.fDamage = 0.0f;
    if (attack.uDamageMods & kModNoHitEffect) playEffects = false;
    // Nothing has been touched yet at this point, so a refused hit leaves the caller's damage
    // value unchanged and fires no trigger.
    if (IsDead() || IsLinkedTo(attack.hAttacker) || (attack.uDamageMods & kModDrain)) return;
    CEntity* attackerEntity = GetEntity(attack.hAttacker);
    CPhysicalEntity* actor = AsActorEntity(attackerEntity);
    if (computeAttacker && !attack.bNoAttackerSide && actor)
    {
        // Only an actor attacker scales the damage, and only when neither the caller nor the
        // record opts out. Environmental hits and the like keep the amount they came with.
        ComputeAttackDamage(work, actor, work.fDamage, work.fDamage, false, false);
        GetPowerupSystem()->ApplyAttackAffecters(actor, &work, nullptr, false);
    }
    // An objective entity of the running simulator course takes mental damage and no
    // tripled power damage.
    const bool fromCourse = GetSimulator().IsCourseEntity(this);
    if (!IsActor())
    {
        // Outside an astral map mental damage does nothing to an object, unless it belongs to the
        // course. Otherwise damage from a power is tripled, so 10 becomes 30.
        if (work.uDamageType == kDmgMental)
        {
            if (!GetMap().IsAstral() && !fromCourse) work.fDamage = 0.0f;
        }
        else if (work.bFromPower && !fromCourse)
            work.fDamage *= 3.0f;
        // Environment and extinguish hits must still register on an object, so an amount of zero
        // or less is raised to 1 here, even where a modifier zeroed it above.
        if (work.fDamage <= 0.0f && (work.uDamageMods & (kModEnvironment | kModExtinguish)))
            work.fDamage = 1.0f;
        // The event tag and the triggers run before the repeat and shield tests below, so they
        // fire even for a hit that is then turned away. The triggers get the working copy, not the
        // caller's record.
        if (attack.uVictimEventTag && actor) FireAttackEventTag(attack, actor);
        SPowerupTriggerArgs hit;
        hit.m_pAttack = &work;
        DispatchPowerupTrigger(6, SPowerupHandle{}, m_uHandle, 0, 0, &hit);
        DispatchPowerupTrigger(5, SPowerupHandle{}, m_uHandle, 0, 0, &hit);
        if (actor) actor->DispatchPowerupTrigger(4, SPowerupHandle{}, m_uHandle, 0, 0, &hit);
    }
    // One attack may touch the same entity several times; its id lets it count once. An id of 0
    // means the attack has none and is never treated as a repeat.
    if (work.iAttackId != 0 && work.iAttackId == GetLastAttackId()) return;

    // A lethal amount or direct damage goes through structure, invulnerability and immunity alike.
    const bool lethal = work.fDamage == kLethalDamage || work.uDamageType == kDmgDirect;
    const bool shielded = work.uDamageLevel < m_uStructure || IsInvulnerable() || IgnoresDamage();
    // Death is tested again because the triggers above may have changed the health since the first
    // test.
    if ((shielded && !lethal) || IsDead())
    {
        // A light entity that is shielded can still be shoved. With heaviness 1 and damage level 1
        // the hit goes on with zero damage; with damage level 0, or with heaviness 2 or more, it
        // ends here with only a reaction.
        if (m_uHeaviness >= 2 || m_uHeaviness > work.uDamageLevel || IsDead())
        {
            GetCombatSystem().PlayHitReaction(work, m_uHandle, true, playEffects, false);
            return;
        }
        work.fDamage = 0.0f;
    }

    m_fLastDamageTime = GetGameTime();
    CActionEntity::ReceiveDamage(&work);
    IEntityScript* script = GetEntityScript();
    const uint32_t activator = attackerEntity ? attackerEntity->GetHandle() : 0;
    if (script)
    {
        // Owner and activator are set for the length of this hit and cleared near the end. The
        // activator is passed as the address of a local, so an early return added between the two
        // points must clear them too.
        script->SetOwner(&m_uHandle);
        script->SetActivator(attackerEntity ? &activator : nullptr);
    }

    if (attackerEntity && m_uHeaviness != 3 && !TestFlag(kFlagNoPush) && work.sKnockback != 0)
    {
        SVec3 mine, theirs;
        GetCenter(mine);
        attackerEntity->GetCenter(theirs);
        const SVec3 d = Sub(mine, theirs);
        // Guards the division below: with both centres at the same point there is no direction to
        // push in.
        if (Dot(d, d) > 1e-6f)
        {
            const float len = Length(d);
            // The height difference is dropped for a fixed small lift. An offset of (3, 4, 0)
            // gives (0.6, 0.8, 0.2), so a knockback of 100 adds (60, 80, 20); as a popup it adds
            // (90, 120, 300).
            SVec3 direction = {d.x / len, d.y / len, 0.2f};
            float strength = 1.0f;
            if (work.uDamageMods & kModPopup)
            {
                direction = {direction.x * 0.5f, direction.y * 0.5f, 1.0f};
                strength = 3.0f;
            }
            SetVelocity(Add(m_vVelocity, Scale(direction, static_cast<float>(work.sKnockback) * strength)));
            TimedUpdate(-1.0f, false);
        }
    }

    GetCombatSystem().PlayHitReaction(work, m_uHandle, work.fDamage == 0.0f, playEffects, false);

    // Actors lose health to every type. Objects are spared by telekinesis damage, and by types
    // with a bit of 0xF00 unless they belong to the course.
    if (IsActor() || (!(work.uDamageType & kDmgTelekinesis) && (fromCourse || !(work.uDamageType & 0xF00u))))
        SetHealth(m_fHealth - WholeDamage(work.fDamage), false);
    // Must come before the health test below: back at 1, the entity takes the pain branch and its
    // death sequence is not entered.
    if (IsBossUndying() && m_fHealth <= 0.0f) SetHealth(1.0f, true);

    if (m_fHealth > 0.0f)
    {
        SVec3 centre;
        GetCenter(centre);
        EntityFxRecord::Play(m_uPainFx, m_uHandle, centre, AnglesToDirection(m_vAngles), m_uEffectLevel, true,
                             0.0f);
    }
    else if (!HandleDeath())
    {
        if (GetSimulator().IsCourseActive()) GetSimulator().OnEntityDestroyed(m_uHandle);
        RunDeathSequence(work, attackerEntity, actor);
    }

    // Stored only for a hit that got this far, so one turned away by a shield does not use up its
    // id.
    if (work.iAttackId != 0) SetLastAttackId(work.iAttackId);
    if (script)
    {
        script->ClearOwner();
        script->ClearActivator();
    }
    // Hands the damage as finally adjusted back to the caller.
    attack.fDamage = work.fDamage;
}

void CPhysicalEntity::RunDeathSequence(SAttackInfo& work, CEntity* attacker, CEntity*)
{
    // The trigger fires once in the entity's life. An undying entity returns to 1 health below and
    // can come through here again.
    if (!(m_uStateB & kBDeathFired))
    {
        SPowerupTriggerArgs death;
        death.m_pAttack = &work;
        DispatchPowerupTrigger(2, SPowerupHandle{}, m_uHandle, 0, 0, &death);
        SetBitB(kBDeathFired, true);
    }
    // A kill by a player's hero counts as a destroyed object (actors are not counted).
    CActor* killer = AsActor(attacker);
    if (const SCharacterRecord* record = GetCharacterRecordOf(killer))
        if (killer->GetTeam() == kHeroTeam && !killer->IsAiControlled())
            GetStatSystem().ReportObjectDestroyed(record->m_uTableIndex, killer->GetPlayerIndex(), m_uHandle);
    (void)work;
    SVec3 centre, forward;
    GetCenter(centre);
    GetForward(forward);
    // Overkill needs health below minus the maximum, or below -50 if the maximum is smaller. An
    // entity with 10 of 10 health needs more than 60 damage; one with 200 of 200 needs more than
    // 400.
    if (m_fHealth < -std::fmax(m_fMaxHealth, 50.0f))
    {
        if (m_overkillSpawn.value())
        {
            SpawnList(m_overkillSpawn, GetParent());
            // The overkill spawn replaces the ordinary one, which would otherwise be spawned as
            // well further down.
            m_deathSpawn = handle_str<3>();
        }
        // Script, sound and effect are replaced one by one: each overkill part that takes hold
        // blanks its counterpart in the death record, and the parts that do not are still played
        // from there.
        if (EntityFxRecord::RunScript(m_uOverkillFx)) EntityFxRecord::SetScript(m_uDeathFx, "");
        if (EntityFxRecord::PlaySound(m_uOverkillFx, centre, 0.0f))
            EntityFxRecord::SetSoundByName(m_uDeathFx, "", false);
        if (EntityFxRecord::PlayEffect(m_uOverkillFx, m_uHandle, centre, forward, m_uEffectLevel))
            EntityFxRecord::SetEffectByName(m_uDeathFx, "", GetPoolId());
    }
    EntityFxRecord::Play(m_uDeathFx, m_uHandle, centre, forward, m_uEffectLevel, true,
                         RandomFloatRange(-600.0f, 600.0f, false));
    // What dies spawns onto what it rested on, never onto itself: a drop attached to the
    // dying entity would go with it.
    SpawnList(m_deathSpawn, GetParent());
    ForEachListedName(m_deathTargets, nullptr, nullptr);
    if (TestOption(kOptActOnDeath)) TryAct(attacker, 0.0f, false, nullptr);
    // The undying entity has played its death, spawned and fired its targets by now; only the
    // removal, the pickups and the fade are skipped.
    if (IsUndying())
    {
        SetHealth(1.0f, true);
        return;
    }
    if (TestFlag(kFlagStackPhysics)) WakeStackedEntities();
    if (m_uStateA & kARemoveOnDeath)
    {
        Remove(attacker, static_cast<float>(m_sRemoveDelay), false);
        // The record, targets and spawn list have been used above; releasing them keeps them from
        // running a second time.
        ReleaseDeathEffect();
    }
    OnKilled(attacker ? attacker->GetHandle() : 0);
    if (m_sRemoveDelay > 0 && (m_uStateA & kARemoveOnDeath))
    {
        // The two parts add up to the removal delay: 16 is split into 2 and 14.
        const float delay = static_cast<float>(m_sRemoveDelay);
        FadeOut(delay / 8.0f, delay * 7.0f / 8.0f);
    }
    SetHintType(0);
}

// Goes through the ordinary damage path, without effects or an attacker. Nothing happens to an
// entity already dead, and one marked undying or boss-undying is put back to 1 health there.
void CPhysicalEntity::Kill(bool flagA, bool flagB)
{
    SAttackInfo attack = LethalRecord(0);
    attack.uDamageType = kDmgDirect;
    attack.uDamageMods = 0x20000000u;
    attack.uDamageScale = 1;
    attack.bBaseFlagA = flagA ? 1 : 0;
    attack.bBaseFlagB = flagB ? 1 : 0;
    ReceiveDamage(attack, false, false, true);
}

void CPhysicalEntity::OnContact(CEntity* other)
{
    IGame* game = GetGame();
    // Contacts made while the map is still loading crush nothing.
    if ((game && game->IsMapLoading()) || !other) return;
    CPhysicalEntity* crusher = AsPhysicalEntity(other);
    if (!crusher || IgnoresDamage() || IsDead() || TestFlag(kFlagNoCollide) || !crusher->CanCrush()) return;
    SVec3 mine, theirs;
    GetHalfExtents(mine);
    crusher->GetHalfExtents(theirs);
    const float s = mine.x + mine.y, o = theirs.x + theirs.y;
    // Sizes are half extents, x plus y. Against a size of 20 a crusher needs more than 40; above
    // 70 it crushes whatever the size. The last test covers heaviness 3, so the doubled one only
    // adds a heaviness 0 entity, not a tile, under a crusher of 1 or 2.
    const bool crushes = o > 2.0f * s || (!IsTile() && crusher->GetHeaviness() > 2 * m_uHeaviness) ||
                         o > 70.0f || crusher->GetHeaviness() > 2;
    if (!crushes) return;
    SAttackInfo attack = LethalRecord(crusher->GetHandle());
    attack.iAttackType = 1;
    attack.uDamageType = kDmgPhysical;
    attack.uDamageLevel = 1;
    // Without knockback the damage path does not push the crushed entity; the crusher is jolted
    // below instead.
    attack.sKnockback = 0;
    ReceiveDamage(attack, false, false, true);
    if (m_uHeaviness == 3 || TestFlag(kFlagNoPush)) return;
    const float r1 = RandomFloat(true), r2 = RandomFloat(true), r3 = RandomFloat(true);
    // Adding 1 before scaling means that r1 = -1 gives no lift instead of a downward push.
    crusher->SetVelocity(Add(crusher->GetVelocity(), {r3 * 50.0f, r2 * 50.0f, (r1 + 1.0f) * 50.0f}));
    crusher->TimedUpdate(-1.0f, false);
}

// Finds the node by the node and style names kept in the attack record. An attack whose node can't
// be found fires nothing.
void CPhysicalEntity::FireAttackEventTag(const SAttackInfo& attack, CEntity* attacker)
{
    // A record that skips the attacker's side fires no combat-node events either.
    if (attack.bNoAttackerSide) return;
    SCombatNodeRef ref;
    ref.node = handle_str<3>::FromValue(attack.hNodeName);
    ref.style = handle_str<3>::FromValue(attack.hStyleName);
    CCombatNode* node = CCombatSystem::FindNodeByRef(ref);
    if (!node || !attacker || !attack.uVictimEventTag) return;
    // The attack's node fires its events of the victim tag with this entity as the victim.
    node->FireTaggedEvent(uint8_t(attack.uVictimEventTag), this, AsActor(attacker));
}

// Sweeps the entity's own shape 12 units upwards and nudges what it meets, so that things resting
// on it start to fall. It has to run while the entity is still in place.
void CPhysicalEntity::WakeStackedEntities()
{
    CStaticQuery* query = CreateQueryOfType(&s_factory, 0);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagStackPhysics);
    query->CombineEntity(kQueryRemove, m_uHandle);
    query->CombineWorldEntity(kQueryRemove);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->SetTraceOption3(0);
    SVec3 centre;
    GetCenter(centre);
    query->TraceEntityShape(centre, {centre.x, centre.y, centre.z + 12.0f}, m_uHandle);
    CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query));
    if (order)
    {
        for (int32_t i = order->GetCount() - 1; i >= 0; --i)
        {
            CGameEntity* stacked = ToGameEntity(order->GetEntity(i));
            if (!stacked) continue;
            const SVec3 v = stacked->GetVelocity();
            stacked->SetVelocity({v.x, v.y, v.z + RandomFloatRange(1.0f, 5.0f, true)});
            stacked->OnSupportMoved(this);
        }
        // The order was built from the query, so it is released first. The query is released even
        // if no order could be made.
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

void CPhysicalEntity::OnKilled(uint32_t)
{
    SVec3 centre;
    GetCenter(centre);
    if (m_iRandomPickups > 0 && GetGameObject().GetInventoryLimit(centre) < 25)
        GetGameObject().OnActorDeath(m_iRandomPickups, m_uHandle, false);
    // Cleared whether or not anything was dropped, so a second call yields no pickups.
    m_iRandomPickups = 0;
}
