// The light picker: the zone scene's lights into descriptions, their animation, and the
// per-frame pick of the lights nearest the view.
#include "render/LightPicker.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Random.h"

using Gap::Math::igMatrix44f;

namespace
{
// Turns the lights of a scene graph into pooled descriptions and chooses from them, on each
// Update, the few that are output. BuildFromScene resets the state and walks the graph with m_walk
// as the accumulated transform, and ProcessLightSet moves each light found into the pool that fits
// it. Update picks cast lights first, then directional ones, then no-cast lights for the places
// the directional ones left. PickPool carries fades from call to call in an active map of handles,
// and the outputs are animated, scaled copies, so the pooled descriptions keep their base values.
constexpr float kJumpDistance2 = 129600.0f; // 360 units
// Stands for a last view position far from everywhere, so that the first Update after a reset
// counts as a jump. Its square, 1e20, still fits a float.
constexpr float kFar = 1.0e10f;

float Distance2(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void Scale4(float* colour, float by)
{
    for (int i = 0; i < 4; ++i)
        colour[i] *= by;
}

// Releases every used slot of a pool, which advances its handle's generation.
template <class Pool> void EmptyPool(Pool& pool)
{
    for (int32_t slot = 0; slot < Pool::kCapacity; ++slot)
        if (pool.IsUsed(slot)) pool.Release(pool.GetHandle(slot));
}

bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}
} // namespace

// Keeps the entries sorted by handle, so the output order does not depend on the order in which
// candidates were found. A full map or a handle already present is refused.
bool SActiveLightMap::Insert(const SActiveLight& entry)
{
    if (iCount >= kCapacity) return false;
    int32_t at = 0;
    while (at < iCount && aEntries[at].uHandle < entry.uHandle)
        ++at;
    if (at < iCount && aEntries[at].uHandle == entry.uHandle) return false;
    for (int32_t i = iCount; i > at; --i)
        aEntries[i] = aEntries[i - 1];
    aEntries[at] = entry;
    ++iCount;
    return true;
}

// The later entries move down one place, so a loop that erases must look at the same index again,
// as PickPool does.
void SActiveLightMap::EraseAt(int32_t at)
{
    if (at < 0 || at >= iCount) return;
    for (int32_t i = at + 1; i < iCount; ++i)
        aEntries[i - 1] = aEntries[i];
    --iCount;
}

void CLightPicker::ResetLightSet()
{
    EmptyPool(m_cast);
    EmptyPool(m_dirs);
    EmptyPool(m_noCast);
    // An empty mask switches the kind scaling off, so SetKindScale has to be called again after a
    // reset or a build.
    m_uKindMask = 0;
    m_iCastList = m_iWorldDirList = m_iNoCastList = 0;
    m_activeCast = SActiveLightMap();
    m_activeNoCast = SActiveLightMap();
    m_iCastOut = m_iDirOut = m_iNoCastOut = 0;
    for (int i = 0; i < 4; ++i)
        m_afSceneAmbient[i] = m_afAccumulated[i] = 0.0f;
    m_bAmbientDirty = false;
    m_vPoint = {0.0f, 0.0f, 0.0f};
    m_walk.makeIdentity();
    m_vLastPoint = {kFar, kFar, kFar};
    m_vLastSecond = {-kFar, -kFar, -kFar};
    m_iRefreshFrames = 2;
}

void CLightPicker::SetSceneAmbient(const float (&color)[4])
{
    for (int i = 0; i < 4; ++i)
        m_afSceneAmbient[i] = color[i];
}

void CLightPicker::BuildFromScene(Gap::Sg::igNode* root)
{
    m_ambientLight = nullptr;
    ResetLightSet();
    WalkScene(root);
    if (const Gap::Sg::igLight* ambient = m_ambientLight.get())
        for (int i = 0; i < 4; ++i)
            m_afSceneAmbient[i] = ambient->_ambient[i];
    else
    {
        // A scene without an ambient light gets black with alpha 1.
        const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        SetSceneAmbient(none);
    }
    m_ambientLight = nullptr;
    // The reset cleared this flag, and without it AccumulateAmbient would return before summing
    // the new lights.
    m_bAmbientDirty = true;
    AccumulateAmbient();
}

