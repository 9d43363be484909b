// The interface playfields: their graph of light caches and material group, the group a
// model hangs in, the binding of the interface lights before the scene draw, and showing
// interface frames.
#include "render/UIPlayfield.h"

#include "core/Memory.h"
#include "gap/Window.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/UIFrame.h"
#include "render/scenelib/SorterSwitcher.h"

using namespace Gap;

namespace
{
// Hangs the interface content under two light caches, keeps the interface lights as plain records
// and turns those records into bound lights just before the scene draw. The setters only write
// records; BindLights, run from OnOverlayPass, disables both caches and binds the used records
// again, so a change shows at the next overlay pass. GetRenderGroup picks the place of a model in
// the same graph: a plain draw group, the sorted group, the lit group under both caches, or the
// material group below that. The derived playfields share one zone-change set-up and then apply
// their own view settings over it.
constexpr uint32_t kPlayfieldPool = 3;
// Material flags A and B of the packed-material constant.
constexpr int32_t kMaterialFlagsAB = 3;

bool IsIndex(int32_t index)
{
    return index >= 0 && index < COmniLightCache::kLights;
}

// 1/a with a held at the smallest attenuation (also for a value that is no number).
float InverseAttenuation(float a)
{
    // The largest result is 1 / 5e-5 = 20000, given for 0 and for negative values too.
    return 1.0f / (a >= CUIPlayfield::kMinAttenuation ? a : CUIPlayfield::kMinAttenuation);
}

// The engine's record of an interface light slot written.
void RecordLightSlot(int32_t type, int32_t slot, const float* values, int32_t count)
{
    Gap::Display::igSceneCall call;
    call.m_kind = Gap::Display::kSceneLightSlot;
    call.m_type = type;
    call.m_index = slot;
    // Two bounds hold here: the caller's count and the room in the call record, so a longer list
    // is cut and not written past the end.
    for (int32_t i = 0; i < count && i < Gap::Display::igSceneCall::kValues; ++i)
        call.m_values[i] = values[i];
    Gap::Display::igRecordSceneCall(call);
}

// Answers null for a null model, for one without the component and for a component of another
// kind. The kind test is what makes the static_cast valid.
const CModelProceduralGeometry* ProceduralOf(IModel* model)
{
    IModelComponent* component = model ? model->GetProceduralGeometry() : nullptr;
    return component && component->GetKind() == kCompProcGeometry
               ? static_cast<const CModelProceduralGeometry*>(component)
               : nullptr;
}
} // namespace

Gap::igSmartPointer<Gap::Sg::igMaterialModeAttr> CreateMaterialModeAttrInPool(uint32_t poolId)
{
    return CreateInGamePool<Sg::igMaterialModeAttr>(poolId);
}

Gap::igSmartPointer<Gap::Sg::igMaterialModeAttr> CreateMaterialModeAttrInPool(Gap::Core::igMemoryPool* pool)
{
    return Gap::igSmartPointer<Sg::igMaterialModeAttr>(Sg::igMaterialModeAttr::instantiateFromPool(pool));
}

// The second parameter is ignored; it exists so that the automap can pass its own through.
CUIPlayfield::CUIPlayfield(int32_t capacity, int32_t) : CPlayfield(capacity, 1)
{
    CreateInGamePool(m_materialGroup, kPlayfieldPool);
    if (m_materialGroup)
        if (igSmartPointer<Sg::igMaterialModeAttr> mode = CreateMaterialModeAttrInPool(kPlayfieldPool))
        {
            mode->setMode(kMaterialFlagsAB);
            m_materialGroup->appendAttr(mode.get());
        }
    // drawGroup1 -> omni vectors -> general vectors -> general flags -> omni flags (the lit
    // group) -> the material group.
    Sg::igGroup* chain[] = {GetDrawGroup(1),           m_omniCache.GetOuter(),  m_generalCache.GetOuter(),
                            m_generalCache.GetGroup(), m_omniCache.GetGroup(), m_materialGroup.get()};
    // Six entries make five links. A null entry drops both links that touch it, so everything
    // after it stays unattached to the draw group. The order matters: a group is affected by the
    // attributes of the groups above it.
    for (size_t i = 0; i + 1 < sizeof(chain) / sizeof(chain[0]); ++i)
        if (chain[i] && chain[i + 1]) chain[i]->appendChild(chain[i + 1]);
    ForwardToRenderList(true);
    SetLightingFlag(false);
}

CUIPlayfield::~CUIPlayfield()
{
    m_materialGroup = nullptr;
}

// Derived classes call this first and then set what differs. The automap's view mode 0 and cull
// kind 3 must come after the 4 and 1 set here, or they would be overwritten.
void CUIPlayfield::BeginInterfaceZoneChange()
{
    CPlayfield::BeginZoneChange();
    SetViewMode(4);
    m_renderView.SetKind(1, nullptr, nullptr);
    m_renderView.alphaFlag = true;
}

