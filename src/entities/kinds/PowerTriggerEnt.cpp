// The power trigger: its keys, who may use it, what reaches it, the bridge it forms and
// the message a player sees when the power did not work.
#include "entities/kinds/PowerTriggerEnt.h"

#include <cstdio>

#include "actors/Actor.h"
#include "characters/DamageTypes.h"
#include "characters/TalentValues.h"
#include "combat/CombatSystem.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/EntityDefinitions.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"

// Lets an entity act only for one kind of power, named by its "reactpower" key. Attack kinds
// arrive through ReceiveDamage, which asks the combat system for a level through PowerLevel and
// acts when it is above 0. Push and acrobat come through Act instead, which tests the activator's
// ability first. Both paths end in ShowFailMessage when the power or ability is lacking, and
// m_iReactPower picks the branch throughout.
CEntityFactory<CPowerTriggerEntity, CPhysicalEntity> CPowerTriggerEntity::s_factory("powertriggerent",
                                                                                    "physent");

namespace
{
const SNameValue g_aReactPowers[] = {
    {"none", kReactNone},
    {"weld", kReactWeld},
    {"move", kReactMove},
    {"extinguish", kReactExtinguish},
    {"charge", kReactCharge},
    {"discharge", kReactDischarge},
    {"bridge", kReactBridge},
    {"push", kReactPush},
    {"acrobat", kReactAcrobat},
    {"special", kReactSpecial},
    {nullptr, 0},
};
// The talent value "acrobatics_val" among the common named values.
constexpr int32_t kAcrobaticsValue = 7;
// Red text for three seconds: 0.95, 0.3, 0.3 with full alpha.
constexpr uint32_t kFailColour = 0xFFF24C4Cu;
constexpr float kFailSeconds = 3.0f;

// The range test relies on the enum order: weld (1) to bridge (6) share one text. None and special
// give 0, which ShowFailMessage takes as no text.
uint16_t FailTextId(int32_t kind)
{
    if (kind >= kReactWeld && kind <= kReactBridge) return 880;
    if (kind == kReactPush) return 881;
    if (kind == kReactAcrobat) return 882;
    return 0;
}
} // namespace

CPowerTriggerEntity::CPowerTriggerEntity(uint32_t handle, const char* name, IEntityDef* def,
                                         const SVec3& origin, const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_iReactPower(kReactNone), m_iLength(kMinLength),
      m_failMessage(), m_uMessageHandle(0)
{
    if (def) ReadDefinition(def);
}

void CPowerTriggerEntity::ReadDefinition(IEntityDef* def)
{
    if (const char* power = def->GetString("reactpower", nullptr)) SetReactPower(power);
    m_failMessage.Assign(def->GetString("failmessage", nullptr));
    int32_t length = kMinLength;
    def->GetInt("length", length);
    // Holds the length within 20 to 40, so 5 becomes 20 and 50 becomes 40. The result ends up in
    // the name of the bridge definition.
    m_iLength = length < kMinLength ? kMinLength : (length > kMaxLength ? kMaxLength : length);
}

void CPowerTriggerEntity::SetReactPower(const char* name)
{
    int32_t value = 0;
    if (LookupValueByName(g_aReactPowers, name, value)) m_iReactPower = value;
}

bool CPowerTriggerEntity::HasSuperStrength(CActor* actor)
{
    // The stat cache is recomputed on this read when it is marked dirty.
    const StatCache* cache = actor ? actor->GetStatCache() : nullptr;
    return cache && cache->mightStructure != 0;
}

// Takes a talent value above 0 as the ability. An AI-controlled actor is refused before the lookup
// unless allowAi is set.
bool CPowerTriggerEntity::HasAcrobatAbility(CActor* actor, bool allowAi)
{
    if (!actor || (actor->IsAiControlled() && !allowAi)) return false;
    return GetTalentValues().GetNamedValue(actor->GetStatRecord(), kAcrobaticsValue, nullptr) > 0.0f;
}

// Answers for push and acrobat only; the attack kinds return false even for an actor whose attacks
// would set them off. It only asks, so no act runs and no message shows.
bool CPowerTriggerEntity::CanUse(CActor* actor, bool allowAi)
{
    if (!actor) return false;
    if (m_iReactPower == kReactPush) return (!actor->IsAiControlled() || allowAi) && HasSuperStrength(actor);
    if (m_iReactPower == kReactAcrobat) return HasAcrobatAbility(actor, allowAi);
    return false;
}

void CPowerTriggerEntity::ShowFailMessage()
{
    const char* text = m_failMessage.c_str();
    // The map's own "failmessage" text goes before the stock text of the kind. With neither,
    // nothing is shown and the old message handle stays.
    if (!text[0])
    {
        const uint16_t id = FailTextId(m_iReactPower);
        text = id ? GetStrings().Get(id) : nullptr;
    }
    if (!text || !text[0]) return;
    float colour[4];
    UnpackColor(kFailColour, colour);
    // The handle of the last message is passed back in and replaced by the result, so the value
    // must be kept between calls.
    m_uMessageHandle =
        uint32_t(GetHud().SetMessage(int32_t(m_uMessageHandle), text, kFailSeconds, colour, 0));
}

bool CPowerTriggerEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // The attack kinds have no ability test here, since ReceiveDamage has already judged the power
    // before it calls TryAct.
    if (m_iReactPower != kReactPush && m_iReactPower != kReactAcrobat)
        return CGameEntity::Act(activator, silent, cause);
    CActor* actor = AsActor(activator);
    // AI-controlled actors are refused here whatever CanUse answered with allowAi, and so is an
    // activator that is no actor.
    const bool able =
        actor && !actor->IsAiControlled() &&
        (m_iReactPower == kReactPush ? HasSuperStrength(actor) : HasAcrobatAbility(actor, false));
    if (able) return CGameEntity::Act(activator, silent, cause);
    ShowFailMessage();
    if (actor) actor->SayNoWork();
    return false;
}

