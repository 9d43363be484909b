// The treasure container: an activation spits out a timed series of drops and a final
// one (the named enemy's loot or a treasure drop). Once opened it gives nothing more,
// also after its zone is left and loaded again.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/GameEntity.h"

struct ESpawnTreasure
{
};

class CTreasureEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CTreasureEntity, CGameEntity> s_factory;
    static constexpr float kFirstDrop = 0.25f;
    static constexpr float kDropStep = 0.33f;
    // While the zone holds this many pickups near the container, ordinary drops wait.
    static constexpr int32_t kInventoryLimit = 25;

    CTreasureEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "treasureent"; }
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    // 0 an ordinary drop, 1 the final one.
    void OnEvent(const ESpawnTreasure&, const int16_t& kind);

    bool IsOpened() const { return m_uOpened != 0; }
    handle_str<3> GetSourceEnemy() const { return m_sourceEnemy; }

  private:
    void ScheduleDrop(int16_t kind, float delay);

    uint16_t m_uLevel;
    uint8_t m_uOpened;
    handle_str<3> m_sourceEnemy;
};
