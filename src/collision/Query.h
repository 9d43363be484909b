// Entity queries: a set of entity slots built from the world's per-flag and per-type sets,
// narrowed by shape and traced through the collision service, with the hit records of its
// traces. Queries come from a fixed pool of 8, hit records from a global pool of 50.
#pragma once
#include <cstdint>

#include "collision/Collide.h"
#include "core/HandleStr.h"
#include "entities/EntityBits.h"

class CEntity;
class IEntityFactory;
class IWorld;

// Set operation codes.
enum EQueryOp : int32_t
{
    kQueryAdd = 0,
    kQueryRemove = 1,
    kQueryKeep = 2,
};

// The hit table of one query: per entity slot the index of its newest record in the pool.
class CCollisions final : public ICollisions
{
  public:
    static constexpr int32_t kMaxHits = 50;
    static constexpr uint8_t kNoRecord = 255;

    CCollisions();
    SCollisionHit* AddHit(uint32_t entity) override;
    // Gives every listed record back to the pool.
    void Release();
    // The newest record of the slot, null when none.
    SCollisionHit* GetHitOfSlot(int32_t slot) const;
    int32_t GetHitCount() const { return m_iRecordCount; }

  private:
    uint8_t m_auRecordOfSlot[256];
    uint16_t m_auHitSlots[kMaxHits];
    int32_t m_iSlotCount;
    uint8_t m_auHitRecords[kMaxHits];
    int32_t m_iRecordCount;
};

// The global pool of hit records.
SCollisionHit* GetHitRecord(int32_t index);
// Records of the pool not taken by any query.
int32_t CountFreeHitRecords();

class IQuery
{
  public:
    virtual ~IQuery() = default;
    virtual void InitByClassName(const char* typeName) = 0;
    virtual void InitByType(IEntityFactory* type, uint32_t excluded) = 0;
    virtual void InitAll(uint32_t excluded) = 0;
    virtual void CopyFrom(const IQuery& other) = 0;
    virtual void Reset(bool all) = 0;
    virtual CEntity* GetFirst() = 0;
    virtual CEntity* FindNearest(const SVec3& point, uint32_t axes) = 0;
    virtual CEntity* FindNearestByCenter(const SVec3& point, uint32_t axes) = 0;
    virtual SCollisionHit* GetFirstHit() = 0;
    virtual bool IsEmpty() = 0;
    virtual bool HasWorldHit() = 0;
    virtual SCollisionHit* GetWorldHit() = 0;
    virtual void CombineEntity(int32_t op, uint32_t handle) = 0;
    virtual void CombineQuery(int32_t op, const IQuery& other) = 0;
    virtual void CombineGridRegion(int32_t op, int32_t region) = 0;
    virtual void CombineNamed(int32_t op, handle_str<3> name, int32_t unused) = 0;
    virtual void CombineTypeBits(int32_t op, int32_t flag) = 0;
    virtual void CombineWorldSet(int32_t op, int32_t linkTable, uint32_t handle) = 0;
    virtual void CombineExactClassName(int32_t op, const char* typeName) = 0;
    virtual void CombineExactType(int32_t op, IEntityFactory* type) = 0;
    virtual void CombineClassName(int32_t op, const char* typeName) = 0;
    virtual void CombineType(int32_t op, IEntityFactory* type) = 0;
    virtual void CombineWorldEntity(int32_t op) = 0;
    virtual void CombineDoorsByClosed(int32_t op, bool closed) = 0;
    virtual void Invert() = 0;
    virtual void InvertWithinType(IEntityFactory* type) = 0;
    virtual void FilterCone(const SVec3& apex, const SVec3& direction, float upperCos, float lowerCos,
                            uint32_t axes) = 0;
    virtual void FilterConeByAngles(const SVec3& apex, const SVec3& angles, float upperCos, float lowerCos,
                                    uint32_t axes) = 0;
    virtual int32_t FilterSphere(const SVec3& center, float radius, int32_t unused, bool inside) = 0;
    virtual int32_t FilterBox(const SVec3& minimum, const SVec3& maximum, bool inside, bool cellsOnly) = 0;
    virtual void TraceRay(const SVec3& start, const SVec3& angles, float length, const SVec3& extents) = 0;
    virtual uint32_t TraceSegment(const SVec3& start, const SVec3& end, const SVec3& extents) = 0;
    virtual void TraceEntityShape(const SVec3& start, const SVec3& end, uint32_t entity) = 0;
    virtual void SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents,
                               CEntity* source) = 0;
    virtual void SetTraceOption3(uint8_t worldFirst) = 0;
    virtual void SetTraceOption1(uint8_t frontFaces) = 0;
    virtual void SetTraceOption2(uint8_t backFaces) = 0;
    virtual void ApplyToSet(int32_t op, SEntitySet& set) const = 0;
};

class CStaticQuery final : public IQuery
{
  public:
    CStaticQuery();

