// The weapon table and the weapon records: handles, loading by name, the weapon and mode
// keys of the weapon files, precaching for a zone and the broken effect.
#include "characters/weapons/Weapons.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/DamageTypes.h"
#include "characters/TalentValues.h"
#include "combat/nodes/CombatStyles.h"
#include "core/KeyIndex.h"
#include "core/data/Values.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/DataReadAhead.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "fx/FxManager.h"
#include "render/AttachmentBones.h"

namespace
{
constexpr uint32_t kDataPool = 4;
// Shorter than the 64-byte buffers it is used with. It counts the closing zero, so a path may have
// 59 characters, which leaves 41 for the name between "data/weapons/" and ".xmlb".
constexpr int32_t kPathLimit = 60;
constexpr float kDegreesToRadians = 0.01745329238474369f;

bool Is(const char* key, const char* name)
{
    return strcasecmp(key, name) == 0;
}
// Only the word "true", in either case, counts; "1" and "yes" are false.
bool IsTrue(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}
// Text that is no number gives 0, as does a missing value, so a mistyped number in a weapon file
// raises no error.
float Number(const char* value)
{
    return value ? float(atof(value)) : 0.0f;
}
int32_t Whole(const char* value)
{
    return value ? atoi(value) : 0;
}
// A range word: a talent value reference keeps the second number the record held.
uint32_t ReadRange(uint32_t old, const char* value)
{
    const uint32_t range = ParseTalentValueRange(value ? value : "");
    // Only the low half of a reference is taken. If the old word is 0x00140005, its upper half
    // 0x0014 survives beside the new reference; a plain range replaces the whole word.
    if (range & CTalentValues::kReferenceBit) return (range & 0xFFFFu) | (old & 0xFFFF0000u);
    return range;
}
float Angle(const char* value)
{
    return GetValues().GetByName(value ? value : "", nullptr);
}
} // namespace