// Turns each kind's own test into one scale where only above 0 or not matters. Move and special
// are plain yes or no tests, given as 1 or 0; push, acrobat and none give 0 because no attack
// serves them.
int32_t CPowerTriggerEntity::PowerLevel(int32_t kind, const SAttackInfo& attack)
{
    ICombatSystem& combat = GetCombatSystem();
    switch (kind)
    {
    case kReactWeld:
        return combat.GetWeldLevel(attack);
    case kReactMove:
        return combat.IsForceAttack(attack) ? 1 : 0;
    case kReactExtinguish:
        return combat.GetExtinguishLevel(attack);
    case kReactCharge:
        return combat.GetEnergizeLevel(attack);
    case kReactDischarge:
        return combat.GetShockLevel(attack);
    case kReactBridge:
        return combat.GetEnvironmentLevel(attack);
    case kReactSpecial:
        return (attack.uDamageType & kDmgSpecial) ? 1 : 0;
    default:
        return 0;
    }
}

void CPowerTriggerEntity::BridgeDefinition(const SAttackInfo& attack, int32_t length, char (&out)[64])
{
    const uint32_t type = attack.uDamageType;
    // The first match wins, so an attack that is both magnetic and cold makes a metal bridge. A
    // cold attack with length 30 gives "icebridge30"; without one of the three types the text
    // stays empty and the caller spawns nothing.
    const char* format = (type & ParseDamageType("dmg_magnetic"))      ? "metalbridge%d"
                         : (type & ParseDamageType("dmg_cold"))        ? "icebridge%d"
                         : (type & ParseDamageType("dmg_telekinesis")) ? "tkbridge%d"
                                                                       : nullptr;
    out[0] = '\0';
    if (format) std::snprintf(out, sizeof(out), format, int(length));
}

void CPowerTriggerEntity::ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag,
                                        bool computeAttacker)
{
    // Without a react power the trigger is an ordinary physical entity that takes damage.
    if (m_iReactPower == kReactNone)
    {
        CPhysicalEntity::ReceiveDamage(attack, playEffects, flag, computeAttacker);
        return;
    }
    CEntity* attackerEntity = GetEntity(attack.hAttacker);
    CActor* attacker = AsActor(attackerEntity);
    FireAttackEventTag(attack, attacker);
    // Push and acrobat stop after the attack's event tag has fired: attacks neither act on these
    // kinds nor harm them.
    if (m_iReactPower == kReactPush || m_iReactPower == kReactAcrobat) return;
    // Attacks by AI-controlled actors or by an entity linked to the trigger are dropped, as is
    // everything once health is down to 0. An attacker that is no actor still goes on, but gets no
    // message.
    if ((attacker && attacker->IsAiControlled()) || IsLinkedTo(attack.hAttacker) || m_fHealth <= 0.0f) return;
    // The attacker records the trigger as its latest power target.
    if (attacker) attacker->SetBestScore(m_uHandle, GetGameTime());

    const int32_t level = PowerLevel(m_iReactPower, attack);
    if (m_iReactPower == kReactBridge)
    {
        if (level > 0)
        {
            // The act runs for any bridging attack, even when its damage type has no bridge
            // definition and nothing is spawned after it.
            TryAct(attackerEntity, 0.0f, false, nullptr);
            char definition[64];
            BridgeDefinition(attack, m_iLength, definition);
            CEntity* bridge = definition[0] ? SpawnEntity(definition, "", m_vOrigin, m_vAngles, 0) : nullptr;
            if (CPhysicalEntity* body = AsPhysicalEntity(bridge)) body->TimedUpdate(-1.0f, false);
        }
    }
    else if (m_iReactPower == kReactSpecial)
    {
        // Special is the one reacting kind that also takes the damage, whether or not the attack
        // carried the special type. The others act without losing health here.
        if (level > 0) TryAct(attackerEntity, 0.0f, false, nullptr);
        CPhysicalEntity::ReceiveDamage(attack, playEffects, flag, computeAttacker);
    }
    else if (level > 0)
        TryAct(attackerEntity, 0.0f, false, nullptr);

    // The player is told only when the power did not reach the trigger: a power that did
    // reach it, whether its act ran at once or waits, shows no "did not work" text.
    if (level <= 0 && !TestOption(kOptActPending) && attacker && IsPlayerSlotActor(attacker)) ShowFailMessage();
}
