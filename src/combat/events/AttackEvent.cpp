// The attack event base: the pool of attack records, the attack keys, the preparation of
// an attack record from the event, the actor and the sponsor's talent values, and the cone
// or area attack it hands to the combat system.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <type_traits>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterStyles.h"
#include "characters/DamageTypes.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/EventKeyTable.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "simulator/Simulator.h"

namespace
{
// The pool of attack records: its counters, a used-bit set, the records and a ring of free
// indices. It lives in static storage and is never destroyed, so that events released late
// in the program's exit still find it. The ring is written only as records are given back:
// records never taken come from a counter, in the order a ring first holding 0..N-1 gives
// them, and the counters and the ring lie before the records, so that a pool holding a few
// records touches its first pages only. A record is made in its place when it is taken:
// records built with their defaults would put the pool in the library's initialised data,
// whose pages are read in from the file and copied on their first write, where zeroed
// storage is backed by fresh pages as records are first written.
struct SAttackDataPool
{
    static constexpr int32_t kWords = (kAttackDataPoolSize + 31) / 32;
    bool bReady = false;
    bool bStored = false; // see TouchForWrite
    int32_t iHead = 0;
    int32_t iTail = 0;
    int32_t iFree = 0;
    int32_t iInUse = 0;
    int32_t iFresh = 0; // records below it have been taken since the pool was set up
    uint32_t auUsed[kWords] = {};
    uint16_t auRing[kAttackDataPoolSize] = {};
    alignas(SAttackEventData) unsigned char aStorage[kAttackDataPoolSize][sizeof(SAttackEventData)] = {};

    SAttackEventData* Records() { return std::launder(reinterpret_cast<SAttackEventData*>(aStorage)); }
};
static_assert(std::is_trivially_destructible_v<SAttackEventData>, "a record is made again in place of one given back");
SAttackDataPool g_attackData;

constexpr float kDegToRad = 0.017453292f;

// The damage keys of ParseAttackKey and the keys of an attack event, in the order of their
// enumerations there.
constexpr const char* kAttackKeys[] = {
    "Damage",        "MinDamage",     "MaxDamage",      "Knockback",       "DamageLevel",
    "AttackType",    "DamageType",    "DamageScale",    "SelfEventTag",    "SelfEventTag1",
    "VictimEventTag", "VictimEventTag1", "damagemods_require_charge", "PierceChance"};
constexpr TEventKeyTable<std::size(kAttackKeys), 64> kAttackKeyTable(kAttackKeys);
constexpr const char* kAtkKeys[] = {"MaxRange",  "Angle",          "Arc",     "Height",           "verticalrange", "Index",
                                    "HitEffect", "HitEnemyEffect", "fxLevel", "ForceRetargeting", "Tiles",         "offset"};
constexpr TEventKeyTable<std::size(kAtkKeys), 64> kAtkKeyTable(kAtkKeys);
} // namespace

bool InitAttackDataPool()
{
    SAttackDataPool& pool = g_attackData;
    if (pool.bReady) return true;
    for (uint32_t& word : pool.auUsed)
        word = 0;
    pool.iHead = pool.iTail = pool.iInUse = pool.iFresh = 0;
    pool.iFree = kAttackDataPoolSize;
    pool.bReady = true;
    return true;
}

SAttackEventData* TakeAttackData()
{
    TouchForWrite(g_attackData.bStored);
    InitAttackDataPool();
    SAttackDataPool& pool = g_attackData;
    if (pool.iFree == 0) return nullptr;
    // In the ring's first lap its entries are the ones it was set up with, never yet
    // overwritten: a give-back writes only at the tail, behind the head.
    const int32_t index = pool.iFresh < kAttackDataPoolSize ? pool.iFresh++ : pool.auRing[pool.iHead];
    pool.iHead = pool.iHead + 1 == kAttackDataPoolSize ? 0 : pool.iHead + 1;
    --pool.iFree;
    ++pool.iInUse;
    pool.auUsed[index / 32] |= 1u << (index % 32);
    return new (pool.aStorage[index]) SAttackEventData();
}