void CUIPlayfield::BeginZoneChange()
{
    BeginInterfaceZoneChange();
}

void CUIPlayfield::RepeatInterfaceView()
{
    SetViewMode(4);
    m_renderView.SetKind(1, nullptr, nullptr);
}

// The tests run from the strongest to the weakest. Placement 2 wins even for an unlit request, and
// falls back to the draw group when there is no extra sorted group.
Sg::igGroup* CUIPlayfield::GetRenderGroup(IModel* model, bool unlit)
{
    const CModelProceduralGeometry* procedural = ProceduralOf(model);
    if (procedural && procedural->GetPlacement() == 2)
        return GetExtraSortedGroup() ? static_cast<Sg::igGroup*>(GetExtraSortedGroup()) : GetDrawGroup();
    // A null model ends here, since ProceduralOf answered null for it; the lines below may then
    // use the model without a test.
    if (unlit || !model || !model->GetPolicy().IsLightable()) return GetDrawGroup();
    if (!procedural) return GetLitGroup();
    if (!procedural->IsLit()) return GetDrawGroup();
    // Choosing the material group has a side effect: it switches lighting on in the model's
    // attributes.
    if (IModelAttributes* attributes = model->GetAttributes()) attributes->SetLighting(true);
    return m_materialGroup.get();
}

void CUIPlayfield::BindLights()
{
    // Lights bound in the last pass would stay on if their records were since disabled, so each
    // pass starts from none.
    m_omniCache.DisableAll();
    int32_t k = 0;
    for (const SOmniRecord& record : m_aOmni)
    {
        // Slots fill without gaps, so a record's index is not its slot: with only records 1 and 3
        // used, they bind as lights 0 and 1.
        if (!record.used) continue;
        const float position[4] = {record.position[0], record.position[1], record.position[2],
                                   InverseAttenuation(record.attenuation[2])};
        // Taking 1 / position[3] gives back the held attenuation, so both vectors agree: a record
        // with 0 there binds 20000 and 5e-5.
        const float attenuation[3] = {record.attenuation[0], record.attenuation[1], 1.0f / position[3]};
        m_omniCache.Bind(k++, record.color, position, nullptr, attenuation);
    }
    if (k > 1) m_omniCache.Transpose(k);

    m_generalCache.DisableAll();
    float ambient[4] = {};
    int32_t m = 0;
    for (const SDirectionalRecord& record : m_aDirectional)
    {
        if (!record.used) continue;
        // The record holds the way the light shines; the bound vector points back towards the
        // light. Its last value is 0, where an omni light carries 1/a.
        const float position[4] = {-record.direction[0], -record.direction[1], -record.direction[2], 0.0f};
        m_generalCache.Bind(m++, record.color, position, nullptr);
        for (int32_t c = 0; c < 4; ++c)
            ambient[c] += record.ambient[c];
    }
    // The playfield's own light (the HUD's), once switched on and given its record, lights
    // as one more directional light: its first colour adds to the ambient, its second is the
    // light's, shining along its direction. Without it the HUD's head models drew black.
    const SPlayfieldLight* own = GetLight();
    // With four directional records in use m is 4, and the playfield's own light is left out
    // together with its share of the ambient.
    if (own && own->m_abSwitches[0] && own->m_iRecords > 0 && m < 4)
    {
        const float* r = own->m_afRecord;
        const float position[4] = {-r[8], -r[9], -r[10], 0.0f};
        const float colour[4] = {r[4], r[5], r[6], r[7]};
        m_generalCache.Bind(m++, colour, position, nullptr);
        for (int32_t c = 0; c < 4; ++c)
            ambient[c] += r[c];
    }
    if (m > 1) m_generalCache.Transpose(m);
    // Written even when no light is used: the zeros then replace the ambient of an earlier pass.
    if (Sg::igShaderConstantVector* constant = GetAmbientColorConstant()) constant->setValue(ambient);
}

void CUIPlayfield::OnOverlayPass()
{
    BindLights();
    CPlayfield::OnOverlayPass();
}

// A frame whose root already has a parent is refused before its views are added, so showing the
// same frame twice does not add them twice.
void CUIPlayfield::ShowFrame(IUIFrame* frame)
{
    Sg::igAttrSet* root = frame ? frame->GetRoot() : nullptr;
    Sg::igAttrSet* group = GetLitGroup();
    if (!root || !group || root->getParent() || !group->appendChild(root)) return;
    if (const Sg::igGraphPathList* views = frame->GetObjectList())
        for (int32_t i = 0; i < views->getCount(); ++i)
            AddView(views->get(i));
}

