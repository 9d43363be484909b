// The file manager: the game's single door to its data files. Numbered read handles over
// a search chain of mounted zip archives and the loose file system (which looks into the
// packed folder archives before the disk), whole-file loads and safe whole-file saves.
#pragma once
#include <cstdint>

#include "gap/File.h"

struct ZipArchive;
struct SFolderArchiveEntry;

// Sizes are signed 32-bit; -1 means that there is no such file.
class IFileMgr
{
  public:
    virtual ~IFileMgr() = default;

    // A zeroed block from the general game pool; FileFree gives it back.
    virtual void* Alloc(uint32_t size) = 0;
    // Frees a buffer of FileLoadMalloc or Alloc; a null buffer is reported and ignored.
    virtual void FileFree(void* buffer) = 0;
    virtual void Init() = 0;
    // Unmounts every archive and releases the zip reader's buffers.
    virtual void Shutdown() = 0;

    // Bundle mode: while a bundle is open, GetFileMgr(false) serves its entries.
    virtual bool OpenBundle(const char* name) = 0;
    // name: at least 128 bytes, keyword: at least 64 bytes; negative at the end.
    virtual int32_t NextBundleEntry(char* name, char* keyword) = 0;
    virtual void SetBundleStream(int32_t handle, int32_t size) = 0;
    virtual bool IsBundleOpen() = 0;

    // Equal when both paths match ignoring case, with '\' and ':' read as '/'.
    virtual bool PathsEqual(const char* a, const char* b) = 0;

    // Lets an engine loader read a game file that only the file manager reaches.
    virtual bool BeginEngineRead(const char* name) = 0;
    virtual void EndEngineRead() = 0;

    // The whole file in a new zeroed buffer of size + 1 bytes (a terminating 0 after the
    // data); the result is the size or -1. With a null out pointer only the size is found.
    virtual int32_t FileLoadMalloc(const char* name, void** buffer) = 0;
    // The whole file into the caller's buffer of capacity bytes; a file larger than the
    // capacity is refused (-1, destination untouched). The result is the size or -1.
    virtual int32_t FileLoad(const char* name, void* destination, int32_t capacity) = 0;
    virtual int32_t FileSize(const char* name) = 0;
    virtual bool FileExists(const char* name) = 0;
    // Writes the whole file: to a temporary file, flushed, then renamed over the old one.
    // False when any step fails.
    virtual bool Save(const char* name, const void* buffer, int32_t size) = 0;

    // Opens for reading: the handle (1 to 15, 0 on failure) and the size (or -1).
    virtual int32_t FileOpen(const char* name, int32_t& handle) = 0;
    // Reads up to count bytes; a short read of an opened file is a fatal read error.
    virtual int32_t FileRead(void* buffer, int32_t count, int32_t handle) = 0;
    virtual void FileClose(int32_t handle) = 0;

    virtual bool UseZips() = 0;
    virtual bool ZipsFirst() = 0;
    virtual void SetTraceOpenRead(bool on) = 0;
    virtual bool GetTraceOpenRead() = 0;

    virtual void OnFileLoaded(const char* /*name*/, int32_t /*bytes*/) {}
    virtual void MountExtraArchive() {}
    virtual void AddSearchPath(const char* /*folder*/) {}
    virtual int32_t Reserved() { return 0; }
};

class CFileMgr : public IFileMgr
{
  public:
    static constexpr int32_t kHandleCount = 16; // handle 0 is never handed out
    static constexpr int32_t kNameSize = 256;

    // Builds the search chain from the archives found under the engine's base folder.
    CFileMgr();
    ~CFileMgr() override;
    CFileMgr(const CFileMgr&) = delete;
    CFileMgr& operator=(const CFileMgr&) = delete;

    void* Alloc(uint32_t size) override;
    void FileFree(void* buffer) override;
    void Init() override {}
    void Shutdown() override;
    bool OpenBundle(const char* name) override;
    int32_t NextBundleEntry(char*, char*) override { return 0; }
    void SetBundleStream(int32_t, int32_t) override {}
    bool IsBundleOpen() override { return m_bBundleOpen; }
    bool PathsEqual(const char* a, const char* b) override;
    bool BeginEngineRead(const char* name) override;
    void EndEngineRead() override;
    int32_t FileLoadMalloc(const char* name, void** buffer) override;
    int32_t FileLoad(const char* name, void* destination, int32_t capacity) override;
    int32_t FileSize(const char* name) override;
    bool FileExists(const char* name) override;
    bool Save(const char* name, const void* buffer, int32_t size) override;
    int32_t FileOpen(const char* name, int32_t& handle) override;
    int32_t FileRead(void* buffer, int32_t count, int32_t handle) override;
    void FileClose(int32_t handle) override;
    bool UseZips() override { return m_bUseZips; }
    bool ZipsFirst() override { return m_bZipsFirst; }
    void SetTraceOpenRead(bool on) override { m_bTraceOpenRead = on; }
    bool GetTraceOpenRead() override { return m_bTraceOpenRead; }
    void MountExtraArchive() override;
    void AddSearchPath(const char* folder) override;

