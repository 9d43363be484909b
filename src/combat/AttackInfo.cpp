// The attack record's operations and the parsers that fill attack records and attack
// origins from data.
#include "combat/AttackInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "characters/DamageTypes.h"
#include "characters/TalentValues.h"
#include "core/data/XmlbDocument.h"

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
    ClearAttackInfo(dest);
    CopyAttackBase(dest, src);
}

void InitAttackInfoUntagged(SAttackInfo& dest, const SAttackInfo& src)
{
    InitAttackInfo(dest, src);
    dest.uEventTag = 0;
}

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
uint32_t FindName(const char* text, const char* const* names, uint32_t count, uint32_t fallback)
{
    if (!text) return fallback;
    for (uint32_t i = 0; i < count; ++i)
        if (strcasecmp(text, names[i]) == 0) return i;
    return fallback;
}

bool ReadThree(const char* value, float out[3])
{
    return value && std::sscanf(value, " %f %f %f ", &out[0], &out[1], &out[2]) == 3 &&
           std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

int16_t TruncateToShort(float v)
{
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}
} // namespace

uint32_t ParseAttackType(const char* text)
{
    static const char* const kNames[] = {"direct",     "punch", "kick",  "throw",  "blast",
                                         "projectile", "beam",  "crush", "psionic"};
    return FindName(text, kNames, 9, 1);
}

uint32_t ParseDamageScale(const char* text)
{
    static const char* const kNames[] = {"none", "normal", "difficulty"};
    return FindName(text, kNames, 3, 1);
}

uint32_t ParseDamageModWords(const char* text)
{
    return ParseDamageModifiers(text);
}

void ParseDamageMods(uint32_t& mask, const XmlbNode* node, const char* prefix)
{
    if (!node || !prefix) return;
    char name[128];
    std::snprintf(name, sizeof(name), "%sdamageMod", prefix);
    for (const XmlbNode* child = node->FindChild(name); child; child = node->FindNextChild(name, child))
    {
        if (child->FindAttribute("reset")) mask = 0;
        const char* add = child->FindAttribute("name");
        if (!add) add = child->FindAttribute("add");
        if (add) mask |= ParseDamageModWords(add);
        if (const char* remove = child->FindAttribute("remove")) mask &= ~ParseDamageModWords(remove);
    }
}

uint8_t DegreesToUnits(float radians)
{
    // Double precision, so that whole degrees survive the trip through radians.
    double degrees = static_cast<double>(radians) * 180.0 / 3.14159265358979323846;
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    const double units = std::floor((std::round(degrees * 1e4) * 1e-4 + 1.0) * 0.5);
    return static_cast<uint8_t>(units < 0.0 ? 0.0 : units > 180.0 ? 180.0 : units);
}

float UnitsToRadians(uint8_t units)
{
    return static_cast<float>(units) * 2.0f * kPi / 180.0f;
}

bool ParseAttackBoneKey(SAttackOrigin& origin, const char* key, const char* value)
{
    if (!key) return false;
    float v[3];
    if (strcasecmp(key, "attack_bone_pos") == 0)
    {
        if (ReadThree(value, v))
        {
            for (int i = 0; i < 3; ++i)
                origin.sOffset[i] = TruncateToShort(v[i]);
            origin.uFlags |= SAttackOrigin::kExplicit;
        }
        return true;
    }
    if (strcasecmp(key, "attack_bone_angles") == 0)
    {
        if (ReadThree(value, v))
        {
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
    if (!(field.uFlags & 1u)) return field.sValue;
    const uint16_t reference = uint16_t(CTalentValues::kReferenceBit | (uint16_t(field.sValue) & 0x7FFF));
    const float value = ResolveTalentValueRef(reference, record, 0.0f);
    return std::isfinite(value) ? static_cast<int32_t>(value) : 0;
}