void FreeAttackData(SAttackEventData* data)
{
    SAttackDataPool& pool = g_attackData;
    SAttackEventData* records = pool.Records();
    if (!data || data < records || data >= records + kAttackDataPoolSize) return;
    const int32_t index = int32_t(data - records);
    const uint32_t bit = 1u << (index % 32);
    if (!(pool.auUsed[index / 32] & bit)) return;
    pool.auUsed[index / 32] &= ~bit;
    pool.auRing[pool.iTail] = uint16_t(index);
    pool.iTail = pool.iTail + 1 == kAttackDataPoolSize ? 0 : pool.iTail + 1;
    ++pool.iFree;
    --pool.iInUse;
}

int32_t GetAttackDataInUse()
{
    return g_attackData.iInUse;
}

float GetChargeLevel(const CActor* actor)
{
    return actor ? actor->GetChargeFraction() : 0.0f;
}

CCEAtk::CCEAtk(EEventKind kind) : CCEAction(kind), m_pData(TakeAttackData()) {}

CCEAtk::~CCEAtk()
{
    FreeAttackData(m_pData);
    m_pData = nullptr;
}

uint32_t CCEAtk::GetEventPoolId() const
{
    const CCombatNode* node = GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    return style ? style->GetPoolId() : 12u;
}

bool CCEAtk::ParseBlock(const XmlbNode* element)
{
    if (!m_pData) return false;
    CCEAction::ParseBlock(element);
    ParseDamageMods(m_pData->attack.uDamageMods, element, "");
    return true;
}

bool ParseAttackKey(SAttackData& data, const char* key, const char* value, const char* prefix)
{
    if (!key) return false;
    if (!value) value = "";
    // The key is the prefix and then the name, both ignoring case.
    const size_t prefixLength = prefix ? strlen(prefix) : 0;
    if (prefixLength != 0 && strncasecmp(key, prefix, prefixLength) != 0) return false;
    enum EAttackKey : int32_t
    {
        kDamage,
        kMinDamage,
        kMaxDamage,
        kKnockback,
        kDamageLevel,
        kAttackType,
        kDamageType,
        kDamageScale,
        kSelfEventTag,
        kSelfEventTag1,
        kVictimEventTag,
        kVictimEventTag1,
        kModsNeedCharge,
        kPierceChance,
        kAttackKeyCount
    };
    static_assert(std::size(kAttackKeys) == kAttackKeyCount);
    const bool reference = (data.uDamage & CTalentValues::kReferenceBit) != 0;
    switch (kAttackKeyTable.Find(kAttackKeys, key + prefixLength))
    {
    case kDamage:
        data.uDamage = ParseTalentValueRange(value);
        break;
    case kMinDamage:
    {
        const uint32_t low = uint16_t(ClampToInt<int32_t>(ParseDecimalNumber(value)));
        data.uDamage = reference ? low : (data.uDamage & 0xFFFF0000u) | low;
        break;
    }
    case kMaxDamage:
    {
        const uint32_t high = uint16_t(ClampToInt<int32_t>(ParseDecimalNumber(value)));
        data.uDamage = reference ? high << 16 : (data.uDamage & 0xFFFFu) | high << 16;
        break;
    }
    case kKnockback:
        ParseTalentValueParam16(data.uKnockback, value);
        break;
    case kDamageLevel:
        data.uDamageLevel = uint8_t(ClampToInt<int32_t>(ParseDecimalNumber(value)));
        break;
    case kAttackType:
        data.uAttackType = ParseAttackType(value);
        break;
    case kDamageType:
        data.uDamageType = ParseDamageType(value);
        break;
    case kDamageScale:
        data.uDamageScale = ParseDamageScale(value);
        break;
    case kSelfEventTag:
    case kSelfEventTag1:
        data.uSelfEventTag = uint8_t(ParseLeadingInteger(value));
        break;
    case kVictimEventTag:
    case kVictimEventTag1:
        data.uVictimEventTag = uint8_t(ParseLeadingInteger(value));
        break;
    case kModsNeedCharge:
        data.bModsNeedCharge = IsTrueText(value) ? 1 : 0;
        break;
    case kPierceChance:
        ParseTalentValueParamFloat(data.uPierceChance, value);
        break;
    default:
        return false;
    }
    return true;
}

