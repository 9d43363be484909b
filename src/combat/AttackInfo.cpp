// The attack record's operations and the parsers that fill attack records and attack
// origins from data.
#include "combat/AttackInfo.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "characters/DamageTypes.h"
#include "characters/TalentValues.h"
#include "combat/events/CombatNodeEvent.h"
#include "core/KeyIndex.h"
#include "core/data/Values.h"
#include "core/data/XmlbDocument.h"

// Resets what belongs to a single hit and leaves the attack's own description alone, apart from
// the attack id and damage scale, which CopyAttackBase also writes.
void ClearAttackInfo(SAttackInfo& info)
{
    info.vHitPoint = info.vDirection = info.vHitNormal = {0.0f, 0.0f, 0.0f};
    info.bNoDamage = info.bCounter = info.bFromPowerup = info.bFinisher = info.bAllowSelf = 0;
    info.bResultFlag = 0;
    info.hVictim = 0;
    info.uVictimExtra = 0;
    info.pSurface = nullptr;
    info.iAttackId = 0;
    info.uDamageScale = 0;
}

// Copies the attack's description without touching the victim, the hit vectors or the per-hit
// flags of dest.
void CopyAttackBase(SAttackInfo& dest, const SAttackInfo& src)
{
    dest.hAttacker = src.hAttacker;
    dest.fDamage = src.fDamage;
    dest.sKnockback = src.sKnockback;
    dest.iAttackType = src.iAttackType;
    dest.uDamageType = src.uDamageType;
    dest.uDamageMods = src.uDamageMods;
    dest.hNodeName = src.hNodeName;
    dest.hStyleName = src.hStyleName;
    dest.hNodeKey = src.hNodeKey;
    dest.hExtraName = src.hExtraName;
    dest.iAttackId = src.iAttackId;
    dest.sTalentId = src.sTalentId;
    dest.iHitEffect = src.iHitEffect;
    dest.iHitEnemyEffect = src.iHitEnemyEffect;
    dest.uDamageLevel = src.uDamageLevel;
    dest.uEventTag = src.uEventTag;
    dest.uSelfEventTag = src.uSelfEventTag;
    dest.uVictimEventTag = src.uVictimEventTag;
    dest.uExtra8 = src.uExtra8;
    dest.uDamageScale = src.uDamageScale;
    dest.uFxLevel = src.uFxLevel;
    dest.bSilent = src.bSilent;
    dest.bFromPower = src.bFromPower;
    dest.bBaseFlagA = src.bBaseFlagA;
    dest.bBaseFlagB = src.bBaseFlagB;
}

void InitAttackInfo(SAttackInfo& dest, const SAttackInfo& src)
{
    // Clearing must come first, or it would wipe the attack id and damage scale just copied. For
    // the same reason dest and src must be different objects.
    ClearAttackInfo(dest);
    CopyAttackBase(dest, src);
}

void InitAttackInfoUntagged(SAttackInfo& dest, const SAttackInfo& src)
{
    InitAttackInfo(dest, src);
    // Only this tag is dropped; the self and victim event tags stay as copied.
    dest.uEventTag = 0;
}

// Restores every per-hit field that ClearAttackInfo reset, so a field added to one list belongs in
// the other as well.
void CopyAttackInfo(SAttackInfo& dest, const SAttackInfo& src)
{
    InitAttackInfo(dest, src);
    dest.vHitPoint = src.vHitPoint;
    dest.vDirection = src.vDirection;
    dest.vHitNormal = src.vHitNormal;
    dest.hVictim = src.hVictim;
    dest.uVictimExtra = src.uVictimExtra;
    dest.pSurface = src.pSurface;
    dest.bNoDamage = src.bNoDamage;
    dest.bCounter = src.bCounter;
    dest.bFromPowerup = src.bFromPowerup;
    dest.bFinisher = src.bFinisher;
    dest.bAllowSelf = src.bAllowSelf;
    dest.bResultFlag = src.bResultFlag;
}

