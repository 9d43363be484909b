// The weapon table: at most 20 weapon definitions loaded by name from "data/weapons/",
// each with two firing modes, addressed by handles of slot and generation; reading the
// files' keys, precaching a weapon's assets for a zone and firing its modes.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "quib/map.h"
#include "quib/string.h"

class CEntity;
class XmlbNode;

// What the firing combat event hands to a weapon: its attack data (optional), an arc
// override (1.0 means none) and a flag byte whose bit 0 goes to the melee attacks.
struct SWeaponAttackData
{
    float fDamage = 0.0f;
    int16_t sKnockback = 0;
    uint32_t uDamageType = kDmgPhysical;
    uint32_t uFlags = 0;
    uint32_t iAttackId = 0;
    uint32_t iAttackType = 1;
    uint8_t uSmall = 0;
    // The node event the victim's hit fires (0: none), with the node and style it is in.
    uint8_t uVictimEventTag = 0;
    uint32_t hNodeName = 0;
    uint32_t hStyleName = 0;
};
struct SWeaponFireContext
{
    const SWeaponAttackData* pAttack = nullptr;
    float fArcOverride = 1.0f;
    uint8_t uFlags = 0;
};

enum EWeaponModeType : int32_t
{
    kWeaponBullet = 0,
    kWeaponFlame = 1,
    kWeaponProjectile = 2,
    kWeaponBeam = 3,
    kWeaponMelee = 4,
};

class IWeaponMode
{
  public:
    virtual ~IWeaponMode() = default;
    virtual int32_t GetType() const = 0;
    virtual float GetRecoilTime() const = 0;
    virtual float GetWarmUpTime() const = 0;
    virtual float GetTraceTime() const = 0;
    virtual float GetBurstTime() const = 0;
    virtual float GetRange() const = 0;
    virtual float GetAccuracy() const = 0;
    // The damage range for the actor's record (references give 0 and 0 without one).
    virtual int32_t GetDamage(CEntity* actor, int32_t* maximum) const = 0;
    virtual uint32_t GetDamageMods() const = 0;
    virtual uint32_t GetDamageType() const = 0;
    virtual bool IsChargeable() const = 0;
    virtual bool IsContinuousBeam() const = 0;
    virtual bool IsRapidFire() const = 0;
    virtual int32_t GetChargeSoundId() const = 0;
    virtual float GetProjectileSpeed() const = 0;
    virtual void OnFireAt(CEntity*, int32_t, const SVec3&, const SVec3&) {}
    // Fires the mode; the recoil time.
    virtual float Fire(CEntity* entity, const SVec3& origin, const SVec3& aim, const SVec3& forward,
                       const SWeaponFireContext* context) = 0;
    virtual bool Precache(uint32_t category) = 0;
    virtual bool Release() { return true; }
};

class CWeaponMode final : public IWeaponMode
{
  public:
    int32_t GetType() const override { return m_iType; }
    float GetRecoilTime() const override { return m_fRecoilTime; }
    float GetWarmUpTime() const override { return m_fWarmUpTime; }
    float GetTraceTime() const override { return m_fTraceTime; }
    float GetBurstTime() const override { return m_fBurstTime; }
    float GetRange() const override { return float(m_sRange); }
    float GetAccuracy() const override { return m_fAccuracy; }
    int32_t GetDamage(CEntity* actor, int32_t* maximum) const override;
    uint32_t GetDamageMods() const override { return m_uDamageMods; }
    uint32_t GetDamageType() const override { return m_uDamageType; }
    bool IsChargeable() const override { return m_uFlags & kChargeable; }
    bool IsContinuousBeam() const override { return m_uFlags & kContinuousBeam; }
    bool IsRapidFire() const override { return m_uFlags & kRapidFire; }
    int32_t GetChargeSoundId() const override { return m_iChargeSound; }
    float GetProjectileSpeed() const override { return m_fProjectileSpeed; }
    float Fire(CEntity* entity, const SVec3& origin, const SVec3& aim, const SVec3& forward,
               const SWeaponFireContext* context) override;
    bool Precache(uint32_t category) override;
    uint8_t GetCount() const { return m_uCount; }
    float GetSpread() const { return m_fSpread; }