void CLightPicker::WalkScene(Gap::Sg::igNode* node)
{
    using namespace Gap::Sg;
    if (!node) return;
    // Held while it is walked: a light set emptied here leaves its parent.
    Gap::igSmartPointer<igNode> held = node;
    // Restored on the way out, so that a transform acts on the nodes below it and not on its
    // siblings.
    const igMatrix44f saved = m_walk;
    // This compares the exact class, unlike the group test below: a node of a class derived from
    // igTransform adds no matrix.
    if (node->getMeta() == &igTransform::s_meta)
    {
        igMatrix44f product;
        igMatrix44f::multiply(product, static_cast<igTransform*>(node)->getMatrix(), m_walk);
        m_walk = product;
    }
    if (node->getMeta() == &igLightSet::s_meta) ProcessLightSet(static_cast<igLightSet*>(node));
    if (node->getMeta()->isOfType(&igGroup::s_meta))
    {
        auto* group = static_cast<igGroup*>(node);
        // Runs from the last child to the first because a light set may remove itself from this
        // group during its visit. If child 1 of three goes, child 2 moves to place 1, and the next
        // index, 0, is still right.
        for (int i = group->getChildCount() - 1; i >= 0; --i)
            WalkScene(group->getChild(i));
    }
    m_walk = saved;
}

void CLightPicker::ProcessLightSet(Gap::Sg::igLightSet* set)
{
    using namespace Gap::Sg;
    const char* name = set->getName() ? set->getName() : "";
    for (int i = set->getLightCount() - 1; i >= 0; --i)
    {
        // The pointer holds the light across its removal from the set. Every light is removed,
        // including one of another type or one that a full pool then refuses.
        Gap::igSmartPointer<igLight> light = set->getLight(i);
        set->removeLight(i);
        if (!light) continue;
        if (light->_lightType == 0)
        {
            const bool black = [&]
            {
                for (const float* c : {light->_diffuse, light->_specular})
                    if (c[0] != 0.0f || c[1] != 0.0f || c[2] != 0.0f || c[3] != 1.0f) return false;
                return true;
            }();
            const Gap::Math::igVec3f& d = light->_direction;
            // The ambient light is recognised by its values: an untransformed direction of exactly
            // (0, 0, -1), with diffuse and specular both exactly (0, 0, 0, 1). If several match,
            // the last one visited is used.
            if (d.x == 0.0f && d.y == 0.0f && d.z == -1.0f && black)
            {
                m_ambientLight = light;
                continue;
            }
            SDirLight* record = nullptr;
            const uint32_t handle = m_dirs.Acquire(record);
            if (!record) continue;
            std::memcpy(record->vAmbient, light->_ambient, sizeof(record->vAmbient));
            std::memcpy(record->vDiffuse, light->_diffuse, sizeof(record->vDiffuse));
            const Gap::Math::igVec3f turned = m_walk.transformVector(d);
            record->vDirection = {turned.x, turned.y, turned.z};
            // Kind 2 lights enter the world list and the ambient sum; kind 3 lights enter neither.
            record->iKind = Contains(name, "noworld") ? 3 : 2;
            record->vAttenuation = {light->_attenuation.x, light->_attenuation.y, light->_attenuation.z};
            record->bEnabled = 1;
            if (record->iKind == 2 && m_iWorldDirList < 16) m_auWorldDirList[m_iWorldDirList++] = handle;
        }
        else if (light->_lightType == 1)
        {
            SLightDesc desc;
            std::memcpy(desc.vColor, light->_diffuse, sizeof(desc.vColor));
            const Gap::Math::igVec3f at = m_walk.transformPointProjective(light->_position);
            desc.vPosition = {at.x, at.y, at.z};
            desc.vAttenuation = {light->_attenuation.x, light->_attenuation.y, light->_attenuation.z};
            // The negated test also catches a value that is not a number. The quadratic term must
            // be above zero because the radius below divides by it.
            if (!(desc.vAttenuation.z > 0.0f)) desc.vAttenuation = {0.0f, 0.0f, 5e-5f};
            desc.iKind = 2;
            desc.bEnabled = 1;
            desc.fFadeTime = 1.0f;
            desc.afExtra[0] = 0.0f;
            desc.afExtra[1] = 0.01f;
            const float r = desc.vColor[0], g = desc.vColor[1], b = desc.vColor[2];
            // The distance at which the quadratic term alone brings the colour's root mean square
            // down to a tenth. White with a term of 5e-5 gives sqrt(1 / 5e-6), about 447 units.
            // The added 0.0001 keeps a black light's radius above zero, about 34 units for the
            // same term.
            desc.fRadius =
                std::sqrt(std::sqrt((r * r + g * g + b * b + 0.0001f) / 3.0f) / (0.1f * desc.vAttenuation.z));
            desc.iAnim = ParseLightCode(name, desc.vAnim);
            // For type 2 the second value is the period. The random share is added once, at the
            // build, so pulses with the same code can run at different periods.
            if (desc.iAnim == 2 && desc.vAnim[2] > 0.0f) desc.vAnim[1] += RandomFloat(false) * desc.vAnim[2];
            const bool noCast = Contains(name, "$$nocast$$") || Contains(name, "$$NOCAST$$");
            LightPool& pool = noCast ? m_noCast : m_cast;
            const uint32_t handle = AddLightDesc(pool, desc);
            if (!handle) continue;
            if (noCast && m_iNoCastList < 80) m_auNoCastList[m_iNoCastList++] = handle;
            if (!noCast && m_iCastList < 80) m_auCastList[m_iCastList++] = handle;
        }
    }
    if (set->getLightCount() == 0)
        while (igGroup* parent = set->getParent())
            if (!parent->removeChild(set)) break;
}

