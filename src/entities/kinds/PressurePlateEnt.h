// The pressure plate: pressed when an entity comes to rest on it, released (its release
// record, script and targets, the toggle back) when nothing rests on it any more.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

struct EPlateThink
{
};

class CPressurePlateEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CPressurePlateEntity, CPhysicalEntity> s_factory;

    CPressurePlateEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles);
    ~CPressurePlateEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "pressureplateent"; }
    // An entity came to rest on the plate: it presses the plate.
    void OnContact(CEntity* other) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    virtual bool ScheduleThink(float delay);

    void Think();
    void OnEvent(const EPlateThink&) { Think(); }

    bool IsPressed() const { return (m_uPlateState & kPressed) != 0; }
    uint32_t GetPresser() const { return m_uPresser; }
    float GetInactiveDelay() const { return m_fInactiveDelay; }

  private:
    static constexpr uint8_t kPressed = 1u << 0;

    void ReadDefinition(IEntityDef* def);
    uint32_t FirstResting();
    void SetModelAnimTime(float time);

    uint32_t m_uReleaseRecord;
    uint32_t m_uPresser;
    handle_str<3> m_releaseSpawn;
    handle_str<3> m_releaseTargets;
    uint8_t m_uPlateState;
};
