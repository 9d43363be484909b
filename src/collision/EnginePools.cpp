// Engine objects made in game memory pools.
#include "collision/EnginePools.h"

#include "core/Memory.h"
#include "core/Report.h"

namespace
{
// An id the memory service does not know falls back to the default pool; the first use of
// each such id is reported (ids past the table share one report).
void NoteUnknownPoolId(uint32_t id)
{
    // Ids with an engine pool leave here before the statics are touched, so a known id costs one
    // lookup and never uses up a report.
    if (GetMemory().GetEnginePool(id)) return;
    // These statics belong to the one function that the creators here call, so they share its
    // memory: an id reported while making a group stays silent when a camera is made with it
    // later.
    static uint64_t s_uReported = 0;
    static bool s_bReportedHigh = false;
    // The bound keeps the shift below the width of the 64-bit word, since shifting by 64 or more
    // is undefined. Id 63 still has its own bit, the top one; id 64 takes the other branch.
    if (id < 64)
    {
        // Bit number id stands for the id, so id 9 tests 0x200. The cast comes before the shift
        // because a plain int 1 could not be shifted by an id such as 40.
        if (s_uReported & (uint64_t(1) << id)) return;
        s_uReported |= uint64_t(1) << id;
    }
    else
    {
        // One flag serves every id from 64 up. If 64 comes first and 5000 later, only 64 is named
        // in a report.
        if (s_bReportedHigh) return;
        s_bReportedHigh = true;
    }
    // Reporting changes neither the id nor the flow: the caller goes on to create the object with
    // the same id.
    ReportError("engine objects of unknown memory pool %u are made in the default pool\n", unsigned(id));
}
} // namespace

Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>&
CreateFrustCullTraversalInPool(Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>& out, uint32_t id)
{
    // This returns nothing, so creation goes ahead whether or not the id was known; it runs first
    // so that the report comes before any attempt to create.
    NoteUnknownPoolId(id);
    // The maker is passed as a function and not called here; CreateInGamePool receives it together
    // with the id and the pointer to fill.
    return CreateInGamePool(out, id, Gap::Sg::igFrustCullTraversal::instantiateFromPool);
}

// Differs from the creator above in its maker, which is a free function of SceneLib rather than a
// static member of the class.
Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>&
CreateOmniShadowMapTraversalInPool(Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>& out, uint32_t id)
{
    NoteUnknownPoolId(id);
    return CreateInGamePool(out, id, Tolan::SceneLib::CreateOmniShadowMapTraversal);
}

// The header undefines its two-parameter macro of this name, so it can be defined again here with
// a third parameter for the maker. Name is pasted into the function name: Group gives
// CreateGroupInPool. Name need not match the class, as TimeTransform shows with
// igTimeTransform1_5.
#define QZT_ENGINE_CREATOR(Name, Class, Make)                                                                \
    Gap::igSmartPointer<Class>& Create##Name##InPool(Gap::igSmartPointer<Class>& out, uint32_t id)           \
    {                                                                                                        \
        NoteUnknownPoolId(id);                                                                               \
        return CreateInGamePool(out, id, Make);                                                              \
    }
