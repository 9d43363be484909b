// The scene-graph object pools and their registry.
#include "render/NodeCaches.h"

#include <new>

#include "collision/EnginePools.h"

namespace
{
// New objects of every kind are made in this game memory pool.
constexpr uint32_t kNodePool = 4;

// A pool or the registry built on the first call and kept to the end of the process: the
// process ends without running static destructors, so none is registered (an idle object
// would otherwise outlive the engine pool it came from during a test's exit).
template <class T> class CKept
{
  public:
    // Builds the object in place on the first call and reports that through made, so the caller
    // can do its one-time work. The holder itself has only a flag and raw bytes, so its
    // destruction never runs T's destructor.
    T& Get(bool& made)
    {
        made = !m_bBuilt;
        if (!m_bBuilt)
        {
            new (m_aStorage) T;
            m_bBuilt = true;
        }
        // The storage is declared as bytes; launder gives a valid pointer to the T that was
        // constructed in them.
        return *std::launder(reinterpret_cast<T*>(m_aStorage));
    }

  private:
    bool m_bBuilt = false;
    alignas(T) unsigned char m_aStorage[sizeof(T)];
};

// Each pair of traits and capacity has its own static pool. Asking for one kind with two
// capacities would make two separate pools, so the capacity is written only in that kind's getter.
template <class Traits, int32_t N> IEngineObjectPoolRef<typename Traits::Ref>& PoolOf()
{
    static CKept<CEngineObjectPool<Traits, N>> s_pool;
    bool made = false;
    auto& pool = s_pool.Get(made);
    // Registered on the first call only; otherwise each use of a getter would add the same pool
    // again.
    if (made) GetNodeCaches().AddPool(&pool);
    return pool;
}
} // namespace

void CNodeCaches::AddPool(IEngineObjectPool* pool)
{
    // A null pool, or one past the 32 places, is ignored and then not reached by ResetAll or
    // FillAll. The 19 kinds below fit.
    if (!pool || m_iCount >= kCapacity) return;
    m_apPools[m_iCount++] = pool;
}

// Empties the idle lists but keeps the pools registered. Objects still held by takers are not
// touched and can be given back later.
void CNodeCaches::ResetAll()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_apPools[i]->Clear();
}

// Reaches only pools that have been used at least once, because a pool registers itself on its
// first use.
void CNodeCaches::FillAll()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_apPools[i]->Fill();
}

INodeCaches& GetNodeCaches()
{
    static CKept<CNodeCaches> s_caches;
    bool made = false;
    return s_caches.Get(made);
}

// Detaches the node in both directions, so an idle object neither stays in a scene nor keeps its
// old children. The resets of the scene node kinds start from this and then clear what is special
// to the kind.
void ResetSceneNode(Gap::Sg::igNode& node)
{
    node.setBound(nullptr);
    // The node's own reference keeps it alive while it leaves its parent.
    Gap::igSmartPointer<Gap::Sg::igNode> keep(&node);
    // Repeats because a node may have several parents; a refused removal ends the loop, which
    // would otherwise ask for the same parent for ever.
    while (Gap::Sg::igGroup* parent = node.getParent())
        if (!parent->removeChild(&node)) break;
    // A node that is not a group has no child list, and this test is also what makes the cast
    // below valid.
    if (!node.isOfType(&Gap::Sg::igGroup::s_meta)) return;
    auto& group = static_cast<Gap::Sg::igGroup&>(node);
    // Takes the first child each time, as the list shrinks with every removal; a refusal stops it
    // here too.
    while (group.getChildCount() > 0)
        if (!group.removeChild(group.getChild(0))) break;
}

// Writes the Create of a kind that needs no further set-up, by joining the name into the traits
// record and the creation function: Group gives SGroupTraits::Create, which calls
// CreateGroupInPool.
#define QZT_TRAITS_CREATE(Name, Class)                                                                       \
    void S##Name##Traits::Create(Ref& out)                                                                   \
    {                                                                                                        \
        Create##Name##InPool(out, kNodePool);                                                                \
    }
