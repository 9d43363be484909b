// The tile's removal event and its cascade: crushing what rests on the tile, spawning the
// broken pieces, breaking the walls that stand on its edge and the support test that
// brings down pieces left standing alone.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "entities/kinds/TileEnt.h"
#include "game/map/Map.h"
#include "simulator/Simulator.h"

namespace
{
// Carries out a tile's removal event and spreads it to what stands on or beside the tile.
// OnRemoveEvent chooses by kind and tier: an intact tier 1 tile crushes its occupants and spawns
// broken pieces, while a broken wall below tier 3 breaks the intact walls at its edge. Both ways
// end in CollapseIfUnsupported, which may remove the tested tile and its broken neighbours. Walls
// brought down with Remove get a removal event of their own, so the cascade moves on from event to
// event. Tiles can vanish during these steps, so handles are looked up again before use.
bool IsAlive(CPhysicalEntity& entity)
{
    return entity.GetHealth() > 0.0f || entity.IsUndying();
}

// The tiles of a query and order over a box; both released by the destructor.
struct SBoxQuery
{
    CStaticQuery* m_pQuery = nullptr;
    CStaticOrder* m_pOrder = nullptr;
    // Takes over the query, which may be null; the box then counts as empty, so callers need no
    // check of their own.
    SBoxQuery(CStaticQuery* query, const SVec3& lo, const SVec3& hi) : m_pQuery(query)
    {
        if (!m_pQuery) return;
        m_pQuery->FilterBox(lo, hi, false, false);
        m_pOrder = CreateOrder(*m_pQuery, CSortOrder());
    }
    ~SBoxQuery()
    {
        // The order was built from the query, so it is released first.
        if (m_pOrder) ReleaseOrder(m_pOrder);
        if (m_pQuery) ReleaseQuery(m_pQuery);
    }
    SBoxQuery(const SBoxQuery&) = delete;
    SBoxQuery& operator=(const SBoxQuery&) = delete;
    int32_t Count() const { return m_pOrder ? m_pOrder->GetCount() : 0; }
    CEntity* At(int32_t i) const { return m_pOrder ? m_pOrder->GetEntity(i) : nullptr; }
};

// For a tile this clears only m_deathTargets; the effect record has to be released separately, as
// CollapseIfUnsupported does.
void DropDeathFollowUps(CPhysicalEntity& entity)
{
    entity.ReleaseDeathEffect();
}
} // namespace

void CTileEntity::OnRemoveEvent(uint32_t remover)
{
    IEntityScript* script = GetEntityScript();
    const uint32_t self = m_uHandle;
    script->SetOwner(&self);
    script->SetActivator(&remover);
    // Owner and activator are cleared on every way out, so the next script run does not
    // see this tile and its remover.
    auto done = [script]
    {
        script->ClearOwner();
        script->ClearActivator();
    };
    const STileAttributes& a = m_attributes;
    if (!IsBrokenKind(a.m_uKind))
    {
        // An intact floor of kind 1 ignores the event and stays.
        if (!a.m_bWall && a.m_uKind == 1) return done();
        // Intact tiles of any tier but 1 vanish at once, with no crushing and no pieces. The
        // script is cleared before RemoveNow, and no field of the tile is read after it.
        if (a.m_uTier != 1)
        {
            m_deathSpawn = handle_str<3>();
            EntityFxRecord::Release(m_uDeathFx);
            done();
            RemoveNow();
            return;
        }
        CrushOccupants(remover);
        SpawnBrokenPieces();
    }
    else if (a.m_bWall && a.m_uTier < 3 && !IgnoresDamage())
        BreakAdjacentWalls(remover);
    // The base class's Remove ends the removal; the tile's own Remove would schedule this same
    // event again.
    CActionEntity::Remove(GetEntity(remover), 0.0f, false);
    done();
}

