// Powerups of moves in which one actor holds another: "button_tap_cnt" sits on a held
// victim and lets it break free by tapping a button, "carry_actor_as_weapon" sits on an
// actor that swings the actor it holds as a weapon and wears it down with its blows.
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/Powerup.h"

class CCombatNode;

// The attached class of "button_tap_cnt": the taps counted and whether the break-free
// event has fired for this attachment.
class CAPButtonTapCount : public CAttachedPowerup
{
  public:
    int32_t GetTapCount() const { return m_iTaps; }
    void SetTapCount(int32_t taps) { m_iTaps = taps; }
    bool IsFired() const { return m_bFired; }
    void SetFired(bool on) { m_bFired = on; }

  private:
    int32_t m_iTaps = 0;
    bool m_bFired = false;
};

// The attached class of "carry_actor_as_weapon": the last attack counted against the
// held actor and three bits of the held actor saved at activation.
class CAPCarryingActorAsWeapon : public CAttachedPowerup
{
  public:
    static constexpr uint8_t kSavedSmart = 1u << 0, kSavedHidden = 1u << 1, kSavedVisible = 1u << 2;
    uint32_t GetLastAttackId() const { return m_uLastAttackId; }
    void SetLastAttackId(uint32_t id) { m_uLastAttackId = id; }
    uint8_t GetSavedBits() const { return m_uSaved; }
    void SetSavedBits(uint8_t bits) { m_uSaved = bits; }

  private:
    uint32_t m_uLastAttackId = 0;
    uint8_t m_uSaved = 0;
};

class CPUButtonTapCount : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassButtonTapCount;

    CPUButtonTapCount();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef& attached) override;
    void OnControlInput(const TAttachedRef& attached, void* control) override;
    void OnCinematicStart(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    // Fires the event of the tag of the source's node combat_node for the carrier, at once
    // or 0.01 s later; the event of event_tag fires at most once per attachment.
    void RunEvent(const TAttachedRef& attached, int32_t tag, bool immediate);
    // The hold released by its holder's victim powerups: the normalize event.
    void Release(const TAttachedRef& attached);

    int32_t GetHitsNeeded() const { return m_iHitsNeeded; }
    uint32_t GetButton() const { return m_uButton; }
    int32_t GetEventTag() const { return m_iEventTag; }
    int32_t GetNormalizeEvent() const { return m_iNormalizeEvent; }

  private:
    int32_t m_iHitsNeeded = 5;
    uint32_t m_uButton = 4;
    handle_str<3> m_combatNode;
    int32_t m_iEventTag = 100;
    int32_t m_iNormalizeEvent = 100;
};

class CPUCarryActorAsWeapon : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassCarryActorAsWeapon;

    CPUCarryActorAsWeapon();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef& attached) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    // Lets go: the attachment goes 0.01 s later and the carrier leaves through its throw
    // node or its "DropActorAsWeapon" node.
    void Drop(const TAttachedRef& attached);
    // Gives the held actor back its flags, visibility and decal and puts it at the carrier.
    void Release(const TAttachedRef& attached);
    // The "throw_guy" node that the carrier's current node chains for "special5", or null.
    CCombatNode* FindThrowNode(const TAttachedRef& attached);
};
