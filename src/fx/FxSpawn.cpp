// Effect spawning: the shared primitive pool, the creators and the spawner's set-up of one
// primitive from one template element and the play's parameters.
#include "fx/FxSpawn.h"

#include <cmath>
#include <cstring>

#include "collision/Query.h"
#include "core/Random.h"
#include "core/data/CacheHandles.h"
#include "entities/GameEntity.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxLinePrimitives.h"
#include "fx/FxModelPrimitive.h"
#include "fx/FxParticleCloudPrimitive.h"
#include "fx/FxSpritePrimitives.h"
#include "fx/FxTextPrimitives.h"
#include "fx/FxTrailPrimitive.h"
#include "fx/FxTemplates.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "render/AttachmentBones.h"
#include "render/ModelComponents.h"
#include "ui/menus/MenuMgr.h"

// ---------------------------------------------------------------------------------------
// The pool

namespace
{
// Raw storage in which primitives are constructed in place. The alignment holds for the first
// slot, and for the later ones as long as the slot size is a multiple of 16.
alignas(
    16) unsigned char g_aGeneralSlots[CFxPrimitivePool::kGeneralSlots * CFxPrimitivePool::kGeneralSlotSize];
alignas(16) unsigned char g_aTrailSlots[CFxPrimitivePool::kTrailSlots * CFxPrimitivePool::kTrailSlotSize];
// Each ring is a circular queue of free slot indices. Take reads at the head and Free writes
// behind the last free entry, so a freed slot is reused only after the slots that were free before
// it.
int32_t g_aiGeneralRing[CFxPrimitivePool::kGeneralSlots];
int32_t g_aiTrailRing[CFxPrimitivePool::kTrailSlots];
uint8_t g_abGeneralUsed[CFxPrimitivePool::kGeneralSlots];
uint8_t g_abTrailUsed[CFxPrimitivePool::kTrailSlots];
uint32_t g_auGeneralHandles[CFxPrimitivePool::kGeneralSlots];
uint32_t g_auTrailHandles[CFxPrimitivePool::kTrailSlots];
} // namespace

CFxPrimitivePool::CFxPrimitivePool()
{
    // The last value is the number of low handle bits that hold the slot index, so the general
    // part can have at most 2048 slots and the trail part at most 512.
    m_aParts[kGeneralPart] = {g_aGeneralSlots, kGeneralSlotSize, kGeneralSlots,      0, 0,
                              g_aiGeneralRing, g_abGeneralUsed,  g_auGeneralHandles, 11};
    m_aParts[kTrailPart] = {g_aTrailSlots, kTrailSlotSize, kTrailSlots,      0, 0,
                            g_aiTrailRing, g_abTrailUsed,  g_auTrailHandles, 9};
    for (SPart& part : m_aParts)
        for (int32_t i = 0; i < part.m_iCapacity; ++i)
        {
            // A handle is a generation above the slot index, and generations start at 1 so that no
            // handle is zero. General slot 5 starts with 2048 + 5 = 2053, trail slot 5 with 512 +
            // 5 = 517.
            part.m_piRing[i] = i;
            part.m_pbUsed[i] = 0;
            part.m_puHandles[i] = (1u << part.m_iBits) | uint32_t(i);
        }
}

CFxPrimitivePool::~CFxPrimitivePool()
{
    for (int32_t p = 0; p < kParts; ++p)
        for (int32_t i = 0; i < m_aParts[p].m_iCapacity; ++i)
            if (m_aParts[p].m_pbUsed[i])
            {
                // The cast takes the start of the slot as the IFxPrimitive, so that base must lie
                // at offset zero in each pooled class. Return depends on the same layout when it
                // looks up a primitive by its address.
                IFxPrimitive* primitive = reinterpret_cast<IFxPrimitive*>(
                    m_aParts[p].m_pSlots + size_t(i) * m_aParts[p].m_uSlotSize);
                primitive->~IFxPrimitive();
                m_aParts[p].m_pbUsed[i] = 0;
            }
}

CFxPrimitivePool& GetFxPrimitivePool()
{
    static CFxPrimitivePool s_pool;
    return s_pool;
}

void* CFxPrimitivePool::Take(EPart which)
{
    SPart& part = m_aParts[which];
    // The head and the used count together describe the ring, so both must change with each slot
    // taken. The free indices are the capacity minus used entries that start at the head.
    if (part.m_iUsed == part.m_iCapacity) return nullptr;
    const int32_t slot = part.m_piRing[part.m_iRingHead];
    part.m_iRingHead = (part.m_iRingHead + 1) % part.m_iCapacity;
    part.m_pbUsed[slot] = 1;
    ++part.m_iUsed;
    unsigned char* address = part.m_pSlots + size_t(slot) * part.m_uSlotSize;
    // The slot may hold the bytes of an earlier primitive, so they are cleared before the caller
    // constructs a new object there.
    std::memset(address, 0, part.m_uSlotSize);
    return address;
}

// Accepts only the exact start of a slot that is in use. With slot size S, offset 2 * S gives slot
// 2, while 2 * S + 4 is refused. A slot that was already freed is refused too, so returning the
// same address twice in a row frees it once.
bool CFxPrimitivePool::Locate(const void* address, int32_t& part, int32_t& slot) const
{
    const unsigned char* a = static_cast<const unsigned char*>(address);
    for (int32_t p = 0; p < kParts; ++p)
    {
        const SPart& s = m_aParts[p];
        if (a < s.m_pSlots || a >= s.m_pSlots + size_t(s.m_iCapacity) * s.m_uSlotSize) continue;
        const size_t offset = size_t(a - s.m_pSlots);
        if (offset % s.m_uSlotSize) return false;
        part = p;
        slot = int32_t(offset / s.m_uSlotSize);
        return s.m_pbUsed[slot] != 0;
    }
    return false;
}

void CFxPrimitivePool::Free(int32_t which, int32_t slot)
{
    SPart& part = m_aParts[which];
    part.m_pbUsed[slot] = 0;
    // The write position is the first ring entry after the free ones. With capacity 4, head 1 and
    // one slot in use, it is (1 + 4 - 1) % 4 = 0, just behind the free entries 1, 2 and 3. It
    // needs the count from before the decrement.
    part.m_piRing[(part.m_iRingHead + part.m_iCapacity - part.m_iUsed) % part.m_iCapacity] = slot;
    --part.m_iUsed;
    // Raising the generation makes handles to the former primitive differ from the slot's new one.
    // When the sum reaches the sign bit the generation starts again at 1, so handles stay positive
    // as signed numbers.
    const uint32_t next = part.m_puHandles[slot] + (1u << part.m_iBits);
    part.m_puHandles[slot] = int32_t(next) < 0 ? (1u << part.m_iBits) | uint32_t(slot) : next;
}

