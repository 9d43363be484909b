// The render view record: camera matrices, frustum planes, the cull traversals and the
// shadow views' extra planes; and the creators of engine lists in game pools.
#include "render/RenderView.h"

#include <cmath>

#include "app/Display.h"
#include "collision/EnginePools.h"
#include "core/Memory.h"

namespace
{
// Holds one view's camera, projection, frustum planes and culling traversals, and runs those
// traversals over a scene graph. ResetView makes the traversals first, since the projection
// setters and Cull do nothing without cullTraversal. SetCamera and a projection setter then supply
// the matrices, and UpdatePlanes must follow them to renew the planes. Cull also needs a kind from
// SetKind, while CullShadow uses the planes and masks gathered by PushMask and AddPlane. The list
// creators at the end are free functions that share no state with the view.
constexpr uint32_t kViewPool = 7;

void Identity(Gap::Math::igMatrix44f& m)
{
    m.makeIdentity();
}

// The pointer is borrowed from the display's root group and can be null, so test it before calling
// through it.
Gap::Display::igVisualContext* Context()
{
    return GetDisplay().GetRootGroup().get();
}
} // namespace

SRenderView::SRenderView()
{
    Identity(viewMatrix);
    Identity(projectionMatrix);
    Identity(viewProjection);
    Identity(cameraMatrix);
}

// secondTraversal is not made here; SetKind makes it when the kind is 2.
void SRenderView::ResetView()
{
    CreateFrustCullTraversalInPool(cullTraversal, kViewPool);
    CreateOmniShadowMapTraversalInPool(shadowTraversal, kViewPool);
    cullTarget = nullptr;
    if (cullTraversal) cullTraversal->setVisualContext(Context());
    if (shadowTraversal) shadowTraversal->setVisualContext(Context());
}

void SRenderView::ReleaseView()
{
    cullTraversal = nullptr;
    secondTraversal = nullptr;
    shadowTraversal = nullptr;
    cullTarget = nullptr;
    cullResult = secondResult = shadowResult = nullptr;
}

void SRenderView::SetCamera(const Gap::Math::igMatrix44f& matrix)
{
    // Row 3 of the matrix holds the translation, as vectors are rows multiplied from the left.
    for (int i = 0; i < 4; ++i)
        cameraPosition[i] = matrix.m[3][i];
    cameraMatrix = matrix;
    // A singular camera matrix keeps the last view.
    matrix.invert(viewMatrix);
}

void SRenderView::SetOrthographic(float width, float height, float nearZ, float farZ)
{
    if (!cullTraversal) return;
    cullTraversal->setOrthographic(width, height, nearZ, farZ);
    // The projection goes to the context at once here, whereas SetPerspective leaves that to the
    // next Cull.
    if (Gap::Display::igVisualContext* context = Context())
        context->setProjectionMatrix(&cullTraversal->getProjection().m[0][0]);
}

void SRenderView::SetPerspective(float nearZ, float farZ, float fieldOfView)
{
    if (!cullTraversal) return;
    const CDisplay& display = GetDisplay();
    const float a = display.GetAspect();
    const float b = display.GetUIAspect();
    const float c = display.GetContentScale();
    // The factor 0.75 cancels an aspect of 4/3: at content scale 1 a field of view of 60 stays 60,
    // while an aspect of 16/9 widens it to 80.
    cullTraversal->setPerspective(fieldOfView * 0.75f * a * c, -1.0f, b, nearZ, farZ);
}

