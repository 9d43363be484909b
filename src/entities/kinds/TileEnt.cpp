// Tiles: the name format, the model a name selects, construction, path blocking, death
// and the scheduling of the tile's own removal event. The removal cascade is in
// TileRemoval.cpp.
#include "entities/kinds/TileEnt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/data/CacheHandles.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/ModelComponents.h"

// Turns a tile's entity name into attributes and a model, and answers path and removal questions
// from those attributes. The constructor parses the name, joins the base name to the definition's
// folder and loads the model; a tile left without a loaded model sets its health to 0 and goes
// through the base class's removal. QueueSpawnReads derives the same key without creating a model,
// so a change to one path must be made in the other. On death, HandleDeath plays the effect, runs
// the death targets and calls Remove, which schedules the event that starts the cascade.
CEntityFactory<CTileEntity, CPhysicalEntity> CTileEntity::s_factory("tileent", "physent");

namespace
{
CEventArgs<CTileEntity, ERemove, uint32_t> g_tileRemove;
} // namespace

CTileEntity* ToTileEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CTileEntity::s_factory) ? static_cast<CTileEntity*>(entity)
                                                                     : nullptr;
}

// Skips the first word, takes the second as the base name and reads the attributes at fixed
// offsets from the underscore behind it. "T_brick_BAC_W_A0" gives base "brick", group 2, kind 1,
// shape 3, wall, tier 1, variant 0.
bool CTileEntity::ParseTileName(const char* name, char (&base)[kNameBuffer], STileAttributes& out)
{
    base[0] = '\0';
    if (!name || !name[0]) return false;
    // Every position past the text, and past the buffer, reads as 0.
    char c[kNameBuffer] = {};
    std::strncpy(c, name, kNameBuffer - 1);
    auto at = [&c](int32_t i) -> uint8_t { return i >= 0 && i < kNameBuffer ? uint8_t(c[i]) : 0; };

    int32_t i = 0;
    while (at(i) == '_')
        ++i;
    while (at(i) && at(i) != '_')
        ++i;
    while (at(i) == '_')
        ++i;
    if (!at(i)) return false;
    const int32_t start = i;
    while (at(i) && at(i) != '_')
        ++i;
    const int32_t length = i - start;
    std::memcpy(base, c + start, size_t(length));
    base[length] = '\0';

    // A name that ends after its base still parses: the missing characters read as 0, and 0 - 64
    // wraps to group 192, which FormatTileName and MakeModelKey turn away. The separators at i + 4
    // and i + 6 are not checked.
    out.m_uGroup = uint8_t(at(i + 1) - 64);
    // Kinds are 'A'..'Z' (1..26) and '0'..'9' (27..36); any other character is no kind.
    const uint8_t kind = at(i + 2);
    out.m_uKind = kind >= 'A' && kind <= 'Z'   ? uint8_t(kind - 64)
                  : kind >= '0' && kind <= '9' ? uint8_t(kind - 21)
                                               : 0;
    out.m_uShape = uint8_t(at(i + 3) - 64);
    out.m_bWall = at(i + 5) == 'W';
    out.m_uTier = uint8_t(at(i + 7) - 64);
    out.m_uVariant = uint8_t(at(i + 8) - 48);
    return true;
}

bool CTileEntity::FormatTileName(const char* base, const STileAttributes& a, char (&out)[kNameBuffer])
{
    out[0] = '\0';
    // A group or kind out of range is not reported as a failure: the result is true with an empty
    // text, so callers also test the first character.
    if (a.m_uGroup < 1 || a.m_uGroup > 20 || a.m_uKind < 1 || a.m_uKind > 36) return true;
    // Reverses the mapping in ParseTileName: kind 2 becomes 'B', kind 27 becomes '0'.
    const char kind = char(a.m_uKind < 27 ? a.m_uKind + 64 : a.m_uKind + 21);
    const int n =
        std::snprintf(out, sizeof(out), "%s_%c%c%c_%c_%c%d", base ? base : "", char(a.m_uGroup + 64), kind,
                      char(a.m_uShape + 64), a.m_bWall ? 'W' : 'F', char(a.m_uTier + 64), int(a.m_uVariant));
    if (n < 0 || n >= int(sizeof(out)))
    {
        out[0] = '\0';
        return false;
    }
    return true;
}

