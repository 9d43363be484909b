// The zone extension: the zone's scene file read through the file manager, its hull
// bounds and its release.
#include "render/ZoneExtension.h"
#include "render/scenelib/ZipFile.h"

#include <cstdio>
#include <cmath>
#include <cstring>

#include "collision/CollideHull.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/files/FileMgr.h"
#include "gap/SceneFile.h"
#include "render/IGBInfoCache.h"

namespace
{
// The group a zone's package files the zone's content under.
constexpr uint32_t kZoneGroup = 12;
} // namespace

// The scene object is made once and owned until the destructor. Unloading only clears it, so the
// methods use the pointer without a null test.
CZoneExtension::CZoneExtension() : m_pScene(new Gap::Core::igSceneFile()) {}

CZoneExtension::~CZoneExtension()
{
    delete m_pScene;
}

// The old zone is unloaded before the name is checked, so a refused name also leaves no zone
// loaded. The scene then comes from a filed record or, failing that, from a read into m_pScene.
bool CZoneExtension::LoadZoneScene(const char* zonePath)
{
    UnloadZoneScene();
    if (!zonePath || !zonePath[0] || !IsSafeGamePath(zonePath)) return false;
    const int written = std::snprintf(m_szName, sizeof(m_szName), "%s.igb", zonePath);
    // A cut name could match another file, so it is refused. snprintf answers the full length
    // without the terminator, hence a length equal to the buffer size is already too long.
    if (written < 0 || size_t(written) >= sizeof(m_szName))
    {
        m_szName[0] = 0;
        return false;
    }
    // The zone's package files the scene under the zone's group before the zone loads it:
    // its record is the scene, without a second read of the file.
    if (SIGBInfo* record = GetIGBInfoCache().FindFiled(m_szName, kZoneGroup); record && record->pRoot)
    {
        m_recordRoot = record->pRoot.get();
        m_recordHull = record->pHull.get();
        // Must be set before BuildLights, which reads it to choose between the record's root and
        // m_pScene.
        m_bFromRecord = true;
        m_bLoaded = true;
        BuildLights();
        return true;
    }
    // An engine read: the scene may lie loose, in a packed folder, a zip or a bundle.
    if (!GetFileMgr().FileExists(m_szName)) return false;
    if (!Tolan::SceneLib::LoadEngineScene(*m_pScene, m_szName))
    {
        // The message is taken from the scene object, so it is reported before the scene is
        // cleared.
        ReportError("CZoneExtension::LoadZoneScene(): \"%s\": %s\n", m_szName, m_pScene->getError());
        m_pScene->clear();
        return false;
    }
    m_bLoaded = true;
    BuildLights();
    return true;
}

bool CZoneExtension::GetSceneBounds(SVec3& outMin, SVec3& outMax) const
{
    Tolan::VyrnSharedODL::igCollideHull* stored = GetSceneHull();
    if (!stored) return false;
    CCollideHull hull;
    hull.SetHull(stored);
    return hull.GetBounds(outMin, outMax);
}

// The hull is preferred to the graph. Without a hull the answer is the record's root, or the first
// object of the file that was read.
Gap::Core::igObject* CZoneExtension::GetSceneRoot() const
{
    if (!m_bLoaded) return nullptr;
    if (Gap::Core::igObject* hull = GetSceneHull()) return hull;
    return m_bFromRecord ? m_recordRoot.get() : m_pScene->getObject(0);
}

Tolan::VyrnSharedODL::igCollideHull* CZoneExtension::GetSceneHull() const
{
    using Tolan::VyrnSharedODL::igCollideHull;
    if (!m_bLoaded) return nullptr;
    if (m_bFromRecord) return m_recordHull.get();
    // The search asks for exactly this type, which is what the cast relies on. It runs again on
    // each call.
    return static_cast<igCollideHull*>(m_pScene->findFirst(&igCollideHull::s_meta));
}

