// Loading every entry of a compressed folder archive of about 20 MB through the file
// manager, against zlib's own uncompress of the same entries held in memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "Ratio.h"
#include "core/files/FileMgr.h"
#include "core/Report.h"
#include "core/files/FolderArchive.h"

namespace
{
constexpr int kEntries = 40;
// 40 entries of 524,288 bytes, plus the few bytes added per entry below, make 21,047,180 bytes in
// all.
constexpr size_t kEntrySize = 512 * 1024;

// Text-like runs mixed with noise, as game data mixes markup and binary tables.
std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"<node name=\"", "\" value=\"", "\"/>\n",
                                         "strength",      "data/",       "0.5"};
    std::vector<uint8_t> out;
    out.reserve(size);
    // The bytes depend only on size and seed, so each run packs the same data. Seed 0 starts the
    // generator at 1.
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        x = x * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so 11 of 16 steps add a word and the other 5 add 24
        // noise bytes. Both loops stop at size, even inside a word, so the result has exactly the
        // length asked for.
        if ((x >> 28) < 11)
        {
            for (const char* word = kWords[(x >> 8) % 6]; *word && out.size() < size; ++word)
                out.push_back(uint8_t(*word));
            continue;
        }
        for (int i = 0; i < 24 && out.size() < size; ++i)
        {
            x = x * 1664525u + 1013904223u;
            out.push_back(uint8_t(x >> 24));
        }
    }
    return out;
}

struct SFixture
{
    std::string m_folder;
    std::vector<std::string> m_names;
    std::vector<std::vector<uint8_t>> m_compressed;
    std::vector<uint8_t> m_output;
    CFileMgr* m_pManager = nullptr;

    SFixture()
    {
        char pattern[] = "/tmp/qzt_files_bench_XXXXXX";
        // mkdtemp writes the final name over the X's, which is why pattern is a writable array and
        // not a pointer to a literal.
        if (!mkdtemp(pattern)) abort();
        m_folder = pattern;
        std::vector<std::vector<uint8_t>> contents;
        std::vector<std::string> entryNames;
        std::vector<SFolderArchiveInput> inputs;
        for (int i = 0; i < kEntries; ++i)
        {
            // Each entry is 97 bytes longer than the one before: entry 0 has 524,288 bytes and
            // entry 39 has 528,071.
            contents.push_back(MixedBytes(kEntrySize + size_t(i) * 97, uint32_t(i)));
            entryNames.push_back("entry" + std::to_string(i) + ".bin");
            // The archive is written as data.bin, and its entries are asked for under the folder
            // name data/.
            m_names.push_back("data/" + entryNames.back());
        }
        for (int i = 0; i < kEntries; ++i)
        {
            // The inputs hold pointers into entryNames and contents, so they are taken in a second
            // loop, when both vectors have stopped growing. Growth moves the strings, and a short
            // string keeps its characters inside itself.
            inputs.push_back({entryNames[i].c_str(), contents[i].data(), uint32_t(contents[i].size())});
            // compressBound gives the worst case for the buffer. compress2 then replaces size with
            // the real length, and the resize below cuts the buffer to it.
            uLongf size = compressBound(uLong(contents[i].size()));
            std::vector<uint8_t> packed(size);
            compress2(packed.data(), &size, contents[i].data(), uLong(contents[i].size()),
                      Z_BEST_COMPRESSION);
            packed.resize(size);
            m_compressed.push_back(std::move(packed));
        }
        std::vector<uint8_t> archive;
        if (!BuildFolderArchive(inputs.data(), kEntries, FolderArchiveFormat::kFlagCompressed, archive))
            abort();
        FILE* file = fopen((m_folder + "/data.bin").c_str(), "wb");
        fwrite(archive.data(), 1, archive.size(), file);
        fclose(file);
        // 524,288 + 3,880 = 528,168 bytes, enough for the longest entry. uncompress fails if the
        // output does not fit.
        m_output.resize(kEntrySize + kEntries * 97);
        SetFileBaseFolder(m_folder.c_str());
        MountFolderArchives(".");
        m_pManager = new CFileMgr();
    }
    // Teardown goes backwards through the setup: the manager first, then the mounted archives, and
    // the folder with data.bin last.
    ~SFixture()
    {
        delete m_pManager;
        UnmountFolderArchives();
        std::filesystem::remove_all(m_folder);
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void FileMgrLoad(benchmark::State& state)
{
    SFixture& f = Fixture();
    bench::SWork& work = bench::WorkOf("CFileMgr::FileLoadMalloc");
    for (auto _ : state)
    {
        uint64_t files = 0, bytes = 0;
        for (const std::string& name : f.m_names)
        {
            void* buffer = nullptr;
            // A negative size means failure. The load allocates the buffer itself, so each
            // iteration also pays for an allocation and a free per entry, which BareUncompress
            // avoids by reusing m_output.
            const int32_t size = f.m_pManager->FileLoadMalloc(name.c_str(), &buffer);
            if (size < 0)
            {
                state.SkipWithError("load failed");
                return;
            }
            benchmark::DoNotOptimize(buffer);
            f.m_pManager->FileFree(buffer);
            ++files;
            bytes += uint64_t(size);
        }
        // The file count sits above bit 40 and the byte count below it. About 21 million bytes fit
        // easily under 2^40, so the two cannot mix, and both benchmarks build the value in the
        // same way.
        work.Record(files << 40 | bytes);
    }
}

void BareUncompress(benchmark::State& state)
{
    SFixture& f = Fixture();
    bench::SWork& work = bench::WorkOf("zlib uncompress");
    for (auto _ : state)
    {
        uint64_t files = 0, bytes = 0;
        for (const std::vector<uint8_t>& packed : f.m_compressed)
        {
            // uncompress reads this as the room available and overwrites it with the length
            // produced, so it has to be set again for each entry.
            uLongf size = uLongf(f.m_output.size());
            if (uncompress(f.m_output.data(), &size, packed.data(), uLong(packed.size())) != Z_OK)
            {
                state.SkipWithError("uncompress failed");
                return;
            }
            benchmark::DoNotOptimize(f.m_output.data());
            ++files;
            bytes += uint64_t(size);
        }
        work.Record(files << 40 | bytes);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CFileMgr::FileLoadMalloc", FileMgrLoad)->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("zlib uncompress", BareUncompress)->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    // Set ahead of Fixture(), so that errors reported while the archive is built and mounted
    // already go to stderr.
    core::SetErrorSink([](const char* message) { fputs(message, stderr); });
    // Builds the archive now, so that the slow compression is over before the first benchmark
    // runs.
    Fixture();
    bench::RunAll();
    // The limit of 1.3 allows the file manager 30 percent on top of the decompression alone.
    const bool ok = bench::PrintRatio("CFileMgr::FileLoadMalloc/min_time:0.100/repeats:9", "zlib uncompress/min_time:0.100/repeats:9", 1.3);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
