// What other subsystems read of actors through their interfaces: the player slot an actor
// owns, the combat queries, and the count of living enemies.
#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "characters/CharacterRecord.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
// The queries take const entities while the CActor calls behind them are partly non-const, so the
// const is dropped here in one place. A null result means the entity is no actor, and the callers
// below turn it into their neutral answer.
CActor* ActorOf(const CEntity* entity)
{
    return AsActor(const_cast<CEntity*>(entity));
}

class CActorPlayerSlots final : public IActorPlayerSlots
{
  public:
    int32_t GetPlayerSlot(const CEntity* entity) override
    {
        // -1 stands for an entity that is no actor. An actor's own index can be negative too, so a
        // caller tests for >= 0 before using it as a slot.
        const CActor* actor = ActorOf(entity);
        return actor ? actor->GetPlayerIndex() : -1;
    }
    // The hero that the slot's player controls, 0 for none. Asked of the published game,
    // so that an actor's think never brings the game object up.
    uint32_t GetSlotCharacter(int32_t slot) override
    {
        // Without this check a slot of -1 would match a hero whose own player index is -1.
        if (slot < 0 || slot >= CGame::kPlayers) return 0;
        for (int32_t i = 0; i < CGame::kPlayers; ++i)
        {
            // The position in the game's list is not taken for the slot: the hero's own player
            // index decides. If entry 0 holds a hero with player index 2, a request for slot 2
            // returns that hero on the first pass.
            const uint32_t hero = GetGame()->GetPlayerHeroName(i);
            const CActor* actor = hero ? GetActor(hero) : nullptr;
            if (actor && actor->GetPlayerIndex() == slot) return hero;
        }
        return 0;
    }
    bool IsIncompleteActor(const CEntity* entity) override
    {
        // An entity that is no actor counts as complete.
        const CActor* actor = ActorOf(entity);
        return actor && !actor->IsConstructed();
    }
};

