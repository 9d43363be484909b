// The keys of a stat-file entry, compared without regard to case in table order, and the
// entry's child elements.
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
#include "game/map/ZoneInfoSystem.h"
#include "render/AttachmentBones.h"

namespace
{
bool Is(const char* key, const char* name)
{
    return strcasecmp(key, name) == 0;
}

bool Bool(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = uint8_t(on ? (flags | bit) : (flags & ~bit));
}

// Up to n floats separated by spaces; components that do not parse keep their values.
void ParseFloats(const char* value, float* out, int n)
{
    const char* p = value;
    for (int i = 0; i < n && p && *p; ++i)
    {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p) break;
        out[i] = v;
        p = end;
    }
}

int32_t IndexIn(const char* value, const char* const* names, int32_t count, bool caseSensitive)
{
    for (int32_t i = 0; value && i < count; ++i)
        if ((caseSensitive ? std::strcmp(value, names[i]) : strcasecmp(value, names[i])) == 0) return i;
    return -1;
}

constexpr const char* kAiClasses[] = {"brawler",     "artillery", "affector",      "support",
                                      "wardrix",     "flynonav",  "genericranged", "genericrangednostraffe",
                                      "rangedenemy", "teleporter"};
constexpr const char* kComboLevels[] = {"basic", "veryeasy", "easy", "medium", "hard", "popup", "popsmash"};

struct SBoltOnSlotName
{
    const char* m_pszName;
    uint32_t m_uSlot;
};
constexpr SBoltOnSlotName kBoltOnSlots[] = {
    {"ebolton_clawright", 0}, {"ebolton_clawleft", 2}, {"ebolton_weapon", 1},
    {"ebolton_altweapon", 3}, {"ebolton_cape", 4},     {"ebolton_tail", 4},
    {"ebolton_wings", 4},     {"ebolton_autoanim", 5}, {"ebolton_autoanim2", 6}};

void SetExperienceTo(SCharacterRecord& record, int32_t xp)
{
    record.AddExperience(xp - int32_t(record.GetExperience()));
}