void CTileEntity::CrushOccupants(uint32_t)
{
    const float* s = GetMap().GetMapCellSize();
    // The box reaches 0.49 of a cell to each side, just short of the neighbouring cells, and 1.5
    // cells up from the origin. With a 40-unit cell that is 19.6 units each way.
    const SVec3 lo = {m_vOrigin.x - 0.49f * s[0], m_vOrigin.y - 0.49f * s[1], m_vOrigin.z};
    const SVec3 hi = {m_vOrigin.x + 0.49f * s[0], m_vOrigin.y + 0.49f * s[1], m_vOrigin.z + 1.5f * s[2]};
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, m_uHandle);
    // Actors are taken out of the query, so a falling tile does not crush them here.
    if (query) query->CombineClassName(kQueryRemove, "actor");
    SBoxQuery found(query, lo, hi);
    for (int32_t i = 0; i < found.Count(); ++i)
    {
        CPhysicalEntity* e = AsPhysicalEntity(found.At(i));
        if (!e || e == this) continue;
        if (CTileEntity* tile = ToTileEntity(e))
        {
            // Only living, intact walls that can be damaged are brought down. Their own Remove
            // gives each of them a removal event, which carries the cascade further.
            if (IsAlive(*tile) && tile->m_attributes.m_bWall && !IsBrokenKind(tile->m_attributes.m_uKind) &&
                !tile->IgnoresDamage())
            {
                tile->SetHealth(0.0f, false);
                EntityFxRecord::SetEffectByName(tile->m_uDeathFx, "", tile->GetPoolId());
                tile->Remove(nullptr, 0.0f, false);
            }
            continue;
        }
        if (std::strcmp(e->GetTypeName(), "affectableharment") == 0) continue;
        // While a simulator course runs, entities of the hero team are spared.
        if (GetSimulator().IsCourseActive() && e->GetTeam() == kFlagTeamHero) continue;
        if (!IsAlive(*e) || e->IgnoresDamage()) continue;
        // Other entities are brought down to one health point and then hit for 9999, so their end
        // goes through ReceiveDamage instead of a plain health change.
        e->SetHealth(1.0f, false);
        SAttackInfo attack;
        ClearAttackInfo(attack);
        attack.hAttacker = m_uHandle;
        attack.fDamage = 9999.0f;
        attack.iAttackType = 0;
        attack.uDamageType = kDmgDirect;
        attack.uDamageLevel = 1;
        attack.sKnockback = 0;
        attack.uDamageMods = 0;
        e->ReceiveDamage(attack, false, true, false);
    }
}

void CTileEntity::SpawnBrokenPieces()
{
    char prefix[kNameBuffer];
    std::snprintf(prefix, sizeof(prefix), "T_%s", m_baseName.c_str());
    char definition[kNameBuffer];
    std::snprintf(definition, sizeof(definition), "%s", m_deathSpawn.c_str());
    // Only the first word of the death spawn names the definition; the rest is cut off.
    if (char* space = std::strchr(definition, ' ')) *space = '\0';
    const STileAttributes& a = m_attributes;
    // Cleared before the early return, so the name is used at most once.
    m_deathSpawn = handle_str<3>();
    if (!definition[0] || (!a.m_bWall && a.m_uTier >= 2)) return;

    CTileEntity* pieces[3] = {};
    const SVec3 origin = m_vOrigin, angles = m_vAngles;
    // A wall breaks into up to three pieces at one origin, a floor into one. "T_brick_BAC_W_A0"
    // gives "T_brick_BBC_W_A0", then the same name with tiers B and C. Without the first piece the
    // others are not tried.
    for (int32_t n = 0; n < (a.m_bWall ? 3 : 1); ++n)
    {
        if (n > 0 && !pieces[0]) break;
        STileAttributes piece = a;
        piece.m_uKind = TileBrokenKind(a.m_uKind);
        piece.m_uTier = uint8_t(a.m_uTier + n);
        piece.m_uVariant = 0;
        char name[kNameBuffer];
        if (!FormatTileName(prefix, piece, name) || !name[0]) continue;
        pieces[n] = ToTileEntity(SpawnEntity(definition, name, origin, angles, 0));
    }
    auto dead = [](CTileEntity* t) { return t->GetHealth() <= 0.0f && !t->IsUndying(); };
    // A piece without a model has health 0 and counts as dead. The third piece gets structure 2 if
    // it lives; the first gets it only when both pieces above its tier are dead.
    if (pieces[2] && !dead(pieces[2])) pieces[2]->m_uStructure = 2;
    if (pieces[0] && pieces[1] && pieces[2] && dead(pieces[1]) && dead(pieces[2]))
        pieces[0]->m_uStructure = 2;
    // Each piece's support test may remove pieces: keep handles, not pointers.
    uint32_t handles[3] = {};
    for (int32_t n = 0; n < 3; ++n)
        handles[n] = pieces[n] ? pieces[n]->GetHandle() : 0;
    // This tile is excluded from each test because it is about to go and must not count as
    // support.
    for (uint32_t handle : handles)
        if (CTileEntity* piece = ToTileEntity(GetEntity(handle)))
            piece->CollapseIfUnsupported(m_uHandle, true);
}

bool CTileEntity::IsSupportCandidate() const
{
    // Tier 3 walls are neither support for others nor brought down by the support test.
    return m_attributes.m_bWall && m_attributes.m_uTier < 3;
}

void CTileEntity::EdgePoint(SVec3& c, float& ex, float& ey) const
{
    const float* s = GetMap().GetMapCellSize();
    GetCenter(c);
    const float dx = c.x - m_vOrigin.x, dy = c.y - m_vOrigin.y;
    auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    // The edge lies half a cell from the origin along the axis on which the centre is further off.
    // Origin (0, 0), centre (18, 3) and a 40-unit cell give the edge point (20, 0). A tie goes to
    // y, and a centre straight above the origin gives the origin itself.
    const bool alongX = std::fabs(dx) > std::fabs(dy);
    const float stepX = alongX ? sign(dx) : 0.0f, stepY = alongX ? 0.0f : sign(dy);
    ex = m_vOrigin.x + stepX * s[0] * 0.5f;
    ey = m_vOrigin.y + stepY * s[1] * 0.5f;
}

