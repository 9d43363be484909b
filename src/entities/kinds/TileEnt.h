// Wall and floor tiles: one piece of a wall or floor whose entity name carries its model's
// base name and six one-character attributes. A tile loads the model its name selects,
// tells the path grid which cells it blocks, and when removed crushes what rests on it,
// spawns its broken pieces and brings down wall pieces left without support.
#pragma once
#include <cstdint>

#include "core/data/CacheHandles.h"
#include "entities/PhysicalEntity.h"

struct STileAttributes
{
    uint8_t m_uGroup = 0;
    uint8_t m_uKind = 0;
    uint8_t m_uShape = 0;
    bool m_bWall = false;
    uint8_t m_uTier = 0;
    uint8_t m_uVariant = 0;
};

class CFileSetReadAhead;

class CTileEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CTileEntity, CPhysicalEntity> s_factory;
    static constexpr int32_t kNameBuffer = 256;
    static constexpr uint32_t kModelPool = 12;

    CTileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    ~CTileEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "tileent"; }
    bool IsTile() const override { return true; }
    void OnSpawned() override {}
    // A dead tile that can be damaged takes no smart record.
    EntityStateRecord* MakeSmart() override;
    // The tile's own removal: its removal event after the delay.
    void Remove(CEntity* remover, float delay, bool skipAct) override;
    void ActOn(CEntity*, CEntity*) override {}
    bool TimedUpdate(float, bool) override { return false; }
    // The death keeps the death effect and spawn for the removal event and drops nothing.
    bool HandleDeath() override;
    void ReleaseDeathEffect() override { m_deathTargets = handle_str<3>(); }

    // The base name and attributes of a tile name; false when it has no base name. The
    // attributes are left as they are then.
    static bool ParseTileName(const char* name, char (&base)[kNameBuffer], STileAttributes& out);
    // "<base>_<group><kind><shape>_<W|F>_<tier><variant>"; empty unless group is 1..20 and
    // kind 1..36. False when the text does not fit.
    static bool FormatTileName(const char* base, const STileAttributes& a, char (&out)[kNameBuffer]);
    // 30 for kinds 29 and 30, 2 for every other kind.
    static uint8_t TileBrokenKind(uint8_t kind) { return kind == 29 || kind == 30 ? 30 : 2; }
    static bool IsBrokenKind(uint8_t kind) { return kind == 2 || kind == 30; }

    // Queues for reading ahead the scene file that constructing a tile of the name and
    // definition reads for its model (the same name and model path as the constructor's).
    static void QueueSpawnReads(CFileSetReadAhead& set, handle_str<3> name, IEntityDef* def);

    // Whether the tile counts among the blockers of the path cell at the point.
    bool BlocksPathCell(const SVec3& point) const;
    // The rigid model of the path and attributes, or null.
    IModel* LoadTileModel(const char* path, const STileAttributes& a);
    // The model path of a tile's base name under the definition's "tilemodelfolder"; false
    // (out empty) when it would be cut.
    static bool MakeModelPath(IEntityDef* def, const char* baseName, char (&out)[kNameBuffer]);
    // The model pool's key of the tile model at the path; false for attributes or a name
    // that give no model.
    static bool MakeModelKey(const char* path, const STileAttributes& a, char (&key)[kPoolKeyBufferSize]);
    // A model with a scene (placed or not).
    bool TileHasModel() const;

    void OnRemoveEvent(uint32_t remover);
    void CrushOccupants(uint32_t remover);
    void SpawnBrokenPieces();
    void BreakAdjacentWalls(uint32_t remover);
    void CollapseIfUnsupported(uint32_t excluded, bool removeSelf);

    using CPhysicalEntity::OnEvent;
    void OnEvent(const ERemove&, const uint32_t& remover) { OnRemoveEvent(remover); }

    const STileAttributes& GetAttributes() const { return m_attributes; }
    handle_str<3> GetBaseName() const { return m_baseName; }
    void SetStructure(uint8_t value) { m_uStructure = value; }
    // The model path asked for at construction (empty when it did not fit).
    const char* GetModelPath() const { return m_szModelPath; }

  private:
    // The horizontal step toward the tile's centre and the edge point it gives.
    void EdgePoint(SVec3& centre, float& ex, float& ey) const;
    bool IsSupportCandidate() const;
    // The death effect's facing: the yaw turned a quarter, and an eighth more unless shape 3.
    SVec3 DeathEffectAngles() const;

    handle_str<3> m_baseName;
    STileAttributes m_attributes;
    char m_szModelPath[kNameBuffer];
};

// The tile pointer of an entity of the kind, else null.
CTileEntity* ToTileEntity(CEntity* entity);
