// The attack record that travels from an attack's source through the combat system to
// its victim, with its copy and reset operations, the parsers that fill it from data and
// the attack origin record with its keys.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

struct SCharacterRecord;
class XmlbNode;
class CGameEntity;
namespace Gap
{
namespace Math
{
class igMatrix44f;
}
} // namespace Gap

// Damage type bits.
enum EDamageType : uint32_t
{
    kDmgCrushing = 0x1,
    kDmgBlade = 0x2,
    kDmgTeleport = 0x8,
    kDmgPhysical = 0x80,
    kDmgTelekinesis = 0x100,
    kDmgMental = 0x800,
    kDmgElemental = 0xff0000,
    kDmgDirect = 0x10000000,
    kDmgSpecial = 0x20000000,
};

// Damage modifier bits.
enum EDamageMod : uint32_t
{
    kModNoDamage = 0x1,
    kModNoActors = 0x2,
    kModDrain = 0x4,
    kModAutoKnockback = 0x8,
    kModPopup = 0x10,
    kModTrip = 0x20,
    kModStun = 0x40,
    kModImmobilize = 0x80,
    kModExtinguish = 0x100,
    kModCritical = 0x800,
    kModPierce = 0x8000,
    kModNoPain = 0x80000,
    kModKill = 0x200000,
    kModEnvironment = 0x800000,
    kModNoHitEffect = 0x2000000,
    kModUnblockable = 0x20000000,
};

struct SAttackInfo
{
    // Base part.
    uint32_t hAttacker = 0;
    float fDamage = 0.0f;
    int16_t sKnockback = 0;
    uint32_t iAttackType = 1;
    uint32_t uDamageType = kDmgPhysical;
    uint32_t uDamageMods = 0;
    uint32_t hNodeName = 0;
    uint32_t hStyleName = 0;
    uint32_t hNodeKey = 0;
    uint32_t hExtraName = 0;
    uint32_t iAttackId = 0;
    int16_t sTalentId = -1;
    uint32_t iHitEffect = 0;
    uint32_t iHitEnemyEffect = 0;
    uint8_t uDamageLevel = 1;
    uint8_t uEventTag = 0;
    uint8_t uSelfEventTag = 0;
    uint8_t uVictimEventTag = 0;
    uint8_t uExtra8 = 0;
    // The "bolt byte": damage scale in the low four bits, effect level in the high four.
    uint8_t uDamageScale : 4 = 1;
    uint8_t uFxLevel : 4 = 0;
    // The small flag byte: silent, from a power node and two carried bits (the lethal
    // kill's two flags).
    uint8_t bSilent : 1 = 0;
    uint8_t bFromPower : 1 = 0;
    uint8_t bBaseFlagA : 1 = 0;
    uint8_t bBaseFlagB : 1 = 0;
    // Result part.
    uint32_t hVictim = 0;
    uint32_t uVictimExtra = 0;
    SVec3 vHitPoint = {0.0f, 0.0f, 0.0f};
    SVec3 vDirection = {0.0f, 0.0f, 0.0f};
    SVec3 vHitNormal = {0.0f, 0.0f, 0.0f};
    const uint8_t* pSurface = nullptr;
    uint8_t bNoDamage : 1 = 0;
    uint8_t bCounter : 1 = 0;
    uint8_t bFromPowerup : 1 = 0;
    uint8_t bFinisher : 1 = 0;
    uint8_t bAllowSelf : 1 = 0;
    uint8_t bResultFlag : 1 = 0;
    // The two last bits, which none of the copy and reset operations touch: the victim
    // takes no damage from the record, and the victim's side does not recompute the
    // attacker's damage.
    uint8_t bZeroDamage : 1 = 0;
    uint8_t bNoAttackerSide : 1 = 0;

    // Whole-record copy.
    void Assign(const SAttackInfo& other) { *this = other; }
};

// Resets the result part and the attack id and damage scale; the rest stays.
void ClearAttackInfo(SAttackInfo& info);
void CopyAttackBase(SAttackInfo& dest, const SAttackInfo& src);
void InitAttackInfo(SAttackInfo& dest, const SAttackInfo& src);
void InitAttackInfoUntagged(SAttackInfo& dest, const SAttackInfo& src);
void CopyAttackInfo(SAttackInfo& dest, const SAttackInfo& src);

