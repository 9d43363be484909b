// The bundle stream: while a package's bundle is open the file manager hands loaders this
// manager, which serves the bundle's current entry. Entries follow one another with no
// header of their own: a 128-byte name, a 64-byte keyword, a 32-bit little-endian data
// size and the data.
#pragma once
#include <cstdint>

#include "core/files/FileMgr.h"
#include "quib/string.h"

class CFileBundleMgr final : public IFileMgr
{
  public:
    static constexpr int32_t kNameSize = 128;
    static constexpr int32_t kKeywordSize = 64;
    static constexpr uint32_t kHeaderSize = kNameSize + kKeywordSize + 4;
    static constexpr int32_t kSkipPiece = 2048;

    // Reads through the given manager, or the direct file manager when it is null.
    explicit CFileBundleMgr(IFileMgr* direct = nullptr) : m_pDirect(direct) {}

    void* Alloc(uint32_t size) override { return Direct().Alloc(size); }
    void FileFree(void* buffer) override { Direct().FileFree(buffer); }
    void Init() override {}
    void Shutdown() override {}
    bool OpenBundle(const char*) override { return false; }
    // The next entry's data size (0 is a size), its name and keyword copied out (buffers of
    // at least 128 and 64 bytes); -1 when the bundle is at its end, which is then closed.
    int32_t NextBundleEntry(char* name, char* keyword) override;
    void SetBundleStream(int32_t handle, int32_t size) override;
    bool IsBundleOpen() override { return true; }
    bool PathsEqual(const char* a, const char* b) override { return Direct().PathsEqual(a, b); }
    bool BeginEngineRead(const char* name) override { return Direct().BeginEngineRead(name); }
    void EndEngineRead() override { Direct().EndEngineRead(); }
    int32_t FileLoadMalloc(const char* name, void** buffer) override
    {
        return Direct().FileLoadMalloc(name, buffer);
    }
    int32_t FileLoad(const char* name, void* destination, int32_t capacity) override
    {
        return Direct().FileLoad(name, destination, capacity);
    }
    // The current entry's data size when the name is the current entry's, else 0.
    int32_t FileSize(const char* name) override;
    bool FileExists(const char* name) override;
    bool Save(const char*, const void*, int32_t) override { return false; }
    // What is left of the current entry; -1 for any other name, so that a loader never
    // gets another file's bytes. The handle is not written: reads ignore it.
    int32_t FileOpen(const char* name, int32_t& handle) override;
    int32_t FileRead(void* buffer, int32_t count, int32_t handle) override;
    void FileClose(int32_t) override {}
    bool UseZips() override { return false; }
    bool ZipsFirst() override { return false; }
    void SetTraceOpenRead(bool) override {}
    bool GetTraceOpenRead() override { return false; }

    const char* GetCurrentName() const { return m_name.c_str(); }
    const char* GetCurrentKeyword() const { return m_keyword.c_str(); }

  private:
    IFileMgr& Direct() { return m_pDirect ? *m_pDirect : GetFileMgr(true); }
    bool IsCurrent(const char* name);
    // Reads exactly count bytes of the current entry; false on a short read.
    bool ReadExactly(void* buffer, int32_t count);
    int32_t EndBundle();

    IFileMgr* m_pDirect;
    quib::string_vs<kNameSize> m_name;
    uint32_t m_uEntryLength = 0;
    quib::string_vs<kKeywordSize> m_keyword;
    int32_t m_iHandle = 0;
    uint32_t m_uConsumed = 0;
    int64_t m_iLeft = 0;
};

// The bundle manager of the direct file manager, registered with it on first use.
CFileBundleMgr& GetFileBundleMgr();
