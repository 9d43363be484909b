// One run of the omni shadow traversal with eight views over a tree of 4,096 boxes (64
// subtrees of 64), in which three quarters of the subtrees lie wholly inside every view or
// wholly outside every view, against testing every box against every view's planes in a
// plain loop; the traversal must stay within half the loop's time. Both sides count the
// drawables of the boxes seen by at least one view.
#include <cstdint>
#include <vector>

#include "Ratio.h"
#include "gap/Sg.h"
#include "render/scenelib/OmniShadowMapTraversal.h"

namespace
{
using namespace Gap;
using namespace Gap::Sg;

constexpr int kViews = 8;
constexpr int kPlanesPerView = 6;
constexpr int kSubtrees = 64;
constexpr int kLeaves = 64;

struct SBox
{
    float min[3], max[3];
};

// View j: the box |x|, |y|, |z| <= 1000 + 20 j (planes face inwards).
void ViewPlanes(int view, float (&planes)[kPlanesPerView][4])
{
    const float r = 1000.0f + 20.0f * float(view);
    const float normals[kPlanesPerView][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int p = 0; p < kPlanesPerView; ++p)
    {
        planes[p][0] = normals[p][0];
        planes[p][1] = normals[p][1];
        planes[p][2] = normals[p][2];
        planes[p][3] = r;
    }
}

struct SScene
{
    igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    std::vector<igSmartPointer<igNode>> nodes;
    std::vector<igSmartPointer<Math::igAABox>> boxes;
    struct SLeaf
    {
        SBox box;
        bool drawn;
    };
    std::vector<SLeaf> leaves;
    float planes[kViews][kPlanesPerView][4];

    static SBox At(float x, float y, float half)
    {
        return {{x - half, y - half, -half}, {x + half, y + half, half}};
    }
    igSmartPointer<igAttrSet> Bounded(const SBox& box)
    {
        igSmartPointer<igAttrSet> set = igAttrSet::instantiateFromPool(nullptr);
        igSmartPointer<Math::igAABox> bound = Math::igAABox::instantiateFromPool(nullptr);
        bound->_min = {box.min[0], box.min[1], box.min[2]};
        bound->_max = {box.max[0], box.max[1], box.max[2]};
        set->setBound(bound.get());
        boxes.push_back(bound);
        nodes.push_back(igSmartPointer<igNode>(set.get()));
        return set;
    }

    SScene()
    {
        for (int v = 0; v < kViews; ++v)
            ViewPlanes(v, planes[v]);
        // Subtree kind by k % 4: 0 inside every view (around the origin), 1 and 2 outside
        // every view (beyond x = 3000), 3 straddling the views' right faces (x 1000 to
        // 1140): two of its leaves lie outside every view, the rest inside every view.
        // Drawables sit on few leaves (two of each inside subtree, the first and the eighth
        // of a straddling one), so that what the traversal collects, a culled node's view
        // flags among it, stays within its list's room.
        for (int k = 0; k < kSubtrees; ++k)
        {
            const int kind = k % 4;
            const float left = kind == 0 ? -600.0f : kind == 3 ? 700.0f : 3000.0f + 600.0f * float(k);
            const float bottom = float(k % 8) * 100.0f - 400.0f;
            igSmartPointer<igAttrSet> subtree =
                Bounded({{left, bottom, -200.0f}, {left + 520.0f, bottom + 400.0f, 200.0f}});
            for (int i = 0; i < kLeaves; ++i)
            {
                // Eight rows of eight small boxes; in a straddling subtree the last box of
                // the first two rows stands beyond every view.
                const int column = i % 8, row = i / 8;
                const bool beyond = kind == 3 && column == 7 && row < 2;
                const float x = beyond ? left + 500.0f : left + 20.0f + 40.0f * float(column);
                const float y = bottom + 25.0f + 50.0f * float(row);
                const SBox box = At(x, y, 20.0f);
                igSmartPointer<igAttrSet> leaf = Bounded(box);
                const bool drawn = kind == 3 ? (i == 0 || i == 7) : (i == 0 || i == kLeaves - 1);
                if (drawn)
                {
                    igSmartPointer<igDrawableAttr> drawable = igDrawableAttr::instantiateFromPool(nullptr);
                    leaf->appendAttr(drawable.get());
                }
                subtree->appendChild(leaf.get());
                leaves.push_back({box, drawn});
            }
            root->appendChild(subtree.get());
        }
    }
};

SScene& Scene()
{
    static SScene s_scene;
    return s_scene;
}

void Traversal(benchmark::State& state)
{
    SScene& scene = Scene();
    igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal> traversal =
        Tolan::SceneLib::CreateOmniShadowMapTraversal(nullptr);
    if (!traversal)
    {
        state.SkipWithError("no traversal");
        return;
    }
    Tolan::SceneLib::ResetOmniShadowViews(traversal.get());
    for (int v = 0; v < kViews; ++v)
    {
        for (int p = 0; p < kPlanesPerView; ++p)
            Tolan::SceneLib::SetOmniShadowPlane(traversal.get(), v * kPlanesPerView + p, scene.planes[v][p]);
        Tolan::SceneLib::SetOmniShadowView(traversal.get(), v, uint64_t(0x3F) << (v * kPlanesPerView));
    }
    bench::SWork& work = bench::WorkOf("igOmniShadowMapTraversal");
    for (auto _ : state)
    {
        traversal->reset();
        traversal->traverse(scene.root.get());
        uint64_t drawn = 0;
        igAttrList* collected = traversal->getCollected();
        for (int i = 0; collected && i < collected->getCount(); ++i)
            drawn += collected->get(i)->isOfType(&igDrawableAttr::s_meta) ? 1 : 0;
        work.Record(drawn);
    }
}

void PlainLoop(benchmark::State& state)
{
    SScene& scene = Scene();
    bench::SWork& work = bench::WorkOf("boxes against every view's planes");
    for (auto _ : state)
    {
        uint64_t drawn = 0;
        for (const SScene::SLeaf& leaf : scene.leaves)
        {
            const SBox& box = leaf.box;
            bool inSome = false;
            for (int v = 0; v < kViews; ++v)
            {
                bool inside = true;
                for (int p = 0; p < kPlanesPerView; ++p)
                {
                    const float* plane = scene.planes[v][p];
                    // The box corner furthest along the plane's normal.
                    const float x = plane[0] >= 0.0f ? box.max[0] : box.min[0];
                    const float y = plane[1] >= 0.0f ? box.max[1] : box.min[1];
                    const float z = plane[2] >= 0.0f ? box.max[2] : box.min[2];
                    if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0.0f) inside = false;
                }
                inSome = inSome || inside;
            }
            drawn += inSome && leaf.drawn ? 1 : 0;
        }
        benchmark::DoNotOptimize(drawn);
        work.Record(drawn);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("igOmniShadowMapTraversal", Traversal)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("boxes against every view's planes", PlainLoop)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("igOmniShadowMapTraversal/min_time:0.100/repeats:9",
                                      "boxes against every view's planes/min_time:0.100/repeats:9", 0.5);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
