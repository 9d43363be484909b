// The interact entity: a usable object of the zone. Its user takes the object's fight
// style, enters its interaction node and is placed at an interaction point beside it,
// facing it. The interaction data lives in one record of a shared pool of 16; an entity
// that got none is inert.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/RecordPool.h"

class CActor;

struct EFxSpawnInteract
{
};

struct SInteractionRecord
{
    enum EOffsetType : int32_t
    {
        kNone = 0,
        kLocal = 1,
        kLocalAnyDir = 2,
        kLocalMirror = 3,
        kLength = 4,
        kLengthAA = 5,
        kWall = 6,
    };
    static constexpr uint8_t kShared = 1u << 0;

    uint32_t m_uUser = 0;
    handle_str<3> m_interaction;
    handle_str<3> m_node;
    int32_t m_iOffsetType = kNone;
    SVec3 m_vOffset = {0.0f, 0.0f, 0.0f};
    SVec3 m_vOffsetDir = {0.0f, 0.0f, 0.0f};
    int32_t m_iLoopSound = -1;
    int32_t m_iLoopChannel = -1;
    uint32_t m_uEffect = 0;
    uint32_t m_uEffectInstance = 0;
    uint8_t m_uFlags = 0;
};

// The shared pool of 16 records.
using InteractionRecordPool = CKindRecordPool<SInteractionRecord, 16>;

class CInteractEntity : public CPhysicalEntity
{
  public:
    static CEntityFactory<CInteractEntity, CPhysicalEntity> s_factory;

    CInteractEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);
    ~CInteractEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "interactent"; }
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    // New bounds: a derived offset and the wall direction are found again.
    void SetLocalBox(const SVec3& minimum, const SVec3& maximum) override;
    // The act range: the base range, the facing test of local offsets and availability.
    bool IsWithinActDistance(CEntity* other) override;
    // The user takes the style, enters the node (nodeArg goes to it) and is placed at the
    // interaction point; false without a record, a live actor or a style name.
    virtual bool BeginInteraction(uint32_t user, int32_t nodeArg, bool styleFlag);

    // Whether an actor may use the object now; clears a user that let go.
    bool IsAvailable();
    // The point at which the user stands and the direction it faces; false only without a
    // record.
    bool GetInteractionPoint(SVec3& position, SVec3& direction, uint32_t user) const;
    // The direction of the wall behind an object of offset type wall.
    void FindWallDirection();

    // For the combat handlers of interaction moves.
    void StartLoopSound(const SVec3& point);
    void StopLoopSound();
    void SpawnInteractEffect(const SVec3& point);
    void StopInteractEffect();

    handle_str<3> GetInteractionName() const { return m_pRecord ? m_pRecord->m_interaction : handle_str<3>(); }
    void SetInteractionName(handle_str<3> name)
    {
        if (m_pRecord) m_pRecord->m_interaction = name;
    }
    // The held mark of a weapon pickup: while set, a newer interact entity may not take
    // its record.
    virtual bool IsHeldByPuzzle() const { return false; }
    SInteractionRecord* GetRecord() const { return m_pRecord; }
    uint32_t GetRecordHandle() const { return m_uRecordHandle; }

    void OnEvent(const EFxSpawnInteract&, const SVec3& position);

  protected:
    void AcquireRecord();
    void ReleaseRecord();

  private:
    void ReadDefinition(IEntityDef* def);
    void DeriveDefaultOffset();

    SInteractionRecord* m_pRecord;
    uint32_t m_uRecordHandle;
    COnlyOneEventArgs<CInteractEntity, EFxSpawnInteract, SVec3> m_fxSpawnInteract;
    // The offset came from the marker or the box, not from the keys: new bounds renew it.
    bool m_bDerivedOffset = false;
};

CInteractEntity* AsInteractEntity(CEntity* entity);

// The nearest of the four horizontal axes (+x, -x, +y, -y, the earlier on a tie); +x for a
// vector of squared length 0.001 or less.
SVec3 SnapToAxisDirection(const SVec3& v);
// The offset type of a name (any case), 0 for an unknown name.
int32_t InteractionOffsetType(const char* name);
