// One pass of the trigger volume test over 32 actors around a turned trigger, most of them
// outside its world box, against the model-space test with its inverse transform for every
// actor; the pass must take at most half the time.
#include "Ratio.h"
#include "entities/kinds/ScriptTriggerEnt.h"

namespace
{
struct SScene
{
    SScene()
    {
        Gap::Math::igMatrix44f rotation;
        rotation.makeEulerRotation(0.0f, 0.0f, 0.6f);
        rotation.setTranslation({500.0f, -200.0f, 0.0f});
        m_transform = rotation;
        // The world box of the turned (-50, -50, 0)..(50, 50, 100) box.
        m_world = {{500.0f - 70.0f, -200.0f - 70.0f, 0.0f}, {500.0f + 70.0f, -200.0f + 70.0f, 100.0f}};
        m_local = {{-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 100.0f}};
        for (uint32_t i = 0; i < 32; ++i)
        {
            uint32_t h = (i + 1) * 2654435761u;
            // Four actors near the trigger, the rest spread over the zone.
            const float spread = i < 4 ? 60.0f : 1500.0f;
            const float x = 500.0f + (static_cast<float>(h % 2000u) / 1000.0f - 1.0f) * spread;
            h = h * 2246822519u + 374761393u;
            const float y = -200.0f + (static_cast<float>(h % 2000u) / 1000.0f - 1.0f) * spread;
            m_actors[i] = {x, y, 11.0f};
        }
    }
    Gap::Math::igMatrix44f m_transform;
    SBox m_world;
    SBox m_local;
    SVec3 m_actors[32];
};

SScene& Scene()
{
    static SScene s_scene;
    return s_scene;
}

void VolumePass(benchmark::State& state)
{
    SScene& s = Scene();
    bench::SWork& work = bench::WorkOf("trigger volume pass");
    uint32_t inside = 0;
    for (auto _ : state)
    {
        uint32_t pass = 0;
        CTriggerVolume volume(s.m_world, s.m_local, s.m_transform);
        for (const SVec3& actor : s.m_actors)
            pass += volume.Contains(actor);
        inside += pass;
        // Both tests must find the same actors inside.
        work.Record(pass);
        benchmark::DoNotOptimize(inside);
    }
}

void InverseEveryActor(benchmark::State& state)
{
    SScene& s = Scene();
    bench::SWork& work = bench::WorkOf("inverse for every actor");
    uint32_t inside = 0;
    for (auto _ : state)
    {
        uint32_t pass = 0;
        const CTriggerVolume volume(s.m_world, s.m_local, s.m_transform);
        for (const SVec3& actor : s.m_actors)
            pass += volume.ContainsByInverse(actor);
        inside += pass;
        // Both tests must find the same actors inside.
        work.Record(pass);
        benchmark::DoNotOptimize(inside);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Scene();
    benchmark::RegisterBenchmark("trigger volume pass", VolumePass)->Iterations(200000);
    benchmark::RegisterBenchmark("inverse for every actor", InverseEveryActor)->Iterations(50000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("trigger volume pass/iterations:200000",
                                      "inverse for every actor/iterations:50000", 0.5);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
