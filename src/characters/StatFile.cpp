// The keys of a stat-file entry, found without regard to case, and the entry's child
// elements.
#include "characters/StatFile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SurfaceMaterials.h"
#include "actors/MultipartManager.h"
#include "ai/patterns/PatternManager.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/Races.h"
#include "characters/weapons/Weapons.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "core/KeyIndex.h"
#include "core/PlainDecimal.h"
#include "game/map/ZoneInfoSystem.h"
#include "render/AttachmentBones.h"

namespace
{
// Both texts must be non-null, as strcasecmp requires.
bool Is(const char* key, const char* name)
{
    return strcasecmp(key, name) == 0;
}

// Only the word "true", in upper or lower case, counts as set. "1" and "yes" give false, and so
// does an absent attribute passed as a null pointer.
bool Bool(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}

// atoi of the text: up to nine plain digits after an optional '-' directly, anything else
// (spaces, '+', longer numbers) by the library.
int32_t ReadInt(const char* text)
{
    // Only a '-' is stepped over. With a '+' or a space in front the digit loop stops at once with
    // count 0, and the text goes to atoi.
    const char* digits = text[0] == '-' ? text + 1 : text;
    int32_t value = 0;
    int32_t count = 0;
    for (; digits[count] >= '0' && digits[count] <= '9'; ++count)
    {
        // A tenth digit hands the text to atoi. Nine digits make at most 999999999, which fits in
        // int32_t, so the multiplication below cannot overflow.
        if (count == 9) return std::atoi(text);
        value = value * 10 + (digits[count] - '0');
    }
    if (count == 0) return std::atoi(text);
    // Text after the digits is ignored, just as atoi does: "-12abc" leaves the loop with value 12
    // and comes back as -12.
    return digits == text ? value : -value;
}

// atof of the text as a float: plain decimals directly, anything else by the library.
float ReadFloat(const char* text)
{
    double value = 0.0;
    // Both paths work in double, and the result is narrowed to float once, here.
    return float(ParsePlainDecimal(text, value) ? value : std::atof(text));
}

// Clears as well as sets, so a key with "false" undoes a "true" applied to the same record
// earlier. Other bits stay: flags 0x05 with bit 0x04 off becomes 0x01.
void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = uint8_t(on ? (flags | bit) : (flags & ~bit));
}

// Up to n floats separated by spaces; components that do not parse keep their values.
void ParseFloats(const char* value, float* out, int n)
{
    const char* p = value;
    // Too few numbers are accepted: "2 3" for three floats writes out[0] and out[1] and leaves
    // out[2] alone. Numbers after the n-th are not read.
    for (int i = 0; i < n && p && *p; ++i)
    {
        char* end = nullptr;
        const float v = PlainDecimalOrStrtof(p, &end);
        // An unmoved end means that there is no number at p. Without this stop the loop would
        // store that result in the remaining components.
        if (end == p) break;
        out[i] = v;
        p = end;
    }
}

// Gives the position of the first equal name, or -1 when there is none or the value is null.
// Callers store the position, or a number made from it, so the order of a name list is part of its
// meaning.
int32_t IndexIn(const char* value, const char* const* names, int32_t count, bool caseSensitive)
{
    for (int32_t i = 0; value && i < count; ++i)
        if ((caseSensitive ? std::strcmp(value, names[i]) : strcasecmp(value, names[i])) == 0) return i;
    return -1;
}

// The position in this list is what m_uAiClassType receives: "brawler" is 0, "support" 3 and
// "teleporter" 9. Moving a name renumbers its neighbours, and the count of 10 passed with the list
// in ParseStatKeyRow has to follow its length.
constexpr const char* kAiClasses[] = {"brawler",     "artillery", "affector",      "support",
                                      "wardrix",     "flynonav",  "genericranged", "genericrangednostraffe",
                                      "rangedenemy", "teleporter"};
// Positions become the stored number here too, from 0 for "basic" to 6 for "popsmash". This list
// is searched with case, so "Easy" does not match "easy".
constexpr const char* kComboLevels[] = {"basic", "veryeasy", "easy", "medium", "hard", "popup", "popsmash"};