// Only the scene goes. The light set keeps its content until BuildLights or ResetLightSet replaces
// it.
void CZoneExtension::UnloadZoneScene()
{
    m_pScene->clear();
    m_recordRoot = nullptr;
    m_recordHull = nullptr;
    m_bFromRecord = false;
    m_bLoaded = false;
}

CZoneExtension& GetZoneExtension()
{
    static CZoneExtension s_extension;
    return s_extension;
}

// ---------------------------------------------------------------------------------------
// Lights

namespace
{
// The picker's description of a gameplay light: a point light of kind 0 that fades in and
// out over a second; its reach from its colour and attenuation.
SLightDesc ToDesc(const SZoneLight& light)
{
    SLightDesc desc;
    for (int i = 0; i < 4; ++i)
        desc.vColor[i] = light.m_afColor[i];
    desc.vPosition = light.m_vPosition;
    // An attenuation of 0 would divide by zero in the radius below.
    const float quadratic = light.m_fAttenuation > 0.0f ? light.m_fAttenuation : 5e-5f;
    desc.vAttenuation = {0.0f, 0.0f, quadratic};
    desc.iKind = 0;
    desc.bEnabled = light.m_bEnabled;
    desc.fFadeTime = 1.0f;
    const float r = light.m_afColor[0], g = light.m_afColor[1], b = light.m_afColor[2];
    // The radius is the distance where the colour's root mean square over (quadratic * d * d)
    // falls to 0.1. White with 0.01 gives sqrt(1 / 0.001), about 31.6. The added 0.0001 keeps a
    // black light's radius above 0.
    desc.fRadius = std::sqrt(std::sqrt((r * r + g * g + b * b + 0.0001f) / 3.0f) / (0.1f * quadratic));
    for (int i = 0; i < 16; ++i)
        desc.mTransform[i] = light.m_afTransform[i];
    return desc;
}

int32_t SlotOf(int32_t index)
{
    // Masks off the rest of the handle, leaving the slot. The tables of this class are indexed by
    // it, in parallel with the pool.
    return int32_t(uint32_t(index) & CLightPicker::LightPool::kSlotMask);
}
} // namespace

int32_t CZoneExtension::Add(CLightPicker::LightPool& pool, SZoneLight* table, bool* added,
                            const SZoneLight& light)
{
    // The pool takes the converted description and the table keeps the caller's record, both under
    // the same slot. Handles that are 0 or would be negative as a signed id are answered as -1.
    const uint32_t handle = CLightPicker::AddLightDesc(pool, ToDesc(light));
    if (!handle || int32_t(handle) < 0) return -1;
    const int32_t slot = SlotOf(int32_t(handle));
    table[slot] = light;
    added[slot] = true;
    return int32_t(handle);
}

// An id passes when it is positive, still resolves in the pool and was handed out by Add. Lights
// built from the scene share the pool but carry no mark, so Remove, Write and Read leave them
// alone.
bool CZoneExtension::IsGameplayLight(const CLightPicker::LightPool& pool, const bool* added, int32_t index)
{
    return index > 0 && pool.Get(uint32_t(index)) && added[SlotOf(index)];
}

void CZoneExtension::Remove(CLightPicker::LightPool& pool, bool* added, int32_t index)
{
    if (!IsGameplayLight(pool, added, index)) return;
    added[SlotOf(index)] = false;
    pool.Release(uint32_t(index));
}

// Read later answers the record as written here: an attenuation of 0 reads back as 0, although the
// pool holds 5e-5.
bool CZoneExtension::Write(CLightPicker::LightPool& pool, SZoneLight* table, const bool* added, int32_t index,
                           const SZoneLight& light)
{
    if (!IsGameplayLight(pool, added, index)) return false;
    CLightPicker::CopyLightDesc(*pool.Get(uint32_t(index)), ToDesc(light));
    table[SlotOf(index)] = light;
    return true;
}

bool CZoneExtension::Read(const CLightPicker::LightPool& pool, const SZoneLight* table, const bool* added,
                          int32_t index, SZoneLight& out)
{
    if (!IsGameplayLight(pool, added, index)) return false;
    out = table[SlotOf(index)];
    return true;
}

