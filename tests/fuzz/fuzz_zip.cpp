// Fuzz target of the zip reader: the input is a zip file, served from memory through the
// engine's file open under whatever name it is asked for; the directory is read and the
// first entries are located and read.
#include <cstdint>
#include <cstring>

#include "core/files/ZipArchive.h"
#include "gap/File.h"

namespace
{
const uint8_t* g_data = nullptr;
size_t g_size = 0;

// The input stands for every name the file layer asks for ("fuzz.zip", "./fuzz.zip" or
// any other spelling of the search path).
bool ServeInput(const char*, void** data, uint32_t* size)
{
    *data = Gap::Core::igFileAllocBuffer(g_size);
    if (!*data) return false;
    if (g_size) memcpy(*data, g_data, g_size);
    *size = uint32_t(g_size);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_data = data;
    g_size = size;
    Gap::Core::igFileContext::get().setOpenHook(&ServeInput);
    ZipArchive* zip = ZipOpen("fuzz.zip");
    if (!zip) return 0;
    if (ZipReadDirectory(zip) == kZipOk)
    {
        char name[256] = "data/strings.xmlb";
        int32_t entries = 0;
        for (int32_t result = ZipGoToFirst(zip); result == kZipOk && entries < 64;
             result = ZipGoToNext(zip), ++entries)
        {
            const char* entryName;
            uint32_t length;
            if (!ZipCurrentName(zip, entryName, length)) break;
            length = length < sizeof(name) - 1 ? length : uint32_t(sizeof(name) - 1);
            memcpy(name, entryName, length);
            name[length] = 0;
            if (ZipOpenEntry(zip) == kZipOk)
            {
                uint8_t buffer[4096];
                int32_t total = 0;
                int32_t read;
                while ((read = ZipReadEntry(zip, buffer, sizeof(buffer))) > 0 && total < (1 << 24))
                    total += read;
                ZipCloseEntry(zip);
            }
        }
        ZipLocate(zip, name);
    }
    ZipClose(zip);
    return 0;
}