// Pairs the slot name of a "BoltOn" child with the slot number handed to AddBoltOn.
struct SBoltOnSlotName
{
    const char* m_pszName;
    uint32_t m_uSlot;
};
// Slot numbers run from 0 to 6 and may repeat: cape, tail and wings share slot 4.
// ApplyStatChildren starts from 7 as its mark for "not found" and tests for more than 6, so a slot
// number above 6 would need both changed.
constexpr SBoltOnSlotName kBoltOnSlots[] = {
    {"ebolton_clawright", 0}, {"ebolton_clawleft", 2}, {"ebolton_weapon", 1},
    {"ebolton_altweapon", 3}, {"ebolton_cape", 4},     {"ebolton_tail", 4},
    {"ebolton_wings", 4},     {"ebolton_autoanim", 5}, {"ebolton_autoanim2", 6}};

// Reaches an absolute total by adding the difference: a record with 500 points and a target of 300
// is given -200.
void SetExperienceTo(SCharacterRecord& record, int32_t xp)
{
    record.AddExperience(xp - int32_t(record.GetExperience()));
}

// Takes "skin" and whatever begins with "skin_". Such a key counts as recognised even when its
// slot number is out of range; the value is then dropped.
bool ParseSkinKey(SCharacterRecord& record, const char* key, const char* value)
{
    if (Is(key, "skin"))
    {
        // Four or five characters hold two numbers: the last two are the skin and those before
        // them the character number. "0301" gives character 3 with skin 1, and "12305" gives
        // character 123 with skin 5. A text of another length is a character number alone, with
        // skin 1.
        const size_t n = std::strlen(value);
        if (n == 4 || n == 5)
        {
            // The zeroed buffer leaves a terminator after the two or three copied characters,
            // which atoi needs.
            char head[4] = {};
            std::memcpy(head, value, n - 2);
            record.m_uCharacterNumber = uint8_t(std::atoi(head));
            record.m_auSkins[0] = uint8_t(std::atoi(value + n - 2));
        }
        else
        {
            record.m_uCharacterNumber = uint8_t(std::atoi(value));
            record.m_auSkins[0] = 1;
        }
        return true;
    }
    if (strncasecmp(key, "skin_", 5) != 0) return false;
    // The name form must be tested before the number form because both share the prefix:
    // "skin_01_name" would otherwise write a number to m_auSkins[0].
    if (strcasestr(key, "name"))
    {
        // At most two characters after the prefix make the slot number, so "skin_01_name" gives 1.
        // key[6] is read only when key[5] is not the terminator.
        const char digits[3] = {key[5], key[5] ? key[6] : char(0), 0};
        const int32_t slot = std::atoi(digits);
        // Slots count from 1 in the key and from 0 in the array. Text that is no number gives 0
        // and fails the lower bound.
        if (slot >= 1 && slot <= SCharacterRecord::kSkins) record.m_aSkinNames[slot - 1].Assign(value);
        return true;
    }
    // "skin_01" with the value "7" puts 7 in m_auSkins[0]. The plain "skin" key writes that
    // element too, so whichever of the two is applied later stays.
    const int32_t slot = std::atoi(key + 5);
    if (slot >= 1 && slot <= SCharacterRecord::kSkins) record.m_auSkins[slot - 1] = uint8_t(std::atoi(value));
    return true;
}
} // namespace

