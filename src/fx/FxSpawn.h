// Effect spawning: the primitive pool that both effect managers share (general slots and
// trail slots), one creator per primitive class with its admission test, and the spawner
// that turns one template element into one live primitive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/MathUtils.h"

class CFxManager;
class IFxPrimitive;
struct SFxElement;
struct SFxPlayParams;
using SFxPlayParams = SFxPlayParams;
struct SFxVectorRange;

class CFxPrimitivePool
{
  public:
    enum EPart : int32_t
    {
        kGeneralPart,
        kTrailPart,
        kParts
    };
    static constexpr int32_t kGeneralSlots = 1100;
    static constexpr int32_t kTrailSlots = 260;
    static constexpr size_t kGeneralSlotSize = 1024;
    static constexpr size_t kTrailSlotSize = 2048;

    CFxPrimitivePool();
    ~CFxPrimitivePool();
    CFxPrimitivePool(const CFxPrimitivePool&) = delete;
    CFxPrimitivePool& operator=(const CFxPrimitivePool&) = delete;

    // A free slot of the part, counted in use; null when the part is full.
    void* Take(EPart part);
    // Gives a slot back without a primitive in it (a constructor that was not run).
    void GiveBack(void* slot);
    // Returns a primitive of the pool: Release, ClearTexture, destruction, the slot freed.
    // An address that is no slot of the pool is ignored.
    void Return(IFxPrimitive* primitive);
    int32_t CountUsed(EPart part) const { return m_aParts[part].m_iUsed; }
    bool IsFull(EPart part) const { return m_aParts[part].m_iUsed == m_aParts[part].m_iCapacity; }
    template <class T> T* Construct(EPart part)
    {
        static_assert(sizeof(T) <= kGeneralSlotSize && alignof(T) <= 16, "a primitive fits a general slot");
        void* slot = Take(part);
        return slot ? new (slot) T() : nullptr;
    }

  private:
    struct SPart
    {
        unsigned char* m_pSlots;
        size_t m_uSlotSize;
        int32_t m_iCapacity;
        int32_t m_iUsed;
        int32_t m_iRingHead;
        int32_t* m_piRing;
        uint8_t* m_pbUsed;
        uint32_t* m_puHandles;
        int32_t m_iBits;
    };
    // The part and slot of an address; false for an address of no slot.
    bool Locate(const void* address, int32_t& part, int32_t& slot) const;
    void Free(int32_t part, int32_t slot);
    SPart m_aParts[kParts];
};
// Made on first use in memory pool 15 and given back at shut-down.
CFxPrimitivePool& GetFxPrimitivePool();

// The names a creator hands its primitive: the texture (or a model's name), the model, the
// shader and six shader textures (null: none).
struct SFxPrimitiveNames
{
    const char* m_pszTexture;
    const char* m_pszModel;
    const char* m_pszShader;
    const char* const* m_ppszShaderTextures;
};

// The creators, one per class: null when the pool part is full or the class refuses.
IFxPrimitive* CreateFxEmptyPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxDLightPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxCameraShakePrimitive(CFxPrimitivePool& pool, uint32_t group,
                                           const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxModelPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxSpritePrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxOrientedSpritePrimitive(CFxPrimitivePool& pool, uint32_t group,
                                              const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxSparkPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxLinePrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxLightningPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                         const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxCylinderPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                        const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxBezierPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxScreenFlashPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                           const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxTextPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
// From the trail slots: Init with "", the texture, the shader as given (an empty name or
// one starting with '*' names none) and its textures.
IFxPrimitive* CreateFxTrailPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);
// Both only while a particle-cloud model can be made.
IFxPrimitive* CreateFxParticleCloudPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                             const SFxPrimitiveNames& names);
IFxPrimitive* CreateFxWeatherFXPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names);

// Creates, sets up and registers one primitive of the element; a refusal leaves no trace.
void SpawnElement(CFxManager& manager, uint32_t group, const SFxElement& element, const SVec3& position,
                  const SVec3 (&frame)[3], const SFxPlayParams& params);
// The camera shake of a shake element: a pool slot taken and given back, the camera told.
void SpawnCameraShake(const SVec3& position, const SFxElement& element);
// The vector key drawn in the box and laid along the frame's axes.
void RandomPointInBox(const SFxVectorRange& key, SVec3& out, const SVec3 (&frame)[3]);
// Each component finite in double precision.
bool IsFiniteVec3(float x, float y, float z);