// A name holding "$PU1.5,2,0.5$" gives type 2 and the values 1.5, 2 and 0.5. An empty value reads
// as 0, so "$PU,2,1$" is complete, while "$PU1,2$" has only two values and gives type 0.
int32_t CLightPicker::ParseLightCode(const char* name, float (&values)[3])
{
    values[0] = values[1] = values[2] = 0.0f;
    if (!name) return 0;
    static const char* const kCodes[] = {"$FL", "$PU", "$FF", "$FS", "$FT", "$FH"};
    const char* found = nullptr;
    int32_t type = 0;
    // The order of the table decides, not the place in the name: with both "$PU" and "$FL" present
    // the result is type 1.
    for (int32_t i = 0; i < 6 && !found; ++i)
        if ((found = std::strstr(name, kCodes[i]))) type = i + 1;
    if (!found) return 0;
    const char* at = found + 3;
    int32_t count = 0;
    while (count < 3 && *at && *at != '$')
    {
        // One value up to the next ',' or '$'.
        const char* end = at;
        while (*end && *end != ',' && *end != '$')
            ++end;
        char text[32] = {};
        // At most 31 characters are copied, so the zeroed buffer stays terminated.
        const size_t length = size_t(end - at) < sizeof(text) - 1 ? size_t(end - at) : sizeof(text) - 1;
        std::memcpy(text, at, length);
        // Text without a point is read as a whole number, so "1e3" gives 1 but "1.0e3" gives 1000.
        const bool real = std::memchr(text, '.', length) != nullptr;
        values[count++] = real ? std::strtof(text, nullptr) : float(std::strtol(text, nullptr, 10));
        // A '$' or the end of the name is not stepped over, and that ends the outer loop.
        at = *end == ',' ? end + 1 : end;
    }
    if (count < 3)
    {
        values[0] = values[1] = values[2] = 0.0f;
        return 0;
    }
    return type;
}

