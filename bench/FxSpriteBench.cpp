// Generating 1,000 camera-facing sprites into the procedural geometry builder (one stitched
// strip, as their pooled model draws them), against a plain loop that computes the same four
// corners and packed colour per sprite and writes them into a reserved std::vector: within
// 2.0.
#include <cstdint>
#include <vector>

#include "Ratio.h"
#include "fx/FxSpritePrimitives.h"
#include "render/ProcGeometryBuilder.h"

namespace
{
constexpr int32_t kSprites = 1000;
constexpr float kNow = 0.5f;

SFxCurve Constant(float value)
{
    SFxCurve curve;
    curve.c = value;
    return curve;
}

SVec3 PositionOf(int32_t i)
{
    return {float(i % 40) * 10.0f, float(i / 40) * 10.0f, float(i % 7)};
}

float SizeOf(int32_t i)
{
    return 4.0f + float(i % 5);
}

std::vector<CFxSpritePrimitive>& Sprites()
{
    static std::vector<CFxSpritePrimitive> s_sprites = []
    {
        std::vector<CFxSpritePrimitive> sprites(kSprites);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            CFxSpritePrimitive& p = sprites[size_t(i)];
            p.SetTiming(0.0f, 1.0f);
            p.SetSize(Constant(SizeOf(i)), 1.0f);
            p.SetAlpha(Constant(1.0f));
            p.SetMotion(PositionOf(i), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f);
        }
        return sprites;
    }();
    return s_sprites;
}

// A view whose axes are not the world's: the camera turned a quarter about y.
Gap::Math::igMatrix44f View()
{
    Gap::Math::igMatrix44f view;
    view.makeIdentity();
    view.m[0][0] = 0.0f;
    view.m[0][2] = -1.0f;
    view.m[2][0] = 1.0f;
    view.m[2][2] = 0.0f;
    return view;
}

void BuilderSprites(benchmark::State& state)
{
    static CProcGeometryBuilder builder(kSprites * 6 + 1, 1, 4, 1);
    std::vector<CFxSpritePrimitive>& sprites = Sprites();
    const Gap::Math::igMatrix44f view = View();
    bench::SWork& work = bench::WorkOf("fx sprites, builder");
    for (auto _ : state)
    {
        StartProcGeometryFrame();
        builder.Reset();
        builder.SetAutoStitch(true);
        for (CFxSpritePrimitive& p : sprites)
            p.Generate(builder, kNow, &view, false);
        benchmark::DoNotOptimize(builder.GetVertices());
        // Four corners a sprite and the two joining vertices between neighbours.
        work.Record(uint64_t(builder.GetVertexCount() - 2 * (kSprites - 1)));
    }
}

void VectorSprites(benchmark::State& state)
{
    std::vector<SProcBuilderVertex> out;
    out.reserve(size_t(kSprites) * 4);
    const Gap::Math::igMatrix44f view = View();
    // The camera's right and up axes, as the sprites read them from the view.
    const SVec3 right = {view.m[0][0], view.m[1][0], view.m[2][0]};
    const SVec3 up = {view.m[0][1], view.m[1][1], view.m[2][1]};
    static constexpr float kUV[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    static constexpr float kSide[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    bench::SWork& work = bench::WorkOf("fx sprites, vector");
    for (auto _ : state)
    {
        out.clear();
        for (int32_t i = 0; i < kSprites; ++i)
        {
            const SVec3 p = PositionOf(i);
            const float h = SizeOf(i) * 0.5f;
            const float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const uint32_t colour = SwapRedBlue(PackColorABGR(rgba));
            for (int32_t k = 0; k < 4; ++k)
            {
                const float a = kSide[k][0] * h, b = kSide[k][1] * h;
                out.push_back({{p.x + a * right.x + b * up.x, p.y + a * right.y + b * up.y,
                                p.z + a * right.z + b * up.z},
                               colour,
                               {kUV[k][0], kUV[k][1]}});
            }
        }
        benchmark::DoNotOptimize(out.data());
        work.Record(uint64_t(out.size()));
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("fx sprites, builder", BuilderSprites)->Iterations(2000)->Repetitions(9);
    benchmark::RegisterBenchmark("fx sprites, vector", VectorSprites)->Iterations(2000)->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool sprites = bench::PrintRatio("fx sprites, builder/iterations:2000/repeats:9",
                                           "fx sprites, vector/iterations:2000/repeats:9", 2.0);
    benchmark::Shutdown();
    return sprites ? 0 : 1;
}