// Answers combat's questions by resolving the entity anew on each call, so nothing is held between
// calls. An entity that is no actor gets a neutral value: 0 or false for most queries, 1.0 for
// sizes and multipliers so that a product stays unchanged, and no effect for the setters.
class CActorQueries final : public IActorCombatQueries
{
  public:
    uint32_t GetTarget(const CPhysicalEntity* e) override { return Actor(e) ? Actor(e)->GetTarget() : 0; }
    void SetTarget(CPhysicalEntity* e, uint32_t target) override
    {
        if (CActor* actor = Actor(e)) actor->SetTarget(target);
    }
    bool IsInvisible(const CPhysicalEntity* e) override
    {
        return Actor(e) && Actor(e)->TestState(CActor::kSInvisible);
    }
    bool StaysAlive(const CPhysicalEntity* e) override { return Actor(e) && Actor(e)->IsUndying(); }
    bool IsPlayerControlled(const CPhysicalEntity* e) override
    {
        // AI control wins over an owned slot: an actor with player index 1 that the AI is driving
        // answers false. An actor with neither AI control nor a slot answers false here and in
        // IsAiControlled.
        return Actor(e) && !Actor(e)->IsAiControlled() && Actor(e)->GetPlayerIndex() >= 0;
    }
    bool IsAiControlled(const CPhysicalEntity* e) override { return Actor(e) && Actor(e)->IsAiControlled(); }
    bool IsDefaultTarget(const CPhysicalEntity* e) override
    {
        // Marked by the script and still the game's default target.
        return Actor(e) && Actor(e)->TestScriptFlag(CActor::kScriptDefaultTarget) &&
               Actor(e)->IsScriptedDefaultTarget();
    }
    int32_t GetBleedCount(const CPhysicalEntity* e) override { return Actor(e) ? Actor(e)->GetBleedCount() : 0; }
    float GetAnimDuration(const CPhysicalEntity* e) override
    {
        return Actor(e) ? Actor(e)->GetAnimDuration() : 1.0f;
    }
    bool IsFrozen(const CPhysicalEntity* e) override { return Actor(e) && Actor(e)->IsFrozen(); }
    float GetSizeFactor(const CPhysicalEntity* e) override { return Actor(e) ? Actor(e)->GetSizeFactor() : 1.0f; }
    float GetBaseSize(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        return record ? record->m_fScaleFactor : 1.0f;
    }
    const StatCache* GetStatCache(const CPhysicalEntity* e) override
    {
        // The interface's own answer serves only entities that are no actors; an actor's result is
        // passed on as it is.
        return Actor(e) ? Actor(e)->GetStatCache() : IActorCombatQueries::GetStatCache(e);
    }
    bool HasCharacterStats(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        // Having stats is not enough: a record whose stats are not a hero's answers false.
        return record && record->m_pStats && record->m_pStats->IsHero();
    }
    int32_t GetCharacterKind(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        // The kind is the record's team number, so 0 means either team 0 or no record.
        return record ? int32_t(record->m_uTeam) : 0;
    }
    float GetAttributeTotal(const CPhysicalEntity* e, int32_t attribute) override
    {
        const SCharacterRecord* record = Record(e);
        return record ? float(record->GetAttributeTotal(attribute, Actor(e), false, nullptr)) : 0.0f;
    }
    float GetEffectiveLevel(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        return record ? float(record->GetEffectiveLevel()) : 0.0f;
    }
    float GetDamageMultiplier(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        // The record and its stats can each be absent; either case leaves the damage unscaled.
        return record && record->m_pStats ? record->m_pStats->GetDamageScale() : 1.0f;
    }
    bool AdmitsTouchOfDeath(const CPhysicalEntity* e) override
    {
        const SCharacterRecord* record = Record(e);
        return record && record->m_pStats && record->m_pStats->IsTouchOfDeathVulnerable();
    }
    // The damage class: a critical lifts a lower damage level past it.
    uint8_t GetDamageLevelThreshold(const CPhysicalEntity* e) override
    {
        return Actor(e) ? Actor(e)->GetDamageClass() : 0;
    }
    // The victim's guard; an entity that is not an actor has none.
    bool CanBeHitBy(const CPhysicalEntity* victim, const CPhysicalEntity*, const SAttackInfo& attack) override
    {
        CActor* actor = Actor(victim);
        // The default is reversed here: with no guard to ask, the hit is allowed. The attacker is
        // not consulted, only the attack's data.
        return !actor || actor->CanBeHitBy(attack);
    }
    void SetPlayerTimingValue(CPhysicalEntity* attacker, const CPhysicalEntity* victim, int32_t id,
                              float time) override
    {
        // The value is kept with the attacker, and the victim is only part of what is passed to
        // it.
        if (CActor* actor = Actor(attacker)) actor->SetPlayerTimingValue(victim, id, time);
    }
    bool IsStunned(const CPhysicalEntity* e) override { return Actor(e) && Actor(e)->IsStunned(); }
    bool IsHoldingBlock(const CPhysicalEntity* e) override
    {
        return Actor(e) && Actor(e)->TestState(CActor::kSBlocking);
    }
    // Any pose other than 0 counts as lying.
    bool IsLyingDown(const CPhysicalEntity* e) override { return Actor(e) && Actor(e)->GetGroundPose() != 0; }
    // The character record's name; empty for an actor without one.
    const char* GetCharacterName(const CPhysicalEntity* e) override
    {
        // No copy of the name is made, so the pointer is good only while the record's string is.
        const SCharacterRecord* record = Record(e);
        return record ? record->m_name.c_str() : "";
    }
    bool HasWorldHitEffect(const CPhysicalEntity* e) override
    {
        return Actor(e) && Actor(e)->HasWorldHitEffect();
    }
    void SetWorldHitEffect(CPhysicalEntity* e, bool on) override
    {
        if (CActor* actor = Actor(e)) actor->SetWorldHitEffect(on);
    }

  private:
    static CActor* Actor(const CPhysicalEntity* e) { return ActorOf(e); }
    // Folds "no actor" and "an actor without a record" into one null, so each record query needs a
    // single test.
    static const SCharacterRecord* Record(const CPhysicalEntity* e)
    {
        const CActor* actor = Actor(e);
        return actor ? actor->GetStatRecord() : nullptr;
    }
};
} // namespace

void InstallActorServices()
{
    // Only addresses are registered, so the objects must outlive this call. Being static, they are
    // built on the first call, and a repeated call registers the same two again.
    static CActorPlayerSlots s_slots;
    static CActorQueries s_queries;
    SetActorPlayerSlots(&s_slots);
    SetActorCombatQueries(&s_queries);
    InstallActorPathQueries();
}

int32_t CountLivingEnemies()
{
    IWorld* world = GetWorld();
    int32_t n = 0;
    // The world is tested in the loop's condition, so without one the count is 0.
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(world->GetEntityByIndex(i));
        // Either enemy flag is enough, and an actor carrying both still counts once.
        if (actor && actor->IsAlive() && (actor->TestFlag(kFlagTeamEnemy) || actor->TestFlag(kFlagTeamAltEnemy)))
            ++n;
    }
    return n;
}

int32_t CountHeroActors()
{
    const CGame& game = GetGameObject();
    int32_t n = 0;
    // Adds 1 for each listed hero whose entity is an actor at this moment, dead ones included,
    // unlike CountLivingEnemies. Four listed heroes, one of them without an actor, give 3.
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        n += AsActor(GetEntity(game.GetHero(i))) != nullptr;
    return n;
}