    // Stores one key's value; false for a name that is no mode key.
    bool ReadKey(const char* name, const char* value);
    // The ranges as stored: the first number (or 0x8000 + a talent value id) in the low
    // 16 bits, the second in the high 16 bits.
    uint32_t GetDamageRange() const { return m_uDamage; }
    uint32_t GetKnockbackRange() const { return m_uKnockback; }
    float GetHeroDamageScale() const { return m_fHeroDamageScale; }
    float GetArc() const { return m_fArc; }
    float GetAngle() const { return m_fAngle; }
    float GetHeight() const { return m_fHeight; }
    uint16_t GetRadius() const { return m_uRadius; }
    handle_str<3> GetProjectileEntity() const { return m_projectileEnt; }
    uint32_t GetImpactEffect() const { return m_uImpactFx; }
    uint32_t GetMuzzleEffect() const { return m_uMuzzleFx; }
    uint32_t GetMuzzleAccessoryEffect() const { return m_uMuzzleAccFx; }
    int32_t GetFireSound() const { return m_iFireSound; }
    bool HasHeroKnockback() const { return m_uFlags & kHeroKnockback; }

    static constexpr uint8_t kChargeable = 1u << 0;
    static constexpr uint8_t kContinuousBeam = 1u << 1;
    static constexpr uint8_t kRapidFire = 1u << 2;
    static constexpr uint8_t kHeroKnockback = 1u << 3;

  private:
    int32_t m_iType = kWeaponBullet;
    int32_t m_iFireSound = -1;
    int32_t m_iChargeSound = 0;
    uint32_t m_uMuzzleFx = 0;
    uint32_t m_uMuzzleAccFx = 0;
    uint32_t m_uImpactFx = 0;
    quib::string_vs<64> m_fireSound;
    quib::string_vs<64> m_chargeSound;
    quib::string_vs<64> m_muzzleFx;
    quib::string_vs<64> m_muzzleAccFx;
    quib::string_vs<64> m_impactFx;
    float m_fHeroDamageScale = 5.0f;
    uint8_t m_uCount = 1;
    float m_fProjectileSpeed = 0.0f;
    float m_fSpread = 0.0f;
    handle_str<3> m_projectileEnt;
    float m_fAccuracy = 0.0f;
    float m_fRecoilTime = 0.0f;
    float m_fWarmUpTime = 0.0f;
    float m_fTraceTime = 0.0f;
    float m_fArc = 0.0f;
    float m_fAngle = 0.0f;
    float m_fBurstTime = 1.0f;
    float m_fHeight = 0.0f;
    uint32_t m_uKnockback = 0;
    int16_t m_sRange = 0;
    uint32_t m_uDamage = 0;
    uint16_t m_uRadius = 0;
    uint32_t m_uDamageMods = 0;
    uint32_t m_uDamageType = kDmgPhysical;
    uint8_t m_uFlags = 0;
};

class IWeaponInfo
{
  public:
    virtual ~IWeaponInfo() = default;
    virtual IWeaponMode* GetMode(int32_t index) = 0;
    virtual int32_t GetModeCount() const = 0;
    virtual const char* GetModelName() const = 0;
    virtual const char* GetTextField2() const = 0;
    virtual const char* GetTextField3() const = 0;
    virtual const char* GetTextField4() const = 0;
    virtual const char* GetEntFile() const = 0;
    virtual const char* GetGrenade() const = 0;
    virtual const char* GetTextField5() const = 0;
    virtual int32_t GetActorBolt() const = 0;
    virtual int32_t GetAccessoryBolt() const = 0;
    virtual bool IsAccessoryStealable() const = 0;
    virtual bool GetFlag4() const = 0;
    virtual int32_t GetIntFieldA() const = 0;
    virtual int32_t GetAttackType() const = 0;
    virtual bool IsHeroUsable() const = 0;
    virtual const char* GetTextField6Raw() const = 0;
    virtual int32_t GetIntFieldB() const = 0;
    virtual bool GetMark() const = 0;
    virtual void SetMark(bool on) = 0;
    virtual float GetDamageBeforeBreaking() const = 0;
    // Plays the broken effect and sound 30 units ahead of the entity.
    virtual void PlayBrokenEffect(CEntity* entity) = 0;
    // Where a mode's shot starts and where it goes; false only for a missing mode.
    virtual bool ComputeFireOrigin(CEntity* entity, int32_t mode, SVec3& origin, SVec3& aim, SVec3& forward,
                                   int32_t boltSlot, const SAttackOrigin* boneOverride) = 0;
    virtual void FireAtOrigin(int32_t number, CEntity* entity, int32_t mode) = 0;
    // Fires mode i for the entity; 0.
    virtual int32_t Fire(CEntity* entity, int32_t mode, int32_t boltSlot, const SAttackOrigin* boneOverride,
                         const SWeaponFireContext* context, bool flag) = 0;
    virtual bool Precache(uint32_t category) = 0;
    virtual bool Release() = 0;
};