// Frees the slot without running a destructor, for an address that holds no live object. A
// constructed primitive goes through Return.
void CFxPrimitivePool::GiveBack(void* address)
{
    int32_t part = 0, slot = 0;
    if (Locate(address, part, slot)) Free(part, slot);
}

void CFxPrimitivePool::Return(IFxPrimitive* primitive)
{
    int32_t part = 0, slot = 0;
    if (!primitive || !Locate(primitive, part, slot)) return;
    // Release and ClearTexture are virtual work on a live object, so they come before the
    // destructor, and the slot is freed last, when nothing in it is used any more.
    primitive->Release();
    primitive->ClearTexture();
    primitive->~IFxPrimitive();
    Free(part, slot);
}

// ---------------------------------------------------------------------------------------
// The creators

namespace
{
// Constructs the class in the part and hands it its names, each resolved in the group
// except the shader's.
template <class T>
IFxPrimitive* Create(CFxPrimitivePool& pool, CFxPrimitivePool::EPart part, uint32_t group,
                     const SFxPrimitiveNames& names)
{
    // Null when the part is full. A name that is missing, or that FormatPoolKey cannot turn into a
    // key, takes the else branch, so Init and SetTexture each run exactly once for a new
    // primitive.
    T* primitive = pool.Construct<T>(part);
    if (!primitive) return nullptr;
    char key[kPoolKeyBufferSize];
    if (names.m_pszModel && names.m_pszModel[0] && FormatPoolKey(group, names.m_pszModel, key) > 0)
        primitive->Init(key);
    else
        primitive->Init("");
    if (names.m_pszTexture && names.m_pszTexture[0] && FormatPoolKey(group, names.m_pszTexture, key) > 0)
        primitive->SetTexture(key);
    else
        primitive->SetTexture("");
    // Shader textures are read only when there is a shader and the first pointer of the list is
    // set. After that a missing name skips just its own unit, and later textures keep their index.
    if (names.m_pszShader && names.m_pszShader[0])
    {
        primitive->SetShader(names.m_pszShader);
        if (names.m_ppszShaderTextures && names.m_ppszShaderTextures[0])
            for (int32_t i = 0; i < CFxPrimitiveBase::kShaderTextures; ++i)
            {
                const char* name = names.m_ppszShaderTextures[i];
                if (name && name[0] && FormatPoolKey(group, name, key) > 0)
                    primitive->SetShaderTexture(i, key);
            }
    }
    return primitive;
}
} // namespace