void CTileEntity::BreakAdjacentWalls(uint32_t)
{
    const float* s = GetMap().GetMapCellSize();
    SVec3 c;
    float ex, ey;
    EdgePoint(c, ex, ey);
    const SVec3 lo = {ex - 0.2f * s[0], ey - 0.2f * s[1], c.z - 0.2f * s[2]};
    const SVec3 hi = {ex + 0.2f * s[0], ey + 0.2f * s[1], c.z + 0.2f * s[2]};
    SBoxQuery found(CreateQueryOfType(&s_factory, 0), lo, hi);
    for (int32_t i = 0; i < found.Count(); ++i)
    {
        CTileEntity* e = ToTileEntity(found.At(i));
        // The only caller is a broken tile, so the kind test passes over this tile too. Other
        // broken pieces are left to the support test below.
        if (!e || !e->m_attributes.m_bWall || IsBrokenKind(e->m_attributes.m_uKind) || e->IgnoresDamage() ||
            e->m_attributes.m_uTier >= 3)
            continue;
        e->SetHealth(0.0f, false);
        e->Remove(nullptr, 0.0f, false);
    }
    // The tile itself is not removed here, since OnRemoveEvent does that right after this call.
    CollapseIfUnsupported(m_uHandle, false);
}

void CTileEntity::CollapseIfUnsupported(uint32_t excluded, bool removeSelf)
{
    if (!IsSupportCandidate() || IgnoresDamage()) return;
    const float* s = GetMap().GetMapCellSize();
    SVec3 c;
    float ex, ey;
    EdgePoint(c, ex, ey);
    const SVec3 lo = {ex - 0.2f * s[0], ey - 0.2f * s[1], m_vOrigin.z};
    // The box starts at the tile's origin height, lower than the one in BreakAdjacentWalls, and
    // ends at the same height.
    const SVec3 hi = {ex + 0.2f * s[0], ey + 0.2f * s[1], c.z + 0.2f * s[2]};
    CStaticQuery* query = CreateQueryOfType(&s_factory, m_uHandle);
    if (query && excluded) query->CombineEntity(kQueryRemove, excluded);
    SBoxQuery found(query, lo, hi);
    if (found.Count() == 0)
    {
        m_uStructure = 2;
        return;
    }
    int32_t elsewhere = 0, supporting = 0;
    uint32_t broken[CStaticOrder::kMaxEntries];
    int32_t brokenCount = 0;
    for (int32_t i = 0; i < found.Count(); ++i)
    {
        CTileEntity* e = ToTileEntity(found.At(i));
        if (!e) continue;
        const SVec3& o = e->GetOrigin();
        // Exact comparison works for the pieces of one wall, which are spawned with the same
        // origin. If all tiles found share this origin, there is no neighbour to depend on and the
        // tile stays.
        if (o.x != m_vOrigin.x || o.y != m_vOrigin.y || o.z != m_vOrigin.z) ++elsewhere;
        const bool brokenKind = IsBrokenKind(e->m_attributes.m_uKind);
        // Support comes from a wall below tier 3 that is intact, or broken but ignoring damage.
        // One such wall is enough to keep everything standing.
        if (e->GetHandle() != excluded && e->IsSupportCandidate() && (!brokenKind || e->IgnoresDamage()))
            ++supporting;
        // Broken neighbours are only noted here, because they may go only once the whole box has
        // shown no support.
        if (e->GetHandle() != excluded && e->IsSupportCandidate() && brokenKind)
            broken[brokenCount++] = e->GetHandle();
    }
    if (elsewhere == 0)
    {
        m_uStructure = 2;
        return;
    }
    if (supporting > 0) return;

    DropDeathFollowUps(*this);
    EntityFxRecord::Release(m_uDeathFx);
    if (removeSelf) RemoveNow();
    // This tile may already be gone, so the loop uses only local values and tiles looked up by
    // handle. No tile listed ignores damage, since one that did would have counted as support.
    for (int32_t i = 0; i < brokenCount; ++i)
    {
        CTileEntity* e = ToTileEntity(GetEntity(broken[i]));
        if (!e) continue;
        // Only the first broken neighbour plays its death effect, so a collapsing group shows one
        // effect and not one for each piece.
        if (i == 0)
        {
            SVec3 centre;
            e->GetCenter(centre);
            EntityFxRecord::Play(e->m_uDeathFx, e->GetHandle(), centre,
                                 AnglesToDirection(e->DeathEffectAngles()), e->m_uEffectLevel, false, 0.0f);
        }
        e->ReleaseDeathEffect();
        EntityFxRecord::Release(e->m_uDeathFx);
        // The death spawn is cleared before RemoveNow, so the collapsed piece keeps no name to
        // spawn from.
        e->m_deathSpawn = handle_str<3>();
        e->RemoveNow();
    }
}
