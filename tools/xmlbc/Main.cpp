// xmlbc: the data compiler. "compile IN.xml OUT.xmlb" turns readable XML into binary XML,
// "decompile IN.xmlb OUT.xml" turns it back, so data can be written, read and diffed by
// people. A bad input gives exit code 1 and a one-line reason; bad usage exit code 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Memory.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
bool ReadWhole(const char* path, std::vector<char>& out, std::string& error)
{
    FILE* file = fopen(path, "rb");
    if (!file)
    {
        error = std::string("cannot open: ") + strerror(errno);
        return false;
    }
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    const bool ok = !ferror(file);
    fclose(file);
    if (!ok) error = "read error";
    return ok;
}

// Writes to a temporary file beside the target, flushes it, then renames it over the target.
bool WriteWhole(const char* path, const void* bytes, size_t size, std::string& error)
{
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
    {
        error = std::string("cannot write: ") + strerror(errno);
        return false;
    }
    bool ok = fwrite(bytes, 1, size, file) == size && fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = fclose(file) == 0 && ok;
    if (ok && rename(temporary.c_str(), path) != 0) ok = false;
    if (!ok)
    {
        error = std::string("cannot write: ") + strerror(errno);
        remove(temporary.c_str());
    }
    return ok;
}

int Usage()
{
    fprintf(stderr, "usage: xmlbc compile IN.xml OUT.xmlb\n"
                    "       xmlbc decompile IN.xmlb OUT.xml\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return Usage();
    const bool compile = strcmp(argv[1], "compile") == 0;
    if (!compile && strcmp(argv[1], "decompile") != 0) return Usage();
    const char* in = argv[2];
    const char* out = argv[3];

    // A tool may read files larger than the game's general pool is sized for.
    if (Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias)) pool->setSizeLimit(0);

    std::vector<char> input;
    std::string error;
    bool ok = ReadWhole(in, input, error);
    if (ok && compile)
    {
        std::vector<char> bytes;
        ok = xmlbc::CompileXml(input.data(), input.size(), bytes, error) &&
             WriteWhole(out, bytes.data(), bytes.size(), error);
    }
    else if (ok)
    {
        std::string xml;
        ok = xmlbc::DecompileXmlb(input.data(), input.size(), xml, error) &&
             WriteWhole(out, xml.data(), xml.size(), error);
    }
    if (!ok)
    {
        fprintf(stderr, "xmlbc: %s: %s\n", in, error.c_str());
        return 1;
    }
    return 0;
}