void SRenderView::UpdatePlanes()
{
    // The traversal owns the projection; without one, the last matrix copied is used again.
    if (cullTraversal) projectionMatrix = cullTraversal->getProjection();
    Gap::Math::igMatrix44f::multiply(viewProjection, viewMatrix, projectionMatrix);
    const auto& m = viewProjection.m;
    // With row vectors, column j of the product gives clip component j, so each plane is the w
    // column plus or minus another column. An identity matrix gives the left plane (1, 0, 0, 1),
    // which is x >= -1. Points inside have a positive value on every plane.
    for (int i = 0; i < 4; ++i)
    {
        const float c0 = m[i][0], c1 = m[i][1], c2 = m[i][2], c3 = m[i][3];
        planes[kLeft][i] = c3 + c0;
        planes[kRight][i] = c3 - c0;
        planes[kBottom][i] = c3 + c1;
        planes[kTop][i] = c3 - c1;
        planes[kNear][i] = c3 + c2;
        planes[kFar][i] = c3 - c2;
    }
    for (float* plane : planes)
    {
        // Dividing all four values by the normal's length makes the plane equation give a true
        // distance. A plane with almost no normal is left as it is, which avoids a division by
        // zero.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length <= 1e-20f) continue;
        for (int i = 0; i < 4; ++i)
            plane[i] /= length;
    }
}

void SRenderView::Cull(Gap::Sg::igNode* root, int64_t time, IProcGeometryBuilder* builder, bool flag)
{
    if (!root)
    {
        cullResult = nullptr;
        return;
    }
    // Here the earlier cullResult is kept, unlike the null root case above, which clears it.
    if (kind == 0 || !cullTraversal) return;
    if (Gap::Display::igVisualContext* context = Context())
    {
        context->setProjectionMatrix(&cullTraversal->getProjection().m[0][0]);
        context->setShaderConstantVector(context->getShaderConstantHandle("camera.position"), cameraPosition);
        context->setViewMatrix(&viewMatrix.m[0][0]);
    }
    // The builder is current only for the length of the traversal; it is set back to null at the
    // end so that later code cannot draw into it.
    SetCurrentBuilder(builder);
    cullTraversal->reset();
    cullTraversal->setTime(time);
    cullTraversal->setViewMatrix(viewMatrix);
    cullTraversal->setOptionBit(4, flag);
    cullTraversal->setTarget(cullTarget.get());
    cullTraversal->setModeOptions(mode, flags, alphaFlag);
    cullTraversal->traverse(root);
    cullResult = cullTraversal->getCollected();
    SetCurrentBuilder(nullptr);
}

void SRenderView::CullSecond(Gap::Sg::igNode* root, int64_t time)
{
    // A view of another kind clears the second result instead of keeping an old one.
    if (kind != 2 || !root || !secondTraversal)
    {
        secondResult = nullptr;
        return;
    }
    secondTraversal->reset();
    secondTraversal->setTime(time);
    secondTraversal->setViewMatrix(viewMatrix);
    secondTraversal->traverse(root);
    secondResult = secondTraversal->getCollected();
}

void SRenderView::CullShadow(Gap::Sg::igNode* root, int64_t time, IProcGeometryBuilder* builder)
{
    if (!root || !shadowTraversal)
    {
        shadowResult = nullptr;
        return;
    }
    Tolan::SceneLib::igOmniShadowMapTraversal* traversal = shadowTraversal.get();
    // Planes and masks of an earlier call are cleared first, because this call may set fewer of
    // them.
    Tolan::SceneLib::ResetOmniShadowViews(traversal);
    // Planes keep their index, because bit i of each mask set below refers to plane i.
    for (int32_t i = 0; i < planeCount && i < kMaxExtraPlanes; ++i)
        Tolan::SceneLib::SetOmniShadowPlane(traversal, i, extraPlanes[i]);
    for (int32_t j = 0; j < maskCount && j < kMaxMasks; ++j)
        Tolan::SceneLib::SetOmniShadowView(traversal, j, planeMasks[j]);
    SetCurrentBuilder(builder);
    traversal->reset();
    traversal->setTime(time);
    traversal->setViewMatrix(viewMatrix);
    traversal->setCameraMatrix(cameraMatrix);
    // The mode is fixed at 1 here; Cull passes the view's own mode.
    traversal->setModeOptions(1, flags, alphaFlag);
    traversal->traverse(root);
    shadowResult = traversal->getCollected();
    SetCurrentBuilder(nullptr);
}