CTileEntity::CTileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_baseName(), m_attributes(), m_szModelPath()
{
    char base[kNameBuffer];
    // A name that does not parse leaves the attributes 0: no model.
    if (ParseTileName(m_name.c_str(), base, m_attributes) && base[0]) m_baseName.Assign(base);

    const bool fits = MakeModelPath(def, m_baseName.c_str(), m_szModelPath);

    // A tile created without a definition has no model either.
    IModel* model = def && fits ? LoadTileModel(m_szModelPath, m_attributes) : nullptr;
    if (!m_attributes.m_bWall) m_uStructure = 2;
    SetFlag(kFlagNoPush, true);
    SetFlag(kFlagNoPickup, true);
    SetModelInstance(model);

    if (TileHasModel())
    {
        SVec3 lo, hi;
        m_pModel->GetBounds(lo, hi);
        SetLocalBox(lo, hi);
        Gap::Math::igMatrix44f matrix;
        GetModelTransform(matrix);
        if (IModelTransform* transform = m_pModel->GetTransform())
        {
            transform->SetMatrix(matrix);
            transform->SetBound(lo, hi);
        }
        AttachModelToPlayfield();
        RefreshVisibleFlag();
        CommitOrigin();
        uint32_t mask = 0;
        // A model without a hull mask is still shown, but the tile does not collide.
        if (!GetModelHullMask(m_pModel, mask))
        {
            SetFlag(kFlagNoCollide, true);
            MoveAttached();
        }
    }
    else
    {
        ReleaseModelInstance();
        // Health 0 is also how SpawnBrokenPieces tells that a piece it has just spawned got no
        // model. The death spawn and effect are dropped so that this tile leaves nothing behind.
        SetHealth(0.0f, false);
        m_deathSpawn = handle_str<3>();
        EntityFxRecord::Release(m_uDeathFx);
        // The ordinary removal: no tile removal event for a tile that never stood.
        CActionEntity::Remove(nullptr, 0.0f, false);
    }

    if (def)
    {
        SEntityFlags flags = m_flags;
        def->GetFlagBit("stopfly", kFlagStopFly, flags);
        SetFlagWords(flags);
    }
}

CTileEntity::~CTileEntity() = default;

bool CTileEntity::MakeModelPath(IEntityDef* def, const char* baseName, char (&out)[kNameBuffer])
{
    // "models/" + folder + base name when a folder is given. A path that would be cut names
    // another model: it gives none.
    const char* folder = def ? def->GetString("tilemodelfolder", nullptr) : nullptr;
    if (!folder)
    {
        std::snprintf(out, sizeof(out), "%s", baseName);
        return true;
    }
    const int n = std::snprintf(out, sizeof(out), "models/%s%s", folder, baseName);
    if (n >= 0 && n < int(sizeof(out))) return true;
    out[0] = '\0';
    return false;
}

bool CTileEntity::MakeModelKey(const char* path, const STileAttributes& a, char (&key)[kPoolKeyBufferSize])
{
    // The shape is checked here because FormatTileName checks only group and kind and would write
    // a character for any shape.
    if (a.m_uGroup < 1 || a.m_uGroup > 20 || a.m_uKind < 1 || a.m_uKind > 36 || a.m_uShape < 1 ||
        a.m_uShape > 15)
        return false;
    char name[kNameBuffer];
    if (!FormatTileName(path, a, name) || !name[0]) return false;
    FormatPoolKey(kModelPool, name, key);
    return true;
}

void CTileEntity::QueueSpawnReads(CFileSetReadAhead& set, handle_str<3> name, IEntityDef* def)
{
    if (!def) return;
    char base[kNameBuffer];
    STileAttributes attributes;
    handle_str<3> baseName;
    if (ParseTileName(name.c_str(), base, attributes) && base[0]) baseName.Assign(base);
    char path[kNameBuffer];
    char key[kPoolKeyBufferSize];
    if (MakeModelPath(def, baseName.c_str(), path) && MakeModelKey(path, attributes, key) &&
        CanCreateModel(GetRigidModelPolicy()))
        QueueSceneFileReadAhead(set, key);
}

IModel* CTileEntity::LoadTileModel(const char* path, const STileAttributes& a)
{
    char key[kPoolKeyBufferSize];
    // Key and policy are tested before CreateModel, so a name that selects no model never creates
    // an instance.
    if (!MakeModelKey(path, a, key) || !CanCreateModel(GetRigidModelPolicy())) return nullptr;
    CSafePtr<IModel> model;
    CreateModel(model, GetRigidModelPolicy());
    if (!model) return nullptr;
    if (!model->GetIGB()->Load(key, 0, true) || !model->GetIGB()->IsLoaded()) ReleaseModel(model);
    return model;
}

