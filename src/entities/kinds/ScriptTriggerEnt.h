// Trigger volumes: an invisible box that acts when an actor walks into it and deactivates
// when the last one has left. The hold and push volumes derive from it.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"
#include "gap/Math.h"

struct EThinkEvent
{
};

// True when the point lies within the box, faces included.
bool WithinBox(const SVec3& point, const SBox& box);

// The volume test of a trigger: the inclusive world box first, then the point in model
// space through the inverse of the world transform, which is built once, when first needed.
class CTriggerVolume
{
  public:
    CTriggerVolume(const SBox& world, const SBox& local, const Gap::Math::igMatrix44f& transform)
        : m_world(world), m_local(local), m_transform(transform)
    {
    }
    bool Contains(const SVec3& point);
    // The fine test alone, inverting the transform for this point.
    bool ContainsByInverse(const SVec3& point) const;

  private:
    SBox m_world;
    SBox m_local;
    Gap::Math::igMatrix44f m_transform;
    Gap::Math::igMatrix44f m_inverse = {};
    bool m_bHaveInverse = false;
    bool m_bSingular = false;
};

class CScriptTriggerEntity : public CGameEntity
{
  public:
    static CEntityFactory<CScriptTriggerEntity, CGameEntity> s_factory;

    enum ETriggerState : uint8_t
    {
        kTriggered = 1u << 0,
        kSpent = 1u << 1,
        kRearm = 1u << 2,
    };

    CScriptTriggerEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles);
    ~CScriptTriggerEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "scripttriggerent"; }
    // A touch that passes the team and player filters starts the volume test.
    void OnTouch(CEntity* toucher) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    void UpdateFxPositions() override;
    // The zone's memory keeps whether the volume is spent, so that a "NoReset" volume acts once
    // for the zone across visits and saved games, not once per load of the zone.
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;

    virtual void OnEntityInside(uint32_t) {}
    virtual void OnEntityOutside(uint32_t) {}
    virtual void OnOccupied() {}
    virtual bool Deactivate();

    // The volume test pass.
    void Think();
    void OnEvent(const EThinkEvent&) { Think(); }
    // The volume as it stands now.
    CTriggerVolume GetVolume() const;

    uint8_t GetTriggerState() const { return m_uTriggerState; }
    bool IsThinkPending() const { return m_thinkEvent.IsPending(); }
    int32_t GetTipId() const { return m_iTipId; }
    handle_str<3> GetDeactTargets() const { return m_deactTargets; }

  protected:
    // Class-block byte that holds the kept state: a tag in the high nibble, so that a record
    // written before the state was kept (whose byte may hold anything) is not read as one,
    // and the spent mark below it.
    static constexpr int kStateBlockByte = 5;
    static constexpr uint8_t kStateTag = 0xA0;
    static constexpr uint8_t kStateTagMask = 0xF0;
    static constexpr uint8_t kStoredSpent = 0x01;

    void ReadDefinition(IEntityDef* def);
    void ScheduleThink() { ScheduleEntityEvent(this, &m_thinkEvent, 0.01f); }

    uint32_t m_uDeactRecord;
    handle_str<3> m_deactSpawn;
    handle_str<3> m_deactTargets;
    handle_str<3> m_tipDialog;
    int32_t m_iTipId;
    uint8_t m_uTriggerState;
    COnlyOneEvent<CScriptTriggerEntity, EThinkEvent> m_thinkEvent;
};