namespace
{
// The keys a stat-file entry names whole, found through one index; the keys matched by a
// prefix or a part ("skin_", "leaderskin", "power1".."power4") are tried only when a key
// is not one of these. None of these keys matches one of those patterns, so the order of
// the tests does not change what a key does.
enum class EStatKey : uint8_t
{
    Name,
    // Reached by two spellings, "charactername" and "displayname"; the later one applied wins.
    DisplayName,
    LeaderName,
    LeaderPowerup,
    SoundDir,
    CharacterAnims,
    CharacterAnimsClass,
    FootstepFx,
    DeathNode,
    GrabBolt,
    PowerStyle,
    MoveSet1,
    Level,
    Experience,
    XpAward,
    Strength,
    Body,
    Mind,
    Weapon,
    WeaponNoAcc,
    CannotBeStoodOn,
    Material,
    Counter,
    Heaviness,
    Structure,
    NpcHealthScale,
    NpcDamageScale,
    SpawnOrbs,
    SpecificHealth,
    PainPitchRange,
    Size,
    Team,
    StatsFromLevel,
    TouchOfDeath,
    NoLeaderScale,
    Large,
    Selectable,
    ScaleFactor,
    Resurrect,
    AiClassType,
    AlertRadius,
    AttackRange,
    MeleeTimerOffset,
    MeleeTimerRandomAdd,
    RangedTimerOffset,
    GrabChance,
    PickupThrowChance,
    ScriptLevel,
    WillFlee,
    TeleportPathFail,
    CanFly,
    AlwaysFlying,
    CanSeeStealthed,
    FleeDistance,
    DangerRating,
    AiLevel,
    AiPower,
    XpExempt,
    CanThrowAlly,
    AiForceRanged,
    AiNoCover,
    ComboLevel,
    AiNoMelee,
    AiNoStraffe,
    AiPickupWeaponChance,
    CanBeAllyThrown,
    IgnoreBoundsScaling,
    // Shared by "inherit", "playable", "textureicon" and "platform". They count as recognised, so
    // the caller does not get false for them, but nothing is written to the record.
    Ignored,
    NonHumanoid,
    StandardPainOnly,
    ScaleAttacks,
    TargetHeight,
    AutoSpend,
    GenChargeColor,
    IsTeam,
    PlatformHidden,
    LevelEverySkillReward,
    MenuLocation,
    ForceFallingPush,
};

// One accepted spelling and the action it leads to. Several rows may lead to the same action.
struct SStatKeyRow
{
    const char* m_pszKey;
    EStatKey m_key;
};

// A row number is not an enumerator value: "sounddir" is row 5 while EStatKey::SoundDir is 4,
// because the display name takes two rows before it. A number from FindStatKeyRow may therefore
// only index this table. A new key needs an enumerator, a row here and a case in ParseStatKeyRow;
// without the case it would be accepted and do nothing.
constexpr SStatKeyRow kStatKeys[] = {
    {"name", EStatKey::Name},
    {"charactername", EStatKey::DisplayName},
    {"displayname", EStatKey::DisplayName},
    {"leadername", EStatKey::LeaderName},
    {"leaderpowerup", EStatKey::LeaderPowerup},
    {"sounddir", EStatKey::SoundDir},
    {"characteranims", EStatKey::CharacterAnims},
    {"characteranimsclass", EStatKey::CharacterAnimsClass},
    {"footstepfx", EStatKey::FootstepFx},
    {"deathnode", EStatKey::DeathNode},
    {"grabbolt", EStatKey::GrabBolt},
    {"powerstyle", EStatKey::PowerStyle},
    {"moveset1", EStatKey::MoveSet1},
    {"level", EStatKey::Level},
    {"experience", EStatKey::Experience},
    {"xpaward", EStatKey::XpAward},
    {"strength", EStatKey::Strength},
    {"body", EStatKey::Body},
    {"mind", EStatKey::Mind},
    {"weapon", EStatKey::Weapon},
    {"weapon_no_acc", EStatKey::WeaponNoAcc},
    {"cannotbestoodon", EStatKey::CannotBeStoodOn},
    {"material", EStatKey::Material},
    {"counter", EStatKey::Counter},
    {"heaviness", EStatKey::Heaviness},
    {"structure", EStatKey::Structure},
    {"npchealthscale", EStatKey::NpcHealthScale},
    {"npcdamagescale", EStatKey::NpcDamageScale},
    {"spawnorbs", EStatKey::SpawnOrbs},
    {"specific_health", EStatKey::SpecificHealth},
    {"pain_pitch_range", EStatKey::PainPitchRange},
    {"size", EStatKey::Size},
    {"team", EStatKey::Team},
    {"stats_from_level", EStatKey::StatsFromLevel},
    {"vuln2_touch_of_death", EStatKey::TouchOfDeath},
    {"no_ldr_scale", EStatKey::NoLeaderScale},
    {"large", EStatKey::Large},
    {"selectable", EStatKey::Selectable},
    {"scale_factor", EStatKey::ScaleFactor},
    {"resurrect", EStatKey::Resurrect},
    {"aiclasstype", EStatKey::AiClassType},
    {"alertradius", EStatKey::AlertRadius},
    {"attackrange", EStatKey::AttackRange},
    {"meleetimeroffset", EStatKey::MeleeTimerOffset},
    {"meleetimerrandomadd", EStatKey::MeleeTimerRandomAdd},
    {"rangedtimeroffset", EStatKey::RangedTimerOffset},
    {"grabchance", EStatKey::GrabChance},
    {"pickupthrowchance", EStatKey::PickupThrowChance},
    {"scriptlevel", EStatKey::ScriptLevel},
    {"willflee", EStatKey::WillFlee},
    {"teleportpathfail", EStatKey::TeleportPathFail},
    {"canFly", EStatKey::CanFly},
    {"alwaysFlying", EStatKey::AlwaysFlying},
    {"canSeeStealthed", EStatKey::CanSeeStealthed},
    {"fleeDistance", EStatKey::FleeDistance},
    {"dangerRating", EStatKey::DangerRating},
    {"ailevel", EStatKey::AiLevel},
    {"aipower", EStatKey::AiPower},
    {"xpexempt", EStatKey::XpExempt},
    {"canthrowally", EStatKey::CanThrowAlly},
    {"aiforceranged", EStatKey::AiForceRanged},
    {"ainocover", EStatKey::AiNoCover},
    {"combolevel", EStatKey::ComboLevel},
    {"ainomelee", EStatKey::AiNoMelee},
    {"ainostraffe", EStatKey::AiNoStraffe},
    {"aipickupweaponchance", EStatKey::AiPickupWeaponChance},
    {"canbeallythrown", EStatKey::CanBeAllyThrown},
    {"ignoreboundsscaling", EStatKey::IgnoreBoundsScaling},
    {"inherit", EStatKey::Ignored},
    {"playable", EStatKey::Ignored},
    {"textureicon", EStatKey::Ignored},
    {"nonhumanoidskeleton", EStatKey::NonHumanoid},
    {"standard_pain_only", EStatKey::StandardPainOnly},
    {"scaleattacks", EStatKey::ScaleAttacks},
    {"targetheight", EStatKey::TargetHeight},
    {"autospend", EStatKey::AutoSpend},
    {"gen_charge_color", EStatKey::GenChargeColor},
    {"isteam", EStatKey::IsTeam},
    {"platform_hidden", EStatKey::PlatformHidden},
    {"level_every_skill_reward", EStatKey::LevelEverySkillReward},
    {"platform", EStatKey::Ignored},
    {"menulocation", EStatKey::MenuLocation},
    {"force_falling_push_response", EStatKey::ForceFallingPush},
};

// The index is built from kStatKeys on the first call and kept, so later lookups do not pay for
// building it. What it finds is a position in that table.
const CKeyIndex& StatKeyIndex()
{
    static const CKeyIndex s_index =
        IndexTableRows(kStatKeys, [](const SStatKeyRow& row) { return row.m_pszKey; });
    return s_index;
}

// The keys matched by a prefix or a part, in the order they are tried.
bool ParsePatternKey(SCharacterRecord& record, const char* key, const char* value)
{
    // This pointer may be null. The keys that write through it are then still recognised, but
    // their values are dropped.
    IStatsData* stats = record.m_pStats;
    if (ParseSkinKey(record, key, value)) return true;
    // The word may stand anywhere in the key, so "leaderskin_a" sets the leader skin as well. A
    // key that begins with "skin_" does not get this far, since ParseSkinKey has already taken it.
    if (strcasestr(key, "leaderskin"))
    {
        if (stats) stats->SetLeaderSkin(uint16_t(std::atoi(value)));
        return true;
    }
    if (strcasestr(key, "mutantskin"))
    {
        if (stats) stats->SetMutantSkin(uint16_t(std::atoi(value)));
        return true;
    }
    if (strcasestr(key, "mutatechance"))
    {
        if (stats) stats->SetMutateChance(uint8_t(std::atoi(value)));
        return true;
    }
    // The whole key has to be "power" and one digit: "power3" names m_aPowers[2], while "power10"
    // fails at key[6] and stays unknown. The tests run from left to right, so nothing after the
    // terminator of a shorter key is read.
    if (strncasecmp(key, "power", 5) == 0 && key[5] >= '1' && key[5] <= '4' && key[6] == 0)
    {
        record.m_aPowers[key[5] - '1'].m_name.assign(value);
        return true;
    }
    return false;
}
} // namespace