    virtual void MountUpdateAndExtra();

    // The names of the mounted archives, head of the chain first ("" stands for the
    // loose files); false past the end. For tools and tests that show the search order.
    bool GetChainEntry(int32_t position, const char*& archive) const;

  private:
    struct SArchive
    {
        char m_szPath[kNameSize];
        ZipArchive* m_pZip;
        uint32_t m_uEntries;
    };
    struct SChainNode
    {
        SArchive* m_pArchive; // null: the loose file system
        SChainNode* m_pNext;
    };
    struct SHandle
    {
        char m_szName[kNameSize];
        bool m_bArchiveEntry;
        void* m_pFile; // Gap::Core::igFile of a loose file, or the ZipArchive of the entry
    };

    bool Mount(const char* path);
    bool IsMounted(const char* path);
    bool PushNode(SArchive* archive);
    // The size of the file that FileOpen would open, found without opening it; -1 when
    // no archive or loose file has it.
    int32_t SizeInChain(const char* name);
    // The packed folder archive entry that FileOpen would read for the name, found without
    // opening anything: false when FileOpen would read something else (a zip entry, a
    // loose file, another open hook), would fail, or cannot be foretold (an engine read,
    // a bundle, every handle taken), so that the caller opens the file as usual.
    bool FindArchivedEntry(const char* name, SFolderArchiveEntry& entry);
    friend bool FindArchivedFileEntry(const char* name, SFolderArchiveEntry& entry);
    IFileMgr& Loader();
    int32_t GetFreeHandle();
    void CloseHandle(int32_t handle);
    int32_t FatalReadError(int32_t handle);
    // The engine file object of a loose file's handle; reported and null for a handle
    // out of range, an archive entry or a free handle.
    Gap::Core::igFile* FileForHandle(int32_t handle);

    bool m_bUseZips = false;
    bool m_bZipsFirst = false;
    bool m_bUseFBZips = false;
    bool m_bBundleOpen = false;
    bool m_bTraceOpenRead = false;
    bool m_bExtraMounted = false;
    SHandle m_handles[kHandleCount] = {};
    int32_t m_iOpenHandles = 0; // handles whose file is set: counted where it is set and cleared
    Gap::Core::igFileInstantiateFn m_pSavedOverride = nullptr;
    bool m_bOverrideSaved = false;
    SChainNode* m_pChain = nullptr;
    bool m_bEngineRead = false;
    int32_t m_iEngineReadHandle = 0;
    int32_t m_iEngineReadSize = 0;
};

// The file manager; while a bundle is open and direct is false, the bundle's manager
// (when one is registered) in its place.
IFileMgr& GetFileMgr(bool direct = false);
// The packed archive entry that a whole-file load of the name would read now (what
// FileLoad and FileLoadMalloc expand straight from the archive); false otherwise.
bool FindArchivedFileEntry(const char* name, SFolderArchiveEntry& entry);

// The most bytes a whole data file read into memory may have (a document, a script, a nav
// or zone file): a larger one is refused with a line rather than filling the pools.
constexpr int32_t kMaxDataFileSize = 64 << 20;

// The manager that serves loads while a bundle is open (the bundle stream registers it).
void SetFileBundleMgr(IFileMgr* bundleMgr);

// The data folder at run time: relative paths of the engine's file layer (loose files,
// the packed folder archives, the zip archives) resolve against it. "" or "." is the
// working folder. Set it before the first GetFileMgr and MountFolderArchives.
bool SetFileBaseFolder(const char* folder);

// A name that comes from data, a save or the network: false when it is absolute, holds a
// drive or contains a ".." component. The file manager refuses such names.
bool IsSafeGamePath(const char* name);

// Hooks for services of later subsystems. The fatal read error shows the application's
// read-error popup (which does not return); until one is installed the error is reported
// and the read fails. The extra-banks hook runs when the additional-content archive is
// mounted.
using FatalReadErrorFn = void (*)(const char* name);
void SetFatalReadErrorHook(FatalReadErrorFn hook);
using LoadExtraBanksFn = void (*)();
void SetLoadExtraBanksHook(LoadExtraBanksFn hook);
// The engine file class that reads through FileRead: BeginEngineRead installs it as the
// engine's file instantiation while an engine read of an archive entry or a bundle runs.
void SetEngineReadFileFactory(Gap::Core::igFileInstantiateFn factory);
