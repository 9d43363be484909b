// Powerup scopes: a set of requirements on an attack record (its types, node, talent,
// powers, criticals, finishers, angle, distance) and on its victim (race, character,
// states, carried affecters); the scope passes when every requirement that was set does.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

// Holds a set of requirements read from key and value text and answers whether an attack record
// and its victim meet them. A scope starts neutral, takes its pairs one at a time through
// ParseKey, and is then asked through Applies, which joins the single tests. Each test passes
// while its own requirement is unset, and the kEmpty flag lets Applies pass without reading the
// record. Copying and comparing go through the getters of the interface, so a new requirement
// needs a getter and a place in Reset and CopyFrom as well as in ParseKey and Applies.
struct SAttackInfo;

// The view of a scope that the pool references and other scopes use. The angle, distance and
// victim state tests are not part of it; they are reached through Applies.
class IPowerupScope
{
  public:
    virtual ~IPowerupScope() = default;
    virtual void Reset() = 0;
    virtual bool Equals(IPowerupScope& other) = 0;
    // True means the key was recognised, even when its value was refused and the scope stayed as
    // it was.
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual bool TestTalent(const SAttackInfo& attack) = 0;
    virtual bool TestDamageType(const SAttackInfo& attack) = 0;
    virtual bool TestAttackType(const SAttackInfo& attack) = 0;
    // True for an empty scope; otherwise every test must pass (a null record fails every
    // set requirement that reads it).
    virtual bool Applies(const SAttackInfo* attack) = 0;
    virtual bool TestNode(const SAttackInfo& attack) = 0;
    virtual bool TestRace(const SAttackInfo& attack) = 0;
    virtual bool TestCharacter(const SAttackInfo& attack) = 0;
    virtual bool TestBlocking(const SAttackInfo& attack) = 0;
    virtual bool TestPowers(const SAttackInfo& attack) = 0;
    virtual bool TestCriticals(const SAttackInfo& attack) = 0;
    virtual bool TestFinishers(const SAttackInfo& attack) = 0;
    virtual bool TestNonPowers(const SAttackInfo& attack) = 0;
    // Takes the victim's handle instead of the record; handle 0 fails once an attribute is set.
    virtual bool TestAffecter(uint32_t victim) = 0;
    virtual handle_str<3> GetCharacter() const = 0;
    virtual uint16_t GetRace() const = 0;
    virtual handle_str<3> GetNode() const = 0;
    virtual uint32_t GetDamageTypes() const = 0;
    virtual uint32_t GetAttackTypes() const = 0;
    // 0xffff when no talent is required.
    virtual uint16_t GetTalent() const = 0;
    // Half the angle given in the data, in radians.
    virtual float GetAttackAngle() const = 0;
    virtual float GetAttackDistance() const = 0;
    virtual int32_t GetAffecterAttribute() const = 0;
    // Negative when the attribute only has to be present.
    virtual float GetAffecterValue() const = 0;
    virtual bool IsAffecterReverse() const = 0;
    virtual bool IsPowersOnly() const = 0;
    virtual bool IsNonPowersOnly() const = 0;
    virtual bool IsFinishersOnly() const = 0;
    virtual bool IsCriticalsOnly() const = 0;
    // True until ParseKey accepts a requirement; a scope holding only refused values stays empty.
    virtual bool IsEmpty() const = 0;
    virtual bool HasCharacter() const = 0;
    virtual bool IsBlockingOnly() const = 0;
    virtual bool HasRace() const = 0;
    virtual bool HasNode() const = 0;
    virtual bool NeedsVictimStunned() const = 0;
    virtual bool NeedsVictimBleeding() const = 0;
    virtual bool NeedsVictimSlowed() const = 0;
    virtual bool NeedsVictimLying() const = 0;
    virtual bool NeedsVictimFrozen() const = 0;
    virtual bool NeedsVictimInAir() const = 0;
};

// Keeps the on/off requirements as bits of one 16-bit word and the rest as plain fields. All 16
// bits are taken, so a further flag needs a wider m_uFlags, along with the uint16_t parameters and
// casts of Has and SetFlag.
class CPowerupScope : public IPowerupScope
{
  public:
    // First flag byte.
    static constexpr uint16_t kReverse = 1u << 0, kPowersOnly = 1u << 1, kNonPowersOnly = 1u << 2,
                              kFinishersOnly = 1u << 3, kCriticalsOnly = 1u << 4, kEmpty = 1u << 5,
                              kCharacterSet = 1u << 6, kBlockingOnly = 1u << 7;
    // Second flag byte.
    static constexpr uint16_t kRaceSet = 1u << 8, kNodeSet = 1u << 9, kVictimStunned = 1u << 10,
                              kVictimBleeding = 1u << 11, kVictimSlowed = 1u << 12, kVictimLying = 1u << 13,
                              kVictimFrozen = 1u << 14, kVictimInAir = 1u << 15;