// A caller can keep the row and pass it to ParseStatKeyRow for many entries without searching
// again. Keys matched by pattern have no row, so "power1" gives -1 just as an unknown key does.
int32_t FindStatKeyRow(const char* key)
{
    return StatKeyIndex().Find(key);
}

// Looks the key up and applies it in one call. The null test comes first and ends the expression
// before the lookup.
bool ParseStatKey(SCharacterRecord& record, const char* key, const char* value)
{
    return key && ParseStatKeyRow(record, key, value, FindStatKeyRow(key));
}

// The row must be the one FindStatKeyRow gives for this key: from 0 upwards it indexes kStatKeys
// directly, and the key text is not looked at again. True means that the key is known, not that
// its value was usable; an unknown "aiclasstype" name returns true and changes nothing.
bool ParseStatKeyRow(SCharacterRecord& record, const char* key, const char* value, int32_t row)
{
    if (!key) return false;
    // From here on the value may go to assign, atoi and strlen, none of which accepts a null
    // pointer.
    if (!value) value = "";
    // A negative row does not yet mean an unknown key, because the pattern keys have no row
    // either.
    if (row < 0) return ParsePatternKey(record, key, value);
    // May be null. Each call through it below is guarded, and the key counts as recognised either
    // way.
    IStatsData* stats = record.m_pStats;
    // The number forms of the value, read only by the keys that use them.
    const auto i = [value] { return ReadInt(value); };
    const auto f = [value] { return ReadFloat(value); };
    switch (kStatKeys[row].m_key)
    {
    case EStatKey::Name:
        record.m_name.assign(value);
        break;
    case EStatKey::DisplayName:
        record.m_displayName.assign(value);
        break;
    case EStatKey::LeaderName:
        if (stats) stats->SetLeaderName(value);
        break;
    case EStatKey::LeaderPowerup:
        if (stats) stats->SetLeaderPowerup(value);
        break;
    case EStatKey::SoundDir:
        record.m_soundDir.assign(value);
        break;
    case EStatKey::CharacterAnims:
        record.m_animSet.assign(value);
        break;
    case EStatKey::CharacterAnimsClass:
        record.m_animClass.assign(value);
        break;
    case EStatKey::FootstepFx:
        record.m_footstepFx.assign(value);
        break;
    case EStatKey::DeathNode:
        if (stats) stats->SetDeathNode(value);
        break;
    case EStatKey::GrabBolt:
    {
        bool found = false;
        const uint32_t bone = GetBoneIndex(value, &found);
        // A name that is not a known bone selects bone 8 and does not keep the earlier value.
        record.m_iGrabBolt = found ? int32_t(bone) : 8;
        break;
    }
    case EStatKey::PowerStyle:
        record.m_powerStyle.assign(value);
        break;
    case EStatKey::MoveSet1:
        record.m_moveSet.assign(value);
        break;
    case EStatKey::Level:
        // For entries with this flag the level is turned into the experience that belongs to it;
        // the others take the level number directly. The test goes by m_uTableIndex, so the record
        // needs its index before its keys are applied. The "weapon" key depends on that too.
        if (GetCharacters().GetEntryFlag6(int16_t(record.m_uTableIndex)))
            SetExperienceTo(record, GetCharacters().GetExperienceForLevel(i()));
        else
            record.m_attributes.SetLevel(uint8_t(i()));
        break;
    case EStatKey::Experience:
        SetExperienceTo(record, i());
        break;
    case EStatKey::XpAward:
        if (stats) stats->SetXpAward(uint32_t(i()));
        break;
    case EStatKey::Strength:
        // The attribute numbers are 0 for strength, 1 for body and 2 for mind. Each value is cut
        // to eight bits, so 256 would arrive as 0.
        record.m_attributes.SetAttribute(0, uint8_t(i()));
        break;
    case EStatKey::Body:
        record.m_attributes.SetAttribute(1, uint8_t(i()));
        break;
    case EStatKey::Mind:
        record.m_attributes.SetAttribute(2, uint8_t(i()));
        break;
    case EStatKey::Weapon:
        // The loaded weapon of that name; a non-hero entry loads its file.
        record.m_iWeapon = GetWeapons().FindWeapon(value);
        // A hero entry skips the load and keeps -1 when the weapon is not found.
        if (record.m_iWeapon == -1 && !GetCharacters().IsHeroEntry(int16_t(record.m_uTableIndex)))
            record.m_iWeapon = GetWeapons().LoadWeapon(handle_str<3>(value), handle_str<3>());
        break;
    case EStatKey::CannotBeStoodOn:
        SetBit(record.m_uFlagsC, kFlagC_CannotBeStoodOn, Bool(value));
        break;
    case EStatKey::WeaponNoAcc:
        SetBit(record.m_uFlagsC, kFlagC_WeaponNoAcc, Bool(value));
        break;
    case EStatKey::Material:
        record.m_uMaterial = MaterialFromName(value);
        break;
    case EStatKey::Counter:
        record.m_iCounter = i();
        break;
    case EStatKey::Heaviness:
        record.m_uHeaviness = uint8_t(i());
        break;
    case EStatKey::Structure:
    {
        // Levels run from 0 to 2; a negative text is the frailest.
        const int32_t level = i();
        // The limits are applied before the narrowing cast: "-1" gives 0 and "7" gives 2. Casting
        // first would turn -1 into 255, which the upper limit would then make 2.
        record.m_uStructure = uint8_t(level < 0 ? 0 : level > 2 ? 2 : level);
        break;
    }
    case EStatKey::NpcHealthScale:
        if (stats) stats->SetHealthScale(f());
        break;
    case EStatKey::NpcDamageScale:
        if (stats) stats->SetDamageScale(f());
        break;
    case EStatKey::SpawnOrbs:
        if (stats) stats->SetSpawnOrbs(uint8_t(i()));
        break;
    case EStatKey::SpecificHealth:
        if (stats) stats->SetSpecificHealth(uint32_t(i()));
        break;
    case EStatKey::PainPitchRange:
        if (stats) stats->SetPainPitchRange(f());
        break;
    case EStatKey::Size:
        // With fewer than three numbers the remaining components keep what the record already had.
        ParseFloats(value, record.m_afSize, 3);
        break;
    case EStatKey::Team:
        record.m_uTeam = CCharacters::TeamFromName(value);
        break;
    case EStatKey::StatsFromLevel:
        if (stats) stats->SetStatsFromLevel(Bool(value));
        break;
    case EStatKey::TouchOfDeath:
        if (stats) stats->SetTouchOfDeathVulnerable(Bool(value));
        break;
    case EStatKey::NoLeaderScale:
        if (stats) stats->SetNoLeaderScale(Bool(value));
        break;
    case EStatKey::Large:
        SetBit(record.m_uFlagsA, kFlagA_Large, Bool(value));
        break;
    case EStatKey::Selectable:
        SetBit(record.m_uFlagsB, kFlagB_Selectable, Bool(value));
        break;
    case EStatKey::ScaleFactor:
        record.m_fScaleFactor = f();
        break;
    case EStatKey::Resurrect:
    {
        const char* const classes[] = {"minion", "master", "supermaster"};
        const int32_t c = IndexIn(value, classes, 3, false);
        // Stored one higher than the position in the list: "minion" is 1, "master" 2 and
        // "supermaster" 3. Another text leaves the class as it was.
        if (c >= 0 && stats) stats->SetResurrectClass(uint8_t(c + 1));
        break;
    }
    case EStatKey::AiClassType:
    {
        const int32_t c = IndexIn(value, kAiClasses, 10, false);
        // An unknown name keeps the class that the record already has.
        if (c >= 0) record.m_uAiClassType = uint16_t(c);
        break;
    }
    case EStatKey::AlertRadius:
        // Only the low 16 bits are kept, here and for the attack range: 70000 would become 4464.
        record.m_uAlertRadius = uint16_t(i());
        break;
    case EStatKey::AttackRange:
        record.m_uAttackRange = uint16_t(i());
        break;
    case EStatKey::MeleeTimerOffset:
        record.m_fMeleeTimerOffset = f();
        break;
    case EStatKey::MeleeTimerRandomAdd:
        record.m_fMeleeTimerRandomAdd = f();
        break;
    case EStatKey::RangedTimerOffset:
        record.m_fRangedTimerOffset = f();
        break;
    case EStatKey::GrabChance:
        record.m_fGrabChance = f();
        break;
    case EStatKey::PickupThrowChance:
        record.m_fPickupThrowChance = f();
        break;
    case EStatKey::ScriptLevel:
        record.m_iScriptLevel = i();
        break;
    case EStatKey::WillFlee:
        SetBit(record.m_uFlagsA, kFlagA_WillFlee, Bool(value));
        break;
    case EStatKey::TeleportPathFail:
        SetBit(record.m_uFlagsA, kFlagA_TeleportPathFail, Bool(value));
        break;
    case EStatKey::CanFly:
        SetBit(record.m_uFlagsA, kFlagA_CanFly, Bool(value));
        break;
    case EStatKey::AlwaysFlying:
        SetBit(record.m_uFlagsC, kFlagC_AlwaysFlying, Bool(value));
        break;
    case EStatKey::CanSeeStealthed:
        SetBit(record.m_uFlagsA, kFlagA_SeeStealthed, Bool(value));
        break;
    case EStatKey::FleeDistance:
        record.m_fFleeDistance = f();
        break;
    case EStatKey::DangerRating:
        record.m_fDangerRating = f();
        break;
    case EStatKey::AiLevel:
        record.m_attributes.SetAiLevel(uint8_t(i()));
        break;
    case EStatKey::AiPower:
        record.m_attributes.SetAiPower(uint8_t(i()));
        break;
    case EStatKey::XpExempt:
        SetBit(record.m_uFlagsA, kFlagA_XpExempt, Bool(value));
        break;
    case EStatKey::CanThrowAlly:
        SetBit(record.m_uFlagsB, kFlagB_CanThrowAlly, Bool(value));
        break;
    case EStatKey::AiForceRanged:
        SetBit(record.m_uFlagsB, kFlagB_AiForceRanged, Bool(value));
        break;
    case EStatKey::AiNoCover:
        SetBit(record.m_uFlagsB, kFlagB_AiNoCover, Bool(value));
        break;
    case EStatKey::ComboLevel:
    {
        // The level names compare with case, unlike other names in data.
        const int32_t c = IndexIn(value, kComboLevels, 7, true);
        // A level name in the wrong case counts as unknown and leaves the earlier level in place.
        if (c >= 0) record.m_iComboLevel = c;
        break;
    }
    case EStatKey::AiNoMelee:
        SetBit(record.m_uFlagsB, kFlagB_AiNoMelee, Bool(value));
        break;
    case EStatKey::AiNoStraffe:
        SetBit(record.m_uFlagsB, kFlagB_AiNoStraffe, Bool(value));
        break;
    case EStatKey::AiPickupWeaponChance:
        record.m_fAiPickupWeaponChance = f();
        break;
    case EStatKey::CanBeAllyThrown:
        SetBit(record.m_uFlagsA, kFlagA_CanBeAllyThrown, Bool(value));
        break;
    case EStatKey::IgnoreBoundsScaling:
        SetBit(record.m_uFlagsA, kFlagA_IgnoreBoundsScaling, Bool(value));
        break;
    case EStatKey::Ignored:
        break;
    case EStatKey::NonHumanoid:
        SetBit(record.m_uFlagsB, kFlagB_NonHumanoid, Bool(value));
        break;
    case EStatKey::StandardPainOnly:
        SetBit(record.m_uFlagsC, kFlagC_StandardPainOnly, Bool(value));
        break;
    case EStatKey::ScaleAttacks:
        SetBit(record.m_uFlagsC, kFlagC_ScaleAttacks, Bool(value));
        break;
    case EStatKey::TargetHeight:
        SetBit(record.m_uFlagsC, kFlagC_TargetHeight, Bool(value));
        break;
    case EStatKey::AutoSpend:
        if (stats) stats->SetAutoSpendBuild(value);
        break;
    case EStatKey::GenChargeColor:
    {
        // The zeros matter because ParseFloats leaves components it cannot read alone: "1 0.5"
        // gives 1, 0.5, 0 and 0.
        float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ParseFloats(value, color, 4);
        if (stats) stats->SetColor4(color);
        break;
    }
    case EStatKey::IsTeam:
        SetBit(record.m_uFlagsC, kFlagC_TeamRecord, Bool(value));
        break;
    case EStatKey::PlatformHidden:
        // The value is a platform text, not "true" or "false". The entry is hidden when that text
        // applies to the running platform.
        if (stats) stats->SetPlatformHidden(GetStrings().IsForThisPlatform(value, false) != 0);
        break;
    case EStatKey::LevelEverySkillReward:
        if (stats) stats->SetEveryLevelRewardLevel(uint32_t(i()));
        break;
    case EStatKey::MenuLocation:
        record.m_uMenuLocation = uint8_t(i());
        break;
    case EStatKey::ForceFallingPush:
        if (stats) stats->SetForceFallingPush(Bool(value));
        break;
    }
    return true;
}