SLightDesc CLightPicker::AnimateLightDesc(float t, const SLightDesc& desc)
{
    SLightDesc out = desc;
    const float p0 = desc.vAnim[0], p1 = desc.vAnim[1], p2 = desc.vAnim[2];
    switch (desc.iAnim)
    {
    case 2:
    {
        const float period = p1;
        if (period == 0.0f) break;
        const float half = period * 0.5f;
        // A triangle wave whose peak is the first value. With a peak of 1 and a period of 2, the
        // colour is scaled by 0.5 at t = 0.5, and by 1 - 0.75 = 0.25 at t = 1.75.
        const float h = std::fmod(t, half) / half;
        Scale4(out.vColor, std::fmod(t, period) > half ? (1.0f - h) * p0 : h * p0);
        break;
    }
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    {
        // Type 1 keeps this 0 and goes fully dark in its low phase; type 3 dims to between 0.8 and
        // 0.9, types 4 to 6 to between 0.875 and 0.925.
        float level = 0.0f;
        if (desc.iAnim == 3) level = 0.85f + 0.05f * std::sin(t);
        if (desc.iAnim >= 4) level = 0.9f + 0.025f * std::sin(t);
        if (desc.iAnim >= 3)
        {
            static const float kWobble[] = {3.0f, 0.5f, 0.25f, 0.125f};
            // The reach of the movement in units, for types 3 to 6 in order. The factors c and d
            // stay within -1 and 1, so no axis moves further than this.
            const float a = kWobble[desc.iAnim - 3];
            const float c = std::cos(4.7f * t) * std::cos(9.3f * t);
            const float d = std::sin(10.3f * t) * std::sin(5.9f * t);
            out.vPosition.x += c * a;
            out.vPosition.y += d * a;
            out.vPosition.z += d * a * c;
        }
        // Each cycle shows the full colour for p1 seconds and the low level for p0. With p1 = 3
        // and p0 = 1, t = 5.5 falls at 1.5 and stays full, while t = 7.2 falls at 3.2 and is
        // dimmed. The test also keeps fmod from a zero divisor.
        if (p1 + p0 > 0.0f)
        {
            float u = std::fmod(t, p1 + p0);
            // Drawn anew on each call, so the moment of the switch is irregular from frame to
            // frame.
            if (p2 > 0.0f) u += std::fmod(RandomFloat(false), p2);
            if (u >= p1) Scale4(out.vColor, level);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// Tests the light's sphere, widened by 50 units, against each plane, which needs unit normals.
// With a radius of 100, a light 140 units behind a plane still passes and one 160 units behind
// does not.
bool CLightPicker::IsInView(const SLightDesc& desc, const Planes& planes)
{
    const SVec3& p = desc.vPosition;
    for (int i = 0; i < 6; ++i)
        if (planes[i][0] * p.x + planes[i][1] * p.y + planes[i][2] * p.z + planes[i][3] <
            -(desc.fRadius + 50.0f))
            return false;
    return true;
}

void CLightPicker::MakeViewPlanes(const SVec3& eye, const igMatrix44f& view, float fovDegrees,
                                  float farDistance, Planes& out)
{
    const auto unit = [](float x, float y, float z)
    {
        const float length = std::sqrt(x * x + y * y + z * z);
        return length > 0.0f ? SVec3{x / length, y / length, z / length} : SVec3{0.0f, 0.0f, 0.0f};
    };
    const SVec3 right = unit(view.m[0][0], view.m[0][1], view.m[0][2]);
    const SVec3 up = unit(view.m[1][0], view.m[1][1], view.m[1][2]);
    // Row 2 of the view matrix points backward, hence the signs.
    const SVec3 forward = unit(-view.m[2][0], -view.m[2][1], -view.m[2][2]);
    float half = fovDegrees * 0.5f * 3.14159265f / 180.0f;
    // Half the angle stays above zero and just under a right angle, about 1.571.
    half = half < 0.01f ? 0.01f : (half > 1.55f ? 1.55f : half);
    const float s = std::sin(half), c = std::cos(half);
    // The normals point into the view: near, far, then the two sides and the two planes across the
    // up axis. All four slanted planes use the same half angle. At 90 degrees, a point one unit
    // ahead and one to the right lies exactly on the fourth plane.
    const SVec3 normals[6] = {
        forward,
        {-forward.x, -forward.y, -forward.z},
        {forward.x * s + right.x * c, forward.y * s + right.y * c, forward.z * s + right.z * c},
        {forward.x * s - right.x * c, forward.y * s - right.y * c, forward.z * s - right.z * c},
        {forward.x * s + up.x * c, forward.y * s + up.y * c, forward.z * s + up.z * c},
        {forward.x * s - up.x * c, forward.y * s - up.y * c, forward.z * s - up.z * c},
    };
    for (int i = 0; i < 6; ++i)
    {
        const SVec3& n = normals[i];
        out[i][0] = n.x;
        out[i][1] = n.y;
        out[i][2] = n.z;
        // The planes pass through the eye, except the far one, which is moved out so that a point
        // d units ahead gives farDistance - d.
        out[i][3] = -(n.x * eye.x + n.y * eye.y + n.z * eye.z) + (i == 1 ? farDistance : 0.0f);
    }
}

uint32_t CLightPicker::AddLightDesc(LightPool& pool, const SLightDesc& desc)
{
    // A full pool refuses the light (the caller's room test is not needed).
    SLightDesc* slot = nullptr;
    const uint32_t handle = pool.Acquire(slot);
    if (!slot) return 0;
    CopyLightDesc(*slot, desc);
    return handle;
}

// The answer points into the map's array, so an Insert or EraseAt can put another light behind it.
SActiveLight* CLightPicker::FindLightById(SActiveLightMap& map, uint32_t handle)
{
    for (int32_t i = 0; i < map.iCount; ++i)
        if (map.aEntries[i].uHandle == handle) return &map.aEntries[i];
    return nullptr;
}

void CLightPicker::Scaled(SLightDesc& light) const
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. A mask of 4 selects kind 2.
    if (light.iKind >= 0 && light.iKind < 32 && (m_uKindMask >> light.iKind & 1u))
        Scale4(light.vColor, m_fKindScale);
}

// Works in three steps: choose candidates from the pool, bring the active map closer to them, then
// write the map's lights out. The candidates are not output directly, because a light that has
// dropped out must still fade.
void CLightPicker::PickPool(LightPool& pool, const SVec3& point, const Planes& planes, int32_t limit,
                            bool holdBack, float dt, bool jump, float seconds, SActiveLightMap& map,
                            SLightDesc* out, int32_t& outCount)
{
    // Candidates: the nearest lights in view, the more important kinds first.
    SCandidate candidates[kMaxOutput];
    int32_t count = 0;
    bool given = false;
    for (int32_t slot = 0; slot < LightPool::kCapacity; ++slot)
    {
        if (!pool.IsUsed(slot)) continue;
        const SLightDesc& desc = pool.At(slot);
        if (!desc.bEnabled) continue;
        // The first enabled kind-0 light opens the place that Update held back, and only once.
        // Update passes at most 3 together with holdBack, so the limit never exceeds the four
        // candidate places.
        if (holdBack && !given && desc.iKind == 0)
        {
            ++limit;
            given = true;
        }
        const float d2 = Distance2(desc.vPosition, point);
        const SCandidate candidate = {pool.GetHandle(slot), desc.iKind, d2, desc.fFadeTime};
        if (count < limit)
        {
            if (IsInView(desc, planes)) candidates[count++] = candidate;
            continue;
        }
        // Finds the worst held light that is also worse than this one: higher kind first, then
        // greater distance. Among lights of one kind with squared distances 100 and 400, a
        // newcomer at 200 replaces the one at 400.
        int32_t replace = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            const SCandidate& held = candidates[i];
            if (!(held.iKind > desc.iKind || (held.iKind == desc.iKind && held.fDistance2 > d2))) continue;
            if (replace < 0 || held.iKind > candidates[replace].iKind ||
                (held.iKind == candidates[replace].iKind && held.fDistance2 > candidates[replace].fDistance2))
                replace = i;
        }
        if (replace >= 0 && IsInView(desc, planes)) candidates[replace] = candidate;
    }
    // The active map: fades run on, lights that left the candidates fade out.
    for (int32_t i = 0; i < map.iCount;)
    {
        SActiveLight& entry = map.aEntries[i];
        bool erase = false;
        // A fade that has begun runs to its end: a light that leaves the candidates while fading
        // in becomes steady first, and one that returns while fading out is erased before it can
        // enter again.
        if (entry.iState == 1)
        {
            entry.fTimer -= dt;
            if (!(entry.fTimer > 0.0f)) entry.iState = 0;
        }
        else if (entry.iState == 2)
        {
            entry.fTimer -= dt;
            erase = !(entry.fTimer > 0.0f);
        }
        else
        {
            bool kept = false;
            for (int32_t c = 0; c < count && !kept; ++c)
                kept = candidates[c].uHandle == entry.uHandle;
            if (!kept)
            {
                entry.iState = 2;
                entry.fTimer = entry.fFadeTime;
                erase = jump || !(entry.fFadeTime > 0.0f);
            }
        }
        if (erase)
            map.EraseAt(i);
        else
            ++i;
    }
    // Lights fading out still occupy their places. With a limit of 4 and four entries, a newcomer
    // waits until one has finished its fade, and is tried again on each Update while it remains a
    // candidate.
    for (int32_t c = 0; c < count && map.iCount < limit; ++c)
    {
        if (FindLightById(map, candidates[c].uHandle)) continue;
        // After a jump a light enters at full strength, but its fade time is stored all the same
        // for when it leaves.
        const bool fade = !jump && candidates[c].fFadeTime > 0.0f;
        map.Insert({candidates[c].uHandle, fade ? 1 : 0, fade ? candidates[c].fFadeTime : 0.0f,
                    candidates[c].fFadeTime});
    }
    outCount = 0;
    for (int32_t i = 0; i < map.iCount && outCount < limit && outCount < kMaxOutput; ++i)
    {
        const SActiveLight& entry = map.aEntries[i];
        const SLightDesc* desc = pool.Get(entry.uHandle);
        // An entry whose description is gone gives no output, but stays in the map until the fade
        // step erases it.
        if (!desc) continue;
        SLightDesc light = AnimateLightDesc(seconds, *desc);
        Scaled(light);
        if (entry.fFadeTime > 0.0f)
        {
            // The share of the fade still to run. With 0.5 of 2 seconds left it is 0.25, which
            // gives a light fading in 0.75 of its colour and one fading out 0.25.
            const float f = entry.fTimer / entry.fFadeTime;
            if (entry.iState == 1) Scale4(light.vColor, 1.0f - f);
            if (entry.iState == 2) Scale4(light.vColor, f);
        }
        out[outCount++] = light;
    }
}

void CLightPicker::Update(const SVec3& point, int64_t timeNs, const Planes& planes, const SVec3& second)
{
    const float t = float(double(timeNs) * 1e-9);
    float dt = t - m_fLastTime;
    // A clock that stands still or runs backward leaves the fades where they are.
    if (!(dt > 0.0f)) dt = 0.0f;
    m_fLastTime = t;
    // Read before either pick, as the first one changes m_activeCast. With both maps empty there
    // is nothing to fade from, so the first lights appear at once.
    bool jump = m_activeCast.iCount == 0 && m_activeNoCast.iCount == 0;
    if (Distance2(point, m_vLastPoint) > kJumpDistance2 || Distance2(second, m_vLastSecond) > kJumpDistance2)
        jump = true;
    if (m_iRefreshFrames > 0)
    {
        jump = true;
        --m_iRefreshFrames;
    }
    m_vLastPoint = point;
    m_vLastSecond = second;
    m_vPoint = point;

    PickPool(m_cast, point, planes, kMaxOutput, false, dt, jump, t, m_activeCast, m_aCastOut, m_iCastOut);

    // Directional lights: no view test, no fades; a more important kind takes the place of
    // the first held light of the least important kind.
    uint32_t held[kMaxOutput] = {};
    int32_t heldCount = 0;
    for (int32_t slot = 0; slot < DirPool::kCapacity; ++slot)
    {
        if (!m_dirs.IsUsed(slot) || !m_dirs.At(slot).bEnabled) continue;
        const int32_t kind = m_dirs.At(slot).iKind;
        if (heldCount < kMaxOutput)
        {
            held[heldCount++] = uint32_t(slot);
            continue;
        }
        // Only a strictly higher kind counts as worse: with held kinds 2, 3, 2, 3 a new kind 2
        // light replaces the second, and distance plays no part.
        int32_t worst = -1;
        for (int32_t i = 0; i < heldCount; ++i)
            if (worst < 0 || m_dirs.At(int32_t(held[i])).iKind > m_dirs.At(int32_t(held[worst])).iKind)
                worst = i;
        if (worst >= 0 && m_dirs.At(int32_t(held[worst])).iKind > kind) held[worst] = uint32_t(slot);
    }
    m_iDirOut = 0;
    for (int32_t i = 0; i < heldCount; ++i)
    {
        SDirLight light = m_dirs.At(int32_t(held[i]));
        if (light.iKind >= 0 && light.iKind < 32 && (m_uKindMask >> light.iKind & 1u))
        {
            Scale4(light.vAmbient, m_fKindScale);
            Scale4(light.vDiffuse, m_fKindScale);
        }
        m_aDirOut[m_iDirOut++] = light;
    }

    // The no-cast lights share the four places with the directional ones; one place is
    // held back for a kind-0 no-cast light.
    int32_t limit = kMaxOutput - m_iDirOut;
    const bool holdBack = limit >= 1;
    if (holdBack) --limit;
    PickPool(m_noCast, point, planes, limit, holdBack, dt, jump, t, m_activeNoCast, m_aNoCastOut,
             m_iNoCastOut);
}

void CLightPicker::AccumulateAmbient()
{
    // Changes made through GetDirPool are not noticed here; the sum stays as it was until
    // MarkChanged sets the flag.
    if (!m_bAmbientDirty) return;
    m_bAmbientDirty = false;
    for (float& c : m_afAccumulated)
        c = 0.0f;
    for (int32_t slot = 0; slot < DirPool::kCapacity; ++slot)
    {
        if (!m_dirs.IsUsed(slot)) continue;
        const SDirLight& light = m_dirs.At(slot);
        if (!light.bEnabled || light.iKind != 2) continue;
        for (int i = 0; i < 4; ++i)
            m_afAccumulated[i] += light.vAmbient[i];
    }
}