// Each entry must agree in name and class with one in the header's list. A creator declared there
// but not defined here still compiles and fails only at link time, where it is used. The order of
// entries has no effect.
QZT_ENGINE_CREATOR(AABox, Gap::Math::igAABox, Gap::Math::igAABox::instantiateFromPool)
QZT_ENGINE_CREATOR(AlphaFunctionAttr, Gap::Sg::igAlphaFunctionAttr,
                   Gap::Sg::igAlphaFunctionAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(AlphaStateAttr, Gap::Sg::igAlphaStateAttr, Gap::Sg::igAlphaStateAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(AttrSet, Gap::Sg::igAttrSet, Gap::Sg::igAttrSet::instantiateFromPool)
QZT_ENGINE_CREATOR(BlendFunctionAttr, Gap::Sg::igBlendFunctionAttr,
                   Gap::Sg::igBlendFunctionAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(BlendStateAttr, Gap::Sg::igBlendStateAttr, Gap::Sg::igBlendStateAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(DataPumpDriver, Tolan::SceneLib::tolanDataPumpDriver,
                   Tolan::SceneLib::CreateDataPumpDriver)
QZT_ENGINE_CREATOR(Geometry, Gap::Sg::igGeometry, Gap::Sg::igGeometry::instantiateFromPool)
QZT_ENGINE_CREATOR(Group, Gap::Sg::igGroup, Gap::Sg::igGroup::instantiateFromPool)
QZT_ENGINE_CREATOR(LightingStateAttr, Gap::Sg::igLightingStateAttr,
                   Gap::Sg::igLightingStateAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(MaterialAttr, Gap::Sg::igMaterialAttr, Gap::Sg::igMaterialAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(ParticleSpritesAttr, Gap::Gfx::igParticleSpritesAttr,
                   Gap::Gfx::igParticleSpritesAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(PixelShaderBindAttr, Gap::Sg::igPixelShaderBindAttr,
                   Gap::Sg::igPixelShaderBindAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(ProcGeometry, Tolan::SceneLib::igProcGeometry, Tolan::SceneLib::CreateProcGeometryNode)
QZT_ENGINE_CREATOR(ShaderFx, Tolan::SceneLib::tolanShaderFx, Tolan::SceneLib::CreateShaderFxNode)
QZT_ENGINE_CREATOR(Switch, Gap::Sg::igSwitch, Gap::Sg::igSwitch::instantiateFromPool)
QZT_ENGINE_CREATOR(TextureBindAttr, Gap::Sg::igTextureBindAttr,
                   Gap::Sg::igTextureBindAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(TextureFunctionAttr, Gap::Sg::igTextureFunctionAttr,
                   Gap::Sg::igTextureFunctionAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(TextureStateAttr, Gap::Sg::igTextureStateAttr,
                   Gap::Sg::igTextureStateAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(TimeTransform, Gap::Sg::igTimeTransform1_5,
                   Gap::Sg::igTimeTransform1_5::instantiateFromPool)
QZT_ENGINE_CREATOR(Transform, Gap::Sg::igTransform, Gap::Sg::igTransform::instantiateFromPool)
QZT_ENGINE_CREATOR(VertexShaderBindAttr, Gap::Sg::igVertexShaderBindAttr,
                   Gap::Sg::igVertexShaderBindAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(GraphPathList, Gap::Sg::igGraphPathList, Gap::Sg::igGraphPathList::instantiateFromPool)
QZT_ENGINE_CREATOR(AnimationCombiner, Gap::Sg::igAnimationCombiner,
                   Gap::Sg::igAnimationCombiner::instantiateFromPool)
QZT_ENGINE_CREATOR(Appearance, Gap::Sg::igAppearance, Gap::Sg::igAppearance::instantiateFromPool)
QZT_ENGINE_CREATOR(BoneSelect, Gap::Sg::igModelViewMatrixBoneSelect,
                   Gap::Sg::igModelViewMatrixBoneSelect::instantiateFromPool)
QZT_ENGINE_CREATOR(Camera, Gap::Sg::igCamera, Gap::Sg::igCamera::instantiateFromPool)
QZT_ENGINE_CREATOR(ClippingStateAttr, Gap::Sg::igClippingStateAttr,
                   Gap::Sg::igClippingStateAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(GraphPath, Gap::Sg::igGraphPath, Gap::Sg::igGraphPath::instantiateFromPool)
QZT_ENGINE_CREATOR(SceneInfo, Gap::Sg::igSceneInfo, Gap::Sg::igSceneInfo::instantiateFromPool)
QZT_ENGINE_CREATOR(ShaderParametersAttr, Gap::Sg::igShaderParametersAttr,
                   Gap::Sg::igShaderParametersAttr::instantiateFromPool)
QZT_ENGINE_CREATOR(SorterSwitcher, Tolan::SceneLib::tolanSorterSwitcher,
                   Tolan::SceneLib::CreateSorterSwitcher)
#undef QZT_ENGINE_CREATOR