// Races add up: a call sets one bit and clears none, so a record can have several, and naming one
// twice changes nothing. Race number 3 turns a mask of 0x0001 into 0x0009. The mask has 16 bits,
// so only numbers 0 to 15 leave a mark.
bool ApplyRace(SCharacterRecord& record, const char* race)
{
    const int32_t bit = LookupRaceByName(race);
    if (bit < 0) return false;
    record.m_uRaceMask = uint16_t(record.m_uRaceMask | (1u << bit));
    return true;
}

// Reducing the number to 0..15 keeps the shift inside the 16-bit mask; 17 therefore asks for bit
// 1.
bool HasGroupBit(const SCharacterRecord& record, uint8_t race)
{
    return (record.m_uRaceMask >> (race & 15u)) & 1u;
}

// Walks the children one element name at a time, so talents are handled first and races last,
// whatever their order in the data. The record's name must be set beforehand, because talents,
// multipart definitions and patterns are all handed it.
void ApplyStatChildren(SCharacterRecord& record, const XmlbNode& stats, bool heroList)
{
    XmlbIterator it;
    it.InitChild(&stats, "Talent");
    for (; it.IsValid(); it.Next())
    {
        const char* build = it.GetCurrent()->FindAttribute("build");
        // The optional "build" text is a zone list, and a talent whose list does not pass is left
        // out. A talent without the attribute is added in any case.
        if (build && !GetZoneInfoSystem().ParseZoneList(build, -1)) continue;
        record.m_attributes.AddTalentByName(record.m_name.c_str(), it.GetString("name", ""),
                                            it.GetInt("level", 0), it.GetInt("limit", 0),
                                            it.GetString("descname", ""), it.GetInt("icon", 255));
    }

    // Counts only the bolt-ons that are added, so the positions have no gaps: if the first of
    // three is marked "onlyprecache", the other two get 0 and 1.
    int32_t position = 0;
    it.InitChild(&stats, "BoltOn");
    for (; it.IsValid(); it.Next())
    {
        const XmlbNode* node = it.GetCurrent();
        if (Bool(node->FindAttribute("onlyprecache"))) continue;
        const char* slotName = node->FindAttribute("slot");
        const char* model = node->FindAttribute("model");
        if (!slotName || !model) continue;
        uint32_t slot = 7;
        for (const SBoltOnSlotName& entry : kBoltOnSlots)
            if (strcasecmp(entry.m_pszName, slotName) == 0) slot = entry.m_uSlot;
        // A slot name that is not in the table ends the bolt-on pass; those already added stay.
        if (slot > 6) break;
        // "model_bolt" goes first, and "bolt_point" is read only when it is absent.
        const char* modelBolt = node->FindAttribute("model_bolt");
        if (!modelBolt) modelBolt = node->FindAttribute("bolt_point");
        const char* bolt = node->FindAttribute("bolt");
        // Without a "bolt" attribute the bone named "none" is looked up. A "StatEffect" child
        // differs: there an absent bolt gives 0xFFFFFFFF with no lookup.
        const uint32_t bone = GetBoneIndex(bolt ? bolt : "none", nullptr);
        record.AddBoltOn(position++, slot, bone, model, modelBolt, node->FindAttribute("anim"),
                         uint8_t(it.GetInt("group", 0)), Bool(node->FindAttribute("MenuOnly")), node);
    }

    it.InitChild(&stats, "StatEffect");
    for (; it.IsValid(); it.Next())
    {
        const XmlbNode* node = it.GetCurrent();
        const char* effect = node->FindAttribute("effect");
        if (!effect) continue;
        const char* bolt = node->FindAttribute("bolt");
        const uint32_t bone = bolt ? GetBoneIndex(bolt, nullptr) : 0xFFFFFFFFu;
        record.AddStatEffect(effect, node->FindAttribute("anim"), bone, it.GetInt("skin", -1),
                             uint8_t(it.GetInt("fxlevel", 0)), node->FindAttribute("bolt_point"),
                             Bool(node->FindAttribute("MenuOnly")), Bool(node->FindAttribute("ZoneOnly")));
    }

    // The name is wrapped twice because the multipart manager is given a handle_str<0> and the
    // pattern manager a handle_str<3>.
    const handle_str<0> name0(record.m_name.c_str());
    it.InitChild(&stats, "Multipart");
    // Each definition is parsed, but the record keeps only the handle of the last one.
    for (; it.IsValid(); it.Next())
        record.m_uMultipartHandle = GetMultipartManager().ParseDefinition(it.GetCurrent(), name0, heroList);

    const handle_str<3> name3(record.m_name.c_str());
    it.InitChild(&stats, "pattern");
    for (; it.IsValid(); it.Next())
    {
        // Parsed even when the record has no m_pStats; only the link from the record is then left
        // out. With several patterns the last one is set last.
        const uint32_t pattern = GetPatternManager().ParsePattern(it.GetCurrent(), name3);
        if (record.m_pStats) record.m_pStats->SetAiPattern(pattern);
    }

    it.InitChild(&stats, "Race");
    // The result of ApplyRace is not used, so an unknown race is passed over and the children
    // after it still count.
    for (; it.IsValid(); it.Next())
        ApplyRace(record, it.GetString("name", ""));
}
