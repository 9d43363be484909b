// The render view record of a playfield: the camera's matrices and frustum planes, the
// traversals that cull and collect the playfield's graph for drawing, and the extra clip
// planes with per-view plane masks of shadow views; and the creators of the engine lists
// that views and other drawing code make in a game memory pool.
#pragma once
#include <cstdint>

#include "gap/SceneData.h"
#include "gap/SceneInfo.h"
#include "gap/Sg.h"
#include "gap/StateAttrs.h"
#include "render/scenelib/OmniShadowMapTraversal.h"

class IProcGeometryBuilder;

struct SRenderView
{
    static constexpr int32_t kMaxExtraPlanes = 64;
    static constexpr int32_t kMaxMasks = 8;
    enum EPlane
    {
        kLeft,
        kRight,
        kBottom,
        kTop,
        kNear,
        kFar,
        kPlaneCount
    };

    Gap::Math::igMatrix44f viewMatrix;
    Gap::Math::igMatrix44f projectionMatrix;
    Gap::Math::igMatrix44f viewProjection;
    Gap::Math::igMatrix44f cameraMatrix;
    float planes[kPlaneCount][4] = {};
    float cameraPosition[4] = {0, 0, 0, 1};
    Gap::igSmartPointer<Gap::Core::igObject> cullTarget;
    int32_t mode = 2;
    int32_t flags = 1;
    bool alphaFlag = false;
    int32_t kind = 0;
    Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal> cullTraversal;
    Gap::igSmartPointer<Gap::Sg::igCommonTraversal> secondTraversal;
    Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal> shadowTraversal;
    int32_t planeCount = 0;
    float extraPlanes[kMaxExtraPlanes][4] = {};
    int32_t maskCount = 0;
    uint64_t planeMasks[kMaxMasks] = {};
    Gap::Sg::igAttrList* secondResult = nullptr;
    Gap::Sg::igAttrList* cullResult = nullptr;
    Gap::Sg::igAttrList* shadowResult = nullptr;
    IProcGeometryBuilder* currentBuilder = nullptr;

    SRenderView();

    // At each zone set-up: the traversals made in game pool 7, their targets kept.
    void ResetView();
    void ReleaseView();
    // The camera's world matrix: its position, and the view matrix as its inverse.
    void SetCamera(const Gap::Math::igMatrix44f& matrix);
    void SetOrthographic(float width, float height, float nearZ, float farZ);
    // The cull traversal's perspective from the field of view and the display's aspect
    // ratios and scale, read at the call.
    void SetPerspective(float nearZ, float farZ, float fieldOfView);
    // viewProjection and the six normalised planes from the current matrices.
    void UpdatePlanes();
    // Collects the root's drawing list into cullResult (kind 0: nothing happens; no root:
    // the result becomes null).
    void Cull(Gap::Sg::igNode* root, int64_t time, IProcGeometryBuilder* builder, bool flag);
    void CullSecond(Gap::Sg::igNode* root, int64_t time);
    void CullShadow(Gap::Sg::igNode* root, int64_t time, IProcGeometryBuilder* builder);
    // Adds a plane (once; equal within 1e-6 in sum) and sets its bit in the current mask.
    // False when no mask was started, or when 64 planes are held and the plane is new.
    bool AddPlane(const float plane[4]);
    // Starts a new empty mask; false when 8 are held.
    bool PushMask();
    void SetKind(int32_t kind, Gap::Sg::igNode* node, Gap::Sg::igNode* secondOption);
    void SetCurrentBuilder(IProcGeometryBuilder* builder) { currentBuilder = builder; }
    void ClearTraversals();
};

// Creators of engine lists in the engine pool behind a game pool id (null when the id is
// unknown), and their twins in a given engine pool.
Gap::igSmartPointer<Gap::Sg::igGraphPathList> CreateGraphPathListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igGraphPathList> CreateGraphPathListInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igAttrList> CreateAttrListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igAttrList> CreateAttrListInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igBoundingBoxesMaker> CreateBoundingBoxesMakerInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igBoundingBoxesMaker>
CreateBoundingBoxesMakerInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igGeometryAttr2List> CreateGeometryAttr2ListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igGeometryAttr2List>
CreateGeometryAttr2ListInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igGeometryAttrList> CreateGeometryAttrListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igGeometryAttrList> CreateGeometryAttrListInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igLightList> CreateLightListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igLightList> CreateLightListInPool(Gap::Core::igMemoryPool* pool);
Gap::igSmartPointer<Gap::Sg::igTextureList> CreateTextureListInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igTextureList> CreateTextureListInPool(Gap::Core::igMemoryPool* pool);
