// The hint marker pool, its per-frame placement, and the host over the running world:
// entities from the world, models counted until the model system takes them over.
#include "game/session/HintMarkers.h"

#include <cmath>
#include <new>
#include <strings.h>

#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
// Keeps up to 16 hint markers, each tying an icon model to an entity, and moves them every frame.
// CGame passes script requests and its game time to CHintMarkers::Add and Remove, while Update
// drops markers whose time or entity is gone and places the others. Models, entities and the
// camera are reached through the host that GetHintMarkerHost returns, by default the one over the
// running world. A marker stores just the model number its host gave it, so hosts are to be
// swapped while no marker is live.
struct SHintName
{
    const char* m_pName;
    const char* m_pModel;
};
// The row index is the hint type, so rows must stay in the order of the kHint values: "talk" is
// row 3 and kHintTalk is 3.
const SHintName s_aHints[] = {
    {"none", nullptr},
    {"use", "models/icons/icon_use"},
    {"objective", "models/icons/icon_objective"},
    {"talk", "models/icons/icon_talk"},
    {"importanttalk", "models/icons/icon_talk_important"},
    {"objectivehide", "models/icons/icon_objective"},
    {"usetoggle", "models/icons/icon_use"},
    {"power", "models/icons/icon_power"},
    {"held", "models/icons/icon_held"},
    {"exit", nullptr},
    {"boss", nullptr},
};
constexpr int32_t kHintNames = int32_t(sizeof(s_aHints) / sizeof(s_aHints[0]));

// The running world's entities; model instances are numbered until the model system
// creates them, and the camera focus is the origin until the camera reports its own.
class CWorldHintHost final : public IHintMarkerHost
{
  public:
    // Numbers start at 1 because callers read 0 as "no model".
    uint32_t CreateModel(const char* name) override { return name ? ++m_uModels : 0; }
    void ReleaseModel(uint32_t) override {}
    void AttachModel(uint32_t) override {}
    void PlaceModel(uint32_t, const SVec3&, const SVec3&, float) override {}
    SVec3 GetCameraFocus() override { return {0.0f, 0.0f, 0.0f}; }
    bool GetEntity(uint32_t handle, SEntity& out) override
    {
        CEntity* entity = ::GetEntity(handle);
        if (!entity) return false;
        // Looked up once, at the first call that finds an entity, and the result is kept, so the
        // factory must be registered by then.
        static const IEntityFactory* const gameEnt = FindEntityFactory("gameent");
        out.m_bGameEntity = gameEnt && IsEntityOfClass(entity, *gameEnt);
        out.m_bEnabled = entity->TestFlag(kFlagEnabled);
        out.m_vOrigin = entity->GetOrigin();
        const SBox* bounds = entity->GetBounds();
        // Without bounds the icon hangs from the origin instead of the top of the box.
        out.m_fTop = bounds ? bounds->m_vMax.z : out.m_vOrigin.z;
        return true;
    }

  private:
    uint32_t m_uModels = 0;
};

CWorldHintHost s_worldHost;
IHintMarkerHost* s_pHost = nullptr;
} // namespace

uint8_t HintTypeFromName(const char* name)
{
    // The match ignores case, and a null name ends the loop before its first pass.
    for (int32_t i = 0; name && i < kHintNames; ++i)
        if (strcasecmp(s_aHints[i].m_pName, name) == 0) return uint8_t(i);
    return kHintUnknown;
}

const char* HintTypeModel(uint8_t type)
{
    return type < kHintNames ? s_aHints[type].m_pModel : nullptr;
}

IHintMarkerHost& GetHintMarkerHost()
{
    return s_pHost ? *s_pHost : s_worldHost;
}

void SetHintMarkerHost(IHintMarkerHost* host)
{
    s_pHost = host;
}