    CPowerupScope() = default;
    ~CPowerupScope() override = default;

    void Reset() override;
    bool Equals(IPowerupScope& other) override;
    // Overwrites every field and flag, so no Reset is needed before it.
    void CopyFrom(IPowerupScope& other);
    bool ParseKey(const char* key, const char* value) override;
    bool TestTalent(const SAttackInfo& attack) override;
    bool TestDamageType(const SAttackInfo& attack) override;
    bool TestAttackType(const SAttackInfo& attack) override;
    bool Applies(const SAttackInfo* attack) override;
    bool TestNode(const SAttackInfo& attack) override;
    bool TestRace(const SAttackInfo& attack) override;
    bool TestCharacter(const SAttackInfo& attack) override;
    bool TestBlocking(const SAttackInfo& attack) override;
    bool TestPowers(const SAttackInfo& attack) override;
    bool TestCriticals(const SAttackInfo& attack) override;
    bool TestFinishers(const SAttackInfo& attack) override;
    bool TestNonPowers(const SAttackInfo& attack) override;
    bool TestAffecter(uint32_t victim) override;
    // Unlike the other tests this one can fail on the kind of attack alone: a victim lying down, a
    // marked node or a popup fails any angle that was set.
    bool TestAttackAngle(const SAttackInfo& attack);
    bool TestAttackDistance(const SAttackInfo& attack);

    handle_str<3> GetCharacter() const override { return m_characterName; }
    uint16_t GetRace() const override { return m_uRace; }
    handle_str<3> GetNode() const override { return m_nodeName; }
    uint32_t GetDamageTypes() const override { return m_uDamageTypes; }
    uint32_t GetAttackTypes() const override { return m_uAttackTypes; }
    uint16_t GetTalent() const override { return m_uTalent; }
    float GetAttackAngle() const override { return m_fAttackHalfAngle; }
    float GetAttackDistance() const override { return m_fAttackDistance; }
    int32_t GetAffecterAttribute() const override { return m_iAffecterAttribute; }
    float GetAffecterValue() const override { return m_fAffecterValue; }
    bool IsAffecterReverse() const override { return Has(kReverse); }
    bool IsPowersOnly() const override { return Has(kPowersOnly); }
    bool IsNonPowersOnly() const override { return Has(kNonPowersOnly); }
    bool IsFinishersOnly() const override { return Has(kFinishersOnly); }
    bool IsCriticalsOnly() const override { return Has(kCriticalsOnly); }
    bool IsEmpty() const override { return Has(kEmpty); }
    bool HasCharacter() const override { return Has(kCharacterSet); }
    bool IsBlockingOnly() const override { return Has(kBlockingOnly); }
    bool HasRace() const override { return Has(kRaceSet); }
    bool HasNode() const override { return Has(kNodeSet); }
    bool NeedsVictimStunned() const override { return Has(kVictimStunned); }
    bool NeedsVictimBleeding() const override { return Has(kVictimBleeding); }
    bool NeedsVictimSlowed() const override { return Has(kVictimSlowed); }
    bool NeedsVictimLying() const override { return Has(kVictimLying); }
    bool NeedsVictimFrozen() const override { return Has(kVictimFrozen); }
    bool NeedsVictimInAir() const override { return Has(kVictimInAir); }
    uint16_t GetFlags() const { return m_uFlags; }

  private:
    // For a mask of several bits, one set bit is enough.
    bool Has(uint16_t flag) const { return (m_uFlags & flag) != 0; }
    // The operators widen to int, hence the casts back to 16 bits; other flags keep their state.
    void SetFlag(uint16_t flag, bool on)
    {
        m_uFlags = on ? uint16_t(m_uFlags | flag) : uint16_t(m_uFlags & ~flag);
    }
    // Checks the six victim flags together, with one lookup of the victim.
    bool TestVictimStates(const SAttackInfo& attack);

    // Meaningful only with kCharacterSet, as the node name is with kNodeSet; the tests look at the
    // flag and not at the text.
    handle_str<3> m_characterName;
    handle_str<3> m_nodeName;
    // Bit masks in which 0 accepts every type.
    uint32_t m_uDamageTypes = 0;
    uint32_t m_uAttackTypes = 0;
    // 0 is a real race, so kRaceSet tells whether one was set.
    uint16_t m_uRace = 0;
    uint16_t m_uTalent = 0xffff;
    // Radians to either side of the victim's facing; 0 switches the test off.
    float m_fAttackHalfAngle = 0.0f;
    float m_fAttackDistance = 0.0f;
    // 0 switches the affecter test off, whatever the value and the reverse flag say.
    int32_t m_iAffecterAttribute = 0;
    float m_fAffecterValue = -1.0f;
    // A new scope has no requirement and so applies to everything until a key is accepted.
    uint16_t m_uFlags = kEmpty;
};
