// The running effects of attached powerups: which bolt slot a record shows on, the
// cycling that lets the powerups sharing a slot show in turn every 1.1 s, hiding them,
// and the replay of a running effect after its loop time.
#pragma once
#include <cstdint>

#include "powerups/PowerupPools.h"

class CGameEntity;
struct SPowerupHandle;

constexpr float kPowerupFxCycleTime = 1.1f;
// Bolt slots: -1 records without a bolt, 0..28 bolts of the model, 29 records without a
// bolt of a "center_bolt" definition.
constexpr int32_t kFxSlotNone = -1, kFxSlotCenter = 29;

// Whether the record shows on the slot for the definition.
bool FxBelongsToSlot(int32_t slot, const TPowerupRef& definition, const TFxCoreRef& record);
// The slot a record of the definition shows on.
int32_t FxSlotOf(const TPowerupRef& definition, const TFxCoreRef& record);
// Lets the powerup whose effects on the slot started longest ago show there; true when
// some powerup shows cycling effects on the slot afterwards.
bool CyclePowerupFxSlot(CGameEntity* entity, int32_t slot);
// The cycling event: every slot, then again in 1.1 s while something shows.
void CyclePowerupFx(CGameEntity* entity);
// Posts the cycling event 1.1 s from now unless it is pending.
void ScheduleCyclingFx(CGameEntity* entity);
// Hides (stops) every powerup effect of the entity, or lets the next cycle show them.
void SetPowerupFxHidden(CGameEntity* entity, bool hide);
// Cycles the slot of every primary record of a newly attached powerup.
void CycleNewPowerupFx(CGameEntity* entity, const TAttachedRef& attached);

// The entity an effect record's second entity names: for an actor carrier "victim" and
// "target" are its current victim and target; otherwise the live entity of that name (the
// last of several); 0 for none.
uint32_t ResolveEffectEntity(CGameEntity* carrier, const char* name);

// The entity side's form of a running-effect reference and back.
TPrimaryFxRef PrimaryFxRefFromHandle(const SPowerupHandle& handle);
SPowerupHandle PrimaryFxHandleFromRef(const TPrimaryFxRef& ref);
// A running effect that may be replayed: it, its record with an effect id and its
// attached powerup are valid.
bool IsPrimaryFxReplayable(const SPowerupHandle& handle);
float GetPrimaryFxLoopTime(const SPowerupHandle& handle);
// The replay event: the running effect starts again on the entity.
void StartAttachedEffect(CGameEntity* entity, const SPowerupHandle& handle);
