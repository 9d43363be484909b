// "orbiting_projectiles": applied by a combat move, it fires up to six of the move's spawn
// events, takes the projectiles they made into orbit around the carrier and, each think,
// hurls one at the nearest enemy in range that it can reach in a straight line. The orbit
// records come from a pool of four for the whole game; an attached powerup holds one
// from its activation until it ends or is released, whichever comes first.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/Powerup.h"

struct SOrbitRecord
{
    static constexpr int32_t kSlots = 6;
    uint32_t m_auProjectiles[kSlots] = {};
    SVec3 m_avOffsets[kSlots] = {};
    float m_fLastLaunch = -1.0f;
};

// The pool of orbit records: index 0..3, or -1 when all are in use.
constexpr int32_t kOrbitRecords = 4;
int32_t TakeOrbitRecord();
void ReturnOrbitRecord(int32_t index);
SOrbitRecord* GetOrbitRecord(int32_t index);
int32_t CountFreeOrbitRecords();

class CPUOrbitingProjectiles : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassOrbitingProjectiles;
    static constexpr int32_t kSpawnEvents = 6;

    CPUOrbitingProjectiles();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    int32_t GetSpawnEventCount() const { return m_uSpawnEvents; }
    uint8_t GetSpawnEvent(int32_t i) const { return i >= 0 && i < kSpawnEvents ? m_auSpawnEvents[i] : 0; }
    float GetRange() const { return m_fRange; }
    float GetMinTime() const { return m_fMinTime; }

  private:
    uint8_t m_auSpawnEvents[kSpawnEvents] = {};
    handle_str<3> m_spawnEntityName;
    float m_fRange = 100.0f;
    float m_fMinTime = 0.0f;
    uint16_t m_uEventsToCall = 0;
    uint8_t m_uSpawnEvents = 0;
};

// Holds its orbit record as the class byte (index + 1, 0 for none); the record goes back
// to the pool when the attachment is released, even when no deactivation ran.
class CAPOrbitingProjectiles : public CAttachedPowerup
{
  public:
    ~CAPOrbitingProjectiles() override;
    uint8_t GetClassByte() const override { return m_uRecord; }
    void SetClassByte(uint8_t value) override { m_uRecord = value; }

  private:
    uint8_t m_uRecord = 0;
};
