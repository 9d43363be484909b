// The lit shader table's choice of variants: SelectVariants over 1,280 registered pixel
// variants on the null display, against a plain loop that compares every variant's 26
// signature values with the current feature values (read through the same handles).
#include <memory>
#include <string>

#include "Ratio.h"
#include "app/Display.h"
#include "game/options/GraphicsOptions.h"
#include "render/LitShaders.h"

namespace
{
// The display comes up first and SetState writes the feature constants that both sides read from
// its context. State fills one table on first use, and Select and PlainLoop share it, so they
// search the same variants in the same order. Select asks the table for its choice, while
// PlainLoop rebuilds the current signature from the constants and scans every variant. Both record
// the index of the variant they chose.
constexpr int kIterations = 20000;
constexpr int32_t kChosen = 1000; // the first variant that matches the state below

// A code value for variant i at place k: 0, 1 or x, spread by a hash.
char Value(int32_t i, int32_t k)
{
    // Unsigned arithmetic wraps, so large indices are well defined and every run gets the same
    // names. For i 0 and k 1 the hash is 40503, shifted 316, and 316 % 3 = 1 gives '1'.
    const uint32_t h = (uint32_t(i) * 2654435761u) ^ (uint32_t(k) * 40503u);
    return "01x"[(h >> 7) % 3];
}

// Variant names of varied signatures that all miss the state, but for kChosen, which
// matches it, and the catch-all last.
std::string VariantName(int32_t i)
{
    if (i == kChosen) return "v" + std::to_string(i) + "_L1W1D1000Q1xxxxxxx.ps";
    // No code follows the underscore, so this variant rules nothing out. It has to stay behind
    // kChosen, because the first match wins.
    if (i == SLitShaderTable::kMaxPixelVariants - 1) return "v" + std::to_string(i) + "_.ps";
    // Variant 0, for example, becomes v0_L0W1Dx1x1Px1x0T1.ps.
    std::string name = "v" + std::to_string(i) + "_L";
    name += Value(i, 0);
    name += 'W';
    name += Value(i, 1);
    name += 'D';
    for (int32_t k = 2; k < 6; ++k)
        name += Value(i, k);
    name += 'P';
    for (int32_t k = 6; k < 10; ++k)
        name += Value(i, k);
    // Alpha test is off in the state: every one of these misses there at least.
    return name + "T1.ps";
}

struct SState
{
    std::unique_ptr<SLitShaderTable> m_table = std::make_unique<SLitShaderTable>();
    // Keeps the vertex attribute alive beside the table, which gets only the raw pointer, and
    // tells State whether the table has been filled.
    Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr> m_vertex;
};

// One lit directional light, shadows, omni light 0 and texture 0 on; alpha test off.
void SetState(Gap::Display::igVisualContext* context)
{
    const char* on[] = {"lighting.enabled", "shadows.enabled", "light.general0.enabled", "light.omni0.enabled",
                        "texture0.enabled"};
    const char* off[] = {"light.general1.enabled", "light.general2.enabled", "light.general3.enabled",
                         "alphatest.enabled", "texture1.enabled"};
    for (const char* name : on)
        context->setShaderConstantBool(context->getShaderConstantHandle(name), true);
    for (const char* name : off)
        context->setShaderConstantBool(context->getShaderConstantHandle(name), false);
    // The zero in the last component marks the light as directional; PlainLoop tests just that.
    const float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    context->setShaderConstantVector(context->getShaderConstantHandle("light.general0.position"), position);
}

SState& State()
{
    static SState s_state;
    // Registration happens once, although every repetition of both benchmarks comes through here.
    // Each adds to the same table, so a second pass would register all variants again.
    if (!s_state.m_vertex)
    {
        s_state.m_vertex = Gap::Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
        s_state.m_table->RegisterVertexVariant(s_state.m_vertex.get(), "lit_.vs");
        for (int32_t i = 0; i < SLitShaderTable::kMaxPixelVariants; ++i)
            s_state.m_table->RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr::instantiateFromPool(nullptr),
                                                  VariantName(i).c_str());
    }
    return s_state;
}

int32_t IndexOf(const SLitShaderTable& table, const Gap::Sg::igPixelShaderBindAttr* pixel)
{
    for (int32_t i = 0; i < table.GetPixelCount(); ++i)
        if (table.GetPixelVariant(i)->m_attr.get() == pixel) return i;
    return -1;
}

void Select(benchmark::State& state)
{
    SLitShaderTable& table = *State().m_table;
    Gap::Sg::igVertexShaderBindAttr* vertex = nullptr;
    Gap::Sg::igPixelShaderBindAttr* pixel = nullptr;
    table.SelectVariants(vertex, pixel);
    // Looked up once before timing, so the loop only has to compare a pointer instead of searching
    // the table on each pass.
    const int32_t chosen = IndexOf(table, pixel);
    bench::SWork& work = bench::WorkOf("select");
    for (auto _ : state)
    {
        table.SelectVariants(vertex, pixel);
        benchmark::DoNotOptimize(pixel);
        work.Record(uint64_t(pixel == table.GetPixelVariant(chosen)->m_attr.get() ? chosen : -1));
    }
}

