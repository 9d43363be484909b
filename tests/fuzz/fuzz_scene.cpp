// Fuzz target of the scene-file reader: any bytes are either refused with a message or
// read into typed objects; every stored hull is then traced by each kind of shape without
// reading past its lists, and every scene graph is walked as the caches walk it (time
// ranges, bounds, named nodes, sharing). The game's scene-library classes are registered.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "collision/CollideHull.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "render/IGBSharingCache.h"
#include "render/SceneLibTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game's scene-library classes are known to the reader, as after start-up.
    static const bool s_registered = (Tolan::SceneLib::RegisterSceneLibTypes(), true);
    (void)s_registered;
    static auto* s_scene = new Gap::Core::igSceneFile();
    if (!s_scene->readFromMemory(data, size))
    {
        if (!s_scene->getError()[0]) __builtin_trap();
        return 0;
    }
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    Gap::Math::igMatrix44f turned;
    turned.makeEulerRotation(0.2f, 0.3f, 0.4f);
    static auto* s_sharing = new CIGBSharingCache();
    for (int i = 0; i < s_scene->getObjectCount(); ++i)
    {
        if (s_scene->getMeta(i)->isOfType(&Gap::Sg::igSceneInfo::s_meta))
        {
            auto* info = static_cast<Gap::Sg::igSceneInfo*>(s_scene->getObject(i));
            Gap::Sg::igNode* root = info->getSceneGraph();
            int64_t start = 0, end = 0;
            bool animated = false;
            Gap::Sg::ComputeAnimationTimeRange(root, start, end, animated);
            Gap::Math::igVec3f lo, hi;
            Gap::Sg::MakeBoundingBox(root, lo, hi);
            info->updateCameraList();
            if (Gap::Sg::igTransform* node = Gap::Sg::FindNamedTransform(root, "grab1"))
                if (node->isOfType(&Gap::Sg::igAnimatedTransform::s_meta))
                    static_cast<Gap::Sg::igAnimatedTransform*>(node)->updateMatrix(end / 2);
            s_sharing->ShareSceneGraph(root, 12, nullptr, false);
            s_sharing->ShareSceneGraph(root, 12, nullptr, true);
            continue;
        }
        if (!s_scene->getMeta(i)->isOfType(&Tolan::VyrnSharedODL::igCollideHull::s_meta)) continue;
        CCollideHull hull;
        hull.SetHull(static_cast<Tolan::VyrnSharedODL::igCollideHull*>(s_scene->getObject(i)));
        SVec3 lo, hi;
        uint32_t mask;
        hull.GetBounds(lo, hi);
        hull.GetOuterBounds(lo, hi);
        hull.GetMask(mask);
        SHullHit hit = {};
        hull.Trace({0, 0, 50}, {3, 2, -100}, {0, 0, 0}, 0, 0, true, true, hit, identity);
        hull.Trace({5, -5, 50}, {-3, 2, -100}, {4, 4, 8}, 0, 0, true, false, hit, turned);
        hull.TraceTransformed({0, 10, -40}, {-2, -2, -2}, {2, 2, 2}, 0, 0, true, true, hit, &turned,
                              &identity);
    }
    s_sharing->Clear();
    s_scene->clear();
    return 0;
}
