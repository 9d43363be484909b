// Powerups that own a second definition (the secondary, read from their child "powerup"
// element) and put it on or take it off their carrier: the base CPUSecondaryPowerup,
// "vulnerable_while_attacking" (on while the carrier's moves play, off in pain or in the
// detach move) and "weapon_powerup" (on while the carrier holds a weapon).
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CGameEntity;

// The ownership of one secondary: made while the owner's block loads or inherits, given
// back when the owner is cleared. Each owner holds a secondary of its own.
class CSecondaryHolder
{
  public:
    TPowerupRef Get() const { return m_secondary; }
    // The first child "powerup" element made into the secondary (of its "class").
    void Parse(const XmlbNode* element, const char* inheritFrom, int32_t extra);
    // A fresh secondary of the class of the other's, filled from it; kept when one is held.
    void CopyFrom(const TPowerupRef& other);
    void Precache(int32_t category);
    void Release();
    // Posts the secondary's attachment to the entity with no source, no node, no delay.
    void Attach(CGameEntity* entity) const;
    // Takes every copy of the secondary off the entity, each 0.01 s later.
    void Remove(CGameEntity* entity) const;

  private:
    TPowerupRef m_secondary;
};

// What every owner of a secondary does with it: read it from the child element, precache
// it first and give it back when cleared. Owners differ only in how they inherit.
class CSecondaryOwner : public CPowerup
{
  public:
    TPowerupRef GetSecondaryPowerup() override { return m_secondary.Get(); }
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    void Precache(int32_t category) override;
    void ClearAll() override;

  protected:
    CSecondaryHolder m_secondary;
};

class CPUSecondaryPowerup : public CSecondaryOwner
{
  public:
    static constexpr int32_t kClassId = kClassSecondary;

    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CSecondaryOwner::CastTo(id); }

    // The secondary put on the entity (null: the carrier of the attached powerup).
    void AttachSecondary(const TAttachedRef& attached, CGameEntity* entity);
    void RemoveSecondary(const TAttachedRef& attached);
};

class CPUVulnerableWhileAttacking : public CPUSecondaryPowerup
{
  public:
    static constexpr int32_t kClassId = kClassVulnerableWhileAttacking;

    CPUVulnerableWhileAttacking() { EnableTrigger(kPowerupThink); }
    void Update(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSecondaryPowerup::CastTo(id); }

  private:
    handle_str<0> m_detachNode;
};

// Not a CPUSecondaryPowerup: it answers only for its own class.
class CPUWeaponPowerup : public CSecondaryOwner
{
  public:
    static constexpr int32_t kClassId = kClassWeaponPowerup;

    CPUWeaponPowerup();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnChangeWeapon(const TAttachedRef& attached) override;
    // An heir gets a secondary of its own, filled from the source's.
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CSecondaryOwner::CastTo(id); }

  private:
    void Attach(const TAttachedRef& attached);
    void Remove(const TAttachedRef& attached);
};
