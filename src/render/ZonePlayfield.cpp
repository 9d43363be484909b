// The zone playfield: its graph, the zone scene's load and unload, the render-group choice,
// the light registry, the per-frame light pick and binding, and the omni shadow maps.
#include "render/ZonePlayfield.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Client.h"
#include "app/Display.h"
#include "collision/CollideHull.h"
#include "collision/EnginePools.h"
#include "core/Memory.h"
#include "game/options/GraphicsOptions.h"
#include "gap/Geometry.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "render/RenderView.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/NodeCaches.h"
#include "render/Scene.h"
#include "render/TextureCache.h"
#include "render/UIFrame.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"

using namespace Gap;

namespace
{
// Loads a zone scene into a graph of nested light caches and draws it with picked lights and omni
// shadows. In a frame, Prepare picks the lights, OnMainPass renders their shadow hemispheres and
// OnOverlayPass binds them and draws. This order matters, because BindLights reads the
// m_uShadowSideMask that BuildShadowViews leaves. The light registry and the interface lights work
// on the same pools that the pick draws from. A shown interface frame takes the zone root's place,
// so a zone and a frame exclude each other.
constexpr uint32_t kPlayfieldPool = 3;
constexpr uint32_t kGroupPool = 7;
constexpr uint32_t kBoundPool = 12;
constexpr int32_t kShadowTarget = 4;
constexpr uint32_t kFxAlphaBit = 4;

Core::igMemoryPool* Pool(uint32_t id = kPlayfieldPool)
{
    return GetEnginePoolOrDefault(id);
}

Display::igVisualContext* Context()
{
    return GetDisplay().GetRootGroup().get();
}

// Uses the normal only. Callers add the plane's fourth value to get the signed distance, which is
// positive on the inner side.
float Dot3(const float* a, const SVec3& b)
{
    return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

void CopyPlane(float (&to)[4], const float* from)
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// The drawing state the zone's own part of the list starts from: no blending, no alpha test
// and no texture on unit 0. The world's effects come before it in the list and leave their
// blending and textures applied when nothing below them restores those; the zone's ground
// and walls set none of their own.
void AppendDefaultDrawState(Sg::igAttrSet& set, Core::igMemoryPool* pool)
{
    igSmartPointer<Sg::igBlendStateAttr> blend = Sg::igBlendStateAttr::instantiateFromPool(pool);
    igSmartPointer<Sg::igBlendFunctionAttr> function = Sg::igBlendFunctionAttr::instantiateFromPool(pool);
    igSmartPointer<Sg::igAlphaStateAttr> alpha = Sg::igAlphaStateAttr::instantiateFromPool(pool);
    igSmartPointer<Sg::igTextureStateAttr> texture = Sg::igTextureStateAttr::instantiateFromPool(pool);
    // All four are made before the first is appended, so the set gets the complete state or none
    // of it.
    if (!blend || !function || !alpha || !texture) return;
    blend->setEnabled(false);
    // One and zero let the source replace the target, so the colour is plain even where something
    // below only switches blending on.
    function->setFunctions(Display::IG_GFX_BLENDING_FUNCTION_ONE, Display::IG_GFX_BLENDING_FUNCTION_ZERO);
    alpha->setEnabled(false);
    texture->setUnit(0);
    texture->setEnabled(false);
    for (Sg::igAttr* attr : {static_cast<Sg::igAttr*>(blend.get()), static_cast<Sg::igAttr*>(function.get()),
                             static_cast<Sg::igAttr*>(alpha.get()), static_cast<Sg::igAttr*>(texture.get())})
        set.appendAttr(attr);
}

// The stand-alone zone playfield of a process whose scene has none.
CZonePlayfield& StandaloneZone()
{
    // The object is built in static storage and its destructor never runs. That destructor reaches
    // into engine pools and shared caches, which may be gone by the time the process ends.
    alignas(CZonePlayfield) static unsigned char storage[sizeof(CZonePlayfield)];
    static CZonePlayfield* zone = new (storage) CZonePlayfield();
    return *zone;
}
} // namespace

void ComputeOmniDerived(SZoneLight& light)
{
    // An attenuation of 0 (or below) would give an infinite range: it is taken as 5e-5, as
    // the scene's lights are.
    if (!(light.vAttenuation.z > 0.0f)) light.vAttenuation.z = 5e-5f;
    const float r = light.vColor[0], g = light.vColor[1], b = light.vColor[2];
    light.afExtra[0] = 0.0f;
    light.afExtra[1] = 0.01f;
    // White at the smallest attenuation gives sqrt(1 / (0.1 * 5e-5)), a range of about 447. The
    // 0.0001 keeps a black light's range above 0.
    light.fRadius = std::sqrt(std::sqrt((r * r + g * g + b * b + 0.0001f) / 3.0f) / (0.1f * light.vAttenuation.z));
}

IZoneExtension& GetZoneExtension()
{
    return GetZonePlayfieldObject();
}

CZonePlayfield& GetZonePlayfieldObject()
{
    // The cast holds only while playfield 0 answers its zone extension with a CZonePlayfield and
    // no other implementation.
    if (IPlayfield* playfield = GetScene().GetPlayfield(0))
        if (IZoneExtension* zone = playfield->GetZoneExtension()) return *static_cast<CZonePlayfield*>(zone);
    return StandaloneZone();
}

// ---------------------------------------------------------------------------------------
// Construction

CZonePlayfield::CZonePlayfield(int32_t capacity)
    : CPlayfield(capacity, 1), m_pLightSet(std::make_unique<CLightPicker>())
{
    Core::igMemoryPool* pool = Pool();
    m_worldGroupRoot = Sg::igAttrSet::instantiateFromPool(pool);
    m_unshadowedGroupRoot = Sg::igAttrSet::instantiateFromPool(pool);
    ForwardToRenderList(true);
    SetWantsExtraGroup(true);
    // This root hangs under draw group 0, outside the light caches linked below draw group 1, so
    // models in its groups draw without those lights.
    if (Sg::igAttrSet* group0 = GetDrawGroup(0); group0 && m_worldGroupRoot)
        group0->appendChild(m_worldGroupRoot.get());
    const int32_t quality = GetGraphicsOptions().m_iQuality;
    // The quality is first held to 0 .. 2, so a negative value means no shadows and 5 counts as 2.
    m_bShadowsEnabled = (quality < 0 ? 0 : quality > 2 ? 2 : quality) > 0;
    m_sceneSwitch = Sg::igSwitch::instantiateFromPool(pool);
    m_shadowAttrSet = Sg::igAttrSet::instantiateFromPool(pool);
    igSmartPointer<Sg::igTextureStateAttr> texture = Sg::igTextureStateAttr::instantiateFromPool(pool);
    igSmartPointer<Sg::igLightingStateAttr> lighting = Sg::igLightingStateAttr::instantiateFromPool(pool);
    // Whatever hangs below this set draws untextured and unlit, which is enough for a depth pass.
    if (m_shadowAttrSet && texture && lighting)
    {
        texture->setEnabled(false);
        lighting->setEnabled(false);
        m_shadowAttrSet->appendAttr(texture.get());
        m_shadowAttrSet->appendAttr(lighting.get());
    }
    m_pLightSet->ResetLightSet();
    m_bZoneFlag = false;
    if (m_bShadowsEnabled)
    {
        if (Sg::igShaderConstantBool* shadows = GetShadowsEnabledConstant()) shadows->setValue(true);
        m_bUsePCF = true;
    }

    // drawGroup1 > omni outer > general A outer > general A group > omni group >
    // (scene switch, unshadowed group root, general B outer > general B group).
    Sg::igAttrSet* group1 = GetDrawGroup(1);
    Sg::igAttrSet* omniOuter = m_omniCache.GetOuter();
    Sg::igAttrSet* outerA = m_generalCacheA.GetOuter();
    Sg::igAttrSet* outerB = m_generalCacheB.GetOuter();
    Sg::igAttrSet* omniGroup = m_omniCache.GetGroup();
    // The groups are tested together before linking, so a missing one leaves the whole chain
    // unlinked and not half built.
    if (!group1 || !omniOuter || !outerA || !outerB || !omniGroup || !m_generalCacheA.GetGroup() ||
        !m_generalCacheB.GetGroup())
        return;
    AppendDefaultDrawState(*group1, pool);
    group1->appendChild(omniOuter);
    omniOuter->appendChild(outerA);
    outerA->appendChild(m_generalCacheA.GetGroup());
    // The omni group lies inside general A, so world content gets the lights of both. General B is
    // linked below the omni group further down, so actors keep the omni lights and have B as their
    // nearest general cache.
    m_generalCacheA.GetGroup()->appendChild(omniGroup);
    if (m_sceneSwitch) omniGroup->appendChild(m_sceneSwitch.get());
    if (m_unshadowedGroupRoot)
    {
        omniGroup->appendChild(m_unshadowedGroupRoot.get());
        // Models here are lit like the world but take no shadow, with material mode 3.
        igSmartPointer<Sg::igMaterialModeAttr> mode = Sg::igMaterialModeAttr::instantiateFromPool(pool);
        if (mode)
        {
            mode->setMode(3);
            m_unshadowedGroupRoot->appendAttr(mode.get());
        }
        igSmartPointer<Sg::igShaderParametersAttr> block;
        CreateShaderParametersAttrInPool(block, kPlayfieldPool);
        igSmartPointer<Sg::igShaderConstantBool> off = Sg::igShaderConstantBool::instantiateFromPool(pool);
        // Named and filled before it joins the block. The block is appended only once it holds the
        // constant, so an empty one never hangs here. The false applies to this subtree alone.
        if (block && off && off->setName("shadows.enabled"))
        {
            off->setValue(false);
            block->setBlock(3);
            if (block->appendConstant(off.get())) m_unshadowedGroupRoot->appendAttr(block.get());
        }
    }
    omniGroup->appendChild(outerB);
    outerB->appendChild(m_generalCacheB.GetGroup());
    if (IClient* client = GetClient()) client->RenderFrame(false);
}

CZonePlayfield::~CZonePlayfield()
{
    // Goes first, because unloading still needs the switch, the shadow set and the caches that are
    // released below.
    UnloadZoneScene();
    if (m_worldGroupRoot && m_worldGroupRoot->getParent()) m_worldGroupRoot->getParent()->removeChild(m_worldGroupRoot.get());
    m_worldGroupRoot = nullptr;
    m_unshadowedGroupRoot = nullptr;
    m_pLightSet->ResetLightSet();
    // Each cache is switched off before its lights are released.
    for (IPlayfieldLightCache* cache :
         {static_cast<IPlayfieldLightCache*>(&m_omniCache), static_cast<IPlayfieldLightCache*>(&m_generalCacheA),
          static_cast<IPlayfieldLightCache*>(&m_generalCacheB)})
    {
        cache->DisableAll();
        cache->ReleaseLights();
    }
    // UnloadZoneScene returns early without a zone root, so a pump root still held at this point
    // is given back here.
    if (m_dataPumpRoot)
    {
        GetDataPumpDriverPool().Release(m_dataPumpRoot);
        m_dataPumpRoot = nullptr;
    }
    m_shadowCasterRoot = nullptr;
    m_shadowAttrSet = nullptr;
    m_sceneSwitch = nullptr;
}

// ---------------------------------------------------------------------------------------
// The zone scene

bool CZonePlayfield::LoadZoneScene(const char* zoneName)
{
    // A loaded zone must be unloaded first. A shown interface frame also fills m_zoneRoot and so
    // blocks a load.
    if (m_zoneRoot) return false;
    m_bZoneRootDetached = true;
    if (!zoneName || !zoneName[0]) return false;
    SIGBInfo* entry = GetIGBInfoCache().FindFiled(zoneName, kZoneGroup);
    if (!entry || !entry->pRoot) return false;
    // A name with "menu" anywhere in it makes the first overlay pass draw nothing; OnOverlayPass
    // counts the frames down.
    if (std::strstr(zoneName, "menu"))
    {
        m_bSkipDraw = true;
        m_iSkipDrawFrames = 1;
    }
    m_pZoneEntry = entry;
    m_zoneRoot = entry->pRoot.get();

    // The root culls with an axis-aligned box around everything below it (the maker and its
    // box in game pool 16, for the length of the load).
    igSmartPointer<Sg::igBoundingBoxesMaker> maker = CreateBoundingBoxesMakerInPool(kPoolGameAlias);
    if (igSmartPointer<Math::igAABox> box =
            maker ? maker->make(m_zoneRoot.get(), Pool(kPoolGameAlias)) : nullptr)
        if (Math::igAABox* bound = Math::igAABox::instantiateFromPool(Pool(kBoundPool)))
        {
            // The corners are copied into a box of a lasting pool, because the maker and its own
            // box are dropped after the load.
            bound->_min = box->_min;
            bound->_max = box->_max;
            m_zoneRoot->setBound(bound);
        }
    // The zone's geometry and that of its shadow casters draw as triangles, textured as
    // the scene names.
    BindSceneTextures(m_zoneRoot.get(), kZoneGroup, Pool(kBoundPool));
    Sg::MakeGeometryDrawables(m_zoneRoot.get(), Pool(kBoundPool));
    m_pZoneFileLights = entry->pLights.get();
    // With data pumps the zone root is wrapped: the driver node becomes m_zoneRoot and the scene
    // hangs below it. Code that needs the scene's own root must take it from entry->pRoot.
    if (entry->pDataPumps && entry->pDataPumps->getCount() > 0)
    {
        GetDataPumpDriverPool().Acquire(m_dataPumpRoot);
        if (m_dataPumpRoot)
        {
            m_dataPumpRoot->m_targetDataPumps = entry->pDataPumps;
            if (!m_zoneRoot->getParent()) m_dataPumpRoot->appendChild(m_zoneRoot.get());
            // The driver takes over the bound, as GetZoneBounds asks m_zoneRoot, which is the
            // driver from the next line on.
            m_dataPumpRoot->setBound(m_zoneRoot->getBound());
            m_zoneRoot = m_dataPumpRoot.get();
        }
    }
    // Uses the entry's root because m_zoneRoot may be the driver by now.
    Sg::ResetLodNodes(entry->pRoot.get());
    m_pLightSet->BuildFromScene(m_zoneRoot.get());
    m_bZoneFlag = false;

    // The shadow casters: "<zone>.shd" when filed beside the scene, else the zone itself.
    // A name with no room for the suffix looks no file up.
    char casterName[256];
    const int written = std::snprintf(casterName, sizeof(casterName), "%s.shd", zoneName);
    const SIGBInfo* caster = written > 0 && size_t(written) < sizeof(casterName)
                                 ? GetIGBInfoCache().FindFiled(casterName, kZoneGroup)
                                 : nullptr;
    // Compared with m_zoneRoot below: when they are the same node the zone casts its own shadows,
    // with or without a driver around it.
    m_shadowCasterRoot = caster && caster->pRoot ? caster->pRoot.get() : m_zoneRoot.get();
    if (m_shadowCasterRoot) Sg::MakeGeometryDrawables(m_shadowCasterRoot.get(), Pool(kBoundPool));
    // A node hangs under one parent only: the zone's own geometry casts from where it
    // hangs in the switch, a caster file from below the shadow set.
    if (m_shadowAttrSet && m_shadowCasterRoot && m_shadowCasterRoot.get() != m_zoneRoot.get() &&
        !m_shadowCasterRoot->getParent())
        m_shadowAttrSet->appendChild(m_shadowCasterRoot.get());
    if (m_zoneRoot && m_bZoneRootDetached && m_sceneSwitch && m_shadowAttrSet)
    {
        m_sceneSwitch->removeAllChildren();
        // Child 0 is the shadow set and child 1 the zone root. OnMainPass and OnOverlayPass switch
        // them by these numbers, so the two appends must keep their order.
        m_sceneSwitch->setChildOn(0, true);
        m_sceneSwitch->setChildOn(1, true);
        m_sceneSwitch->appendChild(m_shadowAttrSet.get());
        m_sceneSwitch->appendChild(m_zoneRoot.get());
        // Cleared only when the root really hangs in the switch; UnloadZoneScene empties the
        // switch on the strength of it.
        m_bZoneRootDetached = false;
    }
    return true;
}

// Detaches the caster only when it came from a file of its own and hangs in the shadow set. A zone
// that casts for itself hangs in the switch, and there is nothing to detach here.
void CZonePlayfield::DropShadowCaster()
{
    if (m_shadowCasterRoot && m_shadowAttrSet && m_shadowCasterRoot->getParent() == m_shadowAttrSet.get())
        m_shadowAttrSet->removeChild(m_shadowCasterRoot.get());
    m_shadowCasterRoot = nullptr;
}

bool CZonePlayfield::UnloadZoneScene()
{
    if (!m_zoneRoot) return false;
    if (!m_bZoneRootDetached && m_sceneSwitch)
    {
        // The switch lets go of the zone root before the reference to it is dropped.
        m_sceneSwitch->removeAllChildren();
        m_bZoneRootDetached = true;
    }
    m_zoneRoot = nullptr;
    DropShadowCaster();
    if (m_dataPumpRoot)
    {
        // Frees the scene's root from the driver before the driver returns to its pool.
        // LoadZoneScene hangs a root under a driver only when it has no parent, so a link left
        // here would spoil the next load of the same record.
        m_dataPumpRoot->removeAllChildren();
        GetDataPumpDriverPool().Release(m_dataPumpRoot);
        m_dataPumpRoot = nullptr;
    }
    m_bSkipDraw = false;
    m_pZoneFileLights = nullptr;
    // Lights still bound for this zone would otherwise stay on after it is gone.
    DisableCaches();
    // View 0 stays and is selected, so that no removed view is left as the current one.
    TruncateViews(1);
    SelectView(0);
    return true;
}

// While an interface frame is shown its root stands in m_zoneRoot, and the bound answered is that
// of the frame.
bool CZonePlayfield::GetZoneBounds(float (&outMin)[3], float (&outMax)[3]) const
{
    const Math::igAABox* box = m_zoneRoot ? m_zoneRoot->getBound() : nullptr;
    if (!box) return false;
    const float lo[3] = {box->_min.x, box->_min.y, box->_min.z};
    const float hi[3] = {box->_max.x, box->_max.y, box->_max.z};
    for (int i = 0; i < 3; ++i)
    {
        outMin[i] = lo[i];
        outMax[i] = hi[i];
    }
    return true;
}

Core::igObjectList* CZonePlayfield::GetZoneFileLightSet() const
{
    return m_pZoneFileLights;
}

// Null while an interface frame is shown, because ShowFrame clears the entry. For a zone the hull
// is preferred, and the root is the scene's own, not the pump driver.
Core::igObject* CZonePlayfield::GetSceneRoot() const
{
    if (!m_zoneRoot || !m_pZoneEntry) return nullptr;
    if (m_pZoneEntry->pHull) return m_pZoneEntry->pHull.get();
    return m_pZoneEntry->pRoot.get();
}

Tolan::VyrnSharedODL::igCollideHull* CZonePlayfield::GetSceneHull() const
{
    return m_zoneRoot && m_pZoneEntry ? m_pZoneEntry->pHull.get() : nullptr;
}

// ---------------------------------------------------------------------------------------
// The light set and registry

void CZonePlayfield::SetLightGroupScale(float scale)
{
    // A scale of 0 is kept. A NaN fails the test and becomes 1, like a negative scale.
    m_fLightGroupScale = scale >= 0.0f ? scale : 1.0f;
    m_pLightSet->SetKindScale(m_uLightGroupMask, m_fLightGroupScale);
}

void CZonePlayfield::EnableLightGroupScale(int32_t group)
{
    // The group is a bit number in a 32-bit mask, and a shift outside 0 .. 31 would be undefined.
    // Group 3 sets the value 8.
    if (group < 0 || group > 31) return;
    m_uLightGroupMask |= 1u << group;
    m_pLightSet->SetKindScale(m_uLightGroupMask, m_fLightGroupScale);
}

void CZonePlayfield::DisableLightGroupScale(int32_t group)
{
    if (group < 0 || group > 31) return;
    m_uLightGroupMask &= ~(1u << group);
    m_pLightSet->SetKindScale(m_uLightGroupMask, m_fLightGroupScale);
}

// The sum is not clamped. Answering the caller's array lets BindLights pass the call straight to
// setValue.
float* CZonePlayfield::GetAmbient(float (&out)[4]) const
{
    const float* scene = m_pLightSet->GetSceneAmbient();
    const float* lights = m_pLightSet->GetAccumulatedAmbient();
    for (int i = 0; i < 4; ++i)
        out[i] = scene[i] + lights[i];
    return out;
}

void CZonePlayfield::SetSceneAmbient(const float (&rgba)[4])
{
    m_pLightSet->SetSceneAmbient(rgba);
}

int32_t CZonePlayfield::GetZoneDirectionalCount() const
{
    return m_pLightSet->GetBuiltWorldDirCount();
}

// The index leads to an id and the id to the registry. If the scene's light has been removed
// since, the id no longer matches and out stays unchanged.
void CZonePlayfield::GetZoneDirectionalLight(SZoneDirectionalLight& out, int32_t index) const
{
    if (index < 0 || index >= GetZoneDirectionalCount()) return;
    GetDirectionalLight(int32_t(m_pLightSet->GetBuiltWorldDirId(index)), out);
}

// Goes through the registry's setter, so the change is marked for the picker as well.
void CZonePlayfield::SetZoneDirectionalLight(const SZoneDirectionalLight& light, int32_t index)
{
    if (index < 0 || index >= GetZoneDirectionalCount()) return;
    SetDirectionalLight(int32_t(m_pLightSet->GetBuiltWorldDirId(index)), light);
}

int32_t CZonePlayfield::GetZoneOmniCount() const
{
    return m_pLightSet->GetBuiltCastCount();
}

void CZonePlayfield::GetZoneOmniLight(SZoneLight& out, int32_t index) const
{
    if (index < 0 || index >= GetZoneOmniCount()) return;
    GetOmniLight(int32_t(m_pLightSet->GetBuiltCastId(index)), out);
}

void CZonePlayfield::SetZoneOmniLight(SZoneLight& light, int32_t index)
{
    if (index < 0 || index >= GetZoneOmniCount()) return;
    SetOmniLight(int32_t(m_pLightSet->GetBuiltCastId(index)), light);
}

namespace
{
// Ids are the pools' handles: a slot and a generation, never 0 or negative.
template <class PoolT, class Record> int32_t AddTo(PoolT& pool, const Record& record)
{
    Record* slot = nullptr;
    const uint32_t handle = pool.Acquire(slot);
    if (!slot || !handle || int32_t(handle) < 0) return -1;
    *slot = record;
    return int32_t(handle);
}

// The sign is tested before the conversion: the -1 of a failed add would otherwise turn into a
// huge handle.
template <class PoolT> auto* Live(PoolT& pool, int32_t id)
{
    return id > 0 ? pool.Get(uint32_t(id)) : nullptr;
}

// The omni and point pools' operations, which differ only in the pool.
int32_t AddOmniTo(CLightPicker::LightPool& pool, const SZoneLight& light)
{
    // The derived values are written into a copy, as the caller's record is const here.
    SZoneLight copy = light;
    ComputeOmniDerived(copy);
    return AddTo(pool, copy);
}

bool SetOmniIn(CLightPicker::LightPool& pool, int32_t id, SZoneLight& light)
{
    SZoneLight* slot = Live(pool, id);
    if (!slot) return false;
    // Runs before the copy into the slot, so the pool and the caller's record end up equal. The
    // range and the first two extra values are computed anew each time, whatever the caller put
    // there.
    ComputeOmniDerived(light);
    *slot = light;
    return true;
}

// On a miss out is left untouched, and the getters built on this pass that rule on.
template <class PoolT, class Record> bool GetFrom(const PoolT& pool, int32_t id, Record& out)
{
    const Record* slot = id > 0 ? pool.Get(uint32_t(id)) : nullptr;
    if (!slot) return false;
    out = *slot;
    return true;
}
} // namespace

int32_t CZonePlayfield::AddDirectionalLight(const SZoneDirectionalLight& light)
{
    const int32_t id = AddTo(m_pLightSet->GetDirPool(), light);
    // Directional lights are marked as changed on add, set and remove; the omni and point
    // operations make no such call.
    if (id > 0) m_pLightSet->MarkChanged();
    return id;
}

void CZonePlayfield::RemoveDirectionalLight(int32_t id)
{
    // Marks a change only when the pool really released something, so a stale id has no effect.
    if (id > 0 && m_pLightSet->GetDirPool().Release(uint32_t(id))) m_pLightSet->MarkChanged();
}

bool CZonePlayfield::SetDirectionalLight(int32_t id, const SZoneDirectionalLight& light)
{
    SZoneDirectionalLight* slot = Live(m_pLightSet->GetDirPool(), id);
    if (!slot) return false;
    *slot = light;
    m_pLightSet->MarkChanged();
    return true;
}

bool CZonePlayfield::GetDirectionalLight(int32_t id, SZoneDirectionalLight& out) const
{
    return GetFrom(m_pLightSet->GetDirPool(), id, out);
}


int32_t CZonePlayfield::AddOmniLight(const SZoneLight& light)
{
    return AddOmniTo(m_pLightSet->GetCastPool(), light);
}

void CZonePlayfield::RemoveOmniLight(int32_t id)
{
    if (id > 0) m_pLightSet->GetCastPool().Release(uint32_t(id));
}

bool CZonePlayfield::SetOmniLight(int32_t id, SZoneLight& light)
{
    return SetOmniIn(m_pLightSet->GetCastPool(), id, light);
}

bool CZonePlayfield::GetOmniLight(int32_t id, SZoneLight& out) const
{
    return GetFrom(m_pLightSet->GetCastPool(), id, out);
}

// Same record type as an omni light but another pool. An id from here means nothing to the omni
// methods, even if the number matches one of theirs.
int32_t CZonePlayfield::AddPointLight(const SZoneLight& light)
{
    return AddOmniTo(m_pLightSet->GetNoCastPool(), light);
}

void CZonePlayfield::RemovePointLight(int32_t id)
{
    if (id > 0) m_pLightSet->GetNoCastPool().Release(uint32_t(id));
}

bool CZonePlayfield::SetPointLight(int32_t id, SZoneLight& light)
{
    return SetOmniIn(m_pLightSet->GetNoCastPool(), id, light);
}

bool CZonePlayfield::GetPointLight(int32_t id, SZoneLight& out) const
{
    return GetFrom(m_pLightSet->GetNoCastPool(), id, out);
}

void CZonePlayfield::SetRepickFrames(int32_t count)
{
    m_pLightSet->SetRefreshFrames(count);
}

void CZonePlayfield::ClearLights()
{
    m_pLightSet->ResetLightSet();
}

// ---------------------------------------------------------------------------------------
// Interface frames and lights

void CZonePlayfield::ShowFrame(IUIFrame* frame)
{
    Sg::igAttrSet* root = frame ? frame->GetRoot() : nullptr;
    // One root at a time: a loaded zone, another shown frame or a root that already hangs
    // somewhere refuses the call before anything is changed.
    if (!root || root->getParent() || m_zoneRoot || !m_sceneSwitch || !m_shadowAttrSet) return;
    // A node hangs under one parent: the frame's scene is the switch's second child, drawn
    // by the scene pass and, with the caster set (child 0) empty, by the shadow pass.
    m_sceneSwitch->removeAllChildren();
    m_sceneSwitch->setChildOn(0, true);
    m_sceneSwitch->setChildOn(1, true);
    // If either append fails the switch is emptied again, and the members still say that nothing
    // is shown.
    if (!m_sceneSwitch->appendChild(m_shadowAttrSet.get()) || !m_sceneSwitch->appendChild(root))
    {
        m_sceneSwitch->removeAllChildren();
        return;
    }
    m_zoneRoot = root;
    // The frame is its own caster. As it does not hang in the shadow set, OnMainPass switches on
    // child 1 for the depth pass.
    m_shadowCasterRoot = root;
    // With no entry, GetSceneRoot and GetSceneHull answer null for a frame.
    m_pZoneEntry = nullptr;
    m_pZoneFileLights = nullptr;
    m_bZoneRootDetached = false;
    if (const Sg::igGraphPathList* views = frame->GetObjectList())
        for (int32_t i = 0; i < views->getCount(); ++i)
            AddView(views->get(i));
}

void CZonePlayfield::HideFrame(IUIFrame* frame)
{
    if (!frame) return;
    SelectView(0);
    if (const Sg::igGraphPathList* views = frame->GetObjectList())
        for (int32_t i = 0; i < views->getCount(); ++i)
            RemoveView(views->get(i));
    // Taken before the root is detached. A frame that was not the one shown must leave the switch
    // and the zone in it alone.
    const bool shown = m_zoneRoot && m_zoneRoot.get() == frame->GetRoot();
    DetachFrameRoot(frame);
    if (!shown) return;
    if (m_sceneSwitch) m_sceneSwitch->removeAllChildren();
    m_shadowCasterRoot = nullptr;
    m_zoneRoot = nullptr;
    // With m_zoneRoot null and this flag back to true, a zone can be loaded again.
    m_bZoneRootDetached = true;
}

// The lights leave the registry altogether, so their values are gone. The next SetUIOmni adds new
// ones.
void CZonePlayfield::DisableAllUIOmni()
{
    for (int32_t i = 0; i < m_iUIOmniCount; ++i)
        RemoveOmniLight(m_aiUIOmniIds[i]);
    m_iUIOmniCount = 0;
}

void CZonePlayfield::SetUIOmni(int32_t index, const float (&values)[kOmniValues])
{
    if (index < 0 || index >= kMaxUILights) return;
    // The list grows up to the index: index 2 on an empty list adds lights 0, 1 and 2, the first
    // two with the default description. When the pool is full the call ends, and the lights added
    // so far stay in the list.
    while (index >= m_iUIOmniCount)
    {
        SZoneLight off;
        const int32_t id = AddOmniLight(off);
        if (id < 0) return;
        m_aiUIOmniIds[m_iUIOmniCount++] = id;
    }
    SZoneLight light;
    // Starts from the stored record, so fields not written below keep their values.
    if (!GetOmniLight(m_aiUIOmniIds[index], light)) return;
    for (int i = 0; i < 4; ++i)
        light.vColor[i] = values[i];
    light.vPosition = {values[4], values[5], values[6]};
    light.vAttenuation = {values[7], values[8], values[9]};
    light.iKind = 2;
    light.iAnim = 0;
    light.vAnim[0] = light.vAnim[1] = light.vAnim[2] = 0.0f;
    light.bEnabled = 1;
    light.fFadeTime = 1.0f;
    light.fRadius = 100000.0f;
    // The elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix, so this writes the
    // identity.
    for (int i = 0; i < 16; ++i)
        light.mTransform[i] = i % 5 == 0 ? 1.0f : 0.0f;
    SetOmniLight(m_aiUIOmniIds[index], light);
}

// Writes nothing for an index that was never set or whose light is gone from the registry.
void CZonePlayfield::GetUIOmni(int32_t index, float (&out)[kOmniValues])
{
    SZoneLight light;
    if (index < 0 || index >= m_iUIOmniCount || !GetOmniLight(m_aiUIOmniIds[index], light)) return;
    const float values[10] = {light.vColor[0],       light.vColor[1],       light.vColor[2],      light.vColor[3],
                              light.vPosition.x,     light.vPosition.y,     light.vPosition.z,    light.vAttenuation.x,
                              light.vAttenuation.y, light.vAttenuation.z};
    for (int i = 0; i < 10; ++i)
        out[i] = values[i];
}

void CZonePlayfield::DisableAllUIDirectional()
{
    for (int32_t i = 0; i < m_iUIDirectionalCount; ++i)
        RemoveDirectionalLight(m_aiUIDirectionalIds[i]);
    m_iUIDirectionalCount = 0;
}

void CZonePlayfield::SetUIDirectional(int32_t index, const float (&values)[kDirectionalValues])
{
    if (index < 0 || index >= kMaxUILights) return;
    // Grows the list as SetUIOmni does, with default lights for the indices skipped.
    while (index >= m_iUIDirectionalCount)
    {
        const int32_t id = AddDirectionalLight(SZoneDirectionalLight{});
        if (id < 0) return;
        m_aiUIDirectionalIds[m_iUIDirectionalCount++] = id;
    }
    SZoneDirectionalLight light;
    if (!GetDirectionalLight(m_aiUIDirectionalIds[index], light)) return;
    for (int i = 0; i < 4; ++i)
    {
        light.vAmbient[i] = values[i];
        light.vDiffuse[i] = values[4 + i];
    }
    light.vDirection = {values[8], values[9], values[10]};
    // Value 11 carries the integer kind bit for bit in a float. A numeric conversion here would
    // change it; GetUIDirectional copies the bits back in the same way.
    std::memcpy(&light.iKind, &values[11], sizeof(light.iKind));
    light.vAttenuation = {0.0f, 0.0f, 0.0f};
    light.bEnabled = 1;
    // The registry's setter also marks the directional lights as changed.
    SetDirectionalLight(m_aiUIDirectionalIds[index], light);
}

void CZonePlayfield::GetUIDirectional(int32_t index, float (&out)[kDirectionalValues])
{
    SZoneDirectionalLight light;
    if (index < 0 || index >= m_iUIDirectionalCount || !GetDirectionalLight(m_aiUIDirectionalIds[index], light))
        return;
    for (int i = 0; i < 4; ++i)
    {
        out[i] = light.vAmbient[i];
        out[4 + i] = light.vDiffuse[i];
    }
    out[8] = light.vDirection.x;
    out[9] = light.vDirection.y;
    out[10] = light.vDirection.z;
    std::memcpy(&out[11], &light.iKind, sizeof(out[11]));
}

// ---------------------------------------------------------------------------------------
// Zone change, prepare and render groups

void CZonePlayfield::BeginZoneChange()
{
    CPlayfield::BeginZoneChange();
    SetViewMode(4);
    m_renderView.SetKind(1, nullptr, nullptr);
    // A and C hold up to 128 models each, B and D 64.
    static constexpr int32_t kReserved[4] = {128, 64, 128, 64};
    for (int32_t i = 0; i < 4; ++i)
    {
        // The four groups A to D are the indices 0 to 3. They are made anew at each zone change
        // and taken down by EndZoneChange.
        CreateSorterSwitcherInPool(m_renderGroups[i], kGroupPool);
        if (m_renderGroups[i]) m_renderGroups[i]->reserveChildren(kReserved[i]);
    }
    // A and B hang in the world root, outside the light caches. C and D hang in the unshadowed
    // root and are lit. GetRenderGroup relies on this split.
    Sg::igAttrSet* parents[4] = {m_worldGroupRoot.get(), m_worldGroupRoot.get(), m_unshadowedGroupRoot.get(),
                                 m_unshadowedGroupRoot.get()};
    for (int32_t i = 0; i < 4; ++i)
        if (m_renderGroups[i] && parents[i]) parents[i]->appendChild(m_renderGroups[i].get());
    // Drawn in the order B, A, D, C.
    for (int32_t i : {1, 0, 3, 2})
        AppendDrawList(m_renderGroups[i].get());
}

// Each group leaves the draw list and its parent before the last reference here is dropped. Until
// the next BeginZoneChange, GetRenderGroup falls back to the plain draw group.
void CZonePlayfield::EndZoneChange()
{
    CPlayfield::EndZoneChange();
    for (auto& group : m_renderGroups)
    {
        if (!group) continue;
        RemoveDrawList(group.get());
        if (Sg::igGroup* parent = group->getParent()) parent->removeChild(group.get());
        group = nullptr;
    }
}

void CZonePlayfield::DisableCaches()
{
    m_omniCache.DisableAll();
    m_generalCacheA.DisableAll();
    m_generalCacheB.DisableAll();
}

void CZonePlayfield::Prepare()
{
    // Must come first: the light pick below and BuildShadowViews later both read these planes.
    m_renderView.UpdatePlanes();
    CPlayfield::Prepare();
    // Takes away the last frame's lights; OnOverlayPass binds the new ones after the pick.
    DisableCaches();
    float r = 0.0f, g = 0.0f, b = 0.0f;
    GetColor(r, g, b);
    const float* eye = m_renderView.cameraPosition;
    // The three values of GetColor go in as the first point and the camera position as the second.
    // The ambient sum follows, so it reflects this pick.
    m_pLightSet->Update({r, g, b}, GetTime(), m_renderView.planes, {eye[0], eye[1], eye[2]});
    m_pLightSet->AccumulateAmbient();
}

Sg::igGroup* CZonePlayfield::GetRenderGroup(IModel* model, bool unlit)
{
    if (!model || unlit) return CPlayfield::GetRenderGroup(model, unlit);
    // Falls back to the plain draw group while the four groups do not exist.
    const auto group = [&](int32_t index) -> Sg::igGroup*
    {
        return m_renderGroups[index] ? static_cast<Sg::igGroup*>(m_renderGroups[index].get()) : GetDrawGroup();
    };
    // Models that take no light stay outside the caches; those with a particle cloud go to group
    // A.
    if (!model->GetPolicy().IsLightable()) return model->GetParticleCloud() ? group(0) : GetDrawGroup();
    // Actors hang under general cache B, the one that also receives the directional lights meant
    // for actors only.
    if (model->GetActor()) return m_generalCacheB.GetGroup();
    IModelComponent* component = model->GetProceduralGeometry();
    // Ordinary lit models share the group of the zone scene and so get the same omni and general A
    // lights.
    if (!component || component->GetKind() != kCompProcGeometry) return m_omniCache.GetGroup();
    const auto* procedural = static_cast<CModelProceduralGeometry*>(component);
    const bool lit = procedural->IsLit();
    // Placement 0 means A, or C when lit; placement 1 means B, or D when lit. Placement 2 ignores
    // the lighting and goes to the sorted group.
    switch (procedural->GetPlacement())
    {
    case 0:
    case 1:
        if (lit)
        {
            // The lit groups need the model's own lighting switched on too, so the choice changes
            // the model's attributes.
            if (IModelAttributes* attributes = model->GetAttributes()) attributes->SetLighting(true);
            return group(procedural->GetPlacement() == 0 ? 2 : 3);
        }
        return group(procedural->GetPlacement() == 0 ? 0 : 1);
    case 2:
        if (GetExtraSortedGroup()) return GetExtraSortedGroup();
        return GetDrawGroup();
    default:
        return group(0);
    }
}

// ---------------------------------------------------------------------------------------
// Light binding

void CZonePlayfield::BindLights()
{
    const CLightPicker& set = *m_pLightSet;
    // Omni lights: with shadows on, only those with a hemisphere in view.
    const int32_t omniCount = set.GetCastOutputCount() < 4 ? set.GetCastOutputCount() : 4;
    int32_t k = 0;
    for (int32_t j = 0; j < omniCount; ++j)
    {
        // Light j owns the bits 2j and 2j + 1, one per hemisphere. With a mask of 4, light 0 is
        // skipped and light 1 is bound for its hemisphere 0.
        if (m_bShadowsEnabled && !(m_uShadowSideMask >> (2 * j) & 3u)) continue;
        const SZoneLight& light = set.GetCastOutput(j);
        const float color[4] = {light.vColor[0], light.vColor[1], light.vColor[2], light.vColor[3]};
        // The same floor as in ComputeOmniDerived; without it 1 / a could divide by zero.
        const float a = light.vAttenuation.z > 0.0f ? light.vAttenuation.z : 5e-5f;
        const float position[4] = {light.vPosition.x, light.vPosition.y, light.vPosition.z, 1.0f / a};
        const float attenuation[3] = {light.vAttenuation.x, light.vAttenuation.y, a};
        // Holds the inverse range, the shadow constant and the centre of the light's atlas row:
        // 0.125 for the first bound light, 0.375 for the second. So k must count only lights with
        // a view, in step with the rows that BuildShadowViews hands out from 3 down. Row 3 has its
        // centre at 3.5 / 4 = 0.875 of the height, 0.125 from the far edge.
        const float bounds[4] = {light.fRadius > 0.0f ? 1.0f / light.fRadius : 0.0f, light.afExtra[1],
                                 0.125f + 0.25f * float(k), 1.0f};
        m_omniCache.Bind(k, color, position, m_bShadowsEnabled ? bounds : nullptr, attenuation);
        ++k;
    }
    if (k > 1) m_omniCache.Transpose(k);

    float ambient[4];
    if (Sg::igShaderConstantVector* constant = GetAmbientColorConstant()) constant->setValue(GetAmbient(ambient));

    // Directional lights to the actors' cache, and to the world's unless they light
    // actors only; then the point lights fill what is left of four.
    int32_t b = 0, c = 0;
    const int32_t dirCount = set.GetDirOutputCount() < 4 ? set.GetDirOutputCount() : 4;
    for (int32_t i = 0; i < dirCount; ++i)
    {
        const SZoneDirectionalLight& light = set.GetDirOutput(i);
        const float* d = light.vDiffuse;
        // Nearly black lights take no slot: 0.01 in each channel sums to 0.0003 and is skipped,
        // 0.02 sums to 0.0012 and is bound. A NaN is skipped too.
        if (!(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0.001f)) continue;
        const float color[4] = {d[0], d[1], d[2], d[3]};
        const float position[4] = {-light.vDirection.x, -light.vDirection.y, -light.vDirection.z, 0.0f};
        m_generalCacheB.Bind(b++, color, position, nullptr);
        if (light.iKind != 3) m_generalCacheA.Bind(c++, color, position, nullptr);
    }
    int32_t points = set.GetNoCastOutputCount();
    // Cache A never holds more lights than B, so limiting by b keeps both within four. With three
    // directional lights bound, two point lights are cut to one.
    if (points + b > 4) points = 4 - b;
    for (int32_t i = 0; i < points; ++i)
    {
        const SZoneLight& light = set.GetNoCastOutput(i);
        const float color[4] = {light.vColor[0], light.vColor[1], light.vColor[2], light.vColor[3]};
        const float a = light.vAttenuation.z > 0.0f ? light.vAttenuation.z : 5e-5f;
        const float position[4] = {light.vPosition.x, light.vPosition.y, light.vPosition.z, 1.0f / a};
        const float attenuation[3] = {light.vAttenuation.x, light.vAttenuation.y, a};
        m_generalCacheB.Bind(b++, color, position, nullptr, attenuation);
        m_generalCacheA.Bind(c++, color, position, nullptr, attenuation);
    }
    if (b > 1) m_generalCacheB.Transpose(b);
    if (c > 1) m_generalCacheA.Transpose(c);
}

void CZonePlayfield::BeginListDraw(Display::igVisualContext* context, Sg::igAttrList*)
{
    if (!m_bShadowsEnabled || !context) return;
    const int32_t texture = GetDisplay().GetRenderTargetTexture(kShadowTarget);
    // Without an atlas texture unit 6 and the texel size are left as they are.
    if (texture < 0) return;
    const float size = float(ShadowTileSize());
    context->setTextureEnabled(6, true);
    context->bindTexture(6, texture);
    // Half a texel of an atlas two tiles wide and four high. A tile of 512 gives 0.5 / 1024 and
    // 0.5 / 2048.
    const float texel[4] = {0.5f / (2.0f * size), 0.5f / (4.0f * size), 0.0f, 1.0f};
    context->setShaderConstantVector(context->getShaderConstantHandle("texture0.texelsize"), texel);
}

void CZonePlayfield::OnOverlayPass()
{
    // A skipped frame binds no lights and draws nothing. Once the count is 0 the flag alone has no
    // effect.
    if (m_bSkipDraw && m_iSkipDrawFrames > 0)
    {
        --m_iSkipDrawFrames;
        return;
    }
    BindLights();
    ForwardToRenderList(true);
    if (m_zoneRoot && m_sceneSwitch)
    {
        // OnMainPass may have left the caster set on and the zone off, so the scene pass sets both
        // children itself.
        m_sceneSwitch->setChildOn(0, false);
        m_sceneSwitch->setChildOn(1, true);
    }
    DrawScene(GetRoot(), true);
}

// ---------------------------------------------------------------------------------------
// Shadows

int32_t CZonePlayfield::ShadowTileSize() const
{
    // The side of one atlas tile, which holds one hemisphere of one light.
    return GetGraphicsOptions().GetBufferSizeForQuality();
}

// Answers how many planes it wrote to out, facing inwards, around everything that can cast from
// the light into the view. These are the planes the light is inside of, plus one plane through the
// light for each silhouette edge. The early returns answer the kept planes alone, which bound a
// larger volume: more is drawn, but no caster is lost.
int32_t CZonePlayfield::BuildCasterVolume(const Plane (&planes)[6], uint32_t outsideMask, const SVec3& light,
                                          Plane (&out)[kMaxCasterPlanes])
{
    int32_t n = 0;
    // A plane with the light on its outer side is dropped, as a caster between the light and the
    // view can lie beyond it.
    for (int32_t j = 0; j < 6; ++j)
        if (!(outsideMask >> j & 1u)) CopyPlane(out[n++], planes[j]);
    // The light is inside all six planes, and whatever shadows a visible point then lies inside
    // them too.
    if (n == 6) return n;
    // The frustum's corners by their three planes; those on one or two outside planes
    // bound what can cast into the view.
    static constexpr int32_t kCorners[8][3] = {{4, 0, 2}, {4, 0, 3}, {4, 1, 2}, {4, 1, 3},
                                               {5, 0, 2}, {5, 0, 3}, {5, 1, 2}, {5, 1, 3}};
    // A corner keeps its planes in table order: 4 or 5 first, 0 or 1 second, 2 or 3 third. The
    // neighbour test compares position by position and depends on this.
    struct SCorner
    {
        int32_t planes[3];
        SVec3 at;
    } kept[8];
    int32_t count = 0;
    SVec3 centroid = {0.0f, 0.0f, 0.0f};
    for (const auto& corner : kCorners)
    {
        int32_t outside = 0;
        for (int32_t p : corner)
            outside += outsideMask >> p & 1u ? 1 : 0;
        // With no outside plane, or with three, the faces around the corner all lie the same way
        // to the light, so no silhouette edge runs through it.
        if (outside != 1 && outside != 2) continue;
        const float* a = planes[corner[0]];
        const float* b = planes[corner[1]];
        const float* c = planes[corner[2]];
        // The point where the three planes meet (Cramer's rule on a x = -d).
        const float bc[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
        const float ca[3] = {c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
        const float ab[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float det = a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
        // Nearly parallel planes have no usable meeting point, and the division below would blow
        // up.
        if (std::fabs(det) <= 1e-20f) continue;
        SCorner& k = kept[count++];
        for (int i = 0; i < 3; ++i)
            k.planes[i] = corner[i];
        k.at = {-(a[3] * bc[0] + b[3] * ca[0] + c[3] * ab[0]) / det,
                -(a[3] * bc[1] + b[3] * ca[1] + c[3] * ab[1]) / det,
                -(a[3] * bc[2] + b[3] * ca[2] + c[3] * ab[2]) / det};
        centroid = {centroid.x + k.at.x, centroid.y + k.at.y, centroid.z + k.at.z};
    }
    // A ring needs three corners, and its planes must all fit. A light outside plane 4 only keeps
    // five planes and four corners, nine planes in all; outside planes 4 and 0 it keeps four
    // planes and six corners, which makes ten.
    if (count < 3 || n + count > kMaxCasterPlanes) return n;
    centroid = {centroid.x / float(count), centroid.y / float(count), centroid.z / float(count)};
    // Neighbours share a frustum edge (two planes in the same positions) of which exactly
    // one plane faces away from the light: a silhouette edge.
    const auto neighbours = [&](const SCorner& p, const SCorner& q)
    {
        int32_t shared = 0, outside = 0;
        for (int i = 0; i < 3; ++i)
            if (p.planes[i] == q.planes[i])
            {
                ++shared;
                outside += outsideMask >> p.planes[i] & 1u ? 1 : 0;
            }
        return shared == 2 && outside == 1;
    };
    // Orders the corners into a ring by swapping the next neighbour into place. For a light
    // outside plane 4 only, the corners come as 402, 403, 412, 413; 412 shares just one plane with
    // 403, so 413 is swapped ahead of it.
    for (int32_t p = 1; p < count; ++p)
    {
        if (neighbours(kept[p - 1], kept[p])) continue;
        int32_t swap = -1;
        for (int32_t q = p + 1; q < count && swap < 0; ++q)
            if (neighbours(kept[p - 1], kept[q])) swap = q;
        if (swap < 0) return n;
        const SCorner held = kept[p];
        kept[p] = kept[swap];
        kept[swap] = held;
    }
    // The last corner must also join the first, or the planes would leave a gap.
    if (!neighbours(kept[count - 1], kept[0])) return n;
    for (int32_t i = 0; i < count; ++i)
    {
        const SVec3& p = kept[i].at;
        const SVec3& q = kept[(i + 1) % count].at;
        const float u[3] = {p.x - light.x, p.y - light.y, p.z - light.z};
        const float v[3] = {q.x - light.x, q.y - light.y, q.z - light.z};
        // The cross product of the two directions from the light is the normal of the plane
        // through the light and this silhouette edge. The fourth value below makes the light
        // itself lie on it.
        float plane[4] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0], 0.0f};
        plane[3] = -(plane[0] * light.x + plane[1] * light.y + plane[2] * light.z);
        // The ring may run either way round, so the normal's sign is not known beforehand. The
        // centroid lies inside the volume and decides it.
        if (Dot3(plane, centroid) + plane[3] < 0.0f)
            for (float& value : plane)
                value = -value;
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Scaled to unit length so that the plane gives true distances; a normal of no length is
        // left as it is to avoid dividing by zero.
        if (length > 1e-20f)
            for (float& value : plane)
                value /= length;
        CopyPlane(out[n++], plane);
    }
    return n;
}

// Writes one record for each light hemisphere that can matter to the view, and answers their
// number. It also leaves m_abCulled and the side mask for BindLights.
int32_t CZonePlayfield::BuildShadowViews()
{
    m_iShadowViews = 0;
    // Starting from culled means that a light skipped by a continue below needs no marking of its
    // own.
    for (auto& marks : m_abCulled)
        marks[0] = marks[1] = true;
    const int32_t picked = m_pLightSet->GetCastOutputCount();
    // The old side mask may stay here: with shadows off BindLights does not read it, and with no
    // picked light its omni loop is empty.
    if (!m_bShadowsEnabled || picked <= 0) return 0;
    const int32_t tile = ShadowTileSize();
    const Plane(&frustum)[6] = m_renderView.planes;
    int32_t row = 3;
    for (int32_t k = 0; k < picked && k < kMaxShadowLights; ++k)
    {
        const SZoneLight& light = m_pLightSet->GetCastOutput(k);
        const SVec3 L = light.vPosition;
        const float r = light.fRadius;
        const float nearZ = light.afExtra[0];
        Math::igMatrix44f matrix;
        matrix.makeIdentity();
        matrix.setTranslation({L.x, L.y, L.z});
        bool outsideView = false;
        uint32_t outside = 0;
        for (int32_t j = 0; j < 6; ++j)
        {
            const float t = Dot3(frustum[j], L) + frustum[j][3];
            // With t as the light's signed distance, below -r the whole ball of its range is
            // outside this plane. The bits gathered next tell only where the light's centre lies,
            // and BuildCasterVolume needs them for all six planes.
            if (t < -r) outsideView = true;
            if (t < 0.0f) outside |= 1u << j;
        }
        if (outsideView) continue;
        // The matrix is a pure translation, so this axis is z and the two hemispheres are the
        // halves above and below the light along z.
        const Math::igVec3f axis = matrix.getRow(2);
        const SVec3 n = {axis.x, axis.y, axis.z};
        const float nl = n.x * L.x + n.y * L.y + n.z * L.z;
        bool culled[2] = {true, true};
        for (int32_t h = 0; h < 2; ++h)
        {
            const float sign = h == 0 ? 1.0f : -1.0f;
            bool cut = false;
            for (int32_t j = 0; j < 6 && !cut; ++j)
            {
                const float t = Dot3(frustum[j], L) + frustum[j][3];
                const float c = sign * (frustum[j][0] * n.x + frustum[j][1] * n.y + frustum[j][2] * n.z);
                // The farthest a half ball facing away from a plane reaches towards it is its rim,
                // r * sqrt(1 - c * c). With r = 10 and c = -0.6 that is 8: a light 9 outside the
                // plane has this half cut, one 7 outside keeps it. The fmax guards against c
                // rounding past 1.
                const float s = r * std::sqrt(std::fmax(0.0f, 1.0f - c * c));
                cut = t < -r || (c < 0.0f && t < 0.0f && -t > s);
            }
            culled[h] = cut;
            if (cut) m_uShadowSideMask &= ~(1u << (2 * k + h));
        }
        // No row is used up for such a light, just as BindLights does not count it.
        if (culled[0] && culled[1]) continue;
        Plane moved[6];
        for (int32_t j = 0; j < 6; ++j)
        {
            CopyPlane(moved[j], frustum[j]);
            const float t = Dot3(moved[j], L) + moved[j][3];
            // Nothing beyond the light's range matters, so a plane farther off is pulled in until
            // it touches the ball: with t = 50 and r = 10 it moves by 40. The light stays inside
            // it, so the outside bits remain right.
            if (t > r) moved[j][3] -= t - r;
        }
        Plane caster[kMaxCasterPlanes];
        const int32_t casterCount = BuildCasterVolume(moved, outside, L, caster);
        // Both hemispheres of a light share one row, so the row is taken once here and not in the
        // loop below.
        const int32_t lightRow = row--;
        Math::igMatrix44f inverse;
        if (!matrix.invert(inverse)) inverse.makeIdentity();
        for (int32_t h = 0; h < 2; ++h)
        {
            if (culled[h] || m_iShadowViews >= kShadowRecords) continue;
            SShadowRecord& record = GetShadowRecord(m_iShadowViews++);
            record.lightIndex = k;
            record.hemisphere = h;
            // Hemisphere 0 takes the left tile and 1 the right. With a tile of 512, hemisphere 1
            // of the second light with a view lands at 512, 1024.
            record.viewportX = tile * h;
            record.viewportY = tile * lightRow;
            // The floor keeps the divisions below finite. The first two values map a distance to 0
            // at the near distance and 1 at the range: with near 0 and range 100 a distance of 50
            // gives 0.5.
            const float depth = r - nearZ > 1e-6f ? r - nearZ : 1e-6f;
            const float bound[4] = {1.0f / depth, -nearZ / depth, h == 0 ? 1.0f : -1.0f, 0.0f};
            CopyPlane(record.boundAndSide, bound);
            std::memcpy(record.lightMatrix, matrix.m, sizeof(record.lightMatrix));
            std::memcpy(record.shadowView, inverse.m, sizeof(record.shadowView));
            for (int32_t p = 0; p < casterCount; ++p)
                CopyPlane(record.planes[p], caster[p]);
            const float sign = h == 0 ? 1.0f : -1.0f;
            // The plane through the light between its two halves, facing into this one, so a
            // caster wholly in the other half is culled. It goes after the caster planes, so
            // record.planes needs one place more than the caster count.
            const float split[4] = {sign * n.x, sign * n.y, sign * n.z, -sign * nl};
            CopyPlane(record.planes[casterCount], split);
            record.planeCount = casterCount + 1;
        }
        m_abCulled[k][0] = culled[0];
        m_abCulled[k][1] = culled[1];
    }
    // The hemispheres with a view are the ones the binding lights with the shadow test; a
    // frame without any view leaves no bit of an earlier frame's lights.
    m_uShadowSideMask = 0;
    for (int32_t k = 0; k < picked && k < kMaxShadowLights; ++k)
        for (int32_t h = 0; h < 2; ++h)
            if (!m_abCulled[k][h]) m_uShadowSideMask |= 1u << (2 * k + h);
    return m_iShadowViews;
}

void CZonePlayfield::OnMainPass()
{
    if (!m_bShadowsEnabled || m_pLightSet->GetCastOutputCount() <= 0) return;
    // Runs ahead of the target tests, because BindLights needs the side mask even when no depth
    // pass follows.
    const int32_t views = BuildShadowViews();
    if (views <= 0) return;
    // Without a shadow atlas the depth would land in the current target: no pass.
    CDisplay& display = GetDisplay();
    Display::igVisualContext* context = Context();
    if (!context || display.GetTargetId(kShadowTarget) < 0) return;
    context->setShaderConstantBool(context->getShaderConstantHandle("shadow.use.pcf"), m_bUsePCF);
    const float lowAttenuation[4] = {0.1f, 0.0f, 0.0f, 0.0f};
    context->setShaderConstantVector(context->getShaderConstantHandle("shadow.low.attenuation"), lowAttenuation);
    int32_t x = 0, y = 0, width = 0, height = 0;
    // Kept because the shadow pass draws into atlas tiles; it is put back after the pass.
    context->getViewport(x, y, width, height);
    if (!display.BeginRenderTarget(kShadowTarget, 2)) return;
    if (m_shadowCasterRoot && m_sceneSwitch)
    {
        // Exactly one child is on: the shadow set when the casters have a file of their own, else
        // the zone itself. With both on, the casters and the zone would each be drawn into the
        // depth.
        const bool ownFile = m_shadowCasterRoot->getParent() == m_shadowAttrSet.get();
        m_sceneSwitch->setChildOn(0, ownFile);
        m_sceneSwitch->setChildOn(1, !ownFile);
    }
    const uint32_t disabled = Tolan::SceneLib::GetShaderFxDisableMask();
    // The bit is added to the mask, so effects that were already disabled stay so during the pass.
    Tolan::SceneLib::SetShaderFxDisableMask(disabled | kFxAlphaBit);
    // Takes the extra group out of the graph, so its models cast no shadow; it is attached again
    // after the draw.
    DetachExtraGroup();
    Math::igMatrix44f identity;
    identity.makeIdentity();
    // The records' planes are in world space and each record carries its own view matrix, so the
    // cull runs with an identity camera.
    m_renderView.SetCamera(identity);
    m_renderView.planeCount = 0;
    m_renderView.maskCount = 0;
    for (int32_t v = 0; v < views; ++v)
    {
        const SShadowRecord& record = GetShadowRecord(v);
        // One mask per view, pushed in record order, so that mask v belongs to record v. The
        // planes added next go with it.
        m_renderView.PushMask();
        for (int32_t p = 0; p < record.planeCount; ++p)
            m_renderView.AddPlane(record.planes[p]);
    }
    m_renderView.CullShadow(GetRoot(), GetTime(), nullptr);
    // One bit per view: three views give 7.
    DrawShadowList(m_renderView.shadowResult, (1u << views) - 1u);
    // The base version is called on purpose: it prepares the view again after the pass changed its
    // camera and planes, while the override would also pick the lights a second time.
    CPlayfield::Prepare();
    AttachExtraGroup();
    display.SetViewport(x, y, width, height, 0.0f, 1.0f);
    Tolan::SceneLib::SetShaderFxDisableMask(0);
}