    void InitByClassName(const char* typeName) override;
    void InitByType(IEntityFactory* type, uint32_t excluded) override;
    void InitAll(uint32_t excluded) override;
    void CopyFrom(const IQuery& other) override;
    void Reset(bool all) override;
    CEntity* GetFirst() override;
    CEntity* FindNearest(const SVec3& point, uint32_t axes) override;
    CEntity* FindNearestByCenter(const SVec3& point, uint32_t axes) override;
    SCollisionHit* GetFirstHit() override;
    bool IsEmpty() override;
    bool HasWorldHit() override;
    SCollisionHit* GetWorldHit() override;
    // Keep with a single entity leaves the set as it is.
    void CombineEntity(int32_t op, uint32_t handle) override;
    void CombineQuery(int32_t op, const IQuery& other) override;
    void CombineGridRegion(int32_t op, int32_t region) override;
    void CombineNamed(int32_t op, handle_str<3> name, int32_t unused) override;
    void CombineTypeBits(int32_t op, int32_t flag) override;
    void CombineWorldSet(int32_t op, int32_t linkTable, uint32_t handle) override;
    void CombineExactClassName(int32_t op, const char* typeName) override;
    void CombineExactType(int32_t op, IEntityFactory* type) override;
    void CombineClassName(int32_t op, const char* typeName) override;
    void CombineType(int32_t op, IEntityFactory* type) override;
    void CombineWorldEntity(int32_t op) override;
    void CombineDoorsByClosed(int32_t op, bool closed) override;
    void Invert() override;
    void InvertWithinType(IEntityFactory* type) override;
    void FilterCone(const SVec3& apex, const SVec3& direction, float upperCos, float lowerCos,
                    uint32_t axes) override;
    void FilterConeByAngles(const SVec3& apex, const SVec3& angles, float upperCos, float lowerCos,
                            uint32_t axes) override;
    int32_t FilterSphere(const SVec3& center, float radius, int32_t unused, bool inside) override;
    int32_t FilterBox(const SVec3& minimum, const SVec3& maximum, bool inside, bool cellsOnly) override;
    void TraceRay(const SVec3& start, const SVec3& angles, float length, const SVec3& extents) override;
    uint32_t TraceSegment(const SVec3& start, const SVec3& end, const SVec3& extents) override;
    void TraceEntityShape(const SVec3& start, const SVec3& end, uint32_t entity) override;
    void SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents, CEntity* source) override;
    void SetTraceOption3(uint8_t worldFirst) override { m_bWorldFirst = worldFirst; }
    void SetTraceOption1(uint8_t frontFaces) override { m_bFrontFaces = frontFaces; }
    void SetTraceOption2(uint8_t backFaces) override { m_bBackFaces = backFaces; }
    void ApplyToSet(int32_t op, SEntitySet& set) const override;

    // The newest hit record of the entity in this query, null when none.
    SCollisionHit* GetHitOf(const CEntity* entity) const;
    const SEntitySet& GetSet() const { return m_set; }
    uint32_t GetIncludeMask() const { return m_uIncludeMask; }
    uint32_t GetExcludeMask() const { return m_uExcludeMask; }
    uint32_t GetHitEntity() const { return m_uHitEntity; }
    int32_t GetHitCount() const { return m_hits.GetHitCount(); }
    bool IsInUse() const { return m_bInUse != 0; }
    void SetInUse(bool on) { m_bInUse = on ? 1 : 0; }

  private:
    void Apply(int32_t op, const SEntitySet& other);
    void ApplyFlagSet(int32_t op, int32_t bit);
    void DefaultOptions();
    CEntity* Nearest(const SVec3& point, uint32_t axes, bool byCenter);

    IWorld* m_pWorld;
    SEntitySet m_set;
    uint32_t m_uIncludeMask;
    uint32_t m_uExcludeMask;
    uint8_t m_bFrontFaces;
    uint8_t m_bBackFaces;
    uint8_t m_bWorldFirst;
    uint8_t m_bInUse;
    uint32_t m_uHitEntity;
    CCollisions m_hits;
};

// The factory registered under exactly this type name, null when none is.
IEntityFactory* FindRegisteredFactory(const char* typeName);

// Pool operations: the lowest free query, taken and initialised; null when all 8 are taken.
CStaticQuery* CreateQueryOfType(IEntityFactory* type, uint32_t excluded);
CStaticQuery* CreateQueryAll(uint32_t excluded);
CStaticQuery* CreateQueryCopy(const IQuery& query);
CStaticQuery* CreateQueryOfClassName(const char* typeName);
CStaticQuery* CreateQueryEmptyOrAll(bool all);
// Hands the query back with its hit records; null does nothing.
void ReleaseQuery(CStaticQuery* query);
int32_t CountFreeQueries();

// One-shot traces on a query of their own; false (out null) when none is free.
bool TraceEntityQuery(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                      SCollisionHit*& out, const IQuery& source);
bool TraceEntityQueryFiltered(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                              SCollisionHit*& out, bool withWorld);
bool RunQueryTrace(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                   SCollisionHit*& out, CStaticQuery* query);
bool TraceOneShot(uint32_t excluded, const SVec3& start, const SVec3& end, const SVec3& extents,
                  SCollisionHit*& out);
bool TraceProjectileOneShot(uint32_t excluded, const SVec3& start, const SVec3& end, const SVec3& extents,
                            SCollisionHit*& out);

// Hit record accessors; each accepts null.
CEntity* CollisionHitGetEntity(const SCollisionHit* hit);
SVec3 CollisionHitGetPosition(const SCollisionHit* hit);
SVec3 CollisionHitGetPoint2(const SCollisionHit* hit);
SVec3 CollisionHitGetNormal(const SCollisionHit* hit);
SVec3 CollisionHitGetVector4(const SCollisionHit* hit);
float CollisionHitGetFraction(const SCollisionHit* hit);
bool CollisionHitIsValid(const SCollisionHit* hit);
// True when static geometry (the zone's world entity) was hit.
bool CollisionHitIsEntity(const SCollisionHit* hit);
// The surface id: 16 for no record, else the low byte of the record's surface.
uint8_t CollisionHitGetSurface(const SCollisionHit* hit);
