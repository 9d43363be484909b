// Fuzz target of the bundle stream: the input is a bundle file, served from memory by a
// direct file manager of its own; every entry is walked, and some are read in part or
// whole, under their own name or another.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/files/FileBundleMgr.h"

namespace
{
// Serves one file held in memory under handle 1.
class CMemoryFileMgr final : public IFileMgr
{
  public:
    CMemoryFileMgr(const uint8_t* data, size_t size) : m_pData(data), m_uSize(size) {}
    void* Alloc(uint32_t size) override { return calloc(1, size); }
    void FileFree(void* buffer) override { free(buffer); }
    void Init() override {}
    void Shutdown() override {}
    bool OpenBundle(const char*) override { return false; }
    int32_t NextBundleEntry(char*, char*) override { return -1; }
    void SetBundleStream(int32_t, int32_t) override {}
    bool IsBundleOpen() override { return m_bOpen; }
    bool PathsEqual(const char* a, const char* b) override { return strcasecmp(a, b) == 0; }
    bool BeginEngineRead(const char*) override { return false; }
    void EndEngineRead() override {}
    int32_t FileLoadMalloc(const char*, void**) override { return -1; }
    int32_t FileLoad(const char*, void*, int32_t) override { return -1; }
    int32_t FileSize(const char*) override { return -1; }
    bool FileExists(const char*) override { return false; }
    bool Save(const char*, const void*, int32_t) override { return false; }
    int32_t FileOpen(const char*, int32_t& handle) override
    {
        handle = 0;
        return -1;
    }
    int32_t FileRead(void* buffer, int32_t count, int32_t handle) override
    {
        if (handle != 1 || !m_bOpen || count < 1) return 0;
        size_t n = size_t(count) < m_uSize - m_uAt ? size_t(count) : m_uSize - m_uAt;
        if (n) memcpy(buffer, m_pData + m_uAt, n);
        m_uAt += n;
        return int32_t(n);
    }
    void FileClose(int32_t handle) override
    {
        if (handle == 1) m_bOpen = false;
    }
    bool UseZips() override { return true; }
    bool ZipsFirst() override { return false; }
    void SetTraceOpenRead(bool) override {}
    bool GetTraceOpenRead() override { return false; }

  private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uAt = 0;
    bool m_bOpen = true;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF) return 0;
    CMemoryFileMgr direct(data, size);
    CFileBundleMgr bundle(&direct);
    bundle.SetBundleStream(1, int32_t(size));
    char name[CFileBundleMgr::kNameSize];
    char keyword[CFileBundleMgr::kKeywordSize];
    static char buffer[4096];
    bool ended = false;
    for (int32_t i = 0; i < 4096 && !ended; ++i)
    {
        int32_t length = bundle.NextBundleEntry(name, keyword);
        ended = length < 0;
        if (ended) break;
        if (strnlen(name, sizeof(name)) >= sizeof(name) ||
            strnlen(keyword, sizeof(keyword)) >= sizeof(keyword))
            abort();
        // An entry without a name cannot be opened by any loader.
        if (!name[0]) continue;
        if (bundle.FileSize(name) != length) abort();
        int32_t handle = 0;
        if (bundle.FileOpen("another/name", handle) >= 0 && strcasecmp(name, "another/name") != 0) abort();
        // Every third entry is read whole, every other in part, the rest skipped.
        int32_t left = bundle.FileOpen(name, handle);
        if (left != length) abort();
        int32_t want = i % 3 == 0 ? left : left / 2;
        while (want > 0)
        {
            int32_t read =
                bundle.FileRead(buffer, want < int32_t(sizeof(buffer)) ? want : int32_t(sizeof(buffer)), 0);
            if (read <= 0) break;
            want -= read;
        }
    }
    if (ended && direct.IsBundleOpen()) abort();
    return 0;
}
