// The zone extension: the zone's scene file read through the file manager, its hull
// bounds and its release.
#include "render/ZoneExtension.h"
#include "render/scenelib/ZipFile.h"

#include <cstdio>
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

CZoneExtension::CZoneExtension() : m_pScene(new Gap::Core::igSceneFile()) {}

CZoneExtension::~CZoneExtension()
{
    delete m_pScene;
}

bool CZoneExtension::LoadZoneScene(const char* zonePath)
{
    UnloadZoneScene();
    if (!zonePath || !zonePath[0] || !IsSafeGamePath(zonePath)) return false;
    const int written = std::snprintf(m_szName, sizeof(m_szName), "%s.igb", zonePath);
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
        m_bFromRecord = true;
        m_bLoaded = true;
        return true;
    }
    // An engine read: the scene may lie loose, in a packed folder, a zip or a bundle.
    if (!GetFileMgr().FileExists(m_szName)) return false;
    if (!Tolan::SceneLib::LoadEngineScene(*m_pScene, m_szName))
    {
        ReportError("CZoneExtension::LoadZoneScene(): \"%s\": %s\n", m_szName, m_pScene->getError());
        m_pScene->clear();
        return false;
    }
    m_bLoaded = true;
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
    return static_cast<igCollideHull*>(m_pScene->findFirst(&igCollideHull::s_meta));
}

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
int32_t AddTo(SZoneLight* lights, bool* used, const SZoneLight& light)
{
    for (int32_t i = 0; i < IZoneExtension::kMaxLights; ++i)
        if (!used[i])
        {
            used[i] = true;
            lights[i] = light;
            return i;
        }
    return -1;
}
bool IsUsed(const bool* used, int32_t index)
{
    return index >= 0 && index < IZoneExtension::kMaxLights && used[index];
}
} // namespace

int32_t CZoneExtension::AddLight(const SZoneLight& light)
{
    return AddTo(m_aLights, m_abLightUsed, light);
}

void CZoneExtension::RemoveLight(int32_t index)
{
    if (IsUsed(m_abLightUsed, index)) m_abLightUsed[index] = false;
}

bool CZoneExtension::WriteLight(int32_t index, const SZoneLight& light)
{
    if (!IsUsed(m_abLightUsed, index)) return false;
    m_aLights[index] = light;
    return true;
}

bool CZoneExtension::ReadLight(int32_t index, SZoneLight& out) const
{
    if (!IsUsed(m_abLightUsed, index)) return false;
    out = m_aLights[index];
    return true;
}

int32_t CZoneExtension::AddNoShadowLight(const SZoneLight& light)
{
    return AddTo(m_aNoShadow, m_abNoShadowUsed, light);
}

void CZoneExtension::RemoveNoShadowLight(int32_t index)
{
    if (IsUsed(m_abNoShadowUsed, index)) m_abNoShadowUsed[index] = false;
}

bool CZoneExtension::WriteNoShadowLight(int32_t index, const SZoneLight& light)
{
    if (!IsUsed(m_abNoShadowUsed, index)) return false;
    m_aNoShadow[index] = light;
    return true;
}

bool CZoneExtension::ReadNoShadowLight(int32_t index, SZoneLight& out) const
{
    if (!IsUsed(m_abNoShadowUsed, index)) return false;
    out = m_aNoShadow[index];
    return true;
}

void CZoneExtension::GetAmbientColor(float (&out)[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_afAmbient[i];
}

void CZoneExtension::SetAmbientColor(const float (&color)[4])
{
    for (int i = 0; i < 4; ++i)
        m_afAmbient[i] = color[i];
}

int32_t CZoneExtension::GetLightCount() const
{
    int32_t count = 0;
    for (bool used : m_abLightUsed)
        count += used ? 1 : 0;
    return count;
}
