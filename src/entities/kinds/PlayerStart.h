// The player start: a place where a hero is set when a zone is entered, chosen by the zone
// and link the party comes from and by player slot ("playerstartent").
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/ActionEntity.h"

class CPlayerStartEntity : public CActionEntity
{
  public:
    static CEntityFactory<CPlayerStartEntity, CActionEntity> s_factory;
    enum : uint8_t
    {
        kUsed = 1u << 0,
        kDefault = 1u << 1,
        kAllInOne = 1u << 2
    };
    // An all-in-one start sets this many heroes around itself, at right angles.
    static constexpr int32_t kAllInOneRoom = 4;

    CPlayerStartEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                       const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "playerstartent"; }
    void OnSpawned() override {}

    // Places the hero here when the start takes it. Mode 0 matches the previous zone and
    // link, mode 1 takes only default starts and fills empty texts with this start's.
    bool PlaceHero(CEntity* hero, int32_t slot, handle_str<3>& previousZone, handle_str<3>& previousLink,
                   int32_t mode);

    uint8_t GetPlacementFlags() const { return m_uFlags; }
    // The start's slot: the hero number it takes, or a marker id of a course zone.
    int16_t GetSlot() const { return m_iSlot; }
    void ClearUsed() { m_uFlags = uint8_t(m_uFlags & ~kUsed); }

  private:
    handle_str<3> m_previousZone;
    handle_str<3> m_previousLink;
    int16_t m_iSlot = 0;
    uint8_t m_uFlags = 0;
};

CPlayerStartEntity* AsPlayerStart(CEntity* entity);
