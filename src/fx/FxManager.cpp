// The effect manager: plays templates as primitives through the spawner, keeps them in the
// live list, advances and retires them each frame, runs the delayed spawns when they fall
// due and the death and interval effects, and publishes the frame's effect light.
#include "fx/FxManager.h"

#include <cmath>
#include <cstring>

#include "core/Random.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxPrimitiveBase.h"
#include "fx/FxSpawn.h"
#include "fx/FxTemplates.h"
#include "game/camera/Camera.h"
#include "render/Playfield.h"
#include "render/ZoneExtension.h"

namespace
{
// One set of sums and one light id serve all managers, but only a manager with mode 0 resets,
// publishes or removes them, so a second manager in another mode never disturbs the light.
SFxLightSums g_lightSums = {};
int32_t g_iLightId = -1;
IFxManager* g_pInstalled = nullptr;

// The zone extension that holds the effect light: the main playfield's own, else the one
// the main playfield's zone keeps.
IZoneExtension& LightZone(IPlayfield* playfield)
{
    if (playfield)
        if (IZoneExtension* zone = playfield->GetZoneExtension()) return *zone;
    return GetZoneExtension();
}

// The spawn frame of a direction: the direction itself and the two axes built from it, or
// the identity for a direction too short to face.
void FrameOf(const SVec3& direction, SVec3 (&frame)[3])
{
    // The test is on the squared length, so the limit is a length of about 0.032: a vector of
    // length 0.03 gives 0.0009 and falls back to the identity. The direction is stored at the
    // length it came with.
    const float squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (squared > 0.001f)
    {
        frame[0] = direction;
        BuildBasisFromForward(direction, frame[1], frame[2]);
        return;
    }
    frame[0] = {1.0f, 0.0f, 0.0f};
    frame[1] = {0.0f, 1.0f, 0.0f};
    frame[2] = {0.0f, 0.0f, 1.0f};
}

// Adding a half before the cast rounds a positive count to the nearest whole: base 2, spread 2 and
// a draw of 0.3 give 3.1, hence 3. A result of zero or below makes the callers' loops run no time
// at all.
int32_t DrawCount(const SFxRange& count)
{
    return int32_t(RandomFloat(false) * count.spread + count.base + 0.5f);
}

// NaN compares unequal to zero, so the first test alone would let it through as a valid step. A
// negative step counts as a step.
bool HasNoStep(float step)
{
    return !(step != 0.0f) || std::isnan(step);
}
} // namespace

// The reference is to the live sums. What is added to them lasts until the next mode 0 step, which
// zeroes them after its due spawns and before its primitives are updated.
SFxLightSums& GetFxLightSums()
{
    return g_lightSums;
}

int32_t GetFxLightId()
{
    return g_iLightId;
}

CFxManager::CFxManager()
{
    // Both rings start as the identity, so indices are first handed out in order; later they come
    // back in the order in which they were given up.
    for (int32_t i = 0; i < kLiveNodes; ++i)
    {
        m_aNodes[i] = {-1, -1, 0, nullptr, 0, 0};
        m_abNodeUsed[i] = false;
        m_aiNodeRing[i] = i;
    }
    for (int32_t i = 0; i < kDelayed; ++i)
        m_aiDelayedRing[i] = i;
    LoadDefaultQuads();
    LoadDefaultVectors();
}

CFxManager::~CFxManager()
{
    // The primitives in the pool are the pool's; only the queued spawns go.
    m_heap.Clear();
}

bool CFxManager::Init(IPlayfield* playfield, uint32_t mode, const SVec3& vector)
{
    m_pPlayfield = playfield;
    m_uMode = mode;
    m_vInit = vector;
    m_uCurrentEffect = 0;
    m_uCurrentPrimitive = 0;
    LoadDefaultQuads();
    LoadDefaultVectors();
    return true;
}

// The eye and the flag are stored after the step on purpose of order: during UpdateEffects the
// weather primitives are anchored at the eye of the previous call, and the flag reads 0. A zero or
// NaN step returns first and leaves all of this as it was.
void CFxManager::Update(float t, float step, const SVec3& eye, const SVec3& direction, uint8_t flag)
{
    if (HasNoStep(step)) return;
    UpdateEffects(t, step);
    m_vCameraPosition = eye;
    m_vCameraDirection = {direction.x, direction.y, 0.0f};
    m_uFrameFlag = flag;
}

