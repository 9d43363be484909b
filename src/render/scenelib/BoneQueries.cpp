// Bone matrix queries and the motion pool.
#include "render/scenelib/BoneQueries.h"

#include <cstring>
#include <new>

#include "render/AttachmentBones.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

namespace
{
// Offsets in model space of the bones a fallback knows (2 to 14).
constexpr SVec3 kFallback[] = {{0, 0, 25},   {0, 0, 30},   {0, 0, 35},  {0, 0, 50},  {0, 0, 56},
                               {0, 15, 35},  {0, -15, 35}, {0, 15, 0},  {0, -15, 0}, {0, 12, 40},
                               {0, -12, 40}, {0, 12, 37},  {0, -12, 37}};
constexpr uint32_t kFirstFallback = 2;
constexpr uint32_t kBones = 29;

// The model of the handle when it has an actor component, else null.
IModel* ActorModel(const CSafePtr<IModel>& model)
{
    // The handle is read once into a raw pointer, so the null test and the actor test look at the
    // same model.
    IModel* live = model.Get();
    return live && live->GetActor() ? live : nullptr;
}

// Steps 2 to 4 of a world query: the model-space matrix, then the model's placement.
bool WorldMatrix(IModel* model, const CSafePtr<IModel>& handle, uint32_t bone, Gap::Math::igMatrix44f& out,
                 uint8_t withoutSkeleton, uint8_t allowFallback)
{
    if (!GetBoneMatrixDefault(handle, bone, out, withoutSkeleton, allowFallback)) return false;
    if (IModelTransform* transform = model->GetTransform())
    {
        Gap::Math::igMatrix44f placement;
        placement.makeIdentity();
        transform->GetMatrix(placement, 0.0f);
        // The bone matrix comes first and the placement second, which carries the model-space
        // result into the world. A model without a transform component skips this and gets the
        // model-space matrix as it is.
        Gap::Math::igMatrix44f::multiply(out, out, placement);
    }
    return true;
}
} // namespace

SVec3 GetBoneFallbackOffset(uint32_t bone)
{
    // The subtraction is unsigned, so bones 0 and 1 wrap to huge rows and one comparison rejects
    // both ends. Bone 14 gives row 12, the last one; bone 15 gives row 13 and so the zero offset.
    const uint32_t row = bone - kFirstFallback;
    return row < sizeof(kFallback) / sizeof(kFallback[0]) ? kFallback[row] : SVec3{0.0f, 0.0f, 0.0f};
}

bool GetBoneMatrixDefault(const CSafePtr<IModel>& model, uint32_t bone, Gap::Math::igMatrix44f& out,
                          uint8_t withoutSkeleton, uint8_t allowFallback)
{
    // The two sources exclude each other: when withoutSkeleton is 0, a missing actor or a failed
    // skeleton query returns false even with allowFallback set.
    if (!withoutSkeleton)
    {
        IModel* live = ActorModel(model);
        // The skeleton answers an index past the table for bone 0.
        return live && live->GetBoneTransform(int32_t(bone < kBones ? bone : 0u), out);
    }
    if (!allowFallback) return false;
    const SVec3 offset = GetBoneFallbackOffset(bone);
    out.makeTranslation({offset.x, offset.y, offset.z});
    return true;
}

bool GetBoneMatrixById(const CSafePtr<IModel>& model, uint32_t bone, Gap::Math::igMatrix44f& out,
                       uint8_t withoutSkeleton, uint8_t allowFallback)
{
    // The model is tested here because WorldMatrix calls through the pointer, and the fallback
    // branch of GetBoneMatrixDefault never looks at the model.
    IModel* live = ActorModel(model);
    return live && WorldMatrix(live, model, bone, out, withoutSkeleton, allowFallback);
}

bool GetBoneMatrixByName(const CSafePtr<IModel>& model, const char* bone, Gap::Math::igMatrix44f& out,
                         uint8_t withoutSkeleton, uint8_t allowFallback)
{
    IModel* live = ActorModel(model);
    if (!live) return false;
    bool found = false;
    // The found flag decides, not the index, since 0 is also a valid bone.
    const uint32_t index = GetBoneIndex(bone, &found);
    return found && WorldMatrix(live, model, index, out, withoutSkeleton, allowFallback);
}

