// The actor as the game session needs it before the actor system exists: a physical entity
// registered as "actor" with a character, a player index, an AI-control bit and an alive
// state. The full actor (moves, stats, AI) replaces the inside of this class.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/PhysicalEntity.h"

class CActor : public CPhysicalEntity
{
  public:
    static CEntityFactory<CActor, CPhysicalEntity> s_factory;

    CActor(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    // Gives the actor's brain back to the AI.
    ~CActor() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "actor"; }

    handle_str<0> GetCharacter() const { return m_character; }
    int32_t GetPlayerIndex() const { return m_iPlayerIndex; }
    void SetPlayerIndex(int32_t index) { m_iPlayerIndex = index; }
    bool IsAiControlled() const { return m_bAiControl; }
    void SetAiControlled(bool on) { m_bAiControl = on; }
    // Dead when the alive bit is clear and the health is used up.
    bool IsDead() const { return !m_bAlive && m_fHealth <= 0.0f; }
    bool IsAlive() const { return !IsDead(); }
    void Kill()
    {
        m_bAlive = false;
        m_fHealth = 0.0f;
    }
    // Enabled actors take part in the zone; a hero is enabled once it has a place.
    bool IsEnabled() const { return TestFlag(kFlagEnabled); }
    void Enable(bool on) { SetFlagBit(kFlagEnabled, on); }
    // Puts the actor at the origin with the angles and publishes the move.
    void TeleportTo(const SVec3& origin, const SVec3& angles);
    // The brain the actor took from the AI at construction; 0 when it has none.
    uint32_t GetBrain() const { return m_uBrain; }
    void SetBrain(uint32_t brain) { m_uBrain = brain; }
    // The push volume that pushed the actor last; 0 for none.
    uint32_t GetPusher() const { return m_uPusher; }
    void SetPusher(uint32_t volume) { m_uPusher = volume; }
    // Shows or hides the actor through its in-view bit. A hidden actor stays in the zone:
    // hiding is not the view's cull, which may remove an entity.
    void SetInvisible(bool visible)
    {
        m_flags.Assign(kFlagInView, visible);
        PublishFlags();
    }
    // Keeps the actor on the walkable grid (the navigation layer takes over here).
    void SnapToPathGrid() {}

    // Health, energy and the special meter as the character records store and restore them.
    // TODO(actors): the maxima follow the record's derived stats, and the setters clamp.
    float GetHealth() const { return m_fHealth; }
    void SetHealth(float value) { m_fHealth = value; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    float GetEnergy() const { return m_fEnergy; }
    void SetEnergy(float value) { m_fEnergy = value; }
    float GetMaxEnergy() const { return m_fMaxEnergy; }
    void SetMaxima(float health, float energy)
    {
        m_fMaxHealth = health;
        m_fMaxEnergy = energy;
    }
    float GetSpecialMeter() const { return m_fSpecial; }
    void SetSpecialMeter(float value) { m_fSpecial = value; }
    // TODO(actors): a level change reaches the actor's maxima and its level-up effect.
    void ApplyLevelStats() {}
    // TODO(actors): schedules the one-time reputation event after the delay.
    void ScheduleFirstReputation(float) {}

  private:
    handle_str<0> m_character;
    int32_t m_iPlayerIndex = -1;
    bool m_bAiControl = false;
    bool m_bAlive = true;
    float m_fHealth = 1.0f;
    float m_fMaxHealth = 1.0f;
    float m_fEnergy = 0.0f;
    float m_fMaxEnergy = 0.0f;
    float m_fSpecial = 0.0f;
    uint32_t m_uBrain = 0;
    uint32_t m_uPusher = 0;
};

// The actor an entity is, or null.
CActor* AsActor(CEntity* entity);
CActor* GetActor(uint32_t handle);
