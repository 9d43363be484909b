// Reuse pools of engine scene-graph objects: one pool of idle objects per kind, handed out
// last in, first out, reset when given back and kept up to the pool's capacity; an empty
// pool makes a new object in game memory pool 4. The registry empties every pool at once
// between zones.
#pragma once
#include <cstdint>

#include "gap/Sg.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/ShaderFx.h"

class IEngineObjectPool
{
  public:
    virtual ~IEngineObjectPool() = default;
    // Drops every idle object; the pool is empty.
    virtual void Clear() = 0;
    // Makes and resets objects until the pool is full.
    virtual void Fill() = 0;
};

template <class R> class IEngineObjectPoolRef : public IEngineObjectPool
{
  public:
    // out holds an object of the kind (the last one given back, else a new one).
    virtual void Acquire(R& out) = 0;
    // Resets the object and keeps it while the pool has room; the taker's pointer is left
    // as it is (the taker clears it). The pointer must not be empty.
    virtual void Release(R& object) = 0;
};

class INodeCaches
{
  public:
    virtual ~INodeCaches() = default;
    virtual void AddPool(IEngineObjectPool* pool) = 0;
    virtual void ResetAll() = 0;
    virtual void FillAll() = 0;
};

// The registry of every pool made so far, in the order they were made.
class CNodeCaches final : public INodeCaches
{
  public:
    static constexpr int32_t kCapacity = 32;
    ~CNodeCaches() override { m_iCount = 0; }
    void AddPool(IEngineObjectPool* pool) override;
    void ResetAll() override;
    void FillAll() override;
    int32_t GetCount() const { return m_iCount; }

  private:
    IEngineObjectPool* m_apPools[kCapacity] = {};
    int32_t m_iCount = 0;
};
INodeCaches& GetNodeCaches();

// The part of every node kind's reset: no bounding volume, out of every parent, no children
// (each child loses the node's reference).
void ResetSceneNode(Gap::Sg::igNode& node);

// A kind's pool over its traits record: the reference type, Create (a new object in game
// memory pool 4 with the kind's set-up) and Reset (back to the neutral state).
template <class Traits, int32_t N>
class CEngineObjectPool final : public IEngineObjectPoolRef<typename Traits::Ref>
{
  public:
    using R = typename Traits::Ref;
    ~CEngineObjectPool() override { Clear(); }

    void Acquire(R& out) override
    {
        if (m_iCount > 0)
        {
            out = m_aIdle[m_iCount - 1];
            --m_iCount;
            m_aIdle[m_iCount] = nullptr;
            return;
        }
        Traits::Create(out);
    }
    void Release(R& object) override
    {
        if (!object) return;
        Traits::Reset(*object);
        if (m_iCount < N) m_aIdle[m_iCount++] = object;
    }
    void Clear() override
    {
        const int32_t count = m_iCount;
        m_iCount = 0;
        for (int32_t i = 0; i < count; ++i)
            m_aIdle[i] = nullptr;
    }
    void Fill() override
    {
        while (m_iCount < N)
        {
            R made;
            Traits::Create(made);
            if (!made) return;
            Traits::Reset(*made);
            m_aIdle[m_iCount++] = made;
        }
    }
    int32_t GetIdleCount() const { return m_iCount; }

  private:
    R m_aIdle[N];
    int32_t m_iCount = 0;
};

// The traits records of the kinds.
#define QZT_NODE_TRAITS(Name, Class)                                                                         \
    struct S##Name##Traits                                                                                   \
    {                                                                                                        \
        using Ref = Gap::igSmartPointer<Class>;                                                              \
        static void Create(Ref& out);                                                                        \
        static void Reset(Class& object);                                                                    \
    };