bool GetBonePositionById(const CSafePtr<IModel>& model, uint32_t bone, SVec3& out, uint8_t withoutSkeleton,
                         uint8_t allowFallback)
{
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    if (!GetBoneMatrixById(model, bone, m, withoutSkeleton, allowFallback)) return false;
    const Gap::Math::igVec3f t = m.getTranslation();
    out = {t.x, t.y, t.z};
    return true;
}

bool GetBonePositionByName(const CSafePtr<IModel>& model, const char* bone, SVec3& out,
                           uint8_t withoutSkeleton, uint8_t allowFallback)
{
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    if (!GetBoneMatrixByName(model, bone, m, withoutSkeleton, allowFallback)) return false;
    const Gap::Math::igVec3f t = m.getTranslation();
    out = {t.x, t.y, t.z};
    return true;
}

// Sets up the bookkeeping only: the bytes of m_aRecords stay as the storage had them, and Take
// does not clear a record either.
SMotionPool* ConstructMotionPool(void* storage)
{
    if (!storage) return nullptr;
    SMotionPool* pool = static_cast<SMotionPool*>(storage);
    std::memset(pool->m_auAllocated, 0, sizeof(pool->m_auAllocated));
    std::memset(pool->m_auInUse, 0, sizeof(pool->m_auInUse));
    pool->m_uWrite = 0;
    // Queues slots 0 to 499 in order. The write position ends back at 0, equal to the read
    // position, so m_uFree is what tells a full ring from an empty one.
    for (uint32_t i = 0; i < SMotionPool::kCapacity; ++i)
    {
        pool->m_auRing[pool->m_uWrite] = i;
        pool->m_uWrite = pool->m_uWrite + 1 == SMotionPool::kCapacity ? 0 : pool->m_uWrite + 1;
    }
    pool->m_uRead = 0;
    pool->m_uFree = SMotionPool::kCapacity;
    pool->m_uUsed = 0;
    pool->m_uMask = 0;
    pool->m_uShift = 0;
    // Derives the index width of a handle from the highest index: 499 takes nine halvings to reach
    // 0, giving mask 511 and shift 9.
    for (uint32_t left = SMotionPool::kCapacity - 1; left; left >>= 1)
    {
        pool->m_uMask = pool->m_uMask * 2 + 1;
        ++pool->m_uShift;
    }
    // Generations start at 1, so even slot 0 has a nonzero handle (512) and 0 stays free to mean
    // no record. Slot 3 starts with 515.
    for (uint32_t i = 0; i < SMotionPool::kCapacity; ++i)
        pool->m_auHandles[i] = (1u << pool->m_uShift) | i;
    return pool;
}

int32_t SMotionPool::Take()
{
    // Slots leave the ring in the order they entered it, so a released slot is reused only after
    // those already waiting.
    if (m_uFree == 0) return -1;
    const uint32_t index = m_auRing[m_uRead];
    m_uRead = m_uRead + 1 == kCapacity ? 0 : m_uRead + 1;
    --m_uFree;
    m_auAllocated[index / 32] |= 1u << (index % 32);
    m_auInUse[index / 32] |= 1u << (index % 32);
    ++m_uUsed;
    return int32_t(index);
}

void SMotionPool::Release(int32_t index)
{
    // This also stops a second release of the same slot, which would queue it twice and let two
    // takers share it.
    if (!IsInUse(index)) return;
    const uint32_t i = uint32_t(index);
    m_auAllocated[i / 32] &= ~(1u << (i % 32));
    m_auInUse[i / 32] &= ~(1u << (i % 32));
    --m_uUsed;
    m_auRing[m_uWrite] = i;
    m_uWrite = m_uWrite + 1 == kCapacity ? 0 : m_uWrite + 1;
    ++m_uFree;
    // Adding 512 raises the generation and keeps the index bits: slot 3 goes from 515 to 1027, so
    // holders of 515 no longer match. When the sum reaches bit 31, the generation restarts at 1,
    // not 0.
    const uint32_t next = m_auHandles[i] + (1u << m_uShift);
    m_auHandles[i] = int32_t(next) < 0 ? (1u << m_uShift) | i : next;
}

int32_t SMotionPool::IndexOf(uint32_t handle) const
{
    // The mask can yield 500 to 511, hence the range test before the arrays are read. The in-use
    // test rejects a free slot's next handle, which is already stored there.
    const int32_t index = int32_t(handle & m_uMask);
    return uint32_t(index) < kCapacity && IsInUse(index) && m_auHandles[index] == handle ? index : -1;
}
