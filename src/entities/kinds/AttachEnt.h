// The attached entity ("attachent"): a physical entity that keeps itself at its owner's
// origin, every 0.01 s from its spawn on.
#pragma once
#include "entities/PhysicalEntity.h"
#include "entities/Scheduler.h"

struct EAttachThink
{
};

class CAttachedEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CAttachedEntity, CPhysicalEntity> s_factory;
    using CPhysicalEntity::CPhysicalEntity;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "attachent"; }
    void OnSpawned() override;
    // Schedules the next think after the delay; true.
    virtual bool ScheduleThink(float delay);
    virtual void Think();
    void OnEvent(const EAttachThink&) { Think(); }
};
