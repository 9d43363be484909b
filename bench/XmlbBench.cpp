// Loading a 2 MB binary-XML file that the data-file cache holds into a document (checks and
// expansion), against a plain copy of its bytes; and parsing the XML text the file was
// compiled from with tinyxml2, against that load.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <tinyxml2.h>

#include "Ratio.h"
#include "../tools/xmlbc/XmlbCompiler.h"
#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"

namespace
{
constexpr size_t kTargetBytes = 2 << 20;

struct SData
{
    std::string m_xml;
    const char* m_pCached = nullptr;
    uint32_t m_uSize = 0;
};

// Data shaped like the game's tables: entries with a handful of attributes, some of them
// repeated values, and a few child elements each.
std::string MakeXml(int entries)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<table>\n";
    char line[512];
    for (int i = 0; i < entries; ++i)
    {
        snprintf(line, sizeof(line),
                 "  <entry name=\"entry_%d\" kind=\"%s\" level=\"%d\" damage=\"DMGS%d\" radius=\"%d.5\" "
                 "pos=\"%d %d %d\" enabled=\"true\">\n"
                 "    <move name=\"move_%d_a\" anim=\"attack_%d\" speed=\"1.%d\"/>\n"
                 "    <move name=\"move_%d_b\" anim=\"block\" speed=\"0.%d\"/>\n"
                 "  </entry>\n",
                 i, i % 3 ? "melee" : "ranged", i % 40, 2 + i % 3, i % 17, i, -i, i * 2, i, i % 9, i % 10, i,
                 i % 10);
        xml += line;
    }
    return xml + "</table>\n";
}

const SData& Data()
{
    static const SData data = []
    {
        SData d;
        std::vector<char> bytes;
        std::string error;
        // Size the table from a small one so that the compiled file comes out at 2 MB.
        for (int entries = 1024;;)
        {
            d.m_xml = MakeXml(entries);
            if (!xmlbc::CompileXml(d.m_xml.data(), d.m_xml.size(), bytes, error))
            {
                fprintf(stderr, "bench_xmlb: %s\n", error.c_str());
                exit(1);
            }
            if (bytes.size() >= kTargetBytes) break;
            entries = int(double(entries) * double(kTargetBytes) / double(bytes.size())) + 16;
        }

        // The file lives in a scratch data folder and is loaded into the cache once.
        char folder[] = "/tmp/qzt-bench-xmlb-XXXXXX";
        if (!mkdtemp(folder)) exit(1);
        const std::string dir = std::string(folder) + "/data";
        mkdir(dir.c_str(), 0755);
        FILE* file = fopen((dir + "/bench.xmlb").c_str(), "wb");
        if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) exit(1);
        fclose(file);
        // The game pool is sized for the demo's files, not for one of 2 MB and its table.
        GetMemory().GetEnginePool(kPoolGame)->setSizeLimit(0);
        SetFileBaseFolder(folder);
        SetConfigSearchFolder(folder);
        GetBuildConfigSystem().Open("build", 0);
        GetXmlCache().ChooseLanguages(GetBuildConfigSystem());
        d.m_pCached = GetXmlCache().Load("data/bench.xmlb", kPoolGame, d.m_uSize);
        remove((dir + "/bench.xmlb").c_str());
        rmdir(dir.c_str());
        rmdir(folder);
        if (!d.m_pCached)
        {
            fprintf(stderr, "bench_xmlb: the cache did not load the file\n");
            exit(1);
        }
        printf("binary XML %u bytes, XML text %zu bytes\n", d.m_uSize, d.m_xml.size());
        return d;
    }();
    return data;
}

uint64_t CountElements(const XmlbNode* node)
{
    uint64_t count = 0;
    for (; node; node = node->GetNextSibling())
        count += 1 + CountElements(node->GetFirstChild());
    return count;
}

uint64_t CountElements(const tinyxml2::XMLElement* element)
{
    uint64_t count = 0;
    for (; element; element = element->NextSiblingElement())
        count += 1 + CountElements(element->FirstChildElement());
    return count;
}

// Work is checked on the first iteration only, outside the timing: the walk would cost
// about as much as what is measured.
void LoadFromCache(benchmark::State& state)
{
    const SData& data = Data();
    bool counted = false;
    bench::SWork& bytes = bench::WorkOf("xmlb load from cache", "bytes");
    bench::SWork& elements = bench::WorkOf("xmlb load from cache", "elements");
    for (auto _ : state)
    {
        XmlbDocument document;
        if (!document.Load("data/bench", true, kPoolGame, false))
            state.SkipWithError("the document did not load");
        benchmark::DoNotOptimize(document.GetRootNode());
        bytes.Record(data.m_uSize);
        if (counted) continue;
        state.PauseTiming();
        elements.Record(CountElements(document.GetRootNode()));
        counted = true;
        state.ResumeTiming();
    }
}

void CopyBytes(benchmark::State& state)
{
    const SData& data = Data();
    std::vector<char> copy(data.m_uSize + 1);
    bench::SWork& bytes = bench::WorkOf("memcpy", "bytes");
    for (auto _ : state)
    {
        memcpy(copy.data(), data.m_pCached, data.m_uSize);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        bytes.Record(data.m_uSize);
    }
}

void ParseText(benchmark::State& state)
{
    const SData& data = Data();
    bench::SWork& elements = bench::WorkOf("tinyxml2 parse", "elements");
    bool counted = false;
    for (auto _ : state)
    {
        tinyxml2::XMLDocument document;
        if (document.Parse(data.m_xml.data(), data.m_xml.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("the XML did not parse");
        benchmark::DoNotOptimize(document.RootElement());
        if (counted) continue;
        state.PauseTiming();
        elements.Record(CountElements(document.RootElement()));
        counted = true;
        state.ResumeTiming();
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The cached load and its copy run nine times each, shuffled together, and are compared
    // run by run; the text parse, far slower, once.
    benchmark::RegisterBenchmark("xmlb load from cache", LoadFromCache)->Repetitions(9)->MinTime(0.2);
    benchmark::RegisterBenchmark("memcpy", CopyBytes)->Repetitions(9)->MinTime(0.2);
    benchmark::RegisterBenchmark("tinyxml2 parse", ParseText);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const char* const cached = "xmlb load from cache/min_time:0.200/repeats:9";
    bool ok = bench::PrintRatio(cached, "memcpy/min_time:0.200/repeats:9", 4.0, "bytes");
    // At least five times faster than parsing the text.
    ok = bench::PrintRatio(cached, "tinyxml2 parse", 0.2, "elements") && ok;
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
