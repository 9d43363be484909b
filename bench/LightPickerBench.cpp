// The light picker's frame: Update over 80 cast and 80 no-cast lights with 16 directional
// ones, against a brute-force pick of the same lights (the view test on every light, then
// each pool sorted by kind and distance and the first four taken, and the directional
// lights sorted by kind).
#include <algorithm>
#include <memory>
#include <vector>

#include "Ratio.h"
#include "render/LightPicker.h"

namespace
{
// Fill gives each side its own picker with the same lights, and both judge them against the planes
// of ViewPlanes. Picker lets Update choose, while BruteForce reads the pools slot by slot and
// makes the choice itself without calling Update. Each pass ends in one Checksum of the output
// counts and the summed x of the cast picks. The ratio of the two timings decides the exit code of
// main.
constexpr int kIterations = 20000;

// A view from (0, 0, 100) along +x with a 90-degree field of view.
void ViewPlanes(CLightPicker::Planes& planes)
{
    Gap::Math::igMatrix44f view;
    // All nine rotation entries are overwritten below, so the identity only supplies the fourth
    // row and column.
    view.makeIdentity();
    // Rows: right, up, backward (the view looks along -row 2).
    view.m[0][0] = 0.0f, view.m[0][1] = -1.0f, view.m[0][2] = 0.0f;
    view.m[1][0] = 0.0f, view.m[1][1] = 0.0f, view.m[1][2] = 1.0f;
    view.m[2][0] = -1.0f, view.m[2][1] = 0.0f, view.m[2][2] = 0.0f;
    CLightPicker::MakeViewPlanes({0.0f, 0.0f, 100.0f}, view, 90.0f, 4096.0f, planes);
}

// The same index gives the same light on every call, so both sides work on equal input. Light 1
// lands at (-863, -709, 20), behind the eye at x 0, and light 8 at (96, -672, 20), ahead of it.
SLightDesc Light(int i)
{
    SLightDesc d;
    d.vColor[0] = d.vColor[1] = d.vColor[2] = d.vColor[3] = 1.0f;
    // Spread around the view point, some behind it.
    d.vPosition = {float((i * 137) % 2000) - 1000.0f, float((i * 291) % 2000) - 1000.0f,
                   float(i % 7) * 20.0f};
    // BruteForce sorts lower kinds first, so these lights of kind 3 come after any visible light
    // of kind 2, however near they are.
    d.iKind = i % 3 == 0 ? 3 : 2;
    d.bEnabled = 1;
    d.fFadeTime = 1.0f;
    d.fRadius = 150.0f;
    return d;
}

void Fill(CLightPicker& picker)
{
    for (int i = 0; i < 80; ++i)
    {
        CLightPicker::AddLightDesc(picker.GetCastPool(), Light(i));
        // The offset of 80 gives the two pools different lights.
        CLightPicker::AddLightDesc(picker.GetNoCastPool(), Light(i + 80));
    }
    for (int i = 0; i < 16; ++i)
    {
        SDirLight* dir = nullptr;
        // The acquired pointer is used directly, so the pool must have room for all 16 lights.
        picker.GetDirPool().Acquire(dir);
        dir->iKind = 2 + i % 2;
        dir->bEnabled = 1;
    }
}

// Packs a pick into one number: with 4 cast, 4 directional and 0 no-cast lights and an x sum of
// 1234 it gives 1234044. The counts stay apart as long as each is below 10. The mask keeps a
// negative sum usable, as -5 becomes 65531.
uint64_t Checksum(int32_t cast, int32_t dirs, int32_t noCast, float x)
{
    return uint64_t(cast) + 10u * uint64_t(dirs) + 100u * uint64_t(noCast) +
           1000u * uint64_t(int64_t(x) & 0xFFFF);
}

void Picker(benchmark::State& state)
{
    auto picker = std::make_unique<CLightPicker>();
    Fill(*picker);
    CLightPicker::Planes planes;
    ViewPlanes(planes);
    const SVec3 eye = {0.0f, 0.0f, 100.0f};
    // Past the refresh frames, in a steady pick.
    for (int i = 0; i < 4; ++i)
        picker->Update(eye, 1000000000, planes, eye);
    bench::SWork& work = bench::WorkOf("picker");
    for (auto _ : state)
    {
        picker->Update(eye, 1000000000, planes, eye);
        float x = 0.0f;
        for (int32_t i = 0; i < picker->GetCastOutputCount(); ++i)
            x += picker->GetCastOutput(i).vPosition.x;
        benchmark::DoNotOptimize(x);
        work.Record(Checksum(picker->GetCastOutputCount(), picker->GetDirOutputCount(),
                             picker->GetNoCastOutputCount(), x));
    }
}

struct SSorted
{
    int32_t iKind;
    float fDistance2;
    float fX;
};

void BruteForce(benchmark::State& state)
{
    // Serves only as the container of the lights here; its pools are read directly.
    auto picker = std::make_unique<CLightPicker>();
    Fill(*picker);
    CLightPicker::Planes planes;
    ViewPlanes(planes);
    const SVec3 eye = {0.0f, 0.0f, 100.0f};
    bench::SWork& work = bench::WorkOf("brute force");
    std::vector<SSorted> cast, noCast;
    std::vector<int32_t> dirs;
    // Reserved once, and clear keeps the capacity, so the timed loop does not allocate for these
    // vectors.
    cast.reserve(80);
    noCast.reserve(80);
    dirs.reserve(16);
    // Squared distance orders lights just as distance does and saves the square root.
    const auto by = [](const SSorted& a, const SSorted& b)
    { return a.iKind != b.iKind ? a.iKind < b.iKind : a.fDistance2 < b.fDistance2; };
    for (auto _ : state)
    {
        cast.clear();
        noCast.clear();
        dirs.clear();
        for (int32_t slot = 0; slot < CLightPicker::LightPool::kCapacity; ++slot)
            for (auto [pool, out] :
                 {std::pair{&picker->GetCastPool(), &cast}, std::pair{&picker->GetNoCastPool(), &noCast}})
            {
                if (!pool->IsUsed(slot)) continue;
                const SLightDesc& d = pool->At(slot);
                if (!d.bEnabled || !CLightPicker::IsInView(d, planes)) continue;
                const float dx = d.vPosition.x - eye.x, dy = d.vPosition.y - eye.y,
                            dz = d.vPosition.z - eye.z;
                out->push_back({d.iKind, dx * dx + dy * dy + dz * dz, d.vPosition.x});
            }
        for (int32_t slot = 0; slot < CLightPicker::DirPool::kCapacity; ++slot)
            if (picker->GetDirPool().IsUsed(slot) && picker->GetDirPool().At(slot).bEnabled)
                dirs.push_back(picker->GetDirPool().At(slot).iKind);
        std::sort(cast.begin(), cast.end(), by);
        std::sort(noCast.begin(), noCast.end(), by);
        std::sort(dirs.begin(), dirs.end());
        const int32_t castOut = int32_t(std::min<size_t>(4, cast.size()));
        const int32_t dirOut = int32_t(std::min<size_t>(4, dirs.size()));
        // One of the four places is held back besides those of the directional lights: none leaves
        // 3, two leave 1, and three or four leave 0. With the 16 enabled here the room is 0. It
        // must not go negative, since the cast to size_t would make it huge.
        const int32_t room = 4 - dirOut > 0 ? 4 - dirOut - 1 : 0;
        const int32_t noCastOut = int32_t(std::min<size_t>(size_t(room), noCast.size()));
        float x = 0.0f;
        for (int32_t i = 0; i < castOut; ++i)
            x += cast[size_t(i)].fX;
        benchmark::DoNotOptimize(x);
        work.Record(Checksum(castOut, dirOut, noCastOut, x));
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The iteration and repetition counts become part of the run name, so a change here must also
    // be made in the names passed to PrintRatio.
    benchmark::RegisterBenchmark("picker", Picker)->Iterations(kIterations)->Repetitions(9);
    benchmark::RegisterBenchmark("brute force", BruteForce)->Iterations(kIterations)->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok =
        bench::PrintRatio("picker/iterations:20000/repeats:9", "brute force/iterations:20000/repeats:9", 1.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