QZT_NODE_TRAITS(AABox, Gap::Math::igAABox)
QZT_NODE_TRAITS(AlphaFunctionAttr, Gap::Sg::igAlphaFunctionAttr)
QZT_NODE_TRAITS(AlphaStateAttr, Gap::Sg::igAlphaStateAttr)
QZT_NODE_TRAITS(AttrSet, Gap::Sg::igAttrSet)
QZT_NODE_TRAITS(BlendFunctionAttr, Gap::Sg::igBlendFunctionAttr)
QZT_NODE_TRAITS(BlendStateAttr, Gap::Sg::igBlendStateAttr)
QZT_NODE_TRAITS(DataPumpDriver, Tolan::SceneLib::tolanDataPumpDriver)
QZT_NODE_TRAITS(Group, Gap::Sg::igGroup)
QZT_NODE_TRAITS(LightingStateAttr, Gap::Sg::igLightingStateAttr)
QZT_NODE_TRAITS(MaterialAttr, Gap::Sg::igMaterialAttr)
QZT_NODE_TRAITS(PixelShaderBindAttr, Gap::Sg::igPixelShaderBindAttr)
QZT_NODE_TRAITS(ProcGeometry, Tolan::SceneLib::igProcGeometry)
QZT_NODE_TRAITS(ShaderFx, Tolan::SceneLib::tolanShaderFx)
QZT_NODE_TRAITS(TextureBindAttr, Gap::Sg::igTextureBindAttr)
QZT_NODE_TRAITS(TextureFunctionAttr, Gap::Sg::igTextureFunctionAttr)
QZT_NODE_TRAITS(TextureStateAttr, Gap::Sg::igTextureStateAttr)
QZT_NODE_TRAITS(TimeTransform, Gap::Sg::igTimeTransform1_5)
QZT_NODE_TRAITS(Transform, Gap::Sg::igTransform)
QZT_NODE_TRAITS(VertexShaderBindAttr, Gap::Sg::igVertexShaderBindAttr)
#undef QZT_NODE_TRAITS

// The pools, made and registered on first use.
IEngineObjectPoolRef<SAABoxTraits::Ref>& GetAABoxPool();
IEngineObjectPoolRef<SAlphaFunctionAttrTraits::Ref>& GetAlphaFunctionAttrPool();
IEngineObjectPoolRef<SAlphaStateAttrTraits::Ref>& GetAlphaStateAttrPool();
IEngineObjectPoolRef<SAttrSetTraits::Ref>& GetAttrSetPool();
IEngineObjectPoolRef<SBlendFunctionAttrTraits::Ref>& GetBlendFunctionAttrPool();
IEngineObjectPoolRef<SBlendStateAttrTraits::Ref>& GetBlendStateAttrPool();
IEngineObjectPoolRef<SDataPumpDriverTraits::Ref>& GetDataPumpDriverPool();
IEngineObjectPoolRef<SGroupTraits::Ref>& GetGroupPool();
IEngineObjectPoolRef<SLightingStateAttrTraits::Ref>& GetLightingStateAttrPool();
IEngineObjectPoolRef<SMaterialAttrTraits::Ref>& GetMaterialAttrPool();
IEngineObjectPoolRef<SPixelShaderBindAttrTraits::Ref>& GetPixelShaderBindAttrPool();
IEngineObjectPoolRef<SProcGeometryTraits::Ref>& GetProcGeometryPool();
IEngineObjectPoolRef<SShaderFxTraits::Ref>& GetShaderFxPool();
IEngineObjectPoolRef<STextureBindAttrTraits::Ref>& GetTextureBindAttrPool();
IEngineObjectPoolRef<STextureFunctionAttrTraits::Ref>& GetTextureFunctionAttrPool();
IEngineObjectPoolRef<STextureStateAttrTraits::Ref>& GetTextureStateAttrPool();
IEngineObjectPoolRef<STimeTransformTraits::Ref>& GetTimeTransformPool();
IEngineObjectPoolRef<STransformTraits::Ref>& GetTransformPool();
IEngineObjectPoolRef<SVertexShaderBindAttrTraits::Ref>& GetVertexShaderBindAttrPool();

// Gives a holder's object back to its pool and empties the holder; nothing for an empty one.
template <class R> void GiveBack(IEngineObjectPoolRef<R>& pool, R& holder)
{
    if (!holder) return;
    pool.Release(holder);
    holder = nullptr;
}