bool CFxManager::Shutdown()
{
    // Queued spawns hold plain pointers to template elements, so the queue has to be emptied
    // before the templates are cleared.
    StopAllEffects(-1);
    GetFxTemplateManager().Clear();
    return true;
}

uint32_t CFxManager::LoadEffectFile(const char* name, uint32_t group)
{
    return GetFxTemplateManager().LoadFile(name, group);
}

uint32_t CFxManager::GetEffectId(const char* name, uint32_t group)
{
    return GetFxTemplateManager().FindOrLoad(name, group);
}

bool CFxManager::IsEffectLoaded(const char* name, uint32_t group)
{
    return GetFxTemplateManager().IsLoaded(name, group);
}

float CFxManager::GetLoopTime(uint32_t id, bool synchronised)
{
    return GetFxTemplateManager().GetLoopTime(id, synchronised);
}

bool CFxManager::IsPersistLoop(uint32_t id)
{
    return GetFxTemplateManager().IsPersistLoop(id);
}

// True as soon as one element is of the weather type or has spawn flag bit 27 or 28. A template
// that is loaded but has no such element gives false, as do id 0 and an unknown id.
bool CFxManager::IsEffectValid(uint32_t id)
{
    const SFxTemplate* effect = id ? GetFxTemplateManager().GetTemplate(id) : nullptr;
    if (!effect) return false;
    for (const SFxElement* element = effect->elements; element; element = element->next)
        if (element->type == kFxWeatherEffect || (element->spawnFlags & ((1u << 27) | (1u << 28))))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Plays

void CFxManager::SpawnOne(uint32_t group, const SFxElement* element, const SVec3& position,
                          const SVec3 (&frame)[3], float delay, const SFxPlayParams& params)
{
    // A delay of zero or less spawns within this call. A positive one goes to the queue, which
    // records the current effect or primitive handle, so those must be set before either path is
    // taken.
    if (delay > 0.0f)
        QueueDelayedSpawn(group, element, position, frame, delay, params);
    else
        SpawnElement(*this, group, *element, position, frame, params);
}

// The caller sets the current effect or primitive handle first, or leaves both at 0 for an unbound
// play. Both are always 0 again on return, so a later play cannot inherit them.
void CFxManager::PlayEffect(const SFxPlayParams& p)
{
    const SFxTemplate* effect = HasNoStep(m_fStep) || !p.m_uTemplateId
                                    ? nullptr
                                    : GetFxTemplateManager().GetTemplate(p.m_uTemplateId);
    bool spawned = false;
    if (effect)
    {
        SVec3 baseFrame[3];
        FrameOf(p.m_vDirection, baseFrame);
        // Players 1 to 8 map to bits 24 to 31, so player 3 gives 0x04000000 and skips elements
        // that carry that bit. Other numbers give an empty mask, which skips nothing.
        const uint32_t mask = p.m_uPlayerNumber >= 1 && p.m_uPlayerNumber <= 8 ? 0x01000000u << (p.m_uPlayerNumber - 1) : 0u;
        const float scale = p.m_fTimeScale;
        for (const SFxElement* element = effect->elements; element; element = element->next)
        {
            if (element->primitiveFlags & mask) continue;
            // Effect-bound elements and all after them belong to a persistent start.
            if (!m_uCurrentEffect && (element->primitiveFlags & 2u)) break;
            const int32_t count = DrawCount(element->count);
            const bool even = element->spawnFlags & 0x10000u;
            // Without bit 6 the delay is divided by the time scale: a delay of 1.5 at scale 2
            // becomes 0.75. With the bit set it is left alone.
            const bool scaled = !(element->primitiveFlags2 & 0x40u);
            // The even spacing is divided by the time scale once, with the whole delay.
            const float step = even && count > 0 ? std::fabs(element->delay.spread) / float(count) : 0.0f;
            // Position and frame are copied for each element, because a camera-placed one
            // overwrites them and the next element must start from the caller's values again.
            SVec3 position = p.m_vPosition;
            SVec3 frame[3] = {baseFrame[0], baseFrame[1], baseFrame[2]};
            if ((element->spawnFlags & (1u << 28)) && !(element->spawnFlags & (1u << 27)))
            {
                ICamera& camera = GetCamera();
                camera.GetFocus(position);
                camera.GetAxes(frame[0], frame[1], frame[2]);
            }
            for (int32_t i = 0; i < count; ++i)
            {
                spawned = true;
                // Even spacing puts the spawns at the start of equal slots: spread 2 and count 4
                // give 0, 0.5, 1 and 1.5 before the base is added. Otherwise each spawn draws its
                // own share of the spread.
                float delay = even ? float(i) * step : RandomFloat(false) * element->delay.spread;
                delay += element->delay.base;
                if (scaled) delay /= scale;
                SpawnOne(effect->group, element, position, frame, delay, p);
            }
        }
    }
    // With nothing spawned no primitive would ever count the handle off, so it is given back here.
    // For an effect this also makes the caller's stored handle invalid, and its next UpdateEffect
    // call starts afresh.
    if (!spawned)
    {
        if (m_uCurrentPrimitive) FreePrimitive(m_uCurrentPrimitive);
        if (m_uCurrentEffect) StopEffect(m_uCurrentEffect);
    }
    m_uCurrentEffect = 0;
    m_uCurrentPrimitive = 0;
}

// Can be called every frame with the same handle variable: while the handle is valid nothing
// happens, and once it has been stopped the next call starts the effect again. With a full table
// the variable is left unchanged.
void CFxManager::UpdateEffect(const SFxPlayParams& params, uint32_t* handle)
{
    if (!handle) return;
    if (*handle && m_effects.IsValid(*handle)) return;
    if (m_effects.IsFull()) return;
    *handle = m_effects.Alloc();
    // A current effect is also what lets PlayEffect go past elements with primitive flag 2, where
    // an unbound or primitive play ends the template.
    m_uCurrentEffect = *handle;
    m_uCurrentPrimitive = 0;
    const SFxPlayParams copy = params;
    PlayEffect(copy);
}

// Only the handle goes here. The primitives bound to it are killed by the next step, which finds
// the handle invalid, and its queued spawns are discarded when they fall due.
void CFxManager::StopEffect(uint32_t handle)
{
    m_effects.Release(handle);
}

// Returns 0 when the table is full. The handle's count is the number of live primitives and queued
// spawns that use it; when the last one is counted off, the handle is released.
uint32_t CFxManager::AllocPrimitive(const SFxPlayParams& params)
{
    if (m_primitives.IsFull()) return 0;
    const uint32_t handle = m_primitives.Alloc();
    m_uCurrentPrimitive = handle;
    m_uCurrentEffect = 0;
    const SFxPlayParams copy = params;
    PlayEffect(copy);
    return handle;
}

// The count is zeroed whatever still uses the handle. Those primitives are killed by the next step
// without being counted off, since the handle no longer passes the validity test.
void CFxManager::FreePrimitive(uint32_t handle)
{
    if (!m_primitives.IsValid(handle)) return;
    m_primitives.Refs(handle) = 0;
    m_primitives.Release(handle);
}

int32_t CFxManager::GetPrimitiveRefs(uint32_t handle)
{
    return m_primitives.IsValid(handle) ? m_primitives.Refs(handle) : 0;
}

// ---------------------------------------------------------------------------------------
// The live list

IFxPrimitive* CFxManager::GetLive(int32_t index) const
{
    // Walks from the head, so the cost grows with the index. An index past the end runs into -1
    // and gives null; a negative one skips the loop and is caught by the final test.
    int32_t node = m_iHead;
    for (int32_t i = 0; node >= 0 && i < index; ++i)
        node = m_aNodes[node].m_iNext;
    return index >= 0 && node >= 0 ? m_aNodes[node].m_pPrimitive : nullptr;
}

// On false nothing has been linked, counted or activated, and the primitive has not been returned
// to the pool.
bool CFxManager::AddLivePrimitive(IFxPrimitive* primitive, ITexture* texture, uint32_t blend, uint32_t entity,
                                  const char* node, uint32_t shader, ITexture** shaderTextures)
{
    if (!primitive) return false;
    const int32_t type = primitive->GetType();
    const bool drawsNothing = type == kFxModel || type == kFxLight || type == kFxEmpty;
    const bool firstShaderTexture = shaderTextures && shaderTextures[0];
    // Refused only when all four hold: no texture, a type that draws, a shader, and no first
    // shader texture. A missing texture with shader 0 is accepted.
    if (!texture && !drawsNothing && shader && !firstShaderTexture) return false;
    if (m_iLive >= kLiveNodes) return false;
    const int32_t index = m_aiNodeRing[m_iNodeRingHead];
    m_iNodeRingHead = (m_iNodeRingHead + 1) % kLiveNodes;
    m_abNodeUsed[index] = true;
    // The tracked handle is copied into the node before activation, and the step reads this copy,
    // so the primitive must already have its handle when it is added here.
    m_aNodes[index] = {-1, int16_t(m_iTail), type, primitive, primitive->GetTrackedHandle(), 0};
    if (m_iTail >= 0)
        m_aNodes[m_iTail].m_iNext = int16_t(index);
    else
        m_iHead = index;
    m_iTail = index;
    ++m_iLive;
    // This use of the handle is counted off by Kill when the primitive's life ends, or by nobody
    // if the handle is freed first.
    if (m_primitives.IsValid(m_uCurrentPrimitive)) ++m_primitives.Refs(m_uCurrentPrimitive);
    bool anyShaderTexture = false;
    for (int32_t i = 0; shaderTextures && i < CFxPrimitiveBase::kShaderTextures; ++i)
        anyShaderTexture = anyShaderTexture || shaderTextures[i];
    if (anyShaderTexture)
        primitive->ActivateWithShader(this, &m_pPlayfield, shaderTextures, shader, blend, entity, node);
    else
    {
        ITexture* list[1] = {texture};
        primitive->Activate(this, &m_pPlayfield, list, blend, entity, node);
    }
    // The step's bits as the spawn and the activation left them.
    m_aNodes[index].m_uFlags = primitive->GetPrimitiveFlags() & kStepFlags;
    return true;
}

void CFxManager::Unlink(int32_t node)
{
    SNode& n = m_aNodes[node];
    if (n.m_iPrevious >= 0)
        m_aNodes[n.m_iPrevious].m_iNext = n.m_iNext;
    else
        m_iHead = n.m_iNext;
    if (n.m_iNext >= 0)
        m_aNodes[n.m_iNext].m_iPrevious = n.m_iPrevious;
    else
        m_iTail = n.m_iPrevious;
    n = {-1, -1, 0, nullptr, 0, 0};
    m_abNodeUsed[node] = false;
    // The free indices fill the ring from the head on, kLiveNodes - m_iLive of them, so this is
    // the place just after the last. It must be computed before m_iLive drops: with one node
    // taken, the head is 1 and the place is 0, the one that node came from.
    m_aiNodeRing[(m_iNodeRingHead + kLiveNodes - m_iLive) % kLiveNodes] = node;
    --m_iLive;
}

void CFxManager::Retire(int32_t node)
{
    // The pointer is read first because Unlink wipes the node. Deactivation comes before the
    // return to the pool, after which the primitive may be handed out again. No death effect is
    // spawned on this path.
    IFxPrimitive* primitive = m_aNodes[node].m_pPrimitive;
    Unlink(node);
    if (!primitive) return;
    primitive->Deactivate(&m_pPlayfield);
    GetFxPrimitivePool().Return(primitive);
}

// The death effect runs first, as it reads position, velocity and attachments from the primitive.
// It also has to precede the count: a delayed death spawn raises a count of 1 to 2, the count-off
// leaves 1, and the handle survives until that spawn runs.
void CFxManager::Kill(int32_t node, bool countOff)
{
    IFxPrimitive* primitive = m_aNodes[node].m_pPrimitive;
    if (primitive && (primitive->GetPrimitiveFlags() & 0x1000u))
        SpawnFromPrimitive(primitive, primitive->GetDeathEffect(), true);
    Retire(node);
    if (countOff && m_primitives.IsValid(m_uCurrentPrimitive))
        if (--m_primitives.Refs(m_uCurrentPrimitive) <= 0) m_primitives.Release(m_uCurrentPrimitive);
}

// ---------------------------------------------------------------------------------------
// Delayed spawns

void CFxManager::QueueDelayedSpawn(uint32_t group, const SFxElement* element, const SVec3& position,
                                   const SVec3 (&frame)[3], float delay, const SFxPlayParams& p)
{
    // With no free record the spawn is dropped without notice to the caller.
    if (m_iDelayedFree == 0 || !element) return;
    const int32_t index = m_aiDelayedRing[m_iDelayedRingHead];
    m_iDelayedRingHead = (m_iDelayedRingHead + 1) % kDelayed;
    --m_iDelayedFree;
    SFxDelayedSpawn& record = m_aDelayed[index];
    record.m_bPrimitiveHandle = 0;
    record.m_uHandle = 0;
    // An effect handle takes precedence and is not counted, only tested when the spawn falls due.
    // A primitive handle is counted, so it cannot be released while this spawn is still waiting.
    if (m_uCurrentEffect)
        record.m_uHandle = m_uCurrentEffect;
    else if (m_uCurrentPrimitive)
    {
        record.m_bPrimitiveHandle = 1;
        record.m_uHandle = m_uCurrentPrimitive;
        if (m_primitives.IsValid(m_uCurrentPrimitive)) ++m_primitives.Refs(m_uCurrentPrimitive);
    }
    record.m_vPosition = position;
    for (int32_t i = 0; i < 3; ++i)
        record.m_avFrame[i] = frame[i];
    // A pointer, not a copy: the element has to stay in place until the record has run or been
    // dropped.
    record.m_pElement = element;
    record.m_uGroup = group;
    record.m_uFirstEntity = p.m_uFirstEntity;
    record.m_iFirstBone = int32_t(p.m_uFirstBone);
    record.m_firstNode = p.m_firstNode;
    record.m_uSecondEntity = p.m_uSecondEntity;
    record.m_iSecondBone = p.m_iSecondBone;
    record.m_secondNode = p.m_secondNode;
    record.m_fLifeOverride = p.m_fLifeOverride;
    record.m_fTimeScale = p.m_fTimeScale;
    record.m_fSizeScale = p.m_fSizeScale;
    for (int32_t i = 0; i < 3; ++i)
        record.m_afColour[i] = p.m_afColourOverride[i];
    record.m_uFlags = p.m_uAttachModes;
    // Due times are measured from the clock of the last step: clock 10 and delay 0.5 give 10.5,
    // and the spawn runs in the first step whose time is later than that.
    m_heap.Push({m_fClock + delay, index});
}

void CFxManager::DropDelayed(int32_t index)
{
    // The free records run from the head for m_iDelayedFree places, so the index goes in just
    // after them. The count may only be raised afterwards.
    m_aiDelayedRing[(m_iDelayedRingHead + m_iDelayedFree) % kDelayed] = index;
    ++m_iDelayedFree;
}

void CFxManager::RunDueSpawns(float t)
{
    while (m_heap.Count() > 0 && m_heap.Top().m_fDue < t)
    {
        const int32_t index = m_heap.Top().m_iRecord;
        m_heap.Pop();
        // Copied, because the record is free again from the next line on and a spawn made below
        // may queue into it.
        const SFxDelayedSpawn record = m_aDelayed[index];
        DropDelayed(index);
        bool run = true;
        if (record.m_bPrimitiveHandle)
        {
            if (m_primitives.IsValid(record.m_uHandle))
            {
                m_uCurrentPrimitive = record.m_uHandle;
                // The queue's own use ends here. The handle is not released even at a count of 0,
                // as the spawn below needs it valid and counts itself when it joins the live list.
                --m_primitives.Refs(record.m_uHandle);
            }
            else
                run = false;
        }
        else if (record.m_uHandle)
        {
            if (m_effects.IsValid(record.m_uHandle))
                m_uCurrentEffect = record.m_uHandle;
            else
                run = false;
        }
        if (run && record.m_pElement)
        {
            // Only the recorded fields are restored. Position and frame are passed separately, and
            // the rest, such as the template id and player number, stays zero.
            SFxPlayParams p = {};
            p.m_uFirstEntity = record.m_uFirstEntity;
            p.m_uFirstBone = uint32_t(record.m_iFirstBone);
            p.m_firstNode = record.m_firstNode;
            p.m_uSecondEntity = record.m_uSecondEntity;
            p.m_iSecondBone = record.m_iSecondBone;
            p.m_secondNode = record.m_secondNode;
            p.m_fLifeOverride = record.m_fLifeOverride;
            p.m_fTimeScale = record.m_fTimeScale;
            p.m_fSizeScale = record.m_fSizeScale;
            for (int32_t i = 0; i < 3; ++i)
                p.m_afColourOverride[i] = record.m_afColour[i];
            p.m_uAttachModes = record.m_uFlags;
            SpawnElement(*this, record.m_uGroup, *record.m_pElement, record.m_vPosition, record.m_avFrame, p);
        }
        m_uCurrentEffect = 0;
        m_uCurrentPrimitive = 0;
    }
}

void CFxManager::ClearDelayed()
{
    // Primitive handles are not counted off here, so this is only fit for use where the handle
    // table is cleared too, as in the stop of everything.
    m_heap.Clear();
    m_iDelayedRingHead = 0;
    m_iDelayedFree = kDelayed;
    for (int32_t i = 0; i < kDelayed; ++i)
        m_aiDelayedRing[i] = i;
}

// ---------------------------------------------------------------------------------------
// The frame

void CFxManager::UpdateEffects(float t, float step)
{
    m_uFrameFlag = 0;
    m_fStep = step;
    // The clock is set before the due spawns run, so whatever they queue is timed from this step
    // and not from the last.
    m_fClock = t;
    RunDueSpawns(t);
    if (m_uMode == 0) g_lightSums = {};
    for (int32_t node = m_iHead; node >= 0;)
    {
        // Taken before anything else, since a kill wipes the node's links. Spawns are appended at
        // the tail, so they are still reached in this pass unless the current node was the last.
        const int32_t next = m_aNodes[node].m_iNext;
        SNode& n = m_aNodes[node];
        IFxPrimitive* p = n.m_pPrimitive;
        const uint32_t flags = n.m_uFlags;
        // The handles the primitive recorded; they are the current ones while its interval
        // and death effects spawn.
        uint32_t effect = 0, primitive = 0;
        if (const uint32_t tracked = n.m_uTracked)
        {
            // A primitive tracks a single handle, and flag 2 tells which of the two tables it
            // belongs to.
            if (flags & 2u)
                effect = tracked;
            else
                primitive = tracked;
        }
        if (n.m_iType == kFxWeatherEffect) p->SetAnchor(m_vCameraPosition);
        if (flags & 0x2000u)
        {
            m_uCurrentEffect = effect;
            m_uCurrentPrimitive = primitive;
            SVec3 position, last;
            p->GetPosition(position);
            if (flags & 0x4000u)
            {
                p->GetLastEmitPosition(last);
                const float dx = position.x - last.x, dy = position.y - last.y, dz = position.z - last.z;
                // At most one spawn per step, and the distance restarts from the present position:
                // with interval 5, a move of 12 spawns once and the remaining 7 are not carried
                // over.
                if (std::sqrt(dx * dx + dy * dy + dz * dz) > p->GetInterval())
                {
                    SpawnFromPrimitive(p, p->GetIntervalEffect(), false);
                    p->SetLastEmitPosition(position);
                }
            }
            else
            {
                const float now = t + step;
                // Measured to the end of this step. A step longer than several intervals still
                // spawns once, and the time restarts from its end.
                if (now - p->GetLastEmitTime() > p->GetInterval())
                {
                    SpawnFromPrimitive(p, p->GetIntervalEffect(), false);
                    p->SetLastEmitTime(now);
                }
            }
            // An interval effect may have changed them (a revalidation).
            effect = m_uCurrentEffect;
            primitive = m_uCurrentPrimitive;
        }
        const bool alive = p->Update(t, step);
        bool kill = false, countOff = false;
        // An effect-bound primitive lives exactly as long as its handle, whatever its update
        // returned. A primitive handle that has gone means a kill without a count-off, as there is
        // no count left to lower.
        if (effect)
            kill = !m_effects.IsValid(effect);
        else if (primitive)
        {
            if (!m_primitives.IsValid(primitive))
                kill = true;
            else if (!alive)
                kill = countOff = true;
        }
        // The frame bits are the manager's own: an update leaves them as they were.
        else if (!alive || (flags & 0x20000u))
            kill = true;
        else if (flags & 0x10000u)
        {
            // Kept for one more step: this pass sets the bit, and the next updates the primitive
            // once more and then kills it. The node's cached flags need the bit too, because the
            // test above reads those and not the primitive's.
            p->AddPrimitiveFlags(0x20000u);
            n.m_uFlags |= 0x20000u;
        }
        if (kill)
        {
            // Kill takes both handles from the members: the death effect binds its spawns to them,
            // and the count-off lowers the current primitive's count.
            m_uCurrentEffect = effect;
            m_uCurrentPrimitive = primitive;
            Kill(node, countOff);
        }
        m_uCurrentEffect = 0;
        m_uCurrentPrimitive = 0;
        node = next;
    }
    if (m_uMode == 0) PublishLight();
}

void CFxManager::SpawnFromPrimitive(IFxPrimitive* primitive, uint32_t templateId, bool revalidate)
{
    if (!templateId || !primitive) return;
    // After a freed handle, a death effect would be bound to something invalid: its queued spawns
    // would be discarded and its primitives killed at once. Cleared, they run unbound.
    if (revalidate && m_uCurrentPrimitive && !m_primitives.IsValid(m_uCurrentPrimitive))
        m_uCurrentPrimitive = 0;
    const SFxTemplate* effect = GetFxTemplateManager().GetTemplate(templateId);
    if (!effect) return;
    SVec3 velocity;
    primitive->GetVelocity(velocity);
    const float squared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    SVec3 direction = {0.0f, 0.0f, 1.0f};
    // Below a speed of 0.01 the effect faces straight up. Otherwise the velocity is normalised:
    // (3, 0, 4) has the square 25, the inverse 0.2 and the direction (0.6, 0, 0.8).
    if (!(squared < 0.0001f))
    {
        const float inverse = 1.0f / std::sqrt(squared);
        direction = {velocity.x * inverse, velocity.y * inverse, velocity.z * inverse};
    }
    SVec3 frame[3];
    frame[0] = direction;
    BuildBasisFromForward(direction, frame[1], frame[2]);
    SFxPlayParams p = {};
    handle_str<3> node;
    int32_t bone = -1;
    primitive->GetAttachment(p.m_uFirstEntity, bone, node);
    p.m_uFirstBone = uint32_t(bone);
    primitive->GetEndAttachment(p.m_uSecondEntity, p.m_iSecondBone, node);
    p.m_fLifeOverride = -1.0f;
    p.m_fTimeScale = 1.0f;
    p.m_fSizeScale = 1.0f;
    p.m_afColourOverride[0] = p.m_afColourOverride[1] = p.m_afColourOverride[2] = -1.0f;
    SVec3 position;
    primitive->GetPosition(position);
    // The group is that of the primitive and not of the template played, so stopping the
    // primitive's group also removes what it has queued.
    const uint32_t group = primitive->GetGroup();
    for (const SFxElement* element = effect->elements; element; element = element->next)
    {
        const int32_t n = DrawCount(element->count);
        const float step = n > 0 ? std::fabs(element->delay.spread) / float(n) : 0.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            float delay = (element->spawnFlags & 0x10000u) ? float(i) * step
                                                           : RandomFloat(false) * element->delay.spread;
            delay += element->delay.base;
            SpawnOne(group, element, position, frame, delay, p);
        }
    }
}

