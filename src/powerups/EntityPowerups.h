// Powerups on entities: applying a definition with its stacking rule, removal one by one
// and in bulk, the 0.1 s tick, the lookups, the entity's 106-bit affect set and the
// stat-cache bookkeeping; and the affect sums that read the attached powerups' affecters
// at the moment they are needed. Every walk goes newest first, reads the next link
// before it calls anything that may remove the current powerup, and stops at a stale
// definition.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"

class CEntity;
class CGameEntity;
class IAttachedPowerup;
class COnlyOneEventBase;
struct SAttackInfo;
struct SCharacterRecord;
struct SPowerupHandle;

// The entity side's form of an attached reference and back.
TAttachedRef AttachedRefFromHandle(const SPowerupHandle& handle);
SPowerupHandle AttachedHandleFromRef(const TAttachedRef& ref);
// The head of the entity's attached list (with the attached pool at hand, the same).
TAttachedRef GetAttachedHead(const CGameEntity* entity);
TAttachedRef GetAttachedHead(const CGameEntity* entity, TAttachedPowerupPool* pool);

// An actor record that is not a live entity (a menu screen's preview of a hero).
bool IsDetachedActorRecord(const CGameEntity* entity);
bool IsActorEntity(const CGameEntity* entity);

bool AddPowerup(CGameEntity* entity, const TPowerupRef& definition, TAttachedRef* out, uint32_t& source,
                uintptr_t node, bool sharedCopy, bool exclusive, float lifeOverride);
bool RemovePowerup(CGameEntity* entity, const TAttachedRef& attached);
bool CanAttachPowerup(CGameEntity* entity, const TPowerupRef& definition, uint32_t source);
bool CheckPowerupStacking(CGameEntity* entity, TAttachedRef& existing, const TPowerupRef& definition,
                          uint32_t source, float lifeOverride);

bool RemovePowerupsBulk(CGameEntity* entity, bool all, bool keepAttachToDead);
bool RemovePowerupsByClass(CGameEntity* entity, handle_str<0> className);
bool RemovePowerupsByDef(CGameEntity* entity, const TPowerupRef& definition, bool deferred);
bool RemovePowerupsByName(CGameEntity* entity, const char* name);
bool RemovePowerupsBySourceTeam(CGameEntity* entity, int32_t team);
bool FindPowerupByName(CGameEntity* entity, const char* name, TAttachedRef* out);
// The release of the holds (powerups named name) that attackers put on the entity: with
// release each live source is knocked down, the hold goes 0.25 s later and the source's
// partner powerup at once; with an attack record the first three sources are struck
// back from behind, the right and the left. Walks newest first, only holds whose source
// actor is the filter when one is given; out counts the holds found.
void RunVictimPowerups(CGameEntity* entity, int32_t* count, const char* name, const char* partner,
                       bool resetTaps, bool release, SAttackInfo* attack, CGameEntity* sourceFilter);

// The entity the attachment's affecters are evaluated for: null when the source is not
// valid, else the source, else the target, else the entity itself.
CGameEntity* GetPowerupSourceEntity(CGameEntity* entity, const TAttachedRef& attached);
CGameEntity* GetPowerupSourceEntity(CGameEntity* entity, IAttachedPowerup& powerup);
const SCharacterRecord* GetPowerupSourceStats(CGameEntity* entity, const TAttachedRef& attached);

// Schedules a member proxy unless it is pending; false when it was.
bool StartEntityEvent(CGameEntity* entity, COnlyOneEventBase* proxy, float delay);
// The 0.1 s tick (handler of the entity's powerup tick event).
void TickAttachedPowerups(CGameEntity* entity);
void AttachPendingBoltOns(CGameEntity* entity, const TAttachedRef& attached);
// Posts the detach of every exclusive powerup of the source applied by another node.
void DetachOlderExclusivePowerups(CGameEntity* entity, uint32_t source, uintptr_t node);

// The affect set: bit i when some attached definition has an affecter of attribute i.
void AddAffecterBits(CGameEntity* entity, const TPowerupRef& definition);
void RebuildAffectMask(CGameEntity* entity);
// Marks the actor's stat cache dirty unless its trigger-dispatch lock is held.
void MarkPowerupStatsDirty(CGameEntity* entity);

// The sums (their identity: 1.0 for scale, 0.0 for the other types).
bool AffectMaskHas(const CGameEntity* entity, int32_t attribute);
bool SumAffect(const CGameEntity* entity, int32_t attribute, float& lower, float& upper,
               const SAttackInfo* attack, int32_t type);
bool GetAffectValue(const CGameEntity* entity, int32_t attribute, float& out, const SAttackInfo* attack,
                    int32_t type);
bool GetAffectValueRounded(const CGameEntity* entity, int32_t attribute, int32_t& out,
                           const SAttackInfo* attack, int32_t type);
bool RollAffectChance(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack);
bool ApplyAttackAffecters(const CGameEntity* entity, SAttackInfo* attack, float* range, bool rangeMode);
bool FindPowerupMatching(const CGameEntity* entity, int32_t attribute, TAttachedRef& out,
                         const SAttackInfo* attack);
bool HasPowerupMatching(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack);
