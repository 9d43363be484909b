// Smart entities: entities that leave the world while far from the camera, their state
// kept in a 24-byte record, and are spawned again from it when the camera comes near.
#pragma once
#include <cstdint>

#include "entities/EntityState.h"
#include "gap/Math.h"

class CEntity;

class ISmartEntMgr
{
  public:
    virtual ~ISmartEntMgr() = default;
    // Brings back the entities of records inside the camera's ground rectangle; all walks
    // every record, otherwise at most 400 from the walk cursor.
    virtual void Update(bool all, const Gap::Math::igMatrix44f& camera) = 0;
    // A fresh record appended, or null when 768 are held.
    virtual EntityStateRecord* TakeRecord() = 0;
    virtual void Reset() = 0;
    virtual void ClearRecords() = 0;
    virtual int32_t GetCount() const = 0;
    virtual EntityStateRecord* GetRecord(int32_t index) = 0;
    // Appends a copy; false when 768 are held.
    virtual bool AddRecord(const EntityStateRecord& record) = 0;
};

class CSmartEntMgr final : public ISmartEntMgr
{
  public:
    static constexpr int32_t kMaxRecords = 768;
    static constexpr int32_t kWalkLength = 400;

    ~CSmartEntMgr() override { Reset(); }
    void Update(bool all, const Gap::Math::igMatrix44f& camera) override;
    EntityStateRecord* TakeRecord() override;
    void Reset() override;
    void ClearRecords() override;
    int32_t GetCount() const override { return m_iCount; }
    EntityStateRecord* GetRecord(int32_t index) override;
    bool AddRecord(const EntityStateRecord& record) override;

    int32_t GetCursor() const { return m_iCursor; }

  private:
    int32_t m_iCursor = 0;
    int32_t m_iCount = 0;
    EntityStateRecord m_aRecords[kMaxRecords];
};

CSmartEntMgr* GetSmartEntMgr();

// Sends a far entity away into a smart record and out of the world (clearing its "may
// become smart" flag first when asked). When no record can be had the entity stays in the
// world, out of view, and false is returned.
bool SendEntityAway(CEntity* entity, bool clearSmartFlag);