// Attack type 0..8 by name, ignoring case; 1 for any other text.
uint32_t ParseAttackType(const char* text);
// Damage scale 0..2 by name, ignoring case; 1 for any other text.
uint32_t ParseDamageScale(const char* text);
// The modifier bits of a blank-separated keyword list (at most 127 characters read).
uint32_t ParseDamageModWords(const char* text);
// Applies every "<prefix>damageMod" child of the node in document order.
void ParseDamageMods(uint32_t& mask, const XmlbNode* node, const char* prefix);

// Where an attack starts relative to its actor's model.
struct SAttackOrigin
{
    int32_t iBone = -1;
    int16_t sOffset[3] = {0, 0, 0};
    // Roll, pitch, yaw in units of 2 degrees.
    uint8_t uAngles[3] = {0, 0, 0};
    uint8_t uFlags = 0;
    static constexpr uint8_t kExplicit = 1u << 0;
};

// True when the key was "attack_bone_pos" or "attack_bone_angles" (any case).
bool ParseAttackBoneKey(SAttackOrigin& origin, const char* key, const char* value);
// The world transform at which an attack of the actor starts: the bone's transform, or the
// explicit offset and angles, in the actor's model space. False, with out as it was, unless
// the actor has a model with a skeleton and a transform.
bool GetAttackOrigin(const SAttackOrigin& origin, const CGameEntity* actor, Gap::Math::igMatrix44f& out);
// An angle in radians as origin units (0..180).
uint8_t DegreesToUnits(float radians);
float UnitsToRadians(uint8_t units);

// A 16-bit number field followed by its flag byte.
struct STalentNumber
{
    int16_t sValue = 0;
    uint8_t uFlags = 0;
};

// With flag bit 0 the number is a talent value id whose value for the acting character's
// record (truncated) is the result, 0 without a record; else the literal number.
int32_t EvalTalentValueIntFlagged(const STalentNumber& field, const SCharacterRecord* record);
// A known "%name" sets the flag with its id; anything else is the first number, its low 16
// bits kept (so 65535 reads back as -1).
void ParseTalentValueIntFlagged(STalentNumber& field, const char* text);

// A float number field followed by its flag byte: with flag bit 0 the id (in uId) of a
// talent value, else the literal.
struct STalentFloatFlagged
{
    float fValue = 0.0f;
    uint16_t uId = 0;
    uint8_t uFlags = 0;
};
void ParseTalentValueFloatFlagged(STalentFloatFlagged& field, const char* text);
// The literal, or the talent value for the record and charge (0 without a record).
float EvalTalentValueFloatFlagged(const STalentFloatFlagged& field, const SCharacterRecord* record, float charge);

// The talent-value number fields of the combat events: each holds a literal or, for a text
// "%name", a talent value id evaluated for a character record and a charge level (0, or 0
// and 0 for the pairs, without a record).
//
// 16-bit integer: a literal 0..32767 or bit 15 and the id; EvalTalentValueInt
// (characters/CharacterStyles.h) evaluates it.
void ParseTalentValueParam16(uint16_t& field, const char* text);
// 32-bit float: a literal float that is not negative, or bit 31 and the id in bits 0..15
// (bits 16..30 keep what they held).
void ParseTalentValueParamFloat(uint32_t& field, const char* text);
float EvalTalentValueFloat(uint32_t field, const SCharacterRecord* record, float charge);
// 16-bit integer pair: ParseTalentValueRange and ResolveTalentValueInt
// (characters/TalentValues.h) serve it, low half then high half.
// 8-bit level pair: low level in byte 0, high in byte 2; or bit 15 of the first 16 bits
// and the id.
struct STalentLevels
{
    uint8_t u[3] = {0, 0, 0};
};
void ParseTalentValueLevels(STalentLevels& field, const char* text);
// The low level; the high one goes to `high` when given.
int32_t EvalTalentValueLevels(const STalentLevels& field, const SCharacterRecord* record, int32_t* high,
                              float charge, bool flag);
// Float pair: two floats, the low one not negative; or bit 31 of the first word and the id in
// its low 16 bits.
struct STalentFloatPair
{
    float fLow = 0.0f;
    float fHigh = 0.0f;
};
void ParseTalentValueParam(STalentFloatPair& field, const char* text);
float ResolveTalentValueFloat(const STalentFloatPair& field, const SCharacterRecord* record, float charge,
                              float* high);
// The flagged float pair is STalentValueParam (characters/TalentValues.h) with
// ParseTalentValueParamFlagged and EvaluateTalentValueParamFlagged.
