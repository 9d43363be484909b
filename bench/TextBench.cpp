// Generating 100 queued strings of 40 characters with colour markup into the drawing
// builder, as a playfield's cull draws them, against writing the same glyph quads (six vertices each,
// from a precomputed glyph table) into a reserved std::vector; the generator must stay
// within four times the plain writes.
#include <cstdint>
#include <vector>

#include "GameBringUp.h"
#include "Ratio.h"
#include "gap/Sg.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/ProcGeometryBuilder.h"
#include "render/Scene.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/TextLayer.h"

namespace
{
constexpr int kStrings = 100;
// 40 characters with two colour pushes and their ends.
const char kLine[] = "Fire ~05damage~~ up to ~41twelve~~ point";

struct SText
{
    SText()
    {
        if (!bench::BringUpGame()) return;
        IPlayfield* hud = GetScene().GetPlayfield(2);
        if (!hud) return;
        // The HUD's playfield is switched off until a zone plays; the text is drawn on it.
        hud->Enable();
        m_layer.Attach(hud, -800.0f);
        m_bReady = m_layer.GetLineModel(0) && m_layer.GetLineModel(0)->IsPlaced();
    }
    void Queue()
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < kStrings; ++i)
            m_layer.DrawText(0, 10, 370 - 3 * i, 500, 20, 1.0f, 0, white, kLine);
    }
    // One drawn frame of the line model, as the playfield's cull draws it: its generator
    // into the drawing builder; the vertices written.
    uint64_t Draw()
    {
        IModel* model = m_layer.GetLineModel(0);
        const auto* component = static_cast<const CModelProceduralGeometry*>(model->GetProceduralGeometry());
        static CProcGeometryBuilder s_builder(20000, 1, 20000, 1);
        if (!m_out) m_out = Gap::Sg::igAttrList::instantiateFromPool(nullptr);
        StartProcGeometryFrame();
        s_builder.Reset();
        s_builder.SetOutput(m_out.get(), false);
        Gap::Math::igMatrix44f view;
        view.makeIdentity();
        component->GetGenerator(0)->Generate(s_builder, 0.0f, &view, false);
        s_builder.FinishOutput();
        return uint64_t(s_builder.GetVertexCount());
    }
    CTextLayer m_layer;
    Gap::igSmartPointer<Gap::Sg::igAttrList> m_out;
    bool m_bReady = false;
};

SText& Text()
{
    static SText s_text;
    return s_text;
}

void Generate(benchmark::State& state)
{
    SText& text = Text();
    if (!text.m_bReady)
    {
        state.SkipWithError("no text layer");
        return;
    }
    bench::SWork& work = bench::WorkOf("CProcText::Generate");
    for (auto _ : state)
    {
        state.PauseTiming();
        text.Queue();
        state.ResumeTiming();
        work.Record(text.Draw());
    }
}

void WriteVector(benchmark::State& state)
{
    // The glyph quads of the same strings: every visible glyph of the line, precomputed.
    const SFontGlyph* glyphs = GetFontMgr().GetFont(0);
    std::vector<uint8_t> codes;
    for (const char* c = kLine; *c; ++c)
    {
        if (*c == '~')
        {
            c += c[1] == '~' ? 1 : 2;
            continue;
        }
        if (*c != ' ') codes.push_back(uint8_t(*c));
    }
    bench::SWork& work = bench::WorkOf("std::vector glyph quads");
    std::vector<SProcVertex> out;
    out.reserve(size_t(kStrings) * codes.size() * 6);
    for (auto _ : state)
    {
        out.clear();
        for (int s = 0; s < kStrings; ++s)
        {
            float pen = 10.0f;
            for (uint8_t code : codes)
            {
                const SFontGlyph& g = glyphs[code];
                const float left = pen, right = pen + float(g.width), top = float(s),
                            bottom = top - float(g.height);
                out.push_back({{left, 0.0f, top}, g.s, g.t, 0xFFFFFFFFu});
                out.push_back({{left, 0.0f, top}, g.s, g.t, 0xFFFFFFFFu});
                out.push_back({{left, 0.0f, bottom}, g.s, g.t2, 0xFFFFFFFFu});
                out.push_back({{right, 0.0f, top}, g.s2, g.t, 0xFFFFFFFFu});
                out.push_back({{right, 0.0f, bottom}, g.s2, g.t2, 0xFFFFFFFFu});
                out.push_back({{right, 0.0f, bottom}, g.s2, g.t2, 0xFFFFFFFFu});
                pen += float(g.horizAdvance);
            }
        }
        benchmark::DoNotOptimize(out.data());
        work.Record(uint64_t(out.size()));
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CProcText::Generate", Generate)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::vector glyph quads", WriteVector)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CProcText::Generate/min_time:0.100/repeats:9",
                                      "std::vector glyph quads/min_time:0.100/repeats:9", 4.0);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