bool ParseSkinKey(SCharacterRecord& record, const char* key, const char* value)
{
    if (Is(key, "skin"))
    {
        const size_t n = std::strlen(value);
        if (n == 4 || n == 5)
        {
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
    if (strcasestr(key, "name"))
    {
        const char digits[3] = {key[5], key[5] ? key[6] : char(0), 0};
        const int32_t slot = std::atoi(digits);
        if (slot >= 1 && slot <= SCharacterRecord::kSkins) record.m_aSkinNames[slot - 1].Assign(value);
        return true;
    }
    const int32_t slot = std::atoi(key + 5);
    if (slot >= 1 && slot <= SCharacterRecord::kSkins) record.m_auSkins[slot - 1] = uint8_t(std::atoi(value));
    return true;
}
} // namespace

bool ParseStatKey(SCharacterRecord& record, const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    IStatsData* stats = record.m_pStats;
    const int32_t i = std::atoi(value);
    const float f = float(std::atof(value));
    if (Is(key, "name"))
        record.m_name.assign(value);
    else if (Is(key, "charactername") || Is(key, "displayname"))
        record.m_displayName.assign(value);
    else if (Is(key, "leadername"))
    {
        if (stats) stats->SetLeaderName(value);
    }
    else if (Is(key, "leaderpowerup"))
    {
        if (stats) stats->SetLeaderPowerup(value);
    }
    else if (Is(key, "sounddir"))
        record.m_soundDir.assign(value);
    else if (ParseSkinKey(record, key, value))
    {
    }
    else if (strcasestr(key, "leaderskin"))
    {
        if (stats) stats->SetLeaderSkin(uint16_t(i));
    }
    else if (strcasestr(key, "mutantskin"))
    {
        if (stats) stats->SetMutantSkin(uint16_t(i));
    }
    else if (strcasestr(key, "mutatechance"))
    {
        if (stats) stats->SetMutateChance(uint8_t(i));
    }
    else if (Is(key, "characteranims"))
        record.m_animSet.assign(value);
    else if (Is(key, "characteranimsclass"))
        record.m_animClass.assign(value);
    else if (Is(key, "footstepfx"))
        record.m_footstepFx.assign(value);
    else if (Is(key, "deathnode"))
    {
        if (stats) stats->SetDeathNode(value);
    }
    else if (Is(key, "grabbolt"))
    {
        bool found = false;
        const uint32_t bone = GetBoneIndex(value, &found);
        record.m_iGrabBolt = found ? int32_t(bone) : 8;
    }
    else if (Is(key, "powerstyle"))
        record.m_powerStyle.assign(value);
    else if (strncasecmp(key, "power", 5) == 0 && key[5] >= '1' && key[5] <= '4' && key[6] == 0)
        record.m_aPowers[key[5] - '1'].m_name.assign(value);
    else if (Is(key, "moveset1"))
        record.m_moveSet.assign(value);
    else if (Is(key, "level"))
    {
        if (GetCharacters().GetEntryFlag6(int16_t(record.m_uTableIndex)))
            SetExperienceTo(record, GetCharacters().GetExperienceForLevel(i));
        else
            record.m_attributes.SetLevel(uint8_t(i));
    }
    else if (Is(key, "experience"))
        SetExperienceTo(record, i);
    else if (Is(key, "xpaward"))
    {
        if (stats) stats->SetXpAward(uint32_t(i));
    }
    else if (Is(key, "strength"))
        record.m_attributes.SetAttribute(0, uint8_t(i));
    else if (Is(key, "body"))
        record.m_attributes.SetAttribute(1, uint8_t(i));
    else if (Is(key, "mind"))
        record.m_attributes.SetAttribute(2, uint8_t(i));
    else if (Is(key, "weapon"))
    {
        // The loaded weapon of that name; a non-hero entry loads its file.
        record.m_iWeapon = GetWeapons().FindWeapon(value);
        if (record.m_iWeapon == -1 && !GetCharacters().IsHeroEntry(int16_t(record.m_uTableIndex)))
            record.m_iWeapon = GetWeapons().LoadWeapon(handle_str<3>(value), handle_str<3>());
    }
    else if (Is(key, "weapon_no_acc"))
        SetBit(record.m_uFlagsC, kFlagC_WeaponNoAcc, Bool(value));
    else if (Is(key, "material"))
        record.m_uMaterial = MaterialFromName(value);
    else if (Is(key, "counter"))
        record.m_iCounter = i;
    else if (Is(key, "heaviness"))
        record.m_uHeaviness = uint8_t(i);
    else if (Is(key, "npchealthscale"))
    {
        if (stats) stats->SetHealthScale(f);
    }
    else if (Is(key, "npcdamagescale"))
    {
        if (stats) stats->SetDamageScale(f);
    }
    else if (Is(key, "spawnorbs"))
    {
        if (stats) stats->SetSpawnOrbs(uint8_t(i));
    }
    else if (Is(key, "specific_health"))
    {
        if (stats) stats->SetSpecificHealth(uint32_t(i));
    }
    else if (Is(key, "pain_pitch_range"))
    {
        if (stats) stats->SetPainPitchRange(f);
    }
    else if (Is(key, "size"))
        ParseFloats(value, record.m_afSize, 3);
    else if (Is(key, "team"))
        record.m_uTeam = CCharacters::TeamFromName(value);
    else if (Is(key, "stats_from_level"))
    {
        if (stats) stats->SetStatsFromLevel(Bool(value));
    }
    else if (Is(key, "vuln2_touch_of_death"))
    {
        if (stats) stats->SetTouchOfDeathVulnerable(Bool(value));
    }
    else if (Is(key, "no_ldr_scale"))
    {
        if (stats) stats->SetNoLeaderScale(Bool(value));
    }
    else if (Is(key, "large"))
        SetBit(record.m_uFlagsA, kFlagA_Large, Bool(value));
    else if (Is(key, "selectable"))
        SetBit(record.m_uFlagsB, kFlagB_Selectable, Bool(value));
    else if (Is(key, "scale_factor"))
        record.m_fScaleFactor = f;
    else if (Is(key, "resurrect"))
    {
        const char* const classes[] = {"minion", "master", "supermaster"};
        const int32_t c = IndexIn(value, classes, 3, false);
        if (c >= 0 && stats) stats->SetResurrectClass(uint8_t(c + 1));
    }
    else if (Is(key, "aiclasstype"))
    {
        const int32_t c = IndexIn(value, kAiClasses, 10, false);
        if (c >= 0) record.m_uAiClassType = uint16_t(c);
    }
    else if (Is(key, "alertradius"))
        record.m_uAlertRadius = uint16_t(i);
    else if (Is(key, "attackrange"))
        record.m_uAttackRange = uint16_t(i);
    else if (Is(key, "meleetimeroffset"))
        record.m_fMeleeTimerOffset = f;
    else if (Is(key, "meleetimerrandomadd"))
        record.m_fMeleeTimerRandomAdd = f;
    else if (Is(key, "rangedtimeroffset"))
        record.m_fRangedTimerOffset = f;
    else if (Is(key, "grabchance"))
        record.m_fGrabChance = f;
    else if (Is(key, "pickupthrowchance"))
        record.m_fPickupThrowChance = f;
    else if (Is(key, "scriptlevel"))
        record.m_iScriptLevel = i;
    else if (Is(key, "willflee"))
        SetBit(record.m_uFlagsA, kFlagA_WillFlee, Bool(value));
    else if (Is(key, "teleportpathfail"))
        SetBit(record.m_uFlagsA, kFlagA_TeleportPathFail, Bool(value));
    else if (Is(key, "canFly"))
        SetBit(record.m_uFlagsA, kFlagA_CanFly, Bool(value));
    else if (Is(key, "alwaysFlying"))
        SetBit(record.m_uFlagsC, kFlagC_AlwaysFlying, Bool(value));
    else if (Is(key, "canSeeStealthed"))
        SetBit(record.m_uFlagsA, kFlagA_SeeStealthed, Bool(value));
    else if (Is(key, "fleeDistance"))
        record.m_fFleeDistance = f;
    else if (Is(key, "dangerRating"))
        record.m_fDangerRating = f;
    else if (Is(key, "ailevel"))
        record.m_attributes.SetAiLevel(uint8_t(i));
    else if (Is(key, "aipower"))
        record.m_attributes.SetAiPower(uint8_t(i));
    else if (Is(key, "xpexempt"))
        SetBit(record.m_uFlagsA, kFlagA_XpExempt, Bool(value));
    else if (Is(key, "canthrowally"))
        SetBit(record.m_uFlagsB, kFlagB_CanThrowAlly, Bool(value));
    else if (Is(key, "aiforceranged"))
        SetBit(record.m_uFlagsB, kFlagB_AiForceRanged, Bool(value));
    else if (Is(key, "ainocover"))
        SetBit(record.m_uFlagsB, kFlagB_AiNoCover, Bool(value));
    else if (Is(key, "combolevel"))
    {
        // The level names compare with case, unlike other names in data.
        const int32_t c = IndexIn(value, kComboLevels, 7, true);
        if (c >= 0) record.m_iComboLevel = c;
    }
    else if (Is(key, "ainomelee"))
        SetBit(record.m_uFlagsB, kFlagB_AiNoMelee, Bool(value));
    else if (Is(key, "ainostraffe"))
        SetBit(record.m_uFlagsB, kFlagB_AiNoStraffe, Bool(value));
    else if (Is(key, "aipickupweaponchance"))
        record.m_fAiPickupWeaponChance = f;
    else if (Is(key, "canbeallythrown"))
        SetBit(record.m_uFlagsA, kFlagA_CanBeAllyThrown, Bool(value));
    else if (Is(key, "ignoreboundsscaling"))
        SetBit(record.m_uFlagsA, kFlagA_IgnoreBoundsScaling, Bool(value));
    else if (Is(key, "inherit") || Is(key, "playable") || Is(key, "textureicon"))
    {
    }
    else if (Is(key, "nonhumanoidskeleton"))
        SetBit(record.m_uFlagsB, kFlagB_NonHumanoid, Bool(value));
    else if (Is(key, "standard_pain_only"))
        SetBit(record.m_uFlagsC, kFlagC_StandardPainOnly, Bool(value));
    else if (Is(key, "scaleattacks"))
        SetBit(record.m_uFlagsC, kFlagC_ScaleAttacks, Bool(value));
    else if (Is(key, "targetheight"))
        SetBit(record.m_uFlagsC, kFlagC_TargetHeight, Bool(value));
    else if (Is(key, "autospend"))
    {
        if (stats) stats->SetAutoSpendBuild(value);
    }
    else if (Is(key, "gen_charge_color"))
    {
        float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ParseFloats(value, color, 4);
        if (stats) stats->SetColor4(color);
    }
    else if (Is(key, "isteam"))
        SetBit(record.m_uFlagsC, kFlagC_TeamRecord, Bool(value));
    else if (Is(key, "platform_hidden"))
    {
        if (stats) stats->SetPlatformHidden(GetStrings().IsForThisPlatform(value, false) != 0);
    }
    else if (Is(key, "level_every_skill_reward"))
    {
        if (stats) stats->SetEveryLevelRewardLevel(uint32_t(i));
    }
    else if (Is(key, "platform"))
    {
    }
    else if (Is(key, "menulocation"))
        record.m_uMenuLocation = uint8_t(i);
    else if (Is(key, "force_falling_push_response"))
    {
        if (stats) stats->SetForceFallingPush(Bool(value));
    }
    else
        return false;
    return true;
}

bool ApplyRace(SCharacterRecord& record, const char* race)
{
    const int32_t bit = LookupRaceByName(race);
    if (bit < 0) return false;
    record.m_uRaceMask = uint16_t(record.m_uRaceMask | (1u << bit));
    return true;
}

bool HasGroupBit(const SCharacterRecord& record, uint8_t race)
{
    return (record.m_uRaceMask >> (race & 15u)) & 1u;
}

void ApplyStatChildren(SCharacterRecord& record, const XmlbNode& stats, bool heroList)
{
    XmlbIterator it;
    it.InitChild(&stats, "Talent");
    for (; it.IsValid(); it.Next())
    {
        const char* build = it.GetCurrent()->FindAttribute("build");
        if (build && !GetZoneInfoSystem().ParseZoneList(build, -1)) continue;
        record.m_attributes.AddTalentByName(record.m_name.c_str(), it.GetString("name", ""),
                                            it.GetInt("level", 0), it.GetInt("limit", 0),
                                            it.GetString("descname", ""), it.GetInt("icon", 255));
    }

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
        if (slot > 6) break;
        const char* modelBolt = node->FindAttribute("model_bolt");
        if (!modelBolt) modelBolt = node->FindAttribute("bolt_point");
        const char* bolt = node->FindAttribute("bolt");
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

    const handle_str<0> name0(record.m_name.c_str());
    it.InitChild(&stats, "Multipart");
    for (; it.IsValid(); it.Next())
        record.m_uMultipartHandle = GetMultipartManager().ParseDefinition(it.GetCurrent(), name0, heroList);

    const handle_str<3> name3(record.m_name.c_str());
    it.InitChild(&stats, "pattern");
    for (; it.IsValid(); it.Next())
    {
        const uint32_t pattern = GetPatternManager().ParsePattern(it.GetCurrent(), name3);
        if (record.m_pStats) record.m_pStats->SetAiPattern(pattern);
    }

    it.InitChild(&stats, "Race");
    for (; it.IsValid(); it.Next())
        ApplyRace(record, it.GetString("name", ""));
}