// Adds the plane to the mask pushed last, so PushMask must come first. Planes are shared between
// masks: one that is already stored is found again and only its bit is set.
bool SRenderView::AddPlane(const float plane[4])
{
    if (maskCount == 0 || !plane) return false;
    int32_t index = -1;
    for (int32_t i = 0; i < planeCount && index < 0; ++i)
    {
        float difference = 0.0f;
        for (int k = 0; k < 4; ++k)
            difference += std::fabs(extraPlanes[i][k] - plane[k]);
        // Planes count as equal when their four differences add up to less than 1e-6, which
        // absorbs rounding.
        if (difference < 1e-6f) index = i;
    }
    if (index < 0)
    {
        // With the table full, the mask is left unchanged and the caller gets false.
        if (planeCount >= kMaxExtraPlanes) return false;
        index = planeCount++;
        for (int k = 0; k < 4; ++k)
            extraPlanes[index][k] = plane[k];
    }
    // Planes 0 and 2 give a mask of 5. The shift needs an index below 64, so kMaxExtraPlanes must
    // not exceed 64.
    planeMasks[maskCount - 1] |= uint64_t(1) << index;
    return true;
}

bool SRenderView::PushMask()
{
    if (maskCount >= kMaxMasks) return false;
    planeMasks[maskCount++] = 0;
    return true;
}

void SRenderView::SetKind(int32_t newKind, Gap::Sg::igNode* node, Gap::Sg::igNode* secondOption)
{
    // A kind outside 1 to 3 switches Cull off but leaves the traversals in place.
    if (newKind < 1 || newKind > 3)
    {
        kind = 0;
        return;
    }
    if (cullTraversal) cullTraversal->setVisualContext(Context());
    kind = newKind;
    // Kind 1 uses no option node, so one left from an earlier kind is cleared.
    if (cullTraversal) cullTraversal->setOptionNode(newKind == 1 ? nullptr : node);
    if (newKind == 2)
    {
        CreateInGamePool(secondTraversal, kViewPool, Gap::Sg::igCommonTraversal::instantiateFromPool);
        if (secondTraversal)
        {
            secondTraversal->setVisualContext(Context());
            if (secondOption) secondTraversal->setOptionNode(secondOption);
        }
    }
    else
        secondTraversal = nullptr;
}

// The traversals are reset but kept for reuse, and the result members are not touched; ReleaseView
// drops both.
void SRenderView::ClearTraversals()
{
    if (cullTraversal) cullTraversal->reset();
    if (secondTraversal) secondTraversal->reset();
    if (shadowTraversal) shadowTraversal->reset();
}

// Each list creator: the engine-pool twin makes the object, the game-pool one finds the pool.
#define QZT_LIST_CREATOR(Name, Class)                                                                        \
    Gap::igSmartPointer<Class> Create##Name##InPool(Gap::Core::igMemoryPool* pool)                           \
    {                                                                                                        \
        return Class::instantiateFromPool(pool);                                                             \
    }                                                                                                        \
    Gap::igSmartPointer<Class> Create##Name##InPool(uint32_t poolId)                                         \
    {                                                                                                        \
        Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(poolId);                                   \
        return pool ? Create##Name##InPool(pool) : nullptr;                                                  \
    }
// Each line defines two overloads. The one taking a pool id returns null when the pool is not
// found; the one taking a pointer passes it on untested.
QZT_LIST_CREATOR(GraphPathList, Gap::Sg::igGraphPathList)
QZT_LIST_CREATOR(AttrList, Gap::Sg::igAttrList)
QZT_LIST_CREATOR(BoundingBoxesMaker, Gap::Sg::igBoundingBoxesMaker)
QZT_LIST_CREATOR(GeometryAttr2List, Gap::Sg::igGeometryAttr2List)
QZT_LIST_CREATOR(GeometryAttrList, Gap::Sg::igGeometryAttrList)
QZT_LIST_CREATOR(LightList, Gap::Sg::igLightList)
QZT_LIST_CREATOR(TextureList, Gap::Sg::igTextureList)
#undef QZT_LIST_CREATOR
