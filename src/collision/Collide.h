// The collision service: narrows an entity set by area through the entity grid and traces
// a ray or an entity's own body against the zone's static geometry and against each entity
// of the set by its collision body, writing every contact into a query's hit table.
#pragma once
#include <cstdint>

#include "collision/CollisionHit.h"
#include "collision/pelox/BodySweeps.h"
#include "entities/EntityBits.h"
#include "gap/Math.h"

class CEntity;
class ICollideHull;

// Body kinds of CEntity::GetBodyKind.
enum ECollideBody : int32_t
{
    kBodyNone = 0,
    kBodyHull = 1,
    kBodyCylinder = 2,
    kBodyRound = 3,
    kBodyHullRound = 4,
    kBodyBox = 5,
};

// The hit table a trace writes into.
class ICollisions
{
  public:
    virtual ~ICollisions() = default;
    // A fresh record for the entity, null when the record pool is exhausted.
    virtual SCollisionHit* AddHit(uint32_t entity) = 0;
};

// The collision mask bit of an entity flag: the "stop" flags 7 to 14 to bits 0 to 7, the
// camera flag 26 to bit 8, every other flag 0.
uint32_t CollisionMaskOfFlag(int32_t flag);
// The entity's stop flags as collision mask bits.
uint32_t StopMaskOfFlags(const SEntityFlags& flags);

// One entity's collision body for one trace.
struct SCollideShape
{
    CEntity* m_pEntity;
    SVec3 m_vHalfExtents;
    SVec3 m_vCenter;
    SVec3 m_vOrigin;
    int32_t m_iBodyKind;
    uint32_t m_uIncludeMask;
    uint32_t m_uExcludeMask;
    uint8_t m_bFrontFaces;
    uint8_t m_bBackFaces;
    SHullHit m_hit;
    ICollideHull* m_pHull;
    Gap::Math::igMatrix44f m_transform;
};

// The state of one trace.
struct SCollideSweep
{
    SCollideShape m_moving;
    SVec3 m_vExtents;
    SVec3 m_vStart;
    // The motion lengthened by one unit, so that contacts up to a unit past the end count.
    SVec3 m_vSkinMotion;
    SVec3 m_vDelta;
    float m_fLength;
    float m_fBestFraction;
    uint32_t m_uBestEntity;
    SEntitySet* m_pSet;
    SVec3 m_vOffset;
    Pelox::SBodySweep m_body;
};

class ICollide
{
  public:
    virtual ~ICollide() = default;
    virtual bool EntitiesInGridBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set) = 0;
    virtual int32_t EntitiesInBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set,
                                  bool overlap) = 0;
    virtual int32_t EntitiesInSphere(const SVec3& center, float radius, SEntitySet& set, bool touch) = 0;
    virtual void SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents, SEntitySet& set,
                               CEntity* source) = 0;
    virtual uint32_t& Trace(uint32_t& out, const SVec3& start, const SVec3& end, const SVec3& extents,
                            uint32_t includeMask, uint32_t excludeMask, bool frontFaces, bool backFaces,
                            SEntitySet& set, ICollisions* hits, bool worldAlways, bool stopAtWorld,
                            CEntity* source) = 0;
};

class CCollide final : public ICollide
{
  public:
    // set &= the entities filed in the cells the box touches; false (and empty) for none.
    bool EntitiesInGridBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set) override;
    // Keeps the entities whose collision box overlaps (or lies inside) the box.
    int32_t EntitiesInBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set, bool overlap) override;
    // touch: collision box overlaps the sphere's box; else all eight corners lie within
    // the radius (at least 1).
    int32_t EntitiesInSphere(const SVec3& center, float radius, SEntitySet& set, bool touch) override;
    void SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents, SEntitySet& set,
                       CEntity* source) override;
    // Traces; out = the entity touched first (the world entity for static geometry), 0
    // when none. The set keeps the entities that were hit.
    uint32_t& Trace(uint32_t& out, const SVec3& start, const SVec3& end, const SVec3& extents,
                    uint32_t includeMask, uint32_t excludeMask, bool frontFaces, bool backFaces,
                    SEntitySet& set, ICollisions* hits, bool worldAlways, bool stopAtWorld,
                    CEntity* source) override;

    static void BuildSweepRecord(SCollideSweep& sweep, CEntity* source, const SVec3& start, const SVec3& end,
                                 const SVec3& extents, SEntitySet& set);
    static bool BuildShape(SCollideShape& shape, CEntity* entity);
    // Records the contact held in the shape's hit record (fraction along the skin motion).
    static void RecordHit(SCollideSweep& sweep, SCollideShape& shape, ICollisions* hits,
                          bool awayFromContact);
    // Narrows the set to the entities in the box grown over the motion; their count.
    static int32_t NarrowToSweptBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set,
                                    const SVec3& motion);
};

ICollide* GetCollide();

// The entity when its type is "projectileent" or derived, else null.
CEntity* CollideAsTypedEntity(CEntity* entity);

// A small record weapons and attack events keep with their traces.
struct SCollisionFilter
{
    uint32_t m_uFirst;
    uint32_t m_uSecond;
    uint16_t m_uThird;
    uint16_t m_uFourth;
    uint8_t m_uByte;
    uint8_t m_bFlag : 1;

    void Init(uint32_t first)
    {
        m_uSecond = 0;
        m_uThird = m_uFourth = 0;
        m_uByte = 0;
        m_bFlag = 0;
        m_uFirst = first;
    }
    void Assign(const SCollisionFilter& other)
    {
        m_uFirst = other.m_uFirst;
        m_uSecond = other.m_uSecond;
        m_uThird = other.m_uThird;
        m_uFourth = other.m_uFourth;
        m_uByte = other.m_uByte;
        m_bFlag = other.m_bFlag;
    }
};