namespace
{
// The result is the position in the table, so the order of the names fixes the stored ids. Null or
// unknown text gives the fallback.
uint32_t FindName(const char* text, const char* const* names, uint32_t count, uint32_t fallback)
{
    if (!text) return fallback;
    for (uint32_t i = 0; i < count; ++i)
        if (EqualsNoCase(text, names[i])) return i;
    return fallback;
}

// Succeeds only with three finite numbers. On failure out may be partly written, so callers use it
// only after true.
bool ReadThree(const char* value, float out[3])
{
    return value && ScanThreeFloats(value, out[0], out[1], out[2]) == 3 &&
           std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// Clamps before the cast, since converting a float outside the short's range is undefined. The
// fraction is cut towards zero, so -1.9 becomes -1.
int16_t TruncateToShort(float v)
{
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}
} // namespace

uint32_t ParseAttackType(const char* text)
{
    // The count passed below must match this table. "kick" gives 2, and unknown text gives 1, the
    // same as "punch".
    static const char* const kNames[] = {"direct",     "punch", "kick",  "throw",  "blast",
                                         "projectile", "beam",  "crush", "psionic"};
    return FindName(text, kNames, 9, 1);
}

uint32_t ParseDamageScale(const char* text)
{
    static const char* const kNames[] = {"none", "normal", "difficulty"};
    // Missing or unknown text is treated as "normal".
    return FindName(text, kNames, 3, 1);
}

uint32_t ParseDamageModWords(const char* text)
{
    return ParseDamageModifiers(text);
}

void ParseDamageMods(uint32_t& mask, const XmlbNode* node, const char* prefix)
{
    // An element without children (most attack events) has no modifier to read.
    if (!node || !prefix || !node->GetFirstChild()) return;
    // "<prefix>damageMod", cut to the buffer as a formatted write would cut it.
    char name[128];
    static constexpr char kSuffix[] = "damageMod";
    size_t length = 0;
    // Both parts share one length, and the last byte is kept for the terminator, so at most 127
    // characters are written.
    for (const char* text : {prefix, kSuffix})
        for (; *text && length + 1 < sizeof(name); ++text)
            name[length++] = *text;
    name[length] = 0;
    for (const XmlbNode* child = node->FindChild(name); child; child = node->FindNextChild(name, child))
    {
        // Elements apply in document order, and within one the order is reset, add, remove. The
        // mere presence of reset clears the mask, including what the caller passed in, and a
        // modifier both added and removed ends up off.
        if (child->FindAttribute("reset")) mask = 0;
        const char* add = child->FindAttribute("name");
        // "add" is read only when "name" is absent.
        if (!add) add = child->FindAttribute("add");
        if (add) mask |= ParseDamageModWords(add);
        if (const char* remove = child->FindAttribute("remove")) mask &= ~ParseDamageModWords(remove);
    }
}

// Takes radians and returns steps of two degrees, from 0 to 180. Non-finite input gives 0.
uint8_t DegreesToUnits(float radians)
{
    // Double precision, so that whole degrees survive the trip through radians.
    double degrees = static_cast<double>(radians) * 180.0 / 3.14159265358979323846;
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    // Rounding to four decimals first undoes float noise: 45 degrees arriving as 44.999998 would
    // otherwise fall to 22 instead of 23. Odd degrees round up, so 45 becomes 23 and 359 becomes
    // 180, a full turn.
    const double units = std::floor((std::round(degrees * 1e4) * 1e-4 + 1.0) * 0.5);
    return static_cast<uint8_t>(units < 0.0 ? 0.0 : units > 180.0 ? 180.0 : units);
}

float UnitsToRadians(uint8_t units)
{
    // Each unit is two degrees, so 45 degrees stored as 23 comes back as 46.
    return static_cast<float>(units) * 2.0f * kPi / 180.0f;
}

// True means the key was recognised, not that the value was good. An unreadable value leaves the
// origin unchanged.
bool ParseAttackBoneKey(SAttackOrigin& origin, const char* key, const char* value)
{
    if (!key) return false;
    float v[3];
    if (EqualsNoCase(key, "attack_bone_pos"))
    {
        if (ReadThree(value, v))
        {
            for (int i = 0; i < 3; ++i)
                origin.sOffset[i] = TruncateToShort(v[i]);
            // Set by either key, so an origin given only a position or only angles is explicit
            // too.
            origin.uFlags |= SAttackOrigin::kExplicit;
        }
        return true;
    }
    if (EqualsNoCase(key, "attack_bone_angles"))
    {
        if (ReadThree(value, v))
        {
            // The data holds degrees, but DegreesToUnits expects radians.
            for (int i = 0; i < 3; ++i)
                origin.uAngles[i] = DegreesToUnits(v[i] * kPi / 180.0f);
            origin.uFlags |= SAttackOrigin::kExplicit;
        }
        return true;
    }
    return false;
}

int32_t EvalTalentValueIntFlagged(const STalentNumber& field, const SCharacterRecord* record)
{
    // Flag bit 0 tells a reference from a literal. A literal is returned as it is, without needing
    // a record.
    if (!(field.uFlags & 1u)) return field.sValue;
    const uint16_t reference = uint16_t(CTalentValues::kReferenceBit | (uint16_t(field.sValue) & 0x7FFF));
    const float value = ResolveTalentValueRef(reference, record, 0.0f);
    return std::isfinite(value) ? static_cast<int32_t>(value) : 0;
}

namespace
{
// The id of a "%name" text (its first 19 characters), 0 when it is no reference or unknown.
uint16_t TalentReferenceId(const char* text)
{
    if (!text || text[0] != '%') return 0;
    char name[20] = {};
    // At most 19 bytes are copied into the zeroed buffer, so the name stays terminated however
    // long the text is.
    strncpy(name, text + 1, sizeof(name) - 1);
    return GetTalentValues().FindValueId(name);
}

float TalentValueOf(uint16_t id, const SCharacterRecord* record, float charge, float* second)
{
    // Zeroed before the early return, so the caller has a defined second value even without a
    // record.
    if (second) *second = 0.0f;
    if (!record) return 0.0f;
    const uint16_t masked = uint16_t(id & 0x7FFF);
    const float value = GetTalentValues().GetValue(record, &masked, second, charge);
    return std::isfinite(value) ? value : 0.0f;
}

int32_t Truncated(float value)
{
    if (!std::isfinite(value)) return 0;
    // 2147483520 is the largest float below 2^31. INT32_MAX itself would round up to 2^31 as a
    // float, and casting that would overflow.
    return value >= 2147483520.0f ? INT32_MAX : value <= -2147483520.0f ? INT32_MIN : int32_t(value);
}

float LiteralOf(const char* text, float* second)
{
    if (second) *second = 0.0f;
    // A reference is not looked up as a literal, so the flagged parsers below store 0 for an
    // unknown "%name".
    if (!text || text[0] == '%') return 0.0f;
    return GetValues().GetByName(text, second);
}

uint16_t Literal15(float value)
{
    // Clamping to 15 bits keeps a literal clear of the bit that marks a reference. NaN passes both
    // comparisons and becomes 0 in Truncated.
    return uint16_t(Truncated(value < 0.0f ? 0.0f : value > 32767.0f ? 32767.0f : value));
}
} // namespace

void ParseTalentValueParam16(uint16_t& field, const char* text)
{
    if (text && text[0] == '%')
    {
        const uint16_t id = TalentReferenceId(text);
        // An unknown name is stored as a plain 0, not as a reference. A known one has the marker
        // bit set over its 15-bit id.
        field = id ? uint16_t(CTalentValues::kReferenceBit | (id & 0x7FFF)) : 0;
        return;
    }
    field = Literal15(LiteralOf(text, nullptr));
}

void ParseTalentValueParamFloat(uint32_t& field, const char* text)
{
    if (text && text[0] == '%')
    {
        const uint16_t id = TalentReferenceId(text);
        // Replaces the marker and the low half; bits 16 to 30 keep their old content, which
        // EvalTalentValueFloat ignores on a reference.
        field = id ? (field & 0x7FFF0000u) | CTalentValues::kFloatReferenceBit | id : 0u;
        return;
    }
    float value = LiteralOf(text, nullptr);
    // The field holds either a float's bits or a marked id, so negative literals are raised to 0
    // to keep the sign bit from being set. Written this way round, the test also turns NaN into 0.
    if (!(value >= 0.0f)) value = 0.0f;
    memcpy(&field, &value, sizeof(field));
}

float EvalTalentValueFloat(uint32_t field, const SCharacterRecord* record, float charge)
{
    if (field & CTalentValues::kFloatReferenceBit)
        return TalentValueOf(uint16_t(field & 0xFFFF), record, charge, nullptr);
    float value = 0.0f;
    // Copies the bits back unchanged; a numeric conversion would give a different value.
    memcpy(&value, &field, sizeof(value));
    return value;
}

void ParseTalentValueLevels(STalentLevels& field, const char* text)
{
    // Zeroing first matters for literals too: byte 1 stays 0, so the evaluator does not see a
    // reference.
    field = {};
    if (text && text[0] == '%')
    {
        const uint16_t id = TalentReferenceId(text);
        if (!id) return;
        const uint16_t word = uint16_t(CTalentValues::kReferenceBit | (id & 0x7FFF));
        // Low byte first, in the order EvalTalentValueLevels rebuilds the word. An id of 0x0123
        // puts 0x23 in byte 0.
        field.u[0] = uint8_t(word & 0xFF);
        field.u[1] = uint8_t(word >> 8);
        return;
    }
    float high = 0.0f;
    const float low = LiteralOf(text, &high);
    // Each level must fit one byte: 300 is stored as 255 and -5 as 0.
    const auto level = [](float v) { return uint8_t(Truncated(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v)); };
    field.u[0] = level(low);
    field.u[2] = level(high);
}

int32_t EvalTalentValueLevels(const STalentLevels& field, const SCharacterRecord* record, int32_t* high,
                              float charge, bool)
{
    const uint16_t word = uint16_t(field.u[0] | field.u[1] << 8);
    if (!(word & CTalentValues::kReferenceBit))
    {
        // A literal's second level sits in byte 2, because bytes 0 and 1 form the word tested for
        // the marker.
        if (high) *high = field.u[2];
        return field.u[0];
    }
    float second = 0.0f;
    const float low = TalentValueOf(word, record, charge, &second);
    // For a reference both levels come from the same lookup, cut to whole numbers and not limited
    // to a byte.
    if (high) *high = Truncated(second);
    return Truncated(low);
}

void ParseTalentValueParam(STalentFloatPair& field, const char* text)
{
    field = {};
    if (text && text[0] == '%')
    {
        const uint16_t id = TalentReferenceId(text);
        if (!id) return;
        const uint32_t word = CTalentValues::kFloatReferenceBit | id;
        // The marked id is written as raw bits into the float's storage, so fLow must not be used
        // as a number until the marker has been tested.
        memcpy(&field.fLow, &word, sizeof(word));
        return;
    }
    float high = 0.0f;
    float low = LiteralOf(text, &high);
    // Only the low value is kept from going negative, as it alone shares its storage with the
    // marker.
    if (!(low >= 0.0f)) low = 0.0f;
    field.fLow = low;
    field.fHigh = high;
}

float ResolveTalentValueFloat(const STalentFloatPair& field, const SCharacterRecord* record, float charge,
                              float* high)
{
    // Examines the bits of fLow, not its value, to tell a reference from a literal. The high value
    // then comes from the pair itself or from the talent's second value.
    uint32_t word = 0;
    memcpy(&word, &field.fLow, sizeof(word));
    if (!(word & CTalentValues::kFloatReferenceBit))
    {
        if (high) *high = field.fHigh;
        return field.fLow;
    }
    return TalentValueOf(uint16_t(word & 0xFFFF), record, charge, high);
}

void ParseTalentValueIntFlagged(STalentNumber& field, const char* text)
{
    // Id 0 means no reference was found, so plain text and unknown names both go on to the literal
    // path.
    if (const uint16_t id = TalentReferenceId(text))
    {
        field.sValue = int16_t(id);
        field.uFlags = 1;
        return;
    }
    // Keeps the low 16 bits, so 40000 is stored as -25536. Negative literals are possible here
    // because the marker lives in uFlags.
    field.sValue = int16_t(uint16_t(uint32_t(int64_t(Truncated(LiteralOf(text, nullptr))))));
    field.uFlags = 0;
}

void ParseTalentValueFloatFlagged(STalentFloatFlagged& field, const char* text)
{
    if (const uint16_t id = TalentReferenceId(text))
    {
        field.uId = id;
        field.uFlags = 1;
        return;
    }
    // Stored without a clamp, since the separate flag leaves the float's whole range free.
    field.fValue = LiteralOf(text, nullptr);
    field.uFlags = 0;
}

float EvalTalentValueFloatFlagged(const STalentFloatFlagged& field, const SCharacterRecord* record, float charge)
{
    // The flag decides which member is read, so it must be set together with the value, as the
    // parser does.
    if (!(field.uFlags & 1u)) return field.fValue;
    return TalentValueOf(field.uId, record, charge, nullptr);
}