void CFxManager::StopAllEffects(int32_t group)
{
    if (group == -1)
    {
        // Retiring the head moves m_iHead on, so the loop ends with an empty list. No death
        // effects are spawned, which could otherwise refill it.
        while (m_iHead >= 0)
            Retire(m_iHead);
        ClearDelayed();
        m_effects.Clear();
        m_primitives.Clear();
        return;
    }
    for (int32_t node = m_iHead; node >= 0;)
    {
        const int32_t next = m_aNodes[node].m_iNext;
        IFxPrimitive* p = m_aNodes[node].m_pPrimitive;
        if (p->GetGroup() == uint32_t(group))
        {
            // Giving up the handle reaches beyond this group: any other primitive bound to it is
            // killed in the next step. Handle and flags are read before Retire hands the primitive
            // back.
            if (const uint32_t tracked = p->GetTrackedHandle())
            {
                if (p->GetPrimitiveFlags() & 2u)
                    StopEffect(tracked);
                else
                    FreePrimitive(tracked);
            }
            Retire(node);
        }
        node = next;
    }
    // Only the group's queued spawns go; each is counted off its primitive handle. The
    // others are pushed back, so they keep their due order.
    SHeapEntry all[kDelayed];
    const int32_t queued = m_heap.Count();
    for (int32_t i = 0; i < queued; ++i)
        all[i] = m_heap.At(i);
    m_heap.Clear();
    for (int32_t i = 0; i < queued; ++i)
    {
        const SFxDelayedSpawn& record = m_aDelayed[all[i].m_iRecord];
        if (record.m_uGroup != uint32_t(group))
        {
            m_heap.Push(all[i]);
            continue;
        }
        // The validity test matters because the loop over the live list may already have freed
        // this handle.
        if (record.m_bPrimitiveHandle && m_primitives.IsValid(record.m_uHandle))
            if (--m_primitives.Refs(record.m_uHandle) <= 0) m_primitives.Release(record.m_uHandle);
        DropDelayed(all[i].m_iRecord);
    }
}

