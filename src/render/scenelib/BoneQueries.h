// Bone matrix queries over a model's attachment bones (the 29-name bone table): the bone's
// matrix in model space or in world space, or its world position, by index or by name;
// with a fallback of fixed offsets per bone for models whose skeleton cannot answer. And
// the program-wide pool of 500 motion records that the motion cache takes its records from.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Math.h"
#include "render/ActorMotion.h"

class IModel;
template <class T> class CSafePtr;

// The bone's matrix in model space: the skeleton's answer (withoutSkeleton false; false
// for a null model or one without an actor component), or, with withoutSkeleton and
// allowFallback, the translation of the bone's fallback offset (any model).
bool GetBoneMatrixDefault(const CSafePtr<IModel>& model, uint32_t bone, Gap::Math::igMatrix44f& out,
                          uint8_t withoutSkeleton, uint8_t allowFallback);
// The bone's matrix in world space (the model's placement applied when it has a transform
// component); false for a null model or one without an actor component, whatever the flags.
bool GetBoneMatrixById(const CSafePtr<IModel>& model, uint32_t bone, Gap::Math::igMatrix44f& out,
                       uint8_t withoutSkeleton, uint8_t allowFallback);
// The same for a bone name (case-insensitive); an unknown name gives false and leaves out.
bool GetBoneMatrixByName(const CSafePtr<IModel>& model, const char* bone, Gap::Math::igMatrix44f& out,
                         uint8_t withoutSkeleton, uint8_t allowFallback);
// The translation of the world matrix; out is written only on success.
bool GetBonePositionById(const CSafePtr<IModel>& model, uint32_t bone, SVec3& out, uint8_t withoutSkeleton,
                         uint8_t allowFallback);
bool GetBonePositionByName(const CSafePtr<IModel>& model, const char* bone, SVec3& out,
                           uint8_t withoutSkeleton, uint8_t allowFallback);
// The model-space offset the fallback gives a bone: (0, 0, 0) for an index without one.
SVec3 GetBoneFallbackOffset(uint32_t bone);

// The root-motion records of the motion cache in slots addressed by handles of
// (generation << 9) | index. Handle 0 stands for no record.
struct SMotionPool
{
    static constexpr uint32_t kCapacity = 500;
    static constexpr uint32_t kWords = (kCapacity + 31) / 32;
    uint32_t m_auAllocated[kWords];
    SRootMotionRecord m_aRecords[kCapacity];
    uint32_t m_auRing[kCapacity];
    uint32_t m_uWrite, m_uRead, m_uFree;
    uint32_t m_auInUse[kWords];
    uint32_t m_uUsed;
    uint32_t m_auHandles[kCapacity];
    uint32_t m_uMask, m_uShift;

    // A free slot's index (taken from the free ring), -1 when the pool is full.
    int32_t Take();
    // Gives the slot back; its handle's generation goes up. A free slot is left alone.
    void Release(int32_t index);
    // The slot of a live handle, -1 for another.
    int32_t IndexOf(uint32_t handle) const;
    uint32_t HandleAt(int32_t index) const
    {
        return index >= 0 && uint32_t(index) < kCapacity ? m_auHandles[index] : 0u;
    }
    // The record of a live handle; null for 0, a free slot or a stale generation.
    SRootMotionRecord* RecordOf(uint32_t handle)
    {
        const int32_t index = handle ? IndexOf(handle) : -1;
        return index >= 0 ? &m_aRecords[index] : nullptr;
    }
    const SRootMotionRecord* RecordOf(uint32_t handle) const
    {
        const int32_t index = handle ? IndexOf(handle) : -1;
        return index >= 0 ? &m_aRecords[index] : nullptr;
    }
    bool IsInUse(int32_t index) const
    {
        return index >= 0 && uint32_t(index) < kCapacity && (m_auInUse[index / 32] >> (index % 32) & 1u);
    }
};
// Makes an empty pool in the caller's storage (at least sizeof(SMotionPool) bytes).
SMotionPool* ConstructMotionPool(void* storage);