void CUIPlayfield::HideFrame(IUIFrame* frame)
{
    if (!frame) return;
    // View 0 is selected before the frame's views are removed, so that none of those is left as
    // the selected view.
    SelectView(0);
    if (const Sg::igGraphPathList* views = frame->GetObjectList())
        for (int32_t i = 0; i < views->getCount(); ++i)
            RemoveView(views->get(i));
    DetachFrameRoot(frame);
}

// Only the flag changes. The values stay in the record, and SetUIOmni does not switch a light on,
// so setting and enabling may come in either order.
void CUIPlayfield::EnableUIOmni(int32_t index)
{
    if (IsIndex(index)) m_aOmni[index].used = true;
}

void CUIPlayfield::DisableUIOmni(int32_t index)
{
    if (IsIndex(index)) m_aOmni[index].used = false;
}

void CUIPlayfield::DisableAllUIOmni()
{
    for (SOmniRecord& record : m_aOmni)
        record.used = false;
}

// The ten values are colour in 0 to 3, position in 4 to 6 and attenuation in 7 to 9. The
// attenuation is stored as given and held at its minimum only when bound, so GetUIOmni reads back
// exactly what was set.
void CUIPlayfield::SetUIOmni(int32_t index, const float (&values)[kOmniValues])
{
    if (!IsIndex(index)) return;
    RecordLightSlot(Gap::Display::igSceneCall::kLightOmni, index, values, kOmniValues);
    SOmniRecord& record = m_aOmni[index];
    for (int32_t i = 0; i < 4; ++i)
        record.color[i] = values[i];
    for (int32_t i = 0; i < 3; ++i)
    {
        record.position[i] = values[4 + i];
        record.attenuation[i] = values[7 + i];
    }
}

void CUIPlayfield::GetUIOmni(int32_t index, float (&values)[kOmniValues])
{
    if (!IsIndex(index)) return;
    const SOmniRecord& record = m_aOmni[index];
    for (int32_t i = 0; i < 4; ++i)
        values[i] = record.color[i];
    for (int32_t i = 0; i < 3; ++i)
    {
        values[4 + i] = record.position[i];
        values[7 + i] = record.attenuation[i];
    }
}

void CUIPlayfield::EnableUIDirectional(int32_t index)
{
    if (IsIndex(index)) m_aDirectional[index].used = true;
}

void CUIPlayfield::DisableUIDirectional(int32_t index)
{
    if (IsIndex(index)) m_aDirectional[index].used = false;
}

void CUIPlayfield::DisableAllUIDirectional()
{
    for (SDirectionalRecord& record : m_aDirectional)
        record.used = false;
}

// The values are ambient in 0 to 3, colour in 4 to 7 and direction in 8 to 10. Value 11, which the
// zone playfield reads as the light's kind, is not stored here.
void CUIPlayfield::SetUIDirectional(int32_t index, const float (&values)[kDirectionalValues])
{
    if (!IsIndex(index)) return;
    RecordLightSlot(Gap::Display::igSceneCall::kLightDirectional, index, values, kDirectionalValues);
    SDirectionalRecord& record = m_aDirectional[index];
    for (int32_t i = 0; i < 4; ++i)
    {
        record.ambient[i] = values[i];
        record.color[i] = values[4 + i];
    }
    for (int32_t i = 0; i < 3; ++i)
        record.direction[i] = values[8 + i];
}

// Value 11 keeps what the caller had in it, and a bad index leaves the whole array as it was.
void CUIPlayfield::GetUIDirectional(int32_t index, float (&values)[kDirectionalValues])
{
    if (!IsIndex(index)) return;
    const SDirectionalRecord& record = m_aDirectional[index];
    for (int32_t i = 0; i < 4; ++i)
    {
        values[i] = record.ambient[i];
        values[4 + i] = record.color[i];
    }
    for (int32_t i = 0; i < 3; ++i)
        values[8 + i] = record.direction[i];
}

CHUDPlayfield::CHUDPlayfield(int32_t capacity) : CUIPlayfield(capacity)
{
    SetRootState(false);
}

void CHUDPlayfield::BeginZoneChange()
{
    BeginInterfaceZoneChange();
    RepeatInterfaceView();
}

CAutomapPlayfield::CAutomapPlayfield(int32_t capacity, int32_t unused) : CUIPlayfield(capacity, unused)
{
    SetRootState(false);
    // The base constructor has just switched this on, so it must be switched off after it.
    ForwardToRenderList(false);
}

void CAutomapPlayfield::BeginZoneChange()
{
    // The shared set-up comes first; the two settings below then replace its view mode and cull
    // kind.
    BeginInterfaceZoneChange();
    SetViewMode(0);
    m_renderView.SetKind(3, nullptr, nullptr);
}

CUIPlayfieldBackground::CUIPlayfieldBackground(int32_t capacity) : CUIPlayfield(capacity) {}

void CUIPlayfieldBackground::BeginZoneChange()
{
    BeginInterfaceZoneChange();
    RepeatInterfaceView();
}
