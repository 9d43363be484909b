// The zone's world entity ("worldent", instance "world"): the static geometry of the zone.
// It holds the zone scene's root and the zone bounds; its collision body is the scene's
// hull with the identity transform, and it has no world box of its own. It carries the
// zone's automap picture.
#pragma once
#include "collision/CollideHull.h"
#include "entities/Entity.h"

namespace Gap
{
namespace Core
{
class igObject;
}
} // namespace Gap

class CWorldEntity final : public CEntity
{
  public:
    static CEntityFactory<CWorldEntity, CEntity> s_factory;

    CWorldEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                 const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "worldent"; }
    int32_t GetBodyKind() const override { return 1; }
    ICollideHull* GetCollisionHull() const override;
    void GetCollisionTransform(Gap::Math::igMatrix44f& out) const override;
    const SBox* GetBounds() const override { return nullptr; }

    // The zone scene's root and its collision hull (null: no static collision).
    void SetSceneRoot(Gap::Core::igObject* root, Tolan::VyrnSharedODL::igCollideHull* hull);
    Gap::Core::igObject* GetSceneRoot() const { return m_pSceneRoot; }
    void SetZoneBounds(const SVec3& minimum, const SVec3& maximum);
    const SBox& GetZoneBounds() const { return m_zoneBounds; }
    // The zone's automap picture ("" when none) and its offset.
    const char* GetAutomapTexture() const { return m_szAutomapTexture; }
    const float* GetAutomapOffset() const { return m_afAutomapOffset; }

  private:
    Gap::Core::igObject* m_pSceneRoot = nullptr;
    mutable CCollideHull m_hull;
    bool m_bHasHull = false;
    SBox m_zoneBounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    char m_szAutomapTexture[64] = {};
    float m_afAutomapOffset[2] = {0.0f, 0.0f};
};