class CWeaponInfo final : public IWeaponInfo
{
  public:
    static constexpr int32_t kModes = 2;
    static constexpr uint8_t kPrecached = 1u << 0;
    static constexpr uint8_t kHeroUsable = 1u << 1;
    static constexpr uint8_t kMark = 1u << 2;
    static constexpr uint8_t kAccessoryStealable = 1u << 3;
    static constexpr uint8_t kDropAccessoryOnlyWhenStolen = 1u << 4;

    IWeaponMode* GetMode(int32_t index) override;
    CWeaponMode* GetWeaponMode(int32_t index)
    {
        return index >= 0 && index < m_uModeCount ? &m_aModes[index] : nullptr;
    }
    int32_t GetModeCount() const override { return m_uModeCount; }
    const char* GetModelName() const override { return m_model.c_str(); }
    const char* GetTextField2() const override { return m_accessoryModel.c_str(); }
    const char* GetTextField3() const override { return m_displayName.c_str(); }
    const char* GetTextField4() const override { return m_name.c_str(); }
    const char* GetEntFile() const override { return m_entFile.c_str(); }
    const char* GetGrenade() const override { return m_grenade.c_str(); }
    const char* GetTextField5() const override { return m_fightStyle.c_str(); }
    int32_t GetActorBolt() const override { return m_actorBolt.iBone; }
    int32_t GetAccessoryBolt() const override { return m_iAccessoryBolt; }
    bool IsAccessoryStealable() const override { return m_uFlags & kAccessoryStealable; }
    bool GetFlag4() const override { return m_uFlags & kDropAccessoryOnlyWhenStolen; }
    int32_t GetIntFieldA() const override { return m_iCategory; }
    int32_t GetAttackType() const override { return m_iAttackType; }
    bool IsHeroUsable() const override { return m_uFlags & kHeroUsable; }
    const char* GetTextField6Raw() const override
    {
        return m_stealNode.empty() ? nullptr : m_stealNode.c_str();
    }
    int32_t GetIntFieldB() const override { return m_iPrecacheCategory; }
    bool GetMark() const override { return m_uFlags & kMark; }
    void SetMark(bool on) override { SetFlag(kMark, on); }
    float GetDamageBeforeBreaking() const override { return m_fDamageBeforeBreaking; }
    void PlayBrokenEffect(CEntity* entity) override;
    bool ComputeFireOrigin(CEntity* entity, int32_t mode, SVec3& origin, SVec3& aim, SVec3& forward,
                           int32_t boltSlot, const SAttackOrigin* boneOverride) override;
    void FireAtOrigin(int32_t number, CEntity* entity, int32_t mode) override;
    int32_t Fire(CEntity* entity, int32_t mode, int32_t boltSlot, const SAttackOrigin* boneOverride,
                 const SWeaponFireContext* context, bool flag) override;
    bool Precache(uint32_t category) override;
    bool Release() override;

    bool IsPrecached() const { return m_uFlags & kPrecached; }
    handle_str<3> GetFightStyle() const { return m_fightStyle; }
    const SAttackOrigin& GetActorBoltRecord() const { return m_actorBolt; }
    int32_t GetBrokenEffect() const { return m_iBrokenFx; }
    int32_t GetBrokenSound() const { return m_iBrokenSound; }
    void SetModel(handle_str<3> model) { m_model = model; }
    // Reads the element's weapon keys, then both modes.
    void ReadKeys(const XmlbNode* element);

