// Powerups that take control of the actor that carries them: "stunned" holds it in its
// stun node for the powerup's life scaled by its stun defence, "suspend" hangs it in the
// air in a node of the source's style until a hit or the node's end, and "possession"
// keeps the link between a possessing and a possessed actor until either side breaks it.
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CActor;

class CPUStunned : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassStunned;

    CPUStunned();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    bool CanApplyTo(uint32_t target) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }
};

class CPUSuspend : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassSuspend;
    static constexpr float kHoverRise = 36.0f, kHoverBand = 36.0f, kHoverSpeed = 50.0f;

    CPUSuspend();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    float GetMinSuspendTime() const { return m_fMinTime; }
    handle_str<3> GetCombatNodeName() const { return m_combatNode; }
    uint8_t GetEndVictimTag() const { return m_uEndVictimTag; }

  private:
    float m_fMinTime = 0.0f;
    handle_str<3> m_combatNode;
    uint8_t m_uEndVictimTag = 0;
};

class CPUPossession : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassPossession;

    CPUPossession();
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef& attached) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    // Ends the link when it still holds, then plays the custom effects of index 1.
    void Release(const TAttachedRef& attached, CActor* carrier);
};