// A new kind needs its traits record in the header, a Create here or by hand, a Reset and a
// getter.
QZT_TRAITS_CREATE(AABox, Gap::Math::igAABox)
QZT_TRAITS_CREATE(AlphaFunctionAttr, Gap::Sg::igAlphaFunctionAttr)
QZT_TRAITS_CREATE(AlphaStateAttr, Gap::Sg::igAlphaStateAttr)
QZT_TRAITS_CREATE(BlendFunctionAttr, Gap::Sg::igBlendFunctionAttr)
QZT_TRAITS_CREATE(BlendStateAttr, Gap::Sg::igBlendStateAttr)
QZT_TRAITS_CREATE(Group, Gap::Sg::igGroup)
QZT_TRAITS_CREATE(LightingStateAttr, Gap::Sg::igLightingStateAttr)
QZT_TRAITS_CREATE(MaterialAttr, Gap::Sg::igMaterialAttr)
QZT_TRAITS_CREATE(PixelShaderBindAttr, Gap::Sg::igPixelShaderBindAttr)
QZT_TRAITS_CREATE(ShaderFx, Tolan::SceneLib::tolanShaderFx)
QZT_TRAITS_CREATE(TextureBindAttr, Gap::Sg::igTextureBindAttr)
QZT_TRAITS_CREATE(TextureFunctionAttr, Gap::Sg::igTextureFunctionAttr)
QZT_TRAITS_CREATE(TextureStateAttr, Gap::Sg::igTextureStateAttr)
QZT_TRAITS_CREATE(Transform, Gap::Sg::igTransform)
QZT_TRAITS_CREATE(VertexShaderBindAttr, Gap::Sg::igVertexShaderBindAttr)
#undef QZT_TRAITS_CREATE

// An attribute set starts with room for 11 attributes and none in it: the engine's list is
// fixed, so only the emptiness needs setting.
void SAttrSetTraits::Create(Ref& out)
{
    CreateAttrSetInPool(out, kNodePool);
    // Creation may leave the pointer empty, and the pool's Fill stops on such a result.
    if (out) out->removeAllAttrs();
}

// A box is not a scene node, so it has no parents or children to leave; it goes back to a single
// point at the origin.
void SAABoxTraits::Reset(Gap::Math::igAABox& box)
{
    box._min = {0.0f, 0.0f, 0.0f};
    box._max = {0.0f, 0.0f, 0.0f};
}
// This reset and the empty ones after it leave the object as its last user set it, so a taker must
// set every value it relies on.
void SAlphaFunctionAttrTraits::Reset(Gap::Sg::igAlphaFunctionAttr&) {}
void SAlphaStateAttrTraits::Reset(Gap::Sg::igAlphaStateAttr&) {}
void SBlendFunctionAttrTraits::Reset(Gap::Sg::igBlendFunctionAttr&) {}
void SBlendStateAttrTraits::Reset(Gap::Sg::igBlendStateAttr&) {}
void SLightingStateAttrTraits::Reset(Gap::Sg::igLightingStateAttr&) {}
void SMaterialAttrTraits::Reset(Gap::Sg::igMaterialAttr&) {}
void STextureFunctionAttrTraits::Reset(Gap::Sg::igTextureFunctionAttr&) {}
void STextureStateAttrTraits::Reset(Gap::Sg::igTextureStateAttr&) {}
void SAttrSetTraits::Reset(Gap::Sg::igAttrSet& set)
{
    // The set leaves the graph first, then gives up its attributes, so it is handed out again with
    // neither children nor attributes.
    ResetSceneNode(set);
    set.removeAllAttrs();
}
void SGroupTraits::Reset(Gap::Sg::igGroup& group)
{
    ResetSceneNode(group);
}
void SPixelShaderBindAttrTraits::Reset(Gap::Sg::igPixelShaderBindAttr& bind)
{
    // The next taker must bind its own program; none is carried over from the last use.
    bind.clearProgram();
}
void SVertexShaderBindAttrTraits::Reset(Gap::Sg::igVertexShaderBindAttr& bind)
{
    bind.clearProgram();
}
void STextureBindAttrTraits::Reset(Gap::Sg::igTextureBindAttr& bind)
{
    // Only the texture is cleared, with -1 for none; the unit stays, so a binding last used on
    // unit 1 comes back on unit 1.
    bind.setTexture(bind.getUnit(), -1);
}
// The tint goes back to white with no effects; alpha, specular and shininess stay.
void SShaderFxTraits::Reset(Tolan::SceneLib::tolanShaderFx& fx)
{
    ResetSceneNode(fx);
    fx.m_uShaderFxBits = 0;
    fx.m_afRGBA[0] = fx.m_afRGBA[1] = fx.m_afRGBA[2] = 1.0f;
}
void STransformTraits::Reset(Gap::Sg::igTransform& transform)
{
    ResetSceneNode(transform);
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    transform.setMatrix(identity);
    // Cleared along with the matrix, so the next taker does not inherit the source that fed the
    // last one.
    transform.setTransformInput(nullptr);
}

void STimeTransformTraits::Create(Ref& out)
{
    CreateTimeTransformInPool(out, kNodePool);
}

void STimeTransformTraits::Reset(Gap::Sg::igTimeTransform1_5& transform)
{
    ResetSceneNode(transform);
    // Scale 1 and bias 0 are the neutral pair: a time multiplied by 1 with 0 added is unchanged.
    transform.setScaleFloat(1.0f);
    transform.setBiasLong(0);
}

void SProcGeometryTraits::Create(Ref& out)
{
    CreateProcGeometryInPool(out, kNodePool);
}