IFxPrimitive* CreateFxEmptyPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxEmptyPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxDLightPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxDLightPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxCameraShakePrimitive(CFxPrimitivePool& pool, uint32_t group,
                                           const SFxPrimitiveNames& names)
{
    return Create<CFxCameraShakePrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxModelPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    // Both tests come before the construction, so no slot is taken for a model primitive that
    // could not get its model.
    if (pool.IsFull(CFxPrimitivePool::kGeneralPart) || !CFxModelPrimitive::CanCreate()) return nullptr;
    return Create<CFxModelPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxSpritePrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxSpritePrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxOrientedSpritePrimitive(CFxPrimitivePool& pool, uint32_t group,
                                              const SFxPrimitiveNames& names)
{
    return Create<CFxOrientedSpritePrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxSparkPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxSparkPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxLinePrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxLinePrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxLightningPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                         const SFxPrimitiveNames& names)
{
    return Create<CFxLightningPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxCylinderPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                        const SFxPrimitiveNames& names)
{
    return Create<CFxCylinderPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxBezierPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxBezierPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxScreenFlashPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                           const SFxPrimitiveNames& names)
{
    return Create<CFxScreenFlashPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxTextPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    return Create<CFxTextPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxTrailPrimitive(CFxPrimitivePool& pool, uint32_t group, const SFxPrimitiveNames& names)
{
    // Trails live in their own part, so they and the other primitives cannot use up each other's
    // slots. Unlike in Create, SetShader runs even without a shader name, and the shader textures
    // do not depend on one.
    CFxTrailPrimitive* primitive = pool.Construct<CFxTrailPrimitive>(CFxPrimitivePool::kTrailPart);
    if (!primitive) return nullptr;
    char key[kPoolKeyBufferSize];
    primitive->Init("");
    if (names.m_pszTexture && names.m_pszTexture[0] && FormatPoolKey(group, names.m_pszTexture, key) > 0)
        primitive->SetTexture(key);
    else
        primitive->SetTexture("");
    primitive->SetShader(names.m_pszShader ? names.m_pszShader : "");
    if (names.m_ppszShaderTextures && names.m_ppszShaderTextures[0])
        for (int32_t i = 0; i < CFxPrimitiveBase::kShaderTextures; ++i)
        {
            const char* name = names.m_ppszShaderTextures[i];
            if (name && name[0] && FormatPoolKey(group, name, key) > 0) primitive->SetShaderTexture(i, key);
        }
    return primitive;
}

IFxPrimitive* CreateFxParticleCloudPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                             const SFxPrimitiveNames& names)
{
    // Asked before a slot is taken, as a cloud primitive is of no use without its particle model.
    if (!CanCreateModel(GetParticleCloudPolicy())) return nullptr;
    return Create<CFxParticleCloudPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

IFxPrimitive* CreateFxWeatherFXPrimitive(CFxPrimitivePool& pool, uint32_t group,
                                         const SFxPrimitiveNames& names)
{
    if (!CanCreateModel(GetParticleCloudPolicy())) return nullptr;
    return Create<CFxWeatherFXPrimitive>(pool, CFxPrimitivePool::kGeneralPart, group, names);
}

// ---------------------------------------------------------------------------------------
// Draws

namespace
{
SVec3 Add(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
SVec3 Scale(const SVec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Draw(const SFxRange& range)
{
    // One random number per call: base 2 and spread 3 with a draw of 0.5 give 3.5. A negative
    // spread reaches below the base.
    return range.base + RandomFloat(false) * range.spread;
}

const SFxVectorRange& VectorKey(uint16_t index)
{
    return GetFxVectorTable().Get(index);
}

SVec3 InWorld(uint16_t index)
{
    const SFxVectorRange& k = VectorKey(index);
    // The draws are separate statements, which fixes their order x, y, z. Inside one expression
    // the compiler could choose the order.
    const float r1 = RandomFloat(false), r2 = RandomFloat(false), r3 = RandomFloat(false);
    return {k.x + r1 * k.dx, k.y + r2 * k.dy, k.z + r3 * k.dz};
}

SVec3 InFrame(uint16_t index, const SVec3 (&frame)[3])
{
    SVec3 out;
    RandomPointInBox(VectorKey(index), out, frame);
    return out;
}

SVec3 Drawn(uint16_t index, bool world, const SVec3 (&frame)[3])
{
    // Both branches use three random numbers, so the world flag changes the space of the result
    // but not the draws that come after it.
    return world ? InWorld(index) : InFrame(index, frame);
}

SFxCurve CurveOf(uint16_t index)
{
    const SFxQuad& q = GetFxQuadTable().Get(index);
    // One draw serves all three coefficients, so the result is a blend between two whole curves,
    // not a mix of unrelated parts. With a 1, da 2, b 4, db -4 and a draw of 0.5, both a and b
    // become 2. The limits are copied without variation.
    const float r = RandomFloat(false);
    return {q.a + r * q.da, q.b + r * q.db, q.c + r * q.dc, q.max, q.min};
}

SFxCurve Constant(float value)
{
    // The first two coefficients are zero and the limits of 10000 and -10000 are wide, so the
    // value is all that is left of the curve.
    return {0.0f, 0.0f, value, 10000.0f, -10000.0f};
}

void NormaliseAxes(SVec3 (&frame)[3])
{
    for (SVec3& axis : frame)
    {
        const float squared = Dot(axis, axis);
        // Axes no longer than 0.01 keep their length, which avoids dividing by nearly zero. An
        // axis (0, 3, 4) becomes (0, 0.6, 0.8), while (0, 0, 0.005) is left as it is.
        if (squared > 0.0001f) axis = Scale(axis, 1.0f / std::sqrt(squared));
    }
}

// The frame of an attachment matrix's rows, normalised, the second negated when asked.
void FrameFromMatrix(const Gap::Math::igMatrix44f& m, bool negateSecond, SVec3 (&frame)[3])
{
    for (int32_t row = 0; row < 3; ++row)
    {
        const Gap::Math::igVec3f v = m.getRow(row);
        frame[row] = {v.x, v.y, v.z};
    }
    NormaliseAxes(frame);
    if (negateSecond) frame[1] = Scale(frame[1], -1.0f);
}

bool HasModelInstance(uint32_t entity)
{
    // Entity 0 means no entity. A slot can exist while its model is gone, so both are tested.
    CSafePtr<IModel>* slot = entity ? GetEntityModelRef(entity) : nullptr;
    return slot && slot->Get();
}

// A random vector with each component in [-1, 1), at least 0.0001 long.
SVec3 RandomAxis()
{
    SVec3 v;
    // Draws again while the vector is too short to give a direction. The result is not normalised
    // and can be up to about 1.73 long.
    do
        v = {RandomFloat(false) * 2.0f - 1.0f, RandomFloat(false) * 2.0f - 1.0f,
             RandomFloat(false) * 2.0f - 1.0f};
    while (std::sqrt(Dot(v, v)) < 0.0001f);
    return v;
}

float SpawnTime(const CFxManager& manager)
{
    // Mode 0 runs on the game's clock and other modes on the menu's. The screen flash in
    // SpawnElement picks its time scale by the same test.
    return manager.GetMode() == 0 ? GetGame()->GetGameTime() : GetMenuMgr().GetMenuTime();
}

void CameraAxes(SVec3 (&axes)[3])
{
    GetCamera().GetAxes(axes[0], axes[1], axes[2]);
}

// The spawn-flag bits that become primitive flags.
void MapSpawnFlags(IFxPrimitive& p, uint32_t spawnFlags)
{
    struct SMap
    {
        uint32_t m_uBit;
        bool m_bSecond;
        uint32_t m_uValue;
    };
    // Each row gives a spawn-flag bit, whether it goes to the second flag word, and the value to
    // add there. Spawn bit 1 becomes 0x40000, bit 18 of the second word, which
    // CFxProcPrimitiveBase::ApplyAttachment reads to keep a velocity in world space.
    static constexpr SMap kMap[] = {
        {24, false, 0x100000u}, {26, false, 0x400000u}, {29, false, 0x800000u}, {27, false, 0x400u},
        {0, true, 0x100000u},   {1, true, 0x40000u},    {2, true, 0x80000u},    {31, true, 0x20000u},
        {8, true, 0x10000000u}, {9, true, 0x400000u},   {10, true, 0x800000u},  {11, true, 0x200000u},
    };
    for (const SMap& m : kMap)
        if (spawnFlags & (1u << m.m_uBit))
        {
            if (m.m_bSecond)
                p.AddPrimitiveFlags2(m.m_uValue);
            else
                p.AddPrimitiveFlags(m.m_uValue);
        }
}

// The emission offset of the element's sphere or ring.
SVec3 EmissionOffset(const SFxElement& element, SVec3 (&frame)[3], const SFxRange& radius,
                     const SFxRange& radius2, const SFxRange& height)
{
    const uint32_t sf = element.spawnFlags;
    // Bit 4 or bit 7 selects the sphere. Its direction is built on the world axes, not on the
    // frame: with both angles at a quarter turn (pi / 2) and a radius of 5 the offset is (5, 0,
    // 0).
    if (sf & ((1u << 4) | (1u << 7)))
    {
        const float a = RandomFloat(false) * kPi * 2.0f;
        const float polar = RandomFloat(false) * kPi;
        const float r = Draw(radius);
        SVec3 d = {std::sin(a) * std::sin(polar), std::cos(a) * std::sin(polar), std::cos(polar)};
        // Bit 6 makes the emission point outward by replacing the caller's frame with one whose
        // first axis is the emission direction. The values SpawnElement draws in that frame
        // afterwards then follow it.
        if (sf & (1u << 6))
        {
            const float squared = Dot(d, d);
            if (squared > 0.0f) d = Scale(d, 1.0f / std::sqrt(squared));
            frame[0] = d;
            BuildBasisFromForward(d, frame[1], frame[2]);
        }
        // Bit 7 uses the radius on z as well, which gives a true sphere. Bit 4 alone stretches z
        // by a drawn height instead.
        const float rz = (sf & (1u << 7)) ? r : Draw(height);
        return {d.x * r, d.y * r, d.z * rz};
    }
    if (!(sf & (1u << 5))) return {0.0f, 0.0f, 0.0f};
    const float a = RandomFloat(false) * kPi * 2.0f;
    // axes[0] is the ring's axis and the other two span its plane. The axis is the frame's first
    // by default, world z for bit 0, the frame's second for bit 17 and its third for bit 3, tested
    // in that order. This is a copy because the outward branch below overwrites the frame while it
    // still needs these axes.
    SVec3 axes[3] = {frame[0], frame[1], frame[2]};
    if (sf & 1u)
    {
        axes[0] = {0.0f, 0.0f, 1.0f};
        axes[1] = {1.0f, 0.0f, 0.0f};
        axes[2] = {0.0f, 1.0f, 0.0f};
    }
    else if (sf & (1u << 17))
    {
        axes[0] = frame[1];
        axes[1] = frame[0];
    }
    else if (sf & (1u << 3))
    {
        axes[0] = frame[2];
        axes[1] = frame[0];
        axes[2] = frame[1];
    }
    SVec3 d = Add(Scale(axes[1], std::cos(a)), Scale(axes[2], std::sin(a)));
    // A component that is not finite, as a broken frame can give, becomes zero so that it does not
    // spread into the position.
    if (!std::isfinite(d.x)) d.x = 0.0f;
    if (!std::isfinite(d.y)) d.y = 0.0f;
    if (!std::isfinite(d.z)) d.z = 0.0f;
    const float r1 = RandomFloat(false), r2 = RandomFloat(false);
    // r1 sets both the height and the radius, which puts points on a slanted wall between two
    // radii. With height base 0 and spread 10, radii 2 and 6 and r1 0.5, the upper half gives
    // height 2.5 and distance 4.5 + 0.5 = 5, the lower half height -2.5 and distance 1.5 + 1.5 =
    // 3.
    const float h = height.base + r1 * height.spread;
    const float rr1 = Draw(radius), rr2 = Draw(radius2);
    SVec3 axial;
    float distance;
    if (r2 > 0.5f)
    {
        axial = Scale(axes[0], h * 0.5f);
        distance = rr2 * (1.0f + r1) * 0.5f + rr1 * (1.0f - r1) * 0.5f;
    }
    else
    {
        axial = Scale(axes[0], -h * 0.5f);
        distance = rr2 * (1.0f - r1) * 0.5f + rr1 * (1.0f + r1) * 0.5f;
    }
    if (sf & (1u << 6))
    {
        // The ring's axis becomes the third frame axis and the outward direction the first. The
        // second is their cross product, so the other two must be set before it.
        frame[2] = axes[0];
        frame[0] = d;
        frame[1] = Cross(frame[0], frame[2]);
    }
    return Add(axial, Scale(d, distance));
}

SParticleBox BoxOf(const SFxVectorRange& k)
{
    // The second corner is the base plus the spread, so with a negative spread it lies below the
    // first.
    return {{k.x, k.y, k.z}, {k.x + k.dx, k.y + k.dy, k.z + k.dz}};
}

SParticleRange RangeOf(const SFxQuad& q)
{
    return {{q.a, q.b, q.c}, {q.max, q.min}, {q.da, q.db, q.dc}};
}

void WorldAxes(SVec3 (&axes)[3])
{
    axes[0] = {1.0f, 0.0f, 0.0f};
    axes[1] = {0.0f, 1.0f, 0.0f};
    axes[2] = {0.0f, 0.0f, 1.0f};
}

// Drops an oriented ground sprite's point onto what lies below it; false without a hit
// (also when no query is free).
bool DropToGround(IFxPrimitive& p, const SVec3& point)
{
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    query->CombineTypeBits(1, 1);
    // The segment runs from 10 above the point to 80 below it: for a point at height 100, from 110
    // down to 20. Starting above still finds ground that the point has sunk into slightly.
    query->TraceSegment(Add(point, {0.0f, 0.0f, 10.0f}), Add(point, {0.0f, 0.0f, -80.0f}),
                        {0.2f, 0.2f, 0.2f});
    const SCollisionHit* hit = query->GetFirstHit();
    if (hit)
    {
        p.AddPrimitiveFlags(0x200000u);
        // The sprite is anchored one unit above the hit, and both of its axes are set to world up.
        // The slope of the ground is not used.
        const SVec3 at = CollisionHitGetPosition(hit);
        p.SetAnchor({at.x, at.y, at.z + 1.0f});
        p.SetOrientAxis({0.0f, 0.0f, 1.0f});
        p.SetRotationAxis({0.0f, 0.0f, 1.0f});
    }
    // The query is released with or without a hit. The position has been read by then, and the hit
    // pointer is only compared with null afterwards.
    ReleaseQuery(query);
    return hit != nullptr;
}
} // namespace

void RandomPointInBox(const SFxVectorRange& k, SVec3& out, const SVec3 (&frame)[3])
{
    const float r1 = RandomFloat(false), r2 = RandomFloat(false), r3 = RandomFloat(false);
    const SVec3 p = {k.x + r1 * k.dx, k.y + r2 * k.dy, k.z + r3 * k.dz};
    // The drawn coordinates are measured along the frame's axes, so an axis that is not of unit
    // length scales its part. A drawn (2, 0, 0) with a first axis of (0, 3, 0) gives (0, 6, 0).
    out = Add(Add(Scale(frame[0], p.x), Scale(frame[1], p.y)), Scale(frame[2], p.z));
}

bool IsFiniteVec3(float x, float y, float z)
{
    return std::isfinite(double(x)) && std::isfinite(double(y)) && std::isfinite(double(z));
}

void SpawnCameraShake(const SVec3& position, const SFxElement& element)
{
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    // The camera does the shaking, and the primitive only holds a slot during the call. With a
    // full pool there is no shake. The slot goes back at the end for an unknown shake type as
    // well.
    IFxPrimitive* slot = CreateFxCameraShakePrimitive(pool, 12, {nullptr, nullptr, nullptr, nullptr});
    if (!slot) return;
    const float duration = Draw(element.life);
    ICamera& camera = GetCamera();
    switch (element.shaketype)
    {
    case 1:
        camera.Shake(element.shakescale, duration, element.shakespeed);
        break;
    case 2:
        camera.ShakeVertical(element.shakescale, duration, element.shakespeed);
        break;
    case 3:
        camera.ShakeAlongAxis(element.shakescale, duration, element.shakespeed, position);
        break;
    case 4:
        camera.ShakeRandom(element.shakescale, duration);
        break;
    default:
        break;
    }
    pool.Return(slot);
}

void SpawnElement(CFxManager& manager, uint32_t group, const SFxElement& element, const SVec3& position,
                  const SVec3 (&givenFrame)[3], const SFxPlayParams& params)
{
    // From its creation until AddLivePrimitive accepts it, the new primitive belongs to this
    // function. Each early exit after creation therefore has to pass it to pool.Return, or its
    // slot would stay taken.
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    CFxTemplateManager& templates = GetFxTemplateManager();
    // 1. Names: the shader and its textures only with a first shader texture.
    const char* shaderTextures[CFxPrimitiveBase::kShaderTextures] = {};
    // An element without a first shader texture is treated as having no shader at all, and both
    // the shader name and the list stay null.
    const bool shaded = templates.GetShaderTexture(element, 0)[0] != 0;
    for (int32_t i = 0; shaded && i < CFxPrimitiveBase::kShaderTextures; ++i)
        shaderTextures[i] = templates.GetShaderTexture(element, i);
    const SFxPrimitiveNames names = {element.texture, nullptr,
                                     shaded ? templates.GetShader(element) : nullptr,
                                     shaded ? shaderTextures : nullptr};
    const SFxPrimitiveNames none = {nullptr, nullptr, nullptr, nullptr};

    // 2. Creation by type.
    IFxPrimitive* p = nullptr;
    switch (element.type)
    {
    case kFxEmpty:
        p = CreateFxEmptyPrimitive(pool, 12, none);
        break;
    case kFxModel:
        // A model element keeps its model's name in the texture field, so that name goes in the
        // model's place and no texture is named.
        p = CreateFxModelPrimitive(pool, group,
                                   {nullptr, element.texture, names.m_pszShader, names.m_ppszShaderTextures});
        break;
    case kFxLight:
        // Lights exist only in mode 0. In other modes p stays null and the function ends after the
        // switch, as it does for an unknown type or a failed creation.
        if (manager.GetMode() == 0) p = CreateFxDLightPrimitive(pool, 12, none);
        break;
    case kFxParticleCloud:
        p = CreateFxParticleCloudPrimitive(pool, group, names);
        break;
    case kFxWeatherEffect:
        p = CreateFxWeatherFXPrimitive(pool, group, names);
        break;
    case kFxSprite:
        p = CreateFxSpritePrimitive(pool, group, names);
        break;
    case kFxOrientedSprite:
        p = CreateFxOrientedSpritePrimitive(pool, group, names);
        break;
    case kFxSpark:
        p = CreateFxSparkPrimitive(pool, group, names);
        break;
    case kFxLine:
        p = CreateFxLinePrimitive(pool, group, names);
        break;
    case kFxLightning:
        p = CreateFxLightningPrimitive(pool, group, names);
        break;
    case kFxCylinder:
        p = CreateFxCylinderPrimitive(pool, group, names);
        break;
    case kFxScreenFlash:
        if (!GetGameSwitches().bDisplayFlash) return;
        p = CreateFxScreenFlashPrimitive(pool, group, names);
        break;
    case kFxCameraShake:
        // A shake is finished inside SpawnCameraShake and never becomes a live primitive. It is
        // skipped while a network session is active.
        if (!GetNetPlayManager().IsSessionActive()) SpawnCameraShake(position, element);
        return;
    case kFxTrail:
        p = CreateFxTrailPrimitive(pool, group, names);
        break;
    case kFxBezierCurve:
        p = CreateFxBezierPrimitive(pool, group, names);
        break;
    default:
        break;
    }
    if (!p) return;
    const uint32_t type = element.type;
    const uint32_t sf = element.spawnFlags;
    // Working copies: attachments, normalising and outward emission change them step by step, so
    // the order of the steps below decides which frame a value is drawn in. The given frame stays
    // intact for step 16.
    SVec3 pos = position;
    SVec3 frame[3] = {givenFrame[0], givenFrame[1], givenFrame[2]};

    // 3. Common set-up.
    p->SetGroup(group);
    p->SetPrimitiveFlags(element.primitiveFlags);
    p->ClearAttachment();
    p->SetPrimitiveFlags2(element.primitiveFlags2);
    p->ClearEndAttachment();
    p->SetTimeScale(params.m_fTimeScale);
    // Adds bits to the two flag words, so it has to follow the calls that set those words from the
    // element.
    MapSpawnFlags(*p, sf);
    p->SetAttachModes(params.m_uAttachModes & 1u, params.m_uAttachModes & 2u, params.m_uAttachModes & 4u);
    p->SetDeathEffect(element.deathFx);
    p->SetIntervalEffect(element.intervalFx);
    p->SetInterval(element.interval);
    // Bit 1 of the primitive flags binds the primitive to the whole effect instead of to a single
    // primitive handle. The same bit decides in step 5 whether a persistent start extends its
    // life.
    p->SetTrackedHandle((element.primitiveFlags & 2u) ? manager.GetCurrentEffectHandle()
                                                      : manager.GetCurrentPrimitiveHandle());
    p->SetShaderFlags(element.shaderFlags);

    // 4. View offset toward the viewer.
    if (element.viewoffset != 0.0f)
    {
        SVec3 axes[3];
        CameraAxes(axes);
        // The first camera axis points away from the viewer, so the offset is subtracted. A view
        // offset of 5 with that axis at (0, 1, 0) lowers y by 5.
        pos = Add(pos, Scale(axes[0], -element.viewoffset));
    }

    // 5. Life; a cloud's component gets its count and timing instead.
    const float t = SpawnTime(manager);
    const bool cloudy = type == kFxParticleCloud || type == kFxWeatherEffect;
    CModelParticleCloud* cloud = nullptr;
    if (cloudy)
    {
        // The cast serves both cloud types, so the weather primitive has to derive from
        // CFxParticleCloudPrimitive. The cloud is checked once here, and the later steps use it
        // for these two types without another test.
        cloud = static_cast<CFxParticleCloudPrimitive*>(p)->GetCloud();
        if (!*p->GetNodeSlot() || !cloud)
        {
            pool.Return(p);
            return;
        }
        cloud->SetCount(element.numsegments, (element.primitiveFlags2 & (1u << 7)) != 0, params.m_fSizeScale);
        float emitterLife;
        // As for the other primitives, only the effect-bound clouds of a persistent start
        // live on; an interval or death effect spawned meanwhile keeps its life.
        if (manager.GetCurrentEffectHandle() && (element.primitiveFlags & 2u))
            emitterLife = 1000000.0f;
        else if (params.m_fLifeOverride >= 0.0f && (sf & (1u << 18)))
            emitterLife = params.m_fLifeOverride;
        else
            emitterLife = Draw(element.life);
        // Bit 25 times the particles by spawn and travel values instead of a life range. Spawn
        // flag 30 is passed inverted to SetTravelTiming but directly to SetTiming.
        if (element.primitiveFlags2 & (1u << 25))
        {
            const float spawn = Draw(element.pspawn);
            const float travel = Draw(element.ptravel);
            cloud->SetTravelTiming(emitterLife, travel, spawn, !(sf & (1u << 30)));
        }
        else
            cloud->SetTiming(emitterLife, element.pLife, (sf & (1u << 30)) != 0);
    }
    else if (type == kFxScreenFlash)
    {
        p->SetBlend(element.blend);
        // The drawn life is multiplied by the current time scale: a life of 2 at scale 0.5 is
        // stored as 1.
        const float scale =
            manager.GetMode() == 0 ? GetGame()->GetEffectiveTimeScale() : GetMenuMgr().GetMenuTimeScale();
        p->SetTiming(t, Draw(element.life) * scale);
    }
    else if (params.m_fLifeOverride >= 0.0f && (sf & (1u << 18)))
        p->SetTiming(t, params.m_fLifeOverride);
    else
    {
        // A persistent start keeps what its handle holds: the effect-bound primitives. Others
        // (an interval or death effect spawned while the handle is current) keep their lives.
        const bool held = manager.GetCurrentEffectHandle() && (element.primitiveFlags & 2u);
        // A held primitive gets its drawn life times a million, so 2 becomes 2000000 while a life
        // of 0 stays 0. Clouds use a flat 1000000 instead.
        p->SetTiming(t, Draw(element.life) * (held ? 1000000.0f : 1.0f));
    }

    // 6. First attachment.
    const uint32_t firstEntity = params.m_uFirstEntity;
    const int32_t firstBone = int32_t(params.m_uFirstBone);
    // Bits 24 and 29 need an entity to attach to. Bit 27 attaches even when the entity is 0.
    const bool attached = ((sf & ((1u << 24) | (1u << 29))) && firstEntity) || (sf & (1u << 27));
    // A particle cloud may be carried by its emitter instead: started at the origin of the
    // bone it hangs on when it is activated.
    const bool carried = attached && type == kFxParticleCloud && !(element.primitiveFlags2 & (1u << 27)) &&
                         ((firstBone != -1 && (sf & (1u << 24)) && !(p->GetPrimitiveFlags() & 0x400800u) &&
                           !(p->GetPrimitiveFlags2() & 0x1C0000u)) ||
                          (sf & (1u << 27)));
    if (attached && !carried)
    {
        // The attachment must be set before its state is read. From here on the position is the
        // attachment's, no longer the one that was passed in.
        p->SetAttachment(firstEntity, firstBone, t, params.m_firstNode);
        SVec3 facing;
        p->GetAttachState(pos, facing);
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        // Without a matrix the given frame stays. With one, the second axis is flipped when the
        // entity has no model, when bit 7 of the primitive flags is set or when no bone is named.
        if (p->GetAttachMatrix(m, t, false))
            FrameFromMatrix(
                m, !HasModelInstance(firstEntity) || (element.primitiveFlags & (1u << 7)) || firstBone == -1,
                frame);
    }
    // 7, 8. Normalising and the origin.
    if ((sf & (1u << 20)) && !(sf & (1u << 21))) NormaliseAxes(frame);
    const SVec3 origin = Drawn(element.origin, sf & 1u, frame);
    if ((sf & (1u << 20)) && (sf & (1u << 21))) NormaliseAxes(frame);
    // 9. Size scale.
    SFxRange radius = element.radius, radius2 = element.radius2, height = element.height;
    // Base and spread are scaled alike, so the whole range grows: radius 2 with spread 1 at scale
    // 1.5 becomes 3 with spread 1.5.
    if (element.primitiveFlags2 & (1u << 7))
    {
        const float s = params.m_fSizeScale;
        radius = {radius.base * s, radius.spread * s};
        radius2 = {radius2.base * s, radius2.spread * s};
        height = {height.base * s, height.spread * s};
    }
    // 10. Emission offset; a particle cloud hands its sphere or ring to its particles.
    SVec3 e = {0.0f, 0.0f, 0.0f};
    const SFxVectorRange& velocityKey = VectorKey(element.velocity);
    const SFxVectorRange& accelerationKey = VectorKey(element.acceleration);
    // The cloud receives the ranges themselves, not drawn values, so its particles can differ. The
    // offset e stays zero for it, otherwise the emitter would be displaced as well.
    if (type == kFxParticleCloud)
    {
        const float r[2] = {radius.base, radius.spread}, r2[2] = {radius2.base, radius2.spread},
                    h[2] = {height.base, height.spread};
        const bool outward = (sf & (1u << 6)) != 0;
        if (sf & ((1u << 4) | (1u << 7)))
            cloud->SetSphere(r, h, (sf & (1u << 7)) != 0, outward, velocityKey.x, velocityKey.dx,
                             accelerationKey.x, accelerationKey.dx);
        else if (sf & (1u << 5))
            cloud->SetRing(r, r2, h, outward, velocityKey.x, velocityKey.dx, accelerationKey.x,
                           accelerationKey.dx);
    }
    else
        e = EmissionOffset(element, frame, radius, radius2, height);
    // An outward particle cloud is left out because SetSphere and SetRing have already taken its
    // speed and acceleration. The boxes go over undrawn, each in world axes or in the frame by the
    // same bits that step 11 uses.
    if (type == kFxWeatherEffect || (type == kFxParticleCloud && !(sf & (1u << 6))))
    {
        SVec3 world[3];
        WorldAxes(world);
        cloud->SetMotionBoxes(BoxOf(velocityKey), BoxOf(accelerationKey), (sf & 2u) ? world : frame,
                              (sf & 4u) ? world : frame);
    }
    // 11. Motion values.
    const SVec3 velocity = Drawn(element.velocity, sf & 2u, frame);
    SVec3 acceleration = Drawn(element.acceleration, sf & 4u, frame);
    // Gravity is added on world z after the draw, so it pulls along z even when the acceleration
    // was drawn in a tilted frame.
    acceleration.z += Draw(element.gravity);
    // 12, 13. Rotation and orient axes.
    const uint32_t pf2 = element.primitiveFlags2;
    SVec3 rotationAxis;
    // The world axis wins over the random one, and the frame is the fallback. The orient axis
    // below follows the same order with its own bits.
    if ((sf & (1u << 31)) || (pf2 & (1u << 8)))
        rotationAxis = InWorld(element.rotationAxis);
    else if (pf2 & (1u << 12))
        rotationAxis = RandomAxis();
    else
        rotationAxis = InFrame(element.rotationAxis, frame);
    p->SetRotationAxis(rotationAxis);
    SVec3 orientAxis;
    if (pf2 & ((1u << 16) | (1u << 13)))
        orientAxis = InWorld(element.orientAxis);
    else if (pf2 & (1u << 15))
        orientAxis = RandomAxis();
    else
        orientAxis = InFrame(element.orientAxis, frame);
    p->SetOrientAxis(orientAxis);
    if (type == kFxOrientedSprite)
        p->SetDirection(std::fabs(Dot(orientAxis, frame[1])) >= 0.000001f ? frame[2] : frame[1]);
    // 14. Motion by type.
    const float drag = Draw(element.drag);
    // A flash takes its three motion keys straight in world space and ignores the frame, the
    // attachment and the values drawn above.
    if (type == kFxScreenFlash)
        p->SetMotion(InWorld(element.origin), InWorld(element.velocity), InWorld(element.acceleration), drag);
    else if (type == kFxWeatherEffect)
        p->SetMotion(position, velocity, acceleration, drag);
    else
    {
        // Anchor and offset are kept apart because they move differently. In CFxProcPrimitiveBase
        // the attachment shifts the anchor, while the offset is integrated and turned.
        p->SetMotion(Add(pos, e), velocity, acceleration, drag);
        p->SetOffset(origin);
    }
    if (type == kFxBezierCurve)
    {
        p->SetStartVec(Drawn(element.startVec, sf & 1u, frame));
        p->SetEndVec(Drawn(element.endVec, sf & (1u << 8), frame));
    }
    // 15. An oriented sprite on the ground.
    if (type == kFxOrientedSprite && (sf & (1u << 15)))
        if (manager.GetMode() != 0 || !DropToGround(*p, Add(Add(pos, e), origin)))
        {
            pool.Return(p);
            return;
        }
    // 16. Second attachment.
    const uint32_t secondEntity = params.m_uSecondEntity;
    // As with the first attachment, two of the bits need an entity and bit 4 does not.
    const bool second = ((pf2 & 5u) && secondEntity) || (pf2 & (1u << 4));
    SVec3 endAnchor = pos;
    if (second)
    {
        // Bits 22 and 23 do for the end point what bits 20 and 21 do for the start. With bit 22
        // alone the frame is normalised now, unless bit 20 already did it. Otherwise a frame
        // normalised for the start is put back to the given one.
        if ((sf & (1u << 22)) && !(sf & (1u << 23)))
        {
            if (!(sf & (1u << 20))) NormaliseAxes(frame);
        }
        else if (sf & (1u << 20))
            for (int32_t i = 0; i < 3; ++i)
                frame[i] = givenFrame[i];
        p->SetEndAttachment(secondEntity, params.m_iSecondBone, t, params.m_secondNode);
        SVec3 facing;
        p->GetEndAttachState(endAnchor, facing);
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        // The end attachment's matrix replaces the frame, so the end values below are drawn in it.
        // If there is none, the frame chosen above stays.
        if (p->GetEndAttachMatrix(m, t, false))
            FrameFromMatrix(
                m, !HasModelInstance(secondEntity) || (pf2 & (1u << 3)) || params.m_iSecondBone == -1,
                frame);
    }
    // 17. End point.
    SVec3 origin2 = Drawn(element.origin2, sf & (1u << 8), frame);
    if ((sf & (1u << 22)) && (sf & (1u << 23))) NormaliseAxes(frame);
    // Bit 11 makes the end relative to the start, unless a second attachment fixes it. With the
    // position at (10, 0, 0), an origin of (0, 0, 2) and a second origin of (0, 0, 5), the end
    // lies at (10, 0, 7) instead of (10, 0, 5).
    if ((sf & (1u << 11)) && !second)
    {
        endAnchor = Add(e, pos);
        origin2 = Add(origin2, origin);
    }
    p->SetEndOffset(origin2);
    const SVec3 velocity2 = Drawn(element.velocity2, sf & (1u << 9), frame);
    SVec3 acceleration2 = Drawn(element.acceleration2, sf & (1u << 10), frame);
    acceleration2.z += Draw(element.gravity2);
    p->SetEndMotion(endAnchor, velocity2, acceleration2, Draw(element.drag2));
    // 18. Cylinder direction.
    if (type == kFxCylinder)
    {
        SVec3 start;
        // Reads the position that results from step 14, so the motion and the offset must have
        // been set before.
        p->GetPosition(start);
        SVec3 v = {endAnchor.x + origin2.x - start.x, endAnchor.y + origin2.y - start.y,
                   endAnchor.z + origin2.z - start.z};
        const float length = std::sqrt(Dot(v, v));
        // Start and end may coincide. World up then stands in for the direction, which avoids a
        // division by zero.
        v = length > 0.0001f ? Scale(v, 1.0f / length) : SVec3{0.0f, 0.0f, 1.0f};
        // The second frame axis is unsuitable when the cylinder runs nearly along it. Above 0.85,
        // an angle below about 32 degrees between unit vectors, the reversed first axis is used.
        p->SetDirection(std::fabs(Dot(v, frame[1])) > 0.85f ? Scale(frame[0], -1.0f) : frame[1]);
    }
    // 19. A particle cloud's emitter moves by the end-point keys, drawn anew.
    if (type == kFxParticleCloud)
    {
        const SVec3 emitterVelocity = Drawn(element.velocity2, sf & (1u << 9), frame);
        SVec3 emitterAcceleration = Drawn(element.acceleration2, sf & (1u << 10), frame);
        emitterAcceleration.z += Draw(element.gravity2);
        // Replaces the motion from step 14, which for a particle cloud was only provisional: its
        // particles got their own motion in step 10, and what moves here is the emitter.
        p->SetMotion(pos, emitterVelocity, emitterAcceleration, Draw(element.drag2));
        p->SetOffset(origin);
    }
    // 20. Curves.
    const float blend = RandomFloat(false);
    // Only the first channel is tested: -1 or less there means that no override was given,
    // whatever the other two hold.
    const bool overridden = (pf2 & (1u << 26)) && params.m_afColourOverride[0] > -1.0f;
    if (cloudy)
    {
        // Each particle draws its own blend of the colour pairs.
        SParticleRange rgb[3];
        for (int32_t channel = 0; channel < 3; ++channel)
            rgb[channel] = overridden ? SParticleRange{{0.0f, 0.0f, params.m_afColourOverride[channel]},
                                                       {10000.0f, -10000.0f},
                                                       {0.0f, 0.0f, 0.0f}}
                                      : RangeOf(BuildColourCurvePair(element, channel));
        // An overridden colour has zero spread, so all particles share it. The alpha range is not
        // affected by the override.
        cloud->SetColors(rgb[0], rgb[1], rgb[2], RangeOf(GetFxQuadTable().Get(element.alpha)));
    }
    else if (overridden)
        p->SetColors(Constant(params.m_afColourOverride[0]), Constant(params.m_afColourOverride[1]),
                     Constant(params.m_afColourOverride[2]));
    else
    {
        SFxCurve rgb[3];
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            const SFxQuad q = BuildColourCurve(element, channel, blend);
            rgb[channel] = {q.a, q.b, q.c, q.max, q.min};
        }
        p->SetColors(rgb[0], rgb[1], rgb[2]);
    }
    // Each CurveOf makes its own draw, so alpha, size, rotation and the rest vary independently of
    // one another.
    p->SetAlpha(CurveOf(element.alpha));
    p->SetSize(CurveOf(element.size), params.m_fSizeScale);
    p->SetRotation(CurveOf(element.rotation));
    p->SetRotationRadius(CurveOf(element.rotationRadius));
    p->SetLength(CurveOf(element.length));
    p->SetChaos(CurveOf(element.chaos), uint32_t(RandomInt(0, 65536, false)));
    p->SetAttenuation(CurveOf(element.attenuation));
    p->SetEndWidth(CurveOf(element.size2), params.m_fSizeScale);
    p->SetArc(CurveOf(element.startarc), CurveOf(element.endarc), element.numsegments);
    p->SetUVAnimation(CurveOf(element.uvscroll), CurveOf(element.uvscale));
    p->SetOffsetCurve(CurveOf(element.offset));
    // 21. The cloud's hand-over: its turn, sizes, rotations, start spread and start.
    if (cloudy)
    {
        const SFxVectorRange& turnKey = VectorKey(element.transformRotation);
        SVec3 angles;
        // Bit 12 uses one draw and the x range for both x and y, and bit 13 extends that to z.
        // With x 10, dx 20 and a draw of 0.5, both angles are 20. Without bit 12 each angle is
        // drawn from its own range.
        if (sf & (1u << 12))
        {
            const float r = RandomFloat(false);
            const float xy = turnKey.x + r * turnKey.dx;
            angles = {xy, xy, (sf & (1u << 13)) ? xy : turnKey.z + RandomFloat(false) * turnKey.dz};
        }
        else
            angles = InWorld(element.transformRotation);
        cloud->SetSizes(RangeOf(GetFxQuadTable().Get(element.size)),
                        (pf2 & (1u << 7)) ? params.m_fSizeScale : 1.0f);
        cloud->SetRotations(RangeOf(GetFxQuadTable().Get(element.rotation)));
        SVec3 basis[3];
        // World axes come first, then the camera's axes for weather, so that its start box turns
        // with the view, and the frame for the remaining clouds.
        if (sf & 1u)
            WorldAxes(basis);
        else if (type == kFxWeatherEffect)
            CameraAxes(basis);
        else
            for (int32_t i = 0; i < 3; ++i)
                basis[i] = frame[i];
        // The whole origin box is handed over, not the single origin drawn in step 8.
        cloud->SetOriginBox(BoxOf(VectorKey(element.origin)), basis);
        if (type == kFxWeatherEffect)
        {
            // Weather starts at the camera's focus and not at the effect's position.
            SVec3 focus;
            GetCamera().GetFocus(focus);
            cloud->Start(manager.GetClock(), focus, angles, false, false, false);
        }
        else
            cloud->Start(manager.GetClock(), carried ? SVec3{0.0f, 0.0f, 0.0f} : pos, angles,
                         (element.primitiveFlags & (1u << 19)) != 0, carried, (pf2 & (1u << 27)) != 0);
    }
    // 22. Registration.
    const bool onEntity = type == kFxParticleCloud ? carried : (sf & (1u << 24)) != 0;
    // Bone -1 names no bone and is not looked up. A null result from GetBoneName is replaced in
    // the call below, so the manager does not receive a null name.
    const char* bone = onEntity ? (firstBone == -1 ? "" : GetBoneName(firstBone)) : nullptr;
    // On success the manager holds the primitive from here on. If it refuses, the primitive is
    // returned at once, which frees its slot.
    if (!manager.AddLivePrimitive(p, *p->GetTextureSlot(), element.blend, onEntity ? firstEntity : 0u,
                                  bone ? bone : "", p->GetShader(), p->GetShaderTextureSlots()))
        pool.Return(p);
}