void PlainLoop(benchmark::State& state)
{
    SLitShaderTable& table = *State().m_table;
    Gap::Display::igVisualContext* context = GetDisplay().GetRootGroup().get();
    static const char* const kNames[kLitFeatureCount] = {
        "lighting.enabled",       "shadows.enabled",        "light.general0.enabled", "light.general1.enabled",
        "light.general2.enabled", "light.general3.enabled", "light.omni0.enabled",    "light.omni1.enabled",
        "light.omni2.enabled",    "light.omni3.enabled",    "texture0.enabled",       "texture1.enabled",
        "texture2.enabled",       "texture3.enabled",       "texture4.enabled",       "texture5.enabled",
        "vertexblending.enabled", "alphatest.enabled"};
    int32_t handles[kLitFeatureCount];
    // Handles are resolved outside the timed loop, so the loop pays for reading values and not for
    // finding names.
    for (int32_t k = 0; k < kLitFeatureCount; ++k)
        handles[k] = context->findShaderConstantHandle(kNames[k]);
    const int32_t position0 = context->findShaderConstantHandle("light.general0.position");
    const int32_t position3 = context->findShaderConstantHandle("light.general3.position");
    bench::SWork& work = bench::WorkOf("plain loop");
    for (auto _ : state)
    {
        // The current values; kLitEither where a constant is missing (anything matches).
        uint8_t current[kLitSignatureSize];
        // Counts the enabled general lights, which sit at places 2 to 5 of the signature.
        int32_t general = 0;
        for (int32_t k = 0; k < kLitFeatureCount; ++k)
        {
            current[k] = handles[k] >= 0 ? uint8_t(context->getShaderConstantBool(handles[k])) : kLitEither;
            if (k >= 2 && k < 6 && current[k] == 1) ++general;
        }
        // The last eight places describe the mix of directional and point lights. They keep this
        // value when no general light is on, and then rule out no variant.
        for (int32_t k = kLitFeatureCount; k < kLitSignatureSize; ++k)
            current[k] = kLitEither;
        if (general >= 1)
        {
            // Starting at 1 makes a component that the read leaves alone count as not directional.
            float w[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            int32_t directional = 0;
            if (general >= 2)
            {
                // With two or more lights, component i of this one vector is taken as the w of
                // light i. A single light instead has its own w in the last component of position
                // 0.
                context->getShaderConstantVector(position3, w);
                for (int32_t i = 0; i < general; ++i)
                    directional += w[i] == 0.0f;
            }
            else
            {
                context->getShaderConstantVector(position0, w);
                directional = w[3] == 0.0f;
            }
            int32_t point = general - directional;
            // Directional lights fill places 18 to 21 from the front. The state set here has one,
            // giving 1, 0, 0, 0.
            for (int32_t j = 0; j < 4; ++j)
                current[18 + j] = j < directional;
            // Point lights fill places 22 to 25 from the back, so two of them give 0, 0, 1, 1. The
            // countdown may pass zero, which simply leaves the remaining places at 0.
            for (int32_t place = 25; place >= 22; --place)
                current[place] = point-- > 0;
        }
        int32_t chosen = -1;
        for (int32_t i = 0; i < table.GetPixelCount(); ++i)
        {
            const uint8_t* signature = table.GetPixelVariant(i)->m_signature;
            bool accepted = true;
            // The &= does not short-circuit, so all 26 places are compared even after a mismatch.
            for (int32_t k = 0; k < kLitSignatureSize; ++k)
                accepted &= current[k] == kLitEither || signature[k] == kLitEither || signature[k] == current[k];
            // Keeps the lowest matching index but goes on scanning, so the cost does not depend on
            // where the match lies.
            if (accepted && chosen < 0) chosen = i;
        }
        benchmark::DoNotOptimize(chosen);
        work.Record(uint64_t(chosen));
    }
}
} // namespace

int main(int argc, char** argv)
{
    GetGraphicsOptions().m_iWidth = 1280;
    GetGraphicsOptions().m_iHeight = 720;
    // Must precede SetState and the runs, as both use the display's context. A failure returns 1,
    // the same code as a missed ratio.
    if (!GetDisplay().Init()) return 1;
    SetState(GetDisplay().GetRootGroup().get());
    benchmark::RegisterBenchmark("select", Select)->Iterations(kIterations)->Repetitions(9);
    benchmark::RegisterBenchmark("plain loop", PlainLoop)->Iterations(kIterations)->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("select/iterations:20000/repeats:9", "plain loop/iterations:20000/repeats:9",
                                      0.25);
    benchmark::Shutdown();
    GetDisplay().Shutdown();
    return ok ? 0 : 1;
}