bool CCEAtk::ParseKey(const char* key, const char* value)
{
    // Without a record every key is taken and dropped.
    if (!m_pData) return true;
    if (!key) return false;
    if (!value) value = "";
    SAttackEventData& d = *m_pData;
    enum EAtkKey : int32_t
    {
        kMaxRange,
        kAngle,
        kArc,
        kHeight,
        kVerticalRange,
        kIndex,
        kHitEffect,
        kHitEnemyEffect,
        kFxLevel,
        kForceRetargeting,
        kTiles,
        kOffset,
        kAtkKeyCount
    };
    static_assert(std::size(kAtkKeys) == kAtkKeyCount);
    switch (kAtkKeyTable.Find(kAtkKeys, key))
    {
    case kMaxRange:
        ParseTalentValueParam16(d.uMaxRange, value);
        break;
    case kAngle:
        d.fAngle = -(float(ParseDecimalNumber(value)) * kDegToRad);
        break;
    case kArc:
        ParseTalentValueParamFloat(d.uArc, value);
        break;
    case kHeight:
        d.sHeight = int16_t(ClampToInt<int32_t>(ParseDecimalNumber(value)));
        break;
    case kVerticalRange:
        d.sVerticalRange = int16_t(ClampToInt<int32_t>(ParseDecimalNumber(value)));
        break;
    case kIndex:
    {
        // An index past the node's block of ids would share an id with a later play.
        const int32_t index = ParseLeadingInteger(value) & 0xFF;
        d.uIndex = uint8_t(index > SAttackEventData::kMaxIndex ? SAttackEventData::kMaxIndex : index);
        break;
    }
    case kHitEffect:
        d.hitEffectName.Assign(value);
        break;
    case kHitEnemyEffect:
        d.enemyHitEffectName.Assign(value);
        break;
    case kFxLevel:
        ParseTalentValueLevels(d.fxLevel, value);
        break;
    case kForceRetargeting:
        d.bForceRetargeting = IsTrueText(value);
        break;
    case kTiles:
        d.bTiles = IsTrueText(value);
        break;
    case kOffset:
        d.sOffset = int16_t(ParseLeadingInteger(value));
        break;
    default:
        if (!ParseAttackKey(d.attack, key, value, "")) return CCEAction::ParseKey(key, value);
    }
    return true;
}

bool CCEAtk::Precache(bool skip)
{
    if (!m_pData) return false;
    if (skip) return true;
    IFxManager* fx = GetFxManager();
    const uint32_t pool = GetEventPoolId();
    if (fx && !m_pData->hitEffectName.empty())
        m_pData->uHitEffect = fx->GetEffectId(m_pData->hitEffectName.c_str(), pool);
    if (fx && !m_pData->enemyHitEffectName.empty())
        m_pData->uEnemyHitEffect = fx->GetEffectId(m_pData->enemyHitEffectName.c_str(), pool);
    if (m_pData->uEnemyHitEffect == 0) m_pData->uEnemyHitEffect = m_pData->uHitEffect;
    return true;
}

void CCEAtk::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    if (!m_pData || !GetFxManager()) return;
    const uint32_t pool = GetEventPoolId();
    QueueEffectReadAhead(set, m_pData->hitEffectName.c_str(), pool);
    QueueEffectReadAhead(set, m_pData->enemyHitEffectName.c_str(), pool);
}

void CCEAtk::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtk* other = static_cast<const CCEAtk*>(source);
    if (m_pData && other->m_pData) *m_pData = *other->m_pData;
}

bool RollBaseDamage(const SAttackData& data, SAttackInfo& attack, CActor* actor, CActor* sponsor,
                    CCEAtk* event)
{
    if (!actor || !sponsor || !event) return false;
    const SCharacterRecord* record = GetCharacterRecordOf(sponsor);
    const float charge = GetChargeLevel(sponsor);
    const CCombatNode* node = event->GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    attack.iAttackType = data.uAttackType;
    attack.uDamageType = data.uDamageType;
    attack.uDamageLevel = data.uDamageLevel;
    if (!data.bModsNeedCharge || charge > 0.99f) attack.uDamageMods = data.uDamageMods;
    attack.hStyleName = style ? style->GetPathName()->value() : 0;
    attack.hNodeName = node ? node->GetName()->value() : 0;
    const handle_str<3>* tag = node ? node->GetPowerupTag() : nullptr;
    attack.hNodeKey = tag ? tag->value() : 0;
    attack.uEventTag = event->GetTag();
    attack.uSelfEventTag = data.uSelfEventTag;
    attack.uVictimEventTag = data.uVictimEventTag;
    attack.uDamageScale = uint8_t(data.uDamageScale & 0xF);
    attack.bFinisher = node && node->IsFinisher() && (attack.uDamageMods & 0x78u) ? 1 : 0;
    attack.bFromPower = node && node->IsPower() ? 1 : 0;
    attack.hAttacker = actor->GetHandle();
    const SAttackEventData* own = event->GetData();
    attack.iAttackId = (own ? own->uIndex : 0u) + actor->GetNodeAttackId();
    int32_t high = 0;
    const int32_t low = ResolveTalentValueInt(data.uDamage, record, charge * charge, &high);
    attack.fDamage = RollInRange(int16_t(low), int16_t(high), false);
    attack.sKnockback = int16_t(EvalTalentValueInt(data.uKnockback, record, charge));
    const float pierce = RandomFloatRange(0.0f, 1.0f, true);
    if (pierce <= EvalTalentValueFloat(data.uPierceChance, record, charge)) attack.uDamageMods |= kModPierce;
    return true;
}

