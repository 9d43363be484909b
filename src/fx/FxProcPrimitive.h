// The base of the effect primitives that generate their own vertices, and the pool of the
// shared procedural models they draw into: every primitive of one render state draws into
// one model, which lives while at least one of them does.
#pragma once
#include <cstdint>

#include "fx/FxPrimitiveBase.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"

class IPlayfield;

// The whole render state of a procedural primitive, the key of its pooled model.
struct SFxProcModelKey
{
    static constexpr int32_t kTextures = 6;
    ITexture* m_apTextures[kTextures];
    uint32_t m_uShader;
    uint32_t m_uBlend;
    const IPlayfield* m_pPlayfield;
    bool m_bLit;
    bool m_bGeometry1;
    bool m_bGeometry2;
    int32_t m_iCount;
    bool operator==(const SFxProcModelKey& other) const;
};

class CFxProcPrimitiveBase;

class CFxProcModelPool
{
  public:
    static constexpr int32_t kEntries = 512;
    CFxProcModelPool();
    CFxProcModelPool(const CFxProcModelPool&) = delete;
    CFxProcModelPool& operator=(const CFxProcModelPool&) = delete;
    // The key of a render state: the texture list up to the count, the shader, the blend
    // mode, the playfield, the lit flag and both geometry flags.
    static SFxProcModelKey MakeKey(ITexture* const* textures, uint32_t blend, IPlayfield** holder, bool lit,
                                   bool geometry1, bool geometry2, int32_t count, uint32_t shader);
    // The key's model, made and placed in the holder's playfield when absent; null when no
    // model can be made or every entry is in use.
    IModel* GetOrCreate(const SFxProcModelKey& key, IPlayfield** holder);
    // Drops the key's entry (the caller releases the model).
    void Remove(const SFxProcModelKey& key);
    // Adds and removes a primitive among the generators of the key's model.
    void AddGenerator(const SFxProcModelKey& key, CFxProcPrimitiveBase* primitive);
    // True when no generator is left.
    bool RemoveGenerator(const SFxProcModelKey& key, CFxProcPrimitiveBase* primitive);
    int32_t CountEntries() const { return m_iUsed; }
    bool Contains(const SFxProcModelKey& key) const { return Find(key) >= 0; }

  private:
    // The generator a pooled model carries: it runs every primitive of the entry in turn.
    struct SEntry final : public IProcGeometryGenerator
    {
        void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                      bool lit) override;
        const char* GetName() const override;
        SFxProcModelKey m_key;
        CSafePtr<IModel> m_model;
        CFxProcPrimitiveBase* m_pFirst;
        bool m_bUsed;
    };
    int32_t Find(const SFxProcModelKey& key) const;
    static bool MakeModel(SEntry& entry, const SFxProcModelKey& key, IPlayfield** holder);
    SEntry m_aEntries[kEntries];
    int32_t m_iUsed = 0;
};
CFxProcModelPool& GetFxProcModelPool();

class CFxProcPrimitiveBase : public CFxPrimitiveBase, public IProcGeometryGenerator
{
  public:
    void Generate(IProcGeometryBuilder&, float, const Gap::Math::igMatrix44f*, bool) override {}
    const char* GetName() const override { return "Unknown"; }
    void ActivateWithShader(IFxManager* manager, IPlayfield** holder, ITexture** shaderTextures,
                            uint32_t shader, uint32_t blend, uint32_t entity, const char* node) override;
    void Activate(IFxManager* manager, IPlayfield** holder, ITexture** texture, uint32_t blend,
                  uint32_t entity, const char* node) override;
    void Deactivate(IPlayfield** holder) override;
    // The camera's forward, right and up axes of a world-to-view matrix.
    static void GetViewAxes(const Gap::Math::igMatrix44f& v, SVec3 (&out)[3])
    {
        out[0] = {v.m[0][2], v.m[1][2], v.m[2][2]};
        out[1] = {v.m[0][0], v.m[1][0], v.m[2][0]};
        out[2] = {v.m[0][1], v.m[1][1], v.m[2][1]};
    }
    // One explicit Euler step of offset, velocity and drag, then the attachment; true when
    // the attachment was followed (turn holds its rotation).
    virtual bool Integrate(float dt, float now, Gap::Math::igMatrix44f& turn);
    virtual bool ApplyAttachment(float dt, float now, Gap::Math::igMatrix44f& turn);
    IModel* GetPooledModel() const { return m_model.Get(); }
    const SFxProcModelKey& GetModelKey() const { return m_key; }

  private:
    void Join(IFxManager* manager, IPlayfield** holder, const SFxProcModelKey& key);
    friend class CFxProcModelPool;
    CFxProcPrimitiveBase* m_pNextGenerator = nullptr;
    CFxProcPrimitiveBase* m_pPreviousGenerator = nullptr;
    SFxProcModelKey m_key = {};
    CSafePtr<IModel> m_model;
    bool m_bJoined = false;
};

// Turns the vector by the rotation when it is long enough to turn.
void TurnFxVector(SVec3& v, const Gap::Math::igMatrix44f& turn);