int32_t CZoneExtension::AddLight(const SZoneLight& light)
{
    return Add(m_picker.GetCastPool(), m_aLights, m_abLightUsed, light);
}

void CZoneExtension::RemoveLight(int32_t index)
{
    Remove(m_picker.GetCastPool(), m_abLightUsed, index);
}

bool CZoneExtension::WriteLight(int32_t index, const SZoneLight& light)
{
    return Write(m_picker.GetCastPool(), m_aLights, m_abLightUsed, index, light);
}

bool CZoneExtension::ReadLight(int32_t index, SZoneLight& out) const
{
    return Read(m_picker.GetCastPool(), m_aLights, m_abLightUsed, index, out);
}

// Uses a pool and tables of its own, so the same id can name one light here and another among the
// shadow lights. An id belongs only with the methods of its own kind.
int32_t CZoneExtension::AddNoShadowLight(const SZoneLight& light)
{
    return Add(m_picker.GetNoCastPool(), m_aNoShadow, m_abNoShadowUsed, light);
}

void CZoneExtension::RemoveNoShadowLight(int32_t index)
{
    Remove(m_picker.GetNoCastPool(), m_abNoShadowUsed, index);
}

bool CZoneExtension::WriteNoShadowLight(int32_t index, const SZoneLight& light)
{
    return Write(m_picker.GetNoCastPool(), m_aNoShadow, m_abNoShadowUsed, index, light);
}

bool CZoneExtension::ReadNoShadowLight(int32_t index, SZoneLight& out) const
{
    return Read(m_picker.GetNoCastPool(), m_aNoShadow, m_abNoShadowUsed, index, out);
}

// A scene without a scene info leaves the root null, and the picker is still rebuilt with that.
void CZoneExtension::BuildLights()
{
    Gap::Sg::igNode* root = nullptr;
    if (m_bFromRecord)
        root = static_cast<Gap::Sg::igNode*>(m_recordRoot.get());
    else if (auto* info =
                 static_cast<Gap::Sg::igSceneInfo*>(m_pScene->findFirst(&Gap::Sg::igSceneInfo::s_meta)))
        root = info->getSceneGraph();
    m_picker.BuildFromScene(root);
    // The slots have been dealt out anew, so old marks would make a scene light pass as a gameplay
    // light.
    for (bool& added : m_abLightUsed)
        added = false;
    for (bool& added : m_abNoShadowUsed)
        added = false;
    const float* ambient = m_picker.GetSceneAmbient();
    // The ambient is copied by value first, since SetAmbientColor writes it back into the picker
    // it was read from.
    SetAmbientColor({ambient[0], ambient[1], ambient[2], ambient[3]});
}

void CZoneExtension::UpdateLights(const SVec3& point, int64_t timeNs, const CLightPicker::Planes& planes)
{
    m_picker.Update(point, timeNs, planes, point);
    // Comes after Update, so that the sum is taken from the lights just picked.
    m_picker.AccumulateAmbient();
}

void CZoneExtension::GetAmbientColor(float (&out)[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_afAmbient[i];
}

// The colour is kept twice, here for GetAmbientColor and in the picker; writing it through this
// method keeps them equal.
void CZoneExtension::SetAmbientColor(const float (&color)[4])
{
    for (int i = 0; i < 4; ++i)
        m_afAmbient[i] = color[i];
    m_picker.SetSceneAmbient(color);
}

void CZoneExtension::ResetLightSet()
{
    m_picker.ResetLightSet();
    for (int32_t i = 0; i < kMaxLights; ++i)
        m_abLightUsed[i] = m_abNoShadowUsed[i] = false;
}

// Counts gameplay lights of the shadow pool only, and a marked slot only while the pool still has
// it in use.
int32_t CZoneExtension::GetLightCount() const
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < kMaxLights; ++slot)
        count += m_abLightUsed[slot] && m_picker.GetCastPool().IsUsed(slot) ? 1 : 0;
    return count;
}