bool PrepareAttack(CCEAtk* event, CActor* actor, CActor* sponsor, SAttackInfo& attack,
                   SAttackRequest& request)
{
    if (!event || !event->GetData() || !actor || !sponsor || !actor->GetCurrentNode()) return false;
    const SAttackEventData& d = *event->GetData();
    RollBaseDamage(d.attack, attack, actor, sponsor, event);
    const SCharacterRecord* record = GetCharacterRecordOf(sponsor);
    const float charge = GetChargeLevel(sponsor);
    attack.iHitEffect = d.uHitEffect;
    attack.iHitEnemyEffect = d.uEnemyHitEffect;
    attack.uFxLevel = uint8_t(EvalTalentValueLevels(d.fxLevel, record, nullptr, 0.0f, false) & 0xF);
    const float arc = EvalTalentValueFloat(d.uArc, record, charge);
    request.fCosArc = std::cos(arc * kDegToRad);
    const int16_t range = int16_t(EvalTalentValueInt(d.uMaxRange, record, charge));
    if (GetSimulator().IsCourseActive()) GetSimulator().OnCombatNodeAttack(actor->GetCurrentNode(), &attack);
    request.pActor = actor;
    request.pSponsor = sponsor;
    request.pAttack = &attack;
    request.fRange = float(range);
    request.bFriendlyFire = GetGameSwitches().bFriendlyFire;
    request.bTiles = d.bTiles;
    return true;
}

void CCEAtk::Execute(CActor* owner, CActor* sponsor)
{
    // An event made while the pool was full sends nothing and so costs nothing.
    if (!m_pData) return;
    CCEAction::Execute(owner, sponsor);
    SAttackInfo attack;
    ClearAttackInfo(attack);
    if (!owner) return;
    SAttackRequest request;
    if (!PrepareAttack(this, owner, sponsor, attack, request)) return;
    if (IPowerupSystem* powerups = GetPowerupSystem())
        powerups->ApplyAttackAffecters(owner, nullptr, &request.fRange, true);
    Fire(request);
}

bool CCEAtk::Fire(SAttackRequest& request)
{
    if (!m_pData || !request.pActor || !request.pAttack) return false;
    const SAttackEventData& d = *m_pData;
    // A range of 0 takes the reach the victim-model bolt stored on the actor.
    const float range = request.fRange == 0.0f ? request.pActor->GetBoltedReach() : request.fRange;
    const SCharacterRecord* record = GetCharacterRecordOf(request.pSponsor);
    int32_t high = 0;
    const int32_t low =
        EvalTalentValueLevels(d.fxLevel, record, &high, GetChargeLevel(request.pSponsor), true);
    request.pAttack->uFxLevel =
        uint8_t(RandomInt(low < high ? low : high, low < high ? high : low, false) & 0xF);
    ICombatSystem& combat = GetCombatSystem();
    if (request.fCosArc >= 0.499f && range < 100.0f)
        combat.AttackSweep(request.pActor, *request.pAttack, request.fCosArc, range, d.fAngle,
                           float(d.sHeight), 0.0f, request.bFriendlyFire, float(d.sOffset));
    else
        combat.AttackArea(request.pActor, *request.pAttack, request.fCosArc, range, request.bFriendlyFire,
                          request.bTiles, d.fAngle, int32_t(GetEventPoolId()), float(d.sVerticalRange),
                          float(d.sHeight), float(d.sOffset));
    return true;
}