void CFxManager::UnloadEffectGroup(uint32_t group)
{
    // The light goes whichever group is unloaded. Setting the id to -1 makes PublishLight add a
    // new one as soon as there is something to show.
    if (g_iLightId != -1 && m_uMode == 0)
    {
        LightZone(m_pPlayfield).RemovePointLight(g_iLightId);
        g_iLightId = -1;
    }
    // Live primitives and queued spawns of the group go first, as the queue points into the
    // templates unloaded next.
    StopAllEffects(int32_t(group));
    GetFxTemplateManager().UnloadGroup(group);
}

void CFxManager::PublishLight()
{
    const SFxLightSums& sums = g_lightSums;
    IZoneExtension& zone = LightZone(m_pPlayfield);
    if (g_iLightId == -1)
    {
        // No light is added to the zone until a first contribution arrives. If adding fails, the
        // id stays -1 and the next step tries again.
        if (sums.m_uCount == 0) return;
        SZoneLight light = {};
        // No fade: a burst's light is at full colour on its first frame.
        light.fFadeTime = 0.0f;
        light.vColor[0] = 1.0f;
        light.vAttenuation.z = 0.0008f;
        light.bEnabled = 0;
        g_iLightId = zone.AddPointLight(light);
        if (g_iLightId == -1) return;
    }
    SZoneLight light = {};
    if (!zone.GetPointLight(g_iLightId, light)) return;
    // Both weights are divisors below, so very small ones switch the light off instead of giving
    // huge values.
    if (sums.m_uCount > 0 && sums.m_fWeightB >= 0.01f && sums.m_fWeightA >= 0.01f)
    {
        light.bEnabled = 1;
        // A weight of 50 gives 1 / (0.5 × 2500) = 0.0008, the value the light is created with; a
        // larger weight lowers the attenuation, so the light reaches further.
        light.vAttenuation.z = 1.0f / (0.5f * sums.m_fWeightB * sums.m_fWeightB);
        for (int32_t i = 0; i < 4; ++i)
            light.vColor[i] = sums.m_afColour[i] * 4.0f;
        // The summed position is divided by its weight to give the mean: a sum of 30 with weight 3
        // puts the light at 10. The colour is not divided, so contributions add up in brightness.
        const float inverse = 1.0f / sums.m_fWeightA;
        light.vPosition = {sums.m_vPosition.x * inverse, sums.m_vPosition.y * inverse,
                             sums.m_vPosition.z * inverse};
    }
    else
        light.bEnabled = 0;
    // An idle light is written back disabled and keeps its place in the zone, ready for the next
    // contribution.
    zone.SetPointLight(g_iLightId, light);
}

// ---------------------------------------------------------------------------------------
// The instances

CFxManager& GetWorldFxManager()
{
    // Built on the first call, so the constructor does not run during static initialisation unless
    // something asks for the manager then.
    static CFxManager s_world;
    return s_world;
}

CFxManager& GetMenuFxManagerImpl()
{
    static CFxManager s_menus;
    return s_menus;
}

IFxManager* GetFxManager()
{
    return g_pInstalled ? g_pInstalled : &GetWorldFxManager();
}

static IFxManager* g_pInstalledMenus = nullptr;

IFxManager* GetMenuFxManager()
{
    return g_pInstalledMenus ? g_pInstalledMenus : &GetMenuFxManagerImpl();
}

// Only the pointer is kept, so the manager must outlive its installation. Null brings back the
// built-in one, and the same holds for SetFxManager.
void SetMenuFxManager(IFxManager* manager)
{
    g_pInstalledMenus = manager;
}

void SetFxManager(IFxManager* manager)
{
    g_pInstalled = manager;
}

// Gives the world manager even while another is installed, unlike GetFxManager.
IFxManager* GetDefaultFxManager()
{
    return &GetWorldFxManager();
}