uint32_t CHintMarkers::Add(uint32_t entity, const char* model, uint8_t type, float duration, float gameTime)
{
    // Tested before the search for a duplicate, so with all 16 records in use even a repeated
    // request gets 0.
    if (!model || m_pool.IsFull()) return 0;
    // These two types may stack on one entity. For the others the existing marker is returned
    // unchanged: its model and expiry stay, and the new duration is not applied.
    if (type != kHintNone && type != kHintUnknown)
        for (int32_t i = 0; i < kMarkers; ++i)
        {
            const SMarker* marker = m_pool.IsInUse(i) ? m_pool.Object(i) : nullptr;
            if (marker && marker->m_uType == type && marker->m_uEntity == entity) return m_pool.HandleAt(i);
        }
    const int32_t index = m_pool.Take();
    if (index < 0) return 0;
    SMarker* marker = new (m_pool.Slot(index)) SMarker();
    IHintMarkerHost& host = GetHintMarkerHost();
    marker->m_uModel = host.CreateModel(model);
    // Parked far away until the next Update places it. A marker without a model still takes a
    // record and expires as usual.
    if (marker->m_uModel)
        host.PlaceModel(marker->m_uModel, {9999.0f, 9999.0f, -10000.0f}, {0.0f, 0.0f, 0.0f}, 1.0f);
    marker->m_uType = type;
    marker->m_uEntity = entity;
    // A duration of 5 at time 40 expires after 45; zero or a negative duration is stored as it is,
    // which Update reads as no time limit.
    marker->m_fExpiry = duration > 0.0f ? gameTime + duration : duration;
    return m_pool.HandleAt(index);
}

void CHintMarkers::Free(int32_t index)
{
    SMarker* marker = m_pool.IsInUse(index) ? m_pool.Object(index) : nullptr;
    if (!marker) return;
    // The model goes first, since resetting the record loses its number.
    if (marker->m_uModel) GetHintMarkerHost().ReleaseModel(marker->m_uModel);
    *marker = SMarker();
    m_pool.Release(index);
}

void CHintMarkers::Remove(uint32_t entity, uint8_t type)
{
    for (int32_t i = 0; i < kMarkers; ++i)
    {
        const SMarker* marker = m_pool.IsInUse(i) ? m_pool.Object(i) : nullptr;
        // Just the first match goes, so of three stacked kHintNone markers on one entity two
        // remain.
        if (marker && marker->m_uType == type && marker->m_uEntity == entity)
        {
            Free(i);
            return;
        }
    }
}

void CHintMarkers::Release(uint32_t handle)
{
    Free(m_pool.IndexOfHandle(handle));
}

void CHintMarkers::Update(float gameTime)
{
    IHintMarkerHost& host = GetHintMarkerHost();
    for (int32_t i = 0; i < kMarkers; ++i)
    {
        if (!m_pool.IsInUse(i)) continue;
        SMarker* marker = m_pool.Object(i);
        IHintMarkerHost::SEntity entity;
        const bool counts = host.GetEntity(marker->m_uEntity, entity) && entity.m_bGameEntity;
        const bool expired = marker->m_fExpiry > 0.0f && marker->m_fExpiry < gameTime;
        // A disabled entity loses its marker for good; enabling it again does not bring the marker
        // back.
        if (expired || !counts || !entity.m_bEnabled)
        {
            Free(i);
            continue;
        }
        // Bit 0 makes the attachment happen once per marker; kHintObjectiveHide markers are placed
        // but not attached.
        if (!(marker->m_uAttached & 1u) && marker->m_uType != kHintObjectiveHide)
        {
            if (marker->m_uModel) host.AttachModel(marker->m_uModel);
            marker->m_uAttached |= 1u;
        }
        const SVec3 position = {entity.m_vOrigin.x, entity.m_vOrigin.y, entity.m_fTop + kHeight};
        const SVec3 focus = host.GetCameraFocus();
        const float dx = focus.x - position.x, dy = focus.y - position.y;
        const float length2 = dx * dx + dy * dy;
        // Directly under or over the focus there is no direction to face, and dividing by the
        // length would fail, so the icon keeps its last placement.
        if (length2 > 0.001f && marker->m_uModel)
        {
            const float length = std::sqrt(length2);
            host.PlaceModel(marker->m_uModel, position, DirectionToAngles({dx / length, dy / length, 0.0f}),
                            1.0f);
        }
    }
}

void CHintMarkers::Clear()
{
    IHintMarkerHost& host = GetHintMarkerHost();
    // Models are released while the records still name them; FreeAll comes after.
    for (int32_t i = 0; i < kMarkers; ++i)
        if (m_pool.IsInUse(i) && m_pool.Object(i)->m_uModel) host.ReleaseModel(m_pool.Object(i)->m_uModel);
    m_pool.FreeAll();
}

uint32_t CGame::AddHintMarker(uint32_t entity, const char* model, uint8_t hintType, float duration)
{
    // Expiry is measured on m_fGameTime, so Update has to be given the same clock.
    return m_hintMarkers.Add(entity, model, hintType, duration, m_fGameTime);
}

void CGame::RemoveHintMarker(uint32_t entity, uint8_t hintType)
{
    m_hintMarkers.Remove(entity, hintType);
}
