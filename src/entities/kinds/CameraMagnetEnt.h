// The camera magnet: a marker the game camera is drawn to. It carries the camera settings
// of its area (kind, target, focus offset, roll, zoom limits) and registers itself with
// the camera when it is built.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"
#include "game/camera/CameraServices.h"

class CCameraMagnetEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CCameraMagnetEntity, CGameEntity> s_factory;
    enum EMagnetBit : uint8_t
    {
        kWorldCenter = 1u << 0,
        kAllowZChange = 1u << 1,
    };

    CCameraMagnetEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                        const SVec3& angles);
    ~CCameraMagnetEntity() override = default;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "cameramagnetent"; }
    // The magnet has no world bounds.
    const SBox* GetBounds() const override { return nullptr; }
    virtual void GetCameraTarget(handle_str<3>& out) const { out = m_actTargets; }

    // What the camera reads and writes of the magnet.
    SCameraMagnetData& GetMagnetData() { return m_magnet; }
    int16_t GetMagnetType() const { return m_sMagnetType; }
    float GetRoll() const { return m_magnet.m_fRoll; }
    uint16_t GetMaxZoomIn() const { return m_uMaxZoomIn; }
    uint16_t GetMaxZoomOut() const { return m_uMaxZoomOut; }
    uint8_t GetMagnetBits() const { return m_uMagnetBits; }
    // Whether the camera took the magnet into one of its 16 slots.
    bool IsRegistered() const { return m_bRegistered; }

  private:
    void ReadDefinition(IEntityDef* def);

    int16_t m_sMagnetType;
    uint16_t m_uMaxZoomIn;
    uint16_t m_uMaxZoomOut;
    uint8_t m_uMagnetBits;
    bool m_bRegistered;
    SCameraMagnetData m_magnet;
};

// The magnet data of a camera magnet entity, null for any other entity.
SCameraMagnetData* GetCameraMagnetData(CEntity* entity);
