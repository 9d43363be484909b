// The helpers the movement and attack handler families share.
#include "combat/handlers/HandlerSupport.h"

#include "actors/Actor.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/JumpHandlers.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "gap/Math.h"

namespace
{
constexpr int32_t kTouchKnockback = 250;
constexpr uint32_t kAttackKick = 2;
constexpr uint32_t kTouchDamageMods = 0x20008u;
constexpr float kTouchLife = 1.0f;
// The tuning value whose range the touch damage is drawn from ("DMGS3").
constexpr int32_t kTouchDamageValue = 1;
} // namespace

bool HasLanded(CActor* actor)
{
    // A null actor has not landed.
    return actor && !IsAirborne(actor);
}

SVec3 GetModelForward(CActor* actor)
{
    if (!actor) return {0.0f, 0.0f, 0.0f};
    Gap::Math::igMatrix44f matrix;
    actor->GetModelMatrix(matrix);
    return {matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]};
}

bool IsEntityOfClass(const CEntity* entity, const char* type)
{
    IEntityFactory* factory = entity ? FindRegisteredFactory(type) : nullptr;
    // The class is tested through its factory's flag bit on the entity. An unknown class name or a
    // negative bit gives false before TestFlag could be asked for an invalid bit.
    return factory && factory->GetIsABit() >= 0 && entity->TestFlag(factory->GetIsABit());
}

bool UseSearchedObject(CActor* actor)
{
    if (!actor || GetGameObject().IsStateFlag3()) return false;
    CEntity* object = GetEntity(actor->GetUseTarget());
    // False leaves the actor untouched, so the caller can go on to another meaning of the press.
    if (!object ||
        !(IsEntityOfClass(object, "inventoryent") || (AsGameEntity(object) && object->TestFlag(kFlagActOnUse))))
        return false;
    actor->UseObject();
    return true;
}

void ArmTouchAttack(CActor* actor)
{
    if (!actor) return;
    STouchAttack& touch = actor->GetTouchAttack();
    SAttackInfo& attack = touch.m_attack;
    attack.hAttacker = actor->GetHandle();
    float high = 0.0f;
    // One call yields the whole range: the low end is returned and the high end written through
    // the pointer, so it has to run before the draw.
    const float low = GetValues().GetByIndex(kTouchDamageValue, &high);
    attack.fDamage = RandomFloatRange(low, high, true);
    attack.sKnockback = kTouchKnockback;
    attack.iAttackType = kAttackKick;
    attack.uDamageType = kDmgPhysical;
    attack.uDamageMods = kTouchDamageMods;
    ICombatSystem& combat = GetCombatSystem();
    attack.iAttackId = combat.NextAttackId();
    // The attacker's stats are applied to a scratch copy. Only the returned damage level goes into
    // the armed attack, whose damage stays the value drawn above.
    SAttackInfo copy;
    ClearAttackInfo(copy);
    InitAttackInfoUntagged(copy, attack);
    attack.uDamageLevel = combat.ApplyAttackerStats(actor, copy);
    // An absolute game time: armed at 12.0, the touch is live until 13.0. EndTouchAttack ends it
    // early by writing 0, which lies in the past.
    touch.m_fExpiry = GetGameTime() + kTouchLife;
    touch.m_iCount = 0;
    touch.m_uFlags = 3;
}

void EndTouchAttack(CActor* actor)
{
    if (actor) actor->GetTouchAttack().m_fExpiry = 0.0f;
}