bool MakeWeaponFilePath(const char* folder, const char* name, char* out, int32_t size)
{
    if (!folder || !name || !name[0] || !out || size <= 0) return false;
    // A name has to stand for a file directly inside the folder, so separators and ".." are
    // refused. In that case out is left as it was.
    if (strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return false;
    const int written = snprintf(out, size_t(size), "%s/%s.xmlb", folder, name);
    // snprintf returns the length it wanted to write, so a result equal to the size already means
    // a cut path. The text is emptied so that no half path can be used.
    if (written < 0 || written >= size)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

// ---- modes

int32_t CWeaponMode::GetDamage(CEntity* actor, int32_t* maximum) const
{
    CActor* fighter = AsActor(actor);
    int32_t second = 0;
    const int32_t first =
        ResolveTalentValueInt(m_uDamage, fighter ? fighter->GetStatRecord() : nullptr, 0.0f, &second);
    // The maximum is optional. Both ends are cut to 16 bits in the same way as in
    // CWeaponMode::Fire, so the figures shown agree with those a shot uses.
    if (maximum) *maximum = int32_t(int16_t(second));
    return int32_t(int16_t(first));
}

namespace
{
// One value per mode key. A new key needs a value here, a row in kModeKeys and a case in ReadKey.
enum class EModeKey : uint8_t
{
    Type,
    FireSound,
    ChargeSound,
    MuzzleFx,
    MuzzleAccFx,
    ImpactFx,
    HeroDamageScale,
    Count,
    ProjectileSpeed,
    Spread,
    ProjectileEnt,
    Accuracy,
    RecoilTime,
    WarmUpTime,
    TraceTime,
    Arc,
    Angle,
    BurstTime,
    Height,
    Knockback,
    Range,
    Damage,
    Radius,
    DamageMod,
    DamageType,
    Chargeable,
    ContinuousBeam,
    RapidFire,
    HeroKnockback,
};

struct SModeKeyRow
{
    const char* m_pszKey;
    EModeKey m_key;
};

// Each row carries its own enum value and the switch uses that value, so the order of the rows is
// free and need not follow the enum.
constexpr SModeKeyRow kModeKeys[] = {
    {"type", EModeKey::Type},
    {"firesound", EModeKey::FireSound},
    {"chargesound", EModeKey::ChargeSound},
    {"muzzlefx", EModeKey::MuzzleFx},
    {"muzzleaccfx", EModeKey::MuzzleAccFx},
    {"impactfx", EModeKey::ImpactFx},
    {"hero_dmgscale", EModeKey::HeroDamageScale},
    {"count", EModeKey::Count},
    {"projectilespeed", EModeKey::ProjectileSpeed},
    {"spread", EModeKey::Spread},
    {"projectileent", EModeKey::ProjectileEnt},
    {"accuracy", EModeKey::Accuracy},
    {"recoiltime", EModeKey::RecoilTime},
    {"warmuptime", EModeKey::WarmUpTime},
    {"tracetime", EModeKey::TraceTime},
    {"arc", EModeKey::Arc},
    {"angle", EModeKey::Angle},
    {"bursttime", EModeKey::BurstTime},
    {"height", EModeKey::Height},
    {"knockback", EModeKey::Knockback},
    {"range", EModeKey::Range},
    {"damage", EModeKey::Damage},
    {"radius", EModeKey::Radius},
    {"damagemod", EModeKey::DamageMod},
    {"damagetype", EModeKey::DamageType},
    {"chargeable", EModeKey::Chargeable},
    {"continuousbeam", EModeKey::ContinuousBeam},
    {"rapidfire", EModeKey::RapidFire},
    {"hero_knockback", EModeKey::HeroKnockback},
};
} // namespace

bool CWeaponMode::ReadKey(const char* name, const char* value)
{
    // The keys found at once, without regard to case.
    static const CKeyIndex s_index =
        IndexTableRows(kModeKeys, [](const SModeKeyRow& row) { return row.m_pszKey; });
    const int32_t row = name ? s_index.Find(name) : -1;
    // An unknown name gives false and changes nothing. ReadModeKeys depends on this, because it
    // offers the weapon's own keys here too.
    if (row < 0) return false;
    uint8_t bit = 0;
    switch (kModeKeys[row].m_key)
    {
    case EModeKey::Type:
    {
        // The position in this list becomes the type that CWeaponMode::Fire compares with the
        // kWeapon constants, so the order must match theirs. An unknown word leaves the type
        // unchanged.
        static const char* const kTypes[] = {"bullet", "flame", "projectile", "beam", "melee"};
        for (int32_t i = 0; i < 5; ++i)
            if (value && Is(value, kTypes[i])) m_iType = i;
        break;
    }
    case EModeKey::FireSound:
        // The text keys take the value as it comes; ReadModeKeys turns a missing value into an
        // empty string first, so no null arrives from there.
        m_fireSound = value;
        break;
    case EModeKey::ChargeSound:
        m_chargeSound = value;
        break;
    case EModeKey::MuzzleFx:
        m_muzzleFx = value;
        break;
    case EModeKey::MuzzleAccFx:
        m_muzzleAccFx = value;
        break;
    case EModeKey::ImpactFx:
        m_impactFx = value;
        break;
    case EModeKey::HeroDamageScale:
        m_fHeroDamageScale = Number(value);
        break;
    case EModeKey::Count:
        // Kept in one byte, so values run from 0 to 255 and a larger one wraps: 300 becomes 44.
        m_uCount = uint8_t(Whole(value));
        break;
    case EModeKey::ProjectileSpeed:
        m_fProjectileSpeed = Number(value);
        break;
    case EModeKey::Spread:
        m_fSpread = Number(value);
        break;
    case EModeKey::ProjectileEnt:
        m_projectileEnt.Assign(value);
        break;
    case EModeKey::Accuracy:
        // Files give degrees and the mode keeps radians: 5 becomes about 0.087, the half-width of
        // the scatter that ComputeFireOrigin draws from.
        m_fAccuracy = Number(value) * kDegreesToRadians;
        break;
    case EModeKey::RecoilTime:
        m_fRecoilTime = Number(value);
        break;
    case EModeKey::WarmUpTime:
        m_fWarmUpTime = Number(value);
        break;
    case EModeKey::TraceTime:
        m_fTraceTime = Number(value);
        break;
    case EModeKey::Arc:
        // Kept as a cosine: an angle of 60 gives 0.5 and one of 90 gives about 0, so wider arcs
        // have smaller values. FireMelee's limit is written in the same terms.
        m_fArc = std::cos(Angle(value) * kDegreesToRadians);
        break;
    case EModeKey::Angle:
        // The sign is turned as well as the unit, so 30 in the file is kept as about -0.524.
        m_fAngle = -(Angle(value) * kDegreesToRadians);
        break;
    case EModeKey::BurstTime:
        m_fBurstTime = Number(value);
        break;
    case EModeKey::Height:
        m_fHeight = Number(value);
        break;
    case EModeKey::Knockback:
        m_uKnockback = ReadRange(m_uKnockback, value);
        break;
    case EModeKey::Range:
        m_sRange = int16_t(Whole(value));
        break;
    case EModeKey::Damage:
        m_uDamage = ReadRange(m_uDamage, value);
        break;
    case EModeKey::Radius:
        m_uRadius = uint16_t(Whole(value));
        break;
    case EModeKey::DamageMod:
        m_uDamageMods = ParseDamageModifiers(value);
        break;
    case EModeKey::DamageType:
        m_uDamageType = ParseDamageType(value);
        break;
    case EModeKey::Chargeable:
        bit = kChargeable;
        break;
    case EModeKey::ContinuousBeam:
        bit = kContinuousBeam;
        break;
    case EModeKey::RapidFire:
        bit = kRapidFire;
        break;
    case EModeKey::HeroKnockback:
        bit = kHeroKnockback;
        break;
    }
    // A flag key can clear as well as set, since a value other than "true" removes the bit. This
    // lets a second mode switch off a flag that it took over from the first.
    if (bit) m_uFlags = IsTrue(value) ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit);
    return true;
}

bool CWeaponMode::Precache(uint32_t category)
{
    IFxManager* fx = GetFxManager();
    // Names become ids here, and firing uses only the ids. Empty names give 0 for an effect and -1
    // for a sound, the values that PlayAt and Fire test before they play anything.
    m_uMuzzleFx = m_muzzleFx.empty() ? 0 : fx->GetEffectId(m_muzzleFx.c_str(), category);
    m_uMuzzleAccFx = m_muzzleAccFx.empty() ? 0 : fx->GetEffectId(m_muzzleAccFx.c_str(), category);
    m_uImpactFx = m_impactFx.empty() ? 0 : fx->GetEffectId(m_impactFx.c_str(), category);
    ISoundSystem* sound = GetSoundSystem();
    m_iFireSound = m_fireSound.empty() ? -1 : sound->GetSoundId(m_fireSound.c_str(), 0, 0);
    m_iChargeSound = m_chargeSound.empty() ? -1 : sound->GetSoundId(m_chargeSound.c_str(), 0, 0);
    return true;
}

// ---- weapons

IWeaponMode* CWeaponInfo::GetMode(int32_t index)
{
    return GetWeaponMode(index);
}

namespace
{
enum class EWeaponKey : uint8_t
{
    Model,
    AccessoryModel,
    DisplayName,
    Name,
    FightStyle,
    StealNode,
    BrokenEffect,
    BrokenSound,
    EntFile,
    Grenade,
    ActorBolt,
    AccessoryBolt,
    Category,
    AttackType,
    DamageBeforeBreaking,
    HeroUsable,
    AccessoryStealable,
    DropAccessoryOnlyWhenStolen,
};

struct SWeaponKeyRow
{
    const char* m_pszKey;
    EWeaponKey m_key;
};

// Looked up by key in the same way as the mode keys. A weapon and its modes share one element, so
// a name ending in a digit is left to the modes.
constexpr SWeaponKeyRow kWeaponKeys[] = {
    {"model", EWeaponKey::Model},
    {"accessorymodel", EWeaponKey::AccessoryModel},
    {"displayname", EWeaponKey::DisplayName},
    {"name", EWeaponKey::Name},
    {"fightstyle", EWeaponKey::FightStyle},
    {"steal_node", EWeaponKey::StealNode},
    {"broken_effect", EWeaponKey::BrokenEffect},
    {"broken_sound", EWeaponKey::BrokenSound},
    {"entfile", EWeaponKey::EntFile},
    {"grenade", EWeaponKey::Grenade},
    {"actorbolt", EWeaponKey::ActorBolt},
    {"accessorybolt", EWeaponKey::AccessoryBolt},
    {"category", EWeaponKey::Category},
    {"attacktype", EWeaponKey::AttackType},
    {"damageBeforeBreaking", EWeaponKey::DamageBeforeBreaking},
    {"hero_usable", EWeaponKey::HeroUsable},
    {"accessory_stealable", EWeaponKey::AccessoryStealable},
    {"drop_accessory_only_when_stolen", EWeaponKey::DropAccessoryOnlyWhenStolen},
};
} // namespace

namespace
{
// The weapon's fight style is kept as the style table keys it, by its path: a bare name
// ("ashblade") stands for the style of that name in "data/fightstyles/", so that the
// precache, the holder's style layer and a pickup's interaction all find the same style.
void AssignFightStyleKey(handle_str<3>& key, const char* value)
{
    // An empty value is kept empty, because Precache takes an empty key to mean that there is no
    // style to load; with the folder put before it the key would no longer be empty. A value with
    // a slash is already a path.
    if (!*value || strchr(value, '/'))
    {
        key.Assign(value);
        return;
    }
    char path[64];
    snprintf(path, sizeof(path), "data/fightstyles/%s", value);
    key.Assign(path);
}
} // namespace

void CWeaponInfo::ReadKeys(const XmlbNode* element)
{
    // The weapon keys found at once, without regard to case; every key but "actorbolt" is
    // offered to the attack bone keys first.
    static const CKeyIndex s_index =
        IndexTableRows(kWeaponKeys, [](const SWeaponKeyRow& row) { return row.m_pszKey; });
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
    {
        const char* key = attributes[i].m_pszName;
        const char* value = attributes[i].m_pszValue ? attributes[i].m_pszValue : "";
        if (!key) continue;
        const int32_t row = s_index.Find(key);
        const bool actorBolt = row >= 0 && kWeaponKeys[row].m_key == EWeaponKey::ActorBolt;
        // Attack bone keys may have no row in the weapon table, so they are tried before the row
        // is tested; the other way round they would be skipped as unknown.
        if (!actorBolt && ParseAttackBoneKey(m_actorBolt, key, value)) continue;
        if (row < 0) continue;
        switch (kWeaponKeys[row].m_key)
        {
        case EWeaponKey::Model:
            m_model.Assign(value);
            break;
        case EWeaponKey::AccessoryModel:
            m_accessoryModel.Assign(value);
            break;
        case EWeaponKey::DisplayName:
            m_displayName.Assign(value);
            break;
        case EWeaponKey::Name:
            m_name.Assign(value);
            break;
        case EWeaponKey::FightStyle:
            AssignFightStyleKey(m_fightStyle, value);
            break;
        case EWeaponKey::StealNode:
            m_stealNode.Assign(value);
            break;
        case EWeaponKey::BrokenEffect:
            m_brokenEffect = value;
            break;
        case EWeaponKey::BrokenSound:
            m_brokenSound = value;
            break;
        case EWeaponKey::EntFile:
            m_entFile = value;
            break;
        case EWeaponKey::Grenade:
            m_grenade = value;
            break;
        case EWeaponKey::ActorBolt:
        {
            bool found = false;
            const uint32_t bone = GetBoneIndex(value, &found);
            // A known bone changes only the bone index and keeps offsets or flags that earlier
            // attributes set. An unknown one resets the whole bolt, so the order of the attributes
            // matters.
            if (found)
                m_actorBolt.iBone = int32_t(bone);
            else
            {
                m_actorBolt = SAttackOrigin{};
                m_actorBolt.iBone = -1;
            }
            break;
        }
        case EWeaponKey::AccessoryBolt:
            m_iAccessoryBolt = int32_t(GetBoneIndex(value, nullptr));
            break;
        case EWeaponKey::Category:
            // Another word leaves the category as it was.
            if (Is(value, "gun")) m_iCategory = 1;
            if (Is(value, "melee")) m_iCategory = 2;
            break;
        case EWeaponKey::AttackType:
            m_iAttackType = int32_t(ParseAttackType(value));
            break;
        case EWeaponKey::DamageBeforeBreaking:
            m_fDamageBeforeBreaking = Number(value);
            break;
        case EWeaponKey::HeroUsable:
            SetFlag(kHeroUsable, IsTrue(value));
            break;
        case EWeaponKey::AccessoryStealable:
            SetFlag(kAccessoryStealable, IsTrue(value));
            break;
        case EWeaponKey::DropAccessoryOnlyWhenStolen:
            SetFlag(kDropAccessoryOnlyWhenStolen, IsTrue(value));
            break;
        }
    }
    // The modes are read after the weapon's keys and from the same attributes. The count then
    // tells Precache and Release how many modes to walk.
    m_uModeCount = 0;
    for (int32_t i = 0; i < kModes; ++i)
    {
        ReadModeKeys(m_aModes[i], element, i);
        ++m_uModeCount;
    }
}

void CWeaponInfo::ReadModeKeys(CWeaponMode& mode, const XmlbNode* element, int32_t index)
{
    // A higher mode first takes the keys of the lower ones as its defaults and then reads its own
    // over them. With range="600" and range2="900" the first mode gets 600, and the second reads
    // 600 and then 900.
    for (int32_t lower = index - 1; lower >= 0; --lower)
        ReadModeKeys(mode, element, lower);
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
    {
        const char* key = attributes[i].m_pszName;
        if (!key) continue;
        // Mode attribute names are read into a 32-byte copy: a longer name is no key.
        const size_t length = strlen(key);
        // 31 characters and the closing zero fill the copy exactly.
        if (length == 0 || length > 31) continue;
        char name[32];
        memcpy(name, key, length + 1);
        const char last = name[length - 1];
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // above 127 can have.
        if (isdigit(static_cast<unsigned char>(last)))
        {
            name[length - 1] = 0;
            // The digit is cut off before the lookup, so "range2" is found as "range". Keys ending
            // in 1 belong to the first mode and those ending in 2 to the second.
            if ((last == '1' && index != 0) || (last == '2' && index != 1)) continue;
        }
        else if (index != 0)
            continue;
        // Names without a digit reach this point only for index 0; the second mode gets them
        // through the recursion above.
        mode.ReadKey(name, attributes[i].m_pszValue ? attributes[i].m_pszValue : "");
    }
}

bool CWeaponInfo::Precache(uint32_t category)
{
    // A weapon shared by several holders does the work once; later calls return at once until
    // Release clears the flag.
    if (IsPrecached()) return true;
    m_iPrecacheCategory = int32_t(category);
    char path[64];
    if (!m_entFile.empty() &&
        MakeWeaponFilePath("data/entities", m_entFile.c_str(), path, int32_t(sizeof(path))))
    {
        XmlbDocument document;
        // A definition file that does not load is passed over and the rest of the weapon is still
        // prepared, so the method returns true in that case too.
        if (document.Load(path, true, kDataPool, true))
        {
            if (const XmlbNode* root = document.GetRootNode())
                GetEntityDefinitions()->LoadDocument(document, root, category, false, 0, nullptr);
            // Released only after LoadDocument has finished, since the root node belongs to the
            // document.
            document.Release();
        }
    }
    for (int32_t i = 0; i < m_uModeCount; ++i)
        m_aModes[i].Precache(category);
    if (!m_fightStyle.empty())
    {
        // The key was stored as a full path by AssignFightStyleKey, and the same key is used for
        // the load here.
        if (CFightStyle* loaded = GetCombatStyles().LoadStyle(category, m_fightStyle.c_str(), 0))
            loaded->SetTalentIcons(0);
    }
    m_iBrokenFx =
        m_brokenEffect.empty() ? 0 : int32_t(GetFxManager()->GetEffectId(m_brokenEffect.c_str(), category));
    m_iBrokenSound = m_brokenSound.empty() ? -1 : GetSoundSystem()->GetSoundId(m_brokenSound.c_str(), 0, 0);
    SetFlag(kPrecached, true);
    return true;
}

bool CWeaponInfo::Release()
{
    for (int32_t i = 0; i < m_uModeCount; ++i)
        m_aModes[i].Release();
    // With the flag cleared, the next Precache resolves the names again, possibly for another
    // category.
    SetFlag(kPrecached, false);
    return true;
}

// Uses the ids that Precache stored. The effect and the sound are placed 30 units ahead of the
// entity: one at x = 100 facing along +x plays them at x = 130. Either of the two can be absent
// without stopping the other.
void CWeaponInfo::PlayBrokenEffect(CEntity* entity)
{
    if (!entity) return;
    const SVec3 forward = AnglesToDirection(entity->GetAngles());
    const SVec3 origin = entity->GetOrigin();
    const SVec3 at = {origin.x + 30.0f * forward.x, origin.y + 30.0f * forward.y,
                      origin.z + 30.0f * forward.z};
    if (m_iBrokenFx != 0)
        entity->PlayEffect(uint32_t(m_iBrokenFx), 0, nullptr, &at, &forward, 0, nullptr, nullptr, -1, nullptr,
                           0.0f, 1.0f);
    if (m_iBrokenSound != -1) GetSoundSystem()->Play3D(m_iBrokenSound, at, 1.0f, 0.0f, 1300.0f, 150.0f);
}

// ---- the table

CWeapons& GetWeapons()
{
    // Built on the first call, so other code can ask for the table without depending on the order
    // in which globals are set up.
    static CWeapons s_weapons;
    return s_weapons;
}

void CWeapons::Empty()
{
    // Forgets the names and frees the slots but leaves the records as they are; LoadWeapon
    // rebuilds a record when it takes the slot again.
    m_names.clear();
    m_uInUse = 0;
    m_iFreeRead = 0;
    m_iFreeCount = kCapacity;
    for (int32_t i = 0; i < kCapacity; ++i)
    {
        m_aiFree[i] = i;
        // Each slot's handle moves on by one step above the mask, so handles given out earlier no
        // longer match. With a mask of 31, slot 3 would go 35, 67, 99. The sum is made in 64 bits
        // so that passing INT32_MAX can be seen, and the slot then starts again at its first
        // value.
        const int64_t next = int64_t(m_aiHandles[i]) + (kMask + 1);
        m_aiHandles[i] = (m_aiHandles[i] < kMask + 1 || next > INT32_MAX) ? (kMask + 1) + i : int32_t(next);
    }
}

bool CWeapons::Init()
{
    Empty();
    return true;
}

void CWeapons::Clear()
{
    // The order matters: ReleaseAllPrecache finds the weapons through m_names, which Empty clears.
    ReleaseAllPrecache();
    Empty();
}

void CWeapons::Reload()
{
    Clear();
    Init();
}

CWeaponInfo* CWeapons::GetWeapon(int32_t handle)
{
    // Turns away -1, the answer of a failed search, as well as 0, so the result of FindWeapon can
    // be passed in untested.
    if (handle < 1) return nullptr;
    const int32_t index = handle & kMask;
    // The low bits choose the slot and the whole handle must match it, which turns away handles
    // from before the last Empty. The in-use word has one bit per slot, so the capacity must not
    // exceed its width.
    if (index >= kCapacity || m_aiHandles[index] != handle || !(m_uInUse & (1u << index))) return nullptr;
    return &m_aWeapons[index];
}

int32_t CWeapons::FindWeaponByHandle(const handle_str<3>* name)
{
    return name ? FindWeapon(name->c_str()) : -1;
}

int32_t CWeapons::FindWeapon(const char* name)
{
    const handle_str<3> key(name);
    if (key.empty()) return -1;
    const uint32_t at = m_names.find(key);
    if (at == quib::null_index) return -1;
    const int32_t handle = m_names.value(at);
    // The stored handle is checked against the table once more, so a caller gets either a handle
    // that GetWeapon accepts or -1.
    return GetWeapon(handle) ? handle : -1;
}

bool QueueWeaponLoadReadAhead(CFileSetReadAhead& set, handle_str<3> name)
{
    // Returns false for a weapon that is already loaded, since no file has to be read. The folder,
    // limit and pool are those of LoadWeapon, so the queued document is the one it asks for later.
    if (GetWeapons().FindWeaponByHandle(&name) != -1) return false;
    char path[64];
    return MakeWeaponFilePath("data/weapons", name.c_str(), path, kPathLimit) &&
           QueueCachedDocumentReadAhead(set, path, kDataPool);
}

int32_t CWeapons::LoadWeapon(handle_str<3> name, handle_str<3> model)
{
    const int32_t known = FindWeaponByHandle(&name);
    // A loaded weapon is returned as it is, and the model argument has no effect on it.
    if (known != -1) return known;
    char path[64];
    if (!MakeWeaponFilePath("data/weapons", name.c_str(), path, kPathLimit)) return -1;
    XmlbDocument document;
    if (!document.Load(path, true, kDataPool, true)) return -1;
    const XmlbNode* root = document.GetRoot("weapon_def");
    const XmlbNode* element = root ? root->FindChild("weapon") : nullptr;
    const char* own = element ? element->FindAttribute("name") : nullptr;
    if (own && own[0])
    {
        const handle_str<3> ownName(own);
        // The file's own name must be new, and there must be room in the name table and a free
        // slot. Otherwise nothing is added and the search at the end decides the result.
        if (m_names.find(ownName) == quib::null_index && m_names.size() < kCapacity && m_iFreeCount > 0)
        {
            // Free slots are taken from the front of a ring: after Empty the first weapon gets
            // slot 0 and the next slot 1. The read position wraps at the capacity.
            const int32_t index = m_aiFree[m_iFreeRead];
            m_iFreeRead = (m_iFreeRead + 1) % kCapacity;
            --m_iFreeCount;
            m_uInUse |= 1u << index;
            CWeaponInfo& weapon = m_aWeapons[index];
            // The record is destroyed and built anew in place, so keys missing from this file have
            // their defaults and not the values of the slot's former weapon.
            weapon.~CWeaponInfo();
            new (&weapon) CWeaponInfo();
            m_names.insert(ownName, m_aiHandles[index]);
            weapon.ReadKeys(element);
            // Set after the keys have been read, so the caller's model replaces the one from the
            // file; an empty argument keeps the file's.
            if (!model.empty()) weapon.SetModel(model);
        }
    }
    // The element and the name found in it point into the document, so it is released only after
    // the last use of both.
    document.Release();
    // The weapon is entered under the name inside its file, while this search uses the requested
    // name. If the two do not match, the answer is -1.
    return FindWeaponByHandle(&name);
}

bool CWeapons::ReleaseAllPrecache()
{
    bool all = true;
    for (uint32_t at = m_names.begin(); at != quib::null_index; at = m_names.next(at))
        if (CWeaponInfo* weapon = GetWeapon(m_names.value(at))) all = weapon->Release() && all;
    return all;
}

bool IsBulletWeapon(int32_t weapon)
{
    CWeaponInfo* info = weapon >= 0 ? GetWeapons().GetWeapon(weapon) : nullptr;
    // Only the first mode decides, so a weapon whose second mode alone fires bullets is not one.
    // An unknown handle gives false.
    IWeaponMode* mode = info ? info->GetMode(0) : nullptr;
    return mode && mode->GetType() == kWeaponBullet;
}
