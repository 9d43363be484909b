// The node-side services offered to code outside the combat nodes.
#include "combat/nodes/ExternalCombatNodeInterface.h"

#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "combat/events/CombatNodeEvent.h"
// After the event base it derives from.
#include "combat/events/AppearanceEventClasses.h"
#include "combat/events/TeleportEventClasses.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// Gives code outside the combat nodes a way to look up finishers, change an actor's bolt-ons, swap
// a trail effect and trigger a rescue leap. Most calls check their input and forward to the actor
// or event code. The leap is the exception: it runs a chain of tests, then drives the chosen hero
// and records the time, which later calls read to enforce the wait between leaps.
struct SFinisher
{
    const char* m_pszName;
    uint16_t m_uText;
};
// Both finisher getters index this table, so a name and its text id must stay on the same row. An
// entry left out while kFinishers stays at 4 would have a null name.
constexpr SFinisher kFinisherTable[CExtrnalCombatNodeInterface::kFinishers] = {
    {"attackknockback2", 800},
    {"attackstun_finish", 801},
    {"attacktrip2", 802},
    {"popupattack2", 803},
};
float g_fLastLeapTime = 0.0f;
} // namespace

float GetLastTeleportLeapTime()
{
    return g_fLastLeapTime;
}

void SetLastTeleportLeapTime(float time)
{
    g_fLastLeapTime = time;
}

const char* CExtrnalCombatNodeInterface::GetFinisherNodeName(int32_t i)
{
    return i >= 0 && i < kFinishers ? kFinisherTable[i].m_pszName : "";
}

uint16_t CExtrnalCombatNodeInterface::GetFinisherValue(int32_t i)
{
    return i >= 0 && i < kFinishers ? kFinisherTable[i].m_uText : 0;
}

bool CExtrnalCombatNodeInterface::AddBoltOn(CActor* actor, const char* model, const char* bone,
                                            bool weaponSlot, const char* attachPoint)
{
    return AttachActorBoltOnAtBone(actor, model, bone, weaponSlot, attachPoint);
}

void CExtrnalCombatNodeInterface::RemoveBoltOns(CActor* actor, bool weaponSlot)
{
    DetachActorBoltOnSlot(actor, weaponSlot);
}

void CExtrnalCombatNodeInterface::ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event)
{
    // The kind test must come before the cast, which checks nothing itself.
    if (!event || !event->IsA(EEventKind::CCEEffectTrail)) return;
    static_cast<CCEEffectTrail*>(event)->OverrideEffect(effect);
}

bool CExtrnalCombatNodeInterface::TryTeleportLeap(CEntity* entity)
{
    if (!entity) return false;
    const float now = GetGameTime();
    // Zero means no earlier leap, so the first one need not wait. After a leap at 100, a call at
    // 159 is refused (160 > 159) and one at 160 goes on.
    if (g_fLastLeapTime > 0.0f && g_fLastLeapTime + 60.0f > now) return false;
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    CActor* faithful = nullptr;
    for (int32_t i = 0; i < count && !faithful; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (hero && strcasecmp(hero->GetCharacter().c_str(), "vaskel") == 0) faithful = hero;
    }
    if (!faithful || faithful == entity || !faithful->IsAlive() || !faithful->IsAiControlled()) return false;
    SCharacterRecord* record = faithful->GetStatRecord();
    // Its faith: the special talent, learned.
    const uint16_t faith = GetWellKnownTalentIds().m_uVaskelFaith;
    // The order matters: the record is dereferenced only once it and the talent id are known to be
    // non-zero.
    if (!record || !faith || record->m_attributes.GetEffectiveTalentLevel(faith, faithful, nullptr) <= 0)
        return false;
    const uint16_t rangeId = GetTalentValues().FindValueId("vaskel_leap_rng");
    const uint16_t chanceId = GetTalentValues().FindValueId("vaskel_leap_chance");
    const float range = GetTalentValues().GetValue(record, &rangeId, nullptr, 1.0f);
    const float chance = GetTalentValues().GetValue(record, &chanceId, nullptr, 1.0f);
    // A failed roll leaves the leap time alone, so the next call may roll again at once. With a
    // chance of 0.25, a roll of 0.3 fails.
    if (RandomFloat(true) > chance) return false;
    const SVec3& from = faithful->GetOrigin();
    const SVec3& to = entity->GetOrigin();
    // Height is ignored: offsets of 3 in x and 4 in y give 5, whatever the z difference, and a
    // distance equal to the range passes.
    if (std::hypot(to.x - from.x, to.y - from.y) > range) return false;
    SStyleSet* set = faithful->GetStyleSet();
    CCombatNode* leap = set ? FindNodeByName(*set, handle_str<3>("leapOfFaith"), faithful, nullptr) : nullptr;
    if (leap) faithful->ChangeNode(leap, true, -1);
    faithful->SetVictim(entity->GetHandle());
    g_fLastLeapTime = now;
    SetTeleportLeapTarget(entity->GetHandle());
    return true;
}

IExtrnalCombatNodeInterface& GetExtrnalCombatNodeInterface()
{
    static CExtrnalCombatNodeInterface s_interface;
    return s_interface;
}

uint32_t PeekTrailEffectOverride()
{
    return PeekEffectOverride();
}

uint32_t TakeTrailEffectOverride()
{
    // Read before clearing, since the slot no longer holds the effect afterwards.
    const uint32_t effect = PeekEffectOverride();
    ClearEffectOverride();
    return effect;
}