  private:
    void SetFlag(uint8_t bit, bool on) { m_uFlags = on ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit); }
    void ReadModeKeys(CWeaponMode& mode, const XmlbNode* element, int32_t index);

    handle_str<3> m_model;
    handle_str<3> m_accessoryModel;
    handle_str<3> m_displayName;
    handle_str<3> m_name;
    handle_str<3> m_fightStyle;
    handle_str<3> m_stealNode;
    quib::string_vs<64> m_brokenEffect;
    quib::string_vs<64> m_brokenSound;
    quib::string_vs<32> m_entFile;
    quib::string_vs<32> m_grenade;
    SAttackOrigin m_actorBolt = MakeDefaultBolt();
    int32_t m_iAccessoryBolt = -1;
    int32_t m_iCategory = 1;
    int32_t m_iAttackType = 1;
    float m_fDamageBeforeBreaking = 0.0f;
    int32_t m_iBrokenFx = 0;
    int32_t m_iBrokenSound = -1;
    uint8_t m_uModeCount = 0;
    int32_t m_iPrecacheCategory = 12;
    uint8_t m_uFlags = kHeroUsable | kAccessoryStealable;
    CWeaponMode m_aModes[kModes];

    static SAttackOrigin MakeDefaultBolt()
    {
        SAttackOrigin bolt;
        bolt.iBone = 8;
        return bolt;
    }
};

class IWeapons
{
  public:
    virtual ~IWeapons() = default;
    virtual bool Init() = 0;
    virtual void Reload() = 0;
    virtual void Clear() = 0;
    virtual CWeaponInfo* GetWeapon(int32_t handle) = 0;
    virtual int32_t FindWeaponByHandle(const handle_str<3>* name) = 0;
    virtual int32_t FindWeapon(const char* name) = 0;
    virtual int32_t LoadWeapon(handle_str<3> name, handle_str<3> model) = 0;
    virtual bool ReleaseAllPrecache() = 0;
};

class CWeapons final : public IWeapons
{
  public:
    static constexpr int32_t kCapacity = 20;
    static constexpr int32_t kMask = 31;

    CWeapons() { Init(); }
    bool Init() override;
    void Reload() override;
    void Clear() override;
    CWeaponInfo* GetWeapon(int32_t handle) override;
    int32_t FindWeaponByHandle(const handle_str<3>* name) override;
    int32_t FindWeapon(const char* name) override;
    int32_t LoadWeapon(handle_str<3> name, handle_str<3> model) override;
    bool ReleaseAllPrecache() override;
    int32_t GetCount() const { return m_names.size(); }

  private:
    void Empty();

    CWeaponInfo m_aWeapons[kCapacity];
    int32_t m_aiHandles[kCapacity] = {};
    uint32_t m_uInUse = 0;
    int32_t m_aiFree[kCapacity] = {};
    int32_t m_iFreeRead = 0;
    int32_t m_iFreeCount = 0;
    quib::map_vs<handle_str<3>, int32_t, kCapacity> m_names;
};

CWeapons& GetWeapons();

// Whether the weapon's first firing mode shoots bullets; false for no weapon (-1).
bool IsBulletWeapon(int32_t weapon);

// The path "<folder>/<name>.xmlb" of a weapon or weapon entity file; false (nothing
// written) for a name that is empty, holds "/", "\" or "..", or does not fit in size.
bool MakeWeaponFilePath(const char* folder, const char* name, char* out, int32_t size);

class CFileSetReadAhead;
// Queues for reading ahead the weapon file that LoadWeapon of the name reads: nothing for a
// weapon loaded already, a name that makes no path, or a file the data-file cache holds.
// False when nothing was queued.
bool QueueWeaponLoadReadAhead(CFileSetReadAhead& set, handle_str<3> name);

// Firing helpers, one per mode type.
void FireBullet(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin,
                const SVec3& dir);
void FireFlame(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin,
               const SVec3& dir);
void FireBeam(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin, const SVec3& dir);
void FireProjectile(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin,
                    const SVec3& dir);
// The melee attack of a mode: a cone in front of the attacking actor, or an area around it
// for a wide arc or a range of 100 or more; nothing for an attacker that is no actor.
void FireMelee(CWeaponMode& mode, SAttackInfo& attack, const SWeaponFireContext* context);

// The game's switch that turns the attack target filters off (off unless set).
bool IsWeaponFilterOff();
void SetWeaponFilterOff(bool on);