void SProcGeometryTraits::Reset(Tolan::SceneLib::igProcGeometry& node)
{
    ResetSceneNode(node);
    node.getAttributes().clear();
    // The list object stays with the node and only its entries go. They are plain pointers to
    // generators such as the movie's screen, so an idle node must not keep them past their owner's
    // life.
    if (node.m_generators) node.m_generators->clear();
}

void SDataPumpDriverTraits::Create(Ref& out)
{
    CreateDataPumpDriverInPool(out, kNodePool);
    // Set here as well as in Reset, because Acquire hands out a new object straight from Create
    // without resetting it.
    if (out) out->m_targetDataPumps = nullptr;
}

void SDataPumpDriverTraits::Reset(Tolan::SceneLib::tolanDataPumpDriver& driver)
{
    driver.m_targetDataPumps = nullptr;
    ResetSceneNode(driver);
}

// Capacities: 256 for transforms and shader-effects nodes, 200 for the other kinds.
IEngineObjectPoolRef<SAABoxTraits::Ref>& GetAABoxPool()
{
    // The capacity limits idle objects, not those in use: with 200 already idle, one more given
    // back is reset but not kept, while taking from an empty pool still makes a new one.
    return PoolOf<SAABoxTraits, 200>();
}
IEngineObjectPoolRef<SAlphaFunctionAttrTraits::Ref>& GetAlphaFunctionAttrPool()
{
    return PoolOf<SAlphaFunctionAttrTraits, 200>();
}
IEngineObjectPoolRef<SAlphaStateAttrTraits::Ref>& GetAlphaStateAttrPool()
{
    return PoolOf<SAlphaStateAttrTraits, 200>();
}
IEngineObjectPoolRef<SAttrSetTraits::Ref>& GetAttrSetPool()
{
    return PoolOf<SAttrSetTraits, 200>();
}
IEngineObjectPoolRef<SBlendFunctionAttrTraits::Ref>& GetBlendFunctionAttrPool()
{
    return PoolOf<SBlendFunctionAttrTraits, 200>();
}
IEngineObjectPoolRef<SBlendStateAttrTraits::Ref>& GetBlendStateAttrPool()
{
    return PoolOf<SBlendStateAttrTraits, 200>();
}
IEngineObjectPoolRef<SGroupTraits::Ref>& GetGroupPool()
{
    return PoolOf<SGroupTraits, 200>();
}
IEngineObjectPoolRef<SLightingStateAttrTraits::Ref>& GetLightingStateAttrPool()
{
    return PoolOf<SLightingStateAttrTraits, 200>();
}
IEngineObjectPoolRef<SMaterialAttrTraits::Ref>& GetMaterialAttrPool()
{
    return PoolOf<SMaterialAttrTraits, 200>();
}
IEngineObjectPoolRef<SPixelShaderBindAttrTraits::Ref>& GetPixelShaderBindAttrPool()
{
    return PoolOf<SPixelShaderBindAttrTraits, 200>();
}
IEngineObjectPoolRef<SShaderFxTraits::Ref>& GetShaderFxPool()
{
    // Room for 256 idle nodes, so more of them survive a large release than with the usual 200.
    return PoolOf<SShaderFxTraits, 256>();
}
IEngineObjectPoolRef<STextureBindAttrTraits::Ref>& GetTextureBindAttrPool()
{
    return PoolOf<STextureBindAttrTraits, 200>();
}
IEngineObjectPoolRef<STextureFunctionAttrTraits::Ref>& GetTextureFunctionAttrPool()
{
    return PoolOf<STextureFunctionAttrTraits, 200>();
}
IEngineObjectPoolRef<STextureStateAttrTraits::Ref>& GetTextureStateAttrPool()
{
    return PoolOf<STextureStateAttrTraits, 200>();
}
IEngineObjectPoolRef<STimeTransformTraits::Ref>& GetTimeTransformPool()
{
    return PoolOf<STimeTransformTraits, 200>();
}
IEngineObjectPoolRef<SProcGeometryTraits::Ref>& GetProcGeometryPool()
{
    return PoolOf<SProcGeometryTraits, 200>();
}
IEngineObjectPoolRef<SDataPumpDriverTraits::Ref>& GetDataPumpDriverPool()
{
    // Keeps at most 8 idle drivers, far fewer than the other kinds, and FillAll makes no more than
    // that ahead of use.
    return PoolOf<SDataPumpDriverTraits, 8>();
}
IEngineObjectPoolRef<STransformTraits::Ref>& GetTransformPool()
{
    return PoolOf<STransformTraits, 256>();
}
IEngineObjectPoolRef<SVertexShaderBindAttrTraits::Ref>& GetVertexShaderBindAttrPool()
{
    return PoolOf<SVertexShaderBindAttrTraits, 200>();
}