bool CTileEntity::TileHasModel() const
{
    return m_pModel && GetLoadedIGB(m_pModel);
}

EntityStateRecord* CTileEntity::MakeSmart()
{
    // An undying tile, or one that ignores damage, can still get its record at health 0.
    if (m_fHealth <= 0.0f && !IsUndying() && !IgnoresDamage()) return nullptr;
    return CPhysicalEntity::MakeSmart();
}

bool CTileEntity::BlocksPathCell(const SVec3& p) const
{
    const STileAttributes& a = m_attributes;
    if (a.m_uTier > 2) return false;
    // Offsets are counted in steps of 40 units and cut toward zero: a point 39 units away on
    // either side gives 0, one 45 units away gives 1 or -1.
    const int32_t dx = int32_t((p.x - m_vOrigin.x) * 0.025f);
    const int32_t dy = int32_t((p.y - m_vOrigin.y) * 0.025f);
    const float yaw = m_vAngles.z;
    // Yaw in quarter turns, with 0.5 radian added away from zero so that a slightly short angle
    // does not drop to the turn below: 1.5708 gives 2.0708 * 0.6366 = 1.32, so 1.
    const int32_t q = yaw > 0.0f ? int32_t((yaw + 0.5f) * 0.6366197f) : int32_t((yaw - 0.5f) * 0.6366197f);
    // The tile's own cell stays open for broken kinds, kinds 3 to 5 and shape 7; the shape tests
    // below are reached only for other cells.
    if (dx == 0 && dy == 0)
        return !(IsBrokenKind(a.m_uKind) || (a.m_uKind >= 3 && a.m_uKind <= 5) || a.m_uShape == 7);
    const int32_t s = a.m_uShape;
    if (s == 3)
    {
        // Shape 3 is a straight piece: an even number of quarter turns blocks along x, an odd
        // number along y.
        if (q == -2 || q == 0 || q == 2) return dy == 0;
        if (q == -3 || q == -1 || q == 1 || q == 3) return dx == 0;
    }
    auto is = [q](int32_t a1, int32_t a2 = 99) { return q == a1 || q == a2; };
    // Shapes 1 and 7 block one quadrant around the tile, chosen by the turn. Shape 7 uses the
    // quadrant of shape 1 turned by half: shape 1 at 0 and shape 7 at 2 or -2 both block dx <= 0,
    // dy >= 0.
    if ((s == 1 && is(0)) || (s == 7 && is(-2, 2))) return dx <= 0 && dy >= 0;
    if ((s == 1 && is(-1, 3)) || (s == 7 && is(-3, 1))) return dx >= 0 && dy >= 0;
    if ((s == 1 && is(-3, 1)) || (s == 7 && is(-1, 3))) return dx <= 0 && dy <= 0;
    if ((s == 1 && is(-2, 2)) || (s == 7 && is(0))) return dx >= 0 && dy <= 0;
    if (s == 6 || s == 9) return dx == 0 || dy == 0;
    // Any other shape blocks, and so do shapes 1, 3 and 7 at a turn count not listed above, such
    // as 4.
    return true;
}

void CTileEntity::Remove(CEntity* remover, float delay, bool skipAct)
{
    if (TestOption(kOptActOnRemove) && !skipAct) TryAct(remover, delay, false, nullptr);
    // All tiles share g_tileRemove, so its value is set after TryAct and directly before
    // scheduling. It holds a handle, not a pointer, because the remover may be gone when the delay
    // ends.
    g_tileRemove.m_value = remover ? remover->GetHandle() : 0;
    ScheduleEvent(&g_tileRemove, delay);
}

SVec3 CTileEntity::DeathEffectAngles() const
{
    // With yaw 0, shape 3 faces a quarter turn (1.571) and every other shape three eighths
    // (2.356).
    float yaw = m_vAngles.z + 1.5707964f;
    if (m_attributes.m_uShape != 3) yaw += 0.7853982f;
    return {m_vAngles.x, m_vAngles.y, yaw};
}

bool CTileEntity::HandleDeath()
{
    SVec3 centre;
    GetCenter(centre);
    EntityFxRecord::Play(m_uDeathFx, m_uHandle, centre, AnglesToDirection(DeathEffectAngles()),
                         m_uEffectLevel, true, 0.0f);
    ForEachListedName(m_deathTargets, nullptr, nullptr);
    // Goes through the tile's own Remove, so the cascade runs once the removal delay has passed.
    Remove(nullptr, static_cast<float>(m_sRemoveDelay), false);
    return true;
}
