// The file manager: the search chain of zip archives and loose files, the table of
// numbered read handles, whole-file loads and saves, bundle mode and engine reads.
#include "core/files/FileMgr.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FolderArchive.h"
#include "core/files/ZipArchive.h"

using Gap::Core::igFile;
using Gap::Core::igFileContext;
using Gap::Core::igForEachOpenCandidate;

namespace
{
constexpr const char* kBundleArchive = "z/assetsfb.wad";
constexpr const char* kDefaultArchives[] = {"assets.zip", "assets_l.zip"};
constexpr const char* kExtraArchive = "zip\\qzt_dlc.zip";

IFileMgr* g_bundleMgr = nullptr;
LoadExtraBanksFn g_loadExtraBanks = nullptr;
Gap::Core::igFileInstantiateFn g_engineReadFactory = nullptr;

void DefaultFatalReadError(const char* name)
{
    ReportError("FileFRead(): fatal read error on \"%s\"\n", name);
}
FatalReadErrorFn g_fatalReadError = &DefaultFatalReadError;

// A loose file object in the engine pool of the general game pool.
igFile* CreateLooseFile()
{
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias);
    if (!pool) return nullptr;
    igFile* file = Gap::Core::igStandardFile::instantiateFromPool(pool);
    if (file) file->addRef();
    return file;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\' || c == ':';
}

// The size of a loose file found by opening it; -1 when it does not open.
int64_t OpenedLooseFileSize(const char* name)
{
    igFile* file = CreateLooseFile();
    if (!file) return -1;
    int64_t size = -1;
    if (file->open(name, "rb") && file->seek(0, 2) == 0) size = file->tell();
    file->close();
    file->release();
    return size;
}

// The size of one candidate path of the standard file's open: its packed folder archive
// entry (when the archives may hold it), else the disk file (a regular file only); -1 when
// neither is there.
int64_t CandidateSize(const char* path, bool archives, Gap::Core::igDiskLook& look)
{
    SFolderArchiveEntry entry;
    if (archives && FolderArchiveLookup(path, entry))
    {
        int64_t size = FolderArchiveEntrySize(entry);
        if (size >= 0) return size;
    }
    // The path as spelled first; only when that misses, the spelling that differs in case
    // (which is not worth a second look when it comes out the same).
    igFileContext& context = igFileContext::get();
    // Most candidates lie below a folder that is not on the disk at all (the data comes in
    // archives): one look at the base folder answers for them.
    if (!context.mayExistOnDisk(path, &look)) return -1;
    char exact[igFileContext::kPathSize];
    char resolved[igFileContext::kPathSize];
    struct stat info;
    if (!context.mapToDisk(path, false, exact, sizeof(exact))) return -1;
    bool found = stat(exact, &info) == 0;
    if (!found)
    {
        if (!context.mapToDisk(path, true, resolved, sizeof(resolved)) || strcmp(resolved, exact) == 0)
            return -1;
        found = stat(resolved, &info) == 0;
    }
    return found && S_ISREG(info.st_mode) ? int64_t(info.st_size) : -1;
}

// The size of the loose file that the standard file's open would read, found from the
// archive directories and the disk without reading it: the same candidates in the same
// order. -1 when none is there.
int64_t LooseFileSize(const char* name)
{
    struct SLookup
    {
        int64_t m_size = -1;
        bool m_bArchives = false;
        Gap::Core::igDiskLook m_look;
    } lookup;
    // Every candidate ends in the name: when no archive holds a file of its extension (a
    // language variant that the data does not have), only the disk is looked at.
    lookup.m_bArchives = FolderArchivesServeOpens() && FolderArchivesMayHoldExtensionOf(name);
    igForEachOpenCandidate(
        name,
        [](const char* path, void* context)
        {
            auto* lookup = static_cast<SLookup*>(context);
            const int64_t found = CandidateSize(path, lookup->m_bArchives, lookup->m_look);
            if (found < 0) return false;
            lookup->m_size = found;
            return true;
        },
        &lookup);
    return lookup.m_size;
}
// The packed folder archive entry that the standard file's open of a loose name would
// read: its candidates in order, each answered by the archives or ruled out on the disk.
// kNone when no candidate can be there, kOther when one may be on the disk.
enum class ELooseEntry
{
    kArchived,
    kOther,
    kNone,
};
ELooseEntry FindLooseArchivedEntry(const char* name, SFolderArchiveEntry& entry)
{
    struct SLookup
    {
        SFolderArchiveEntry* m_pEntry;
        ELooseEntry m_result = ELooseEntry::kNone;
        Gap::Core::igDiskLook m_look;
    } lookup{&entry, ELooseEntry::kNone, {}};
    igForEachOpenCandidate(
        name,
        [](const char* path, void* context)
        {
            auto* lookup = static_cast<SLookup*>(context);
            if (FolderArchiveLookup(path, *lookup->m_pEntry))
                lookup->m_result = ELooseEntry::kArchived;
            else if (igFileContext::get().mayExistOnDisk(path, &lookup->m_look))
                lookup->m_result = ELooseEntry::kOther;
            return lookup->m_result != ELooseEntry::kNone;
        },
        &lookup);
    return lookup.m_result;
}
} // namespace

void SetFileBundleMgr(IFileMgr* bundleMgr)
{
    g_bundleMgr = bundleMgr;
}
void SetFatalReadErrorHook(FatalReadErrorFn hook)
{
    g_fatalReadError = hook ? hook : &DefaultFatalReadError;
}
void SetLoadExtraBanksHook(LoadExtraBanksFn hook)
{
    g_loadExtraBanks = hook;
}
void SetEngineReadFileFactory(Gap::Core::igFileInstantiateFn factory)
{
    g_engineReadFactory = factory;
}

bool SetFileBaseFolder(const char* folder)
{
    return igFileContext::get().setBaseFolder(folder);
}

bool IsSafeGamePath(const char* name)
{
    if (!name || name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':')) return false;
    // A ".." part needs two dots in a row: most names have one dot, before the extension,
    // and need no walk.
    const char* dot = strchr(name, '.');
    while (dot && dot[1] != '.')
        dot = strchr(dot + 1, '.');
    if (!dot) return true;
    for (const char* part = name; *part;)
    {
        const char* end = part;
        while (*end && !IsSeparator(*end))
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        part = *end ? end + 1 : end;
    }
    return true;
}

IFileMgr& GetFileMgr(bool direct)
{
    // The game pools are made first, so that they outlive the manager's blocks.
    GetMemory();
    static CFileMgr manager;
    if (manager.IsBundleOpen() && !direct && g_bundleMgr) return *g_bundleMgr;
    return manager;
}

bool FindArchivedFileEntry(const char* name, SFolderArchiveEntry& entry)
{
    return name && static_cast<CFileMgr&>(GetFileMgr(true)).FindArchivedEntry(name, entry);
}

// ---------------------------------------------------------------------------------
// Construction and the chain

CFileMgr::CFileMgr()
{
    uint8_t value = 0;
    CConfigSystem& config = GetConfigSystem();
    config.GetBool("FILE_OPTIONS", "UseZips", value, 0);
    config.GetBool("FILE_OPTIONS", "ZipsFirst", value, 0);
    config.GetBool("FILE_OPTIONS", "UseFBZips", value, 0);
    config.GetBool("FILE_OPTIONS", "TraceOpenRead", value, 0);
    m_bTraceOpenRead = value != 0;
    m_bUseZips = true;
    m_bZipsFirst = false;
    m_bUseFBZips = true;

    if (!Mount(kBundleArchive))
    {
        m_bUseZips = false;
        for (const char* name : kDefaultArchives)
            Mount(name);
    }
    if (m_bZipsFirst || !m_pChain) PushNode(nullptr);
    MountUpdateAndExtra();
    m_bEngineRead = false;
    m_bBundleOpen = false;
}

CFileMgr::~CFileMgr()
{
    Shutdown();
}

void CFileMgr::MountUpdateAndExtra()
{
    AddSearchPath("update");
    Mount(kExtraArchive);
}

bool CFileMgr::PushNode(SArchive* archive)
{
    auto* node =
        static_cast<SChainNode*>(PoolAllocZeroed(sizeof(SChainNode), kPoolPermanentAlias, "chain node"));
    if (!node) return false;
    node->m_pArchive = archive;
    node->m_pNext = m_pChain;
    m_pChain = node;
    return true;
}

bool CFileMgr::Mount(const char* path)
{
    ZipArchive* zip = ZipOpen(path);
    uint32_t entries = 0;
    uint32_t comment = 0;
    if (!zip || ZipGetGlobalInfo(zip, entries, comment) != kZipOk)
    {
        ZipClose(zip);
        return false;
    }
    // An archive whose directory does not read is damaged and stays unmounted.
    int32_t result = ZipReadDirectory(zip);
    if (result != kZipOk)
    {
        ReportError("CFileMgr: zip archive \"%s\" is damaged (%d)\n", path, result);
        ZipClose(zip);
        return false;
    }
    auto* archive = static_cast<SArchive*>(PoolAllocZeroed(sizeof(SArchive), kPoolPermanentAlias, "archive"));
    if (!archive || !PushNode(archive))
    {
        ReportError("CConcatLoader::ClearMalloc(): Failed to alloc %d bytes!\n", int(sizeof(SArchive)));
        PoolFree(archive, kPoolPermanentAlias);
        ZipClose(zip);
        return false;
    }
    strcpy_Safe(archive->m_szPath, path, sizeof(archive->m_szPath));
    archive->m_pZip = zip;
    archive->m_uEntries = entries;
    return true;
}

bool CFileMgr::IsMounted(const char* path)
{
    for (SChainNode* node = m_pChain; node; node = node->m_pNext)
        if (node->m_pArchive && PathsEqual(node->m_pArchive->m_szPath, path)) return true;
    return false;
}

bool CFileMgr::GetChainEntry(int32_t position, const char*& archive) const
{
    SChainNode* node = m_pChain;
    for (int32_t i = 0; node && i < position; ++i)
        node = node->m_pNext;
    if (!node || position < 0) return false;
    archive = node->m_pArchive ? node->m_pArchive->m_szPath : "";
    return true;
}

void CFileMgr::Shutdown()
{
    // Open handles would outlive the archives they read from.
    m_bEngineRead = false;
    for (int32_t i = 1; i < kHandleCount; ++i)
        CloseHandle(i);
    while (SChainNode* node = m_pChain)
    {
        m_pChain = node->m_pNext;
        if (SArchive* archive = node->m_pArchive)
        {
            ZipFreeDirectory(archive->m_pZip);
            ZipClose(archive->m_pZip);
            PoolFree(archive, kPoolPermanentAlias);
        }
        PoolFree(node, kPoolPermanentAlias);
    }
    m_pSavedOverride = nullptr;
    m_bOverrideSaved = false;
    ZipReleaseBuffers();
}

void CFileMgr::MountExtraArchive()
{
    if (m_bExtraMounted) return;
    AddSearchPath("qztdlc");
    // Construction may have mounted the same archive already: one node is enough.
    if (!IsMounted(kExtraArchive) && !Mount(kExtraArchive)) return;
    m_bExtraMounted = true;
    if (g_loadExtraBanks) g_loadExtraBanks();
}

void CFileMgr::AddSearchPath(const char* folder)
{
    if (!folder) return;
    char entry[256];
    if (FormatString(entry, ",%s:", folder) < 0) return;
    igFileContext& context = igFileContext::get();
    char path[igFileContext::kSearchPathSize];
    context.getSearchPath(path, sizeof(path));
    if (strstr(path, entry)) return;
    size_t length = strlen(path);
    if (length + strlen(entry) >= sizeof(path)) return;
    strcpy(path + length, entry);
    context.setSearchPath(path);
}

// ---------------------------------------------------------------------------------
// Handles

IFileMgr& CFileMgr::Loader()
{
    return m_bBundleOpen && g_bundleMgr ? *g_bundleMgr : *this;
}

int32_t CFileMgr::GetFreeHandle()
{
    for (int32_t i = 1; i < kHandleCount; ++i)
        if (!m_handles[i].m_pFile) return i;
    char list[4256];
    list[0] = 0;
    size_t length = 0;
    for (int32_t i = 1; i < kHandleCount; ++i)
    {
        int32_t n = FormatToStringBuffer(list + length, int32_t(sizeof(list) - length), "%d. %s\n", i,
                                         m_handles[i].m_szName);
        if (n < 0) break;
        length += size_t(n);
    }
    ReportError("GetFreeHandle(): All %d handles taken:\n%s", kHandleCount, list);
    return -1;
}

void CFileMgr::CloseHandle(int32_t handle)
{
    SHandle& record = m_handles[handle];
    if (!record.m_pFile) return;
    if (record.m_bArchiveEntry)
        ZipCloseEntry(static_cast<ZipArchive*>(record.m_pFile));
    else
    {
        igFile* file = static_cast<igFile*>(record.m_pFile);
        file->close();
        file->release();
    }
    record.m_pFile = nullptr;
    --m_iOpenHandles;
    record.m_szName[0] = 0;
    record.m_bArchiveEntry = false;
}

int32_t CFileMgr::FileOpen(const char* name, int32_t& handle)
{
    handle = 0;
    if (!name)
    {
        ReportError("FileFOpenRead(): psFilename == NULL!\n");
        return -1;
    }
    if (!IsSafeGamePath(name))
    {
        ReportError("FileFOpenRead(): refused the name \"%s\"\n", name);
        return -1;
    }
    int32_t slot = GetFreeHandle();
    if (slot < 0) return -1;
    SHandle& record = m_handles[slot];
    for (SChainNode* node = m_pChain; node; node = node->m_pNext)
    {
        if (SArchive* archive = node->m_pArchive)
        {
            if (ZipLocate(archive->m_pZip, name) != kZipOk) continue;
            // The entry of this archive is the one the game reads; when it cannot be
            // opened (another entry is open) the open fails rather than read another copy.
            int32_t result = ZipOpenEntry(archive->m_pZip);
            uint32_t size = archive->m_pZip->m_info.m_uUncompressedSize;
            if (result != kZipOk || size > uint32_t(INT32_MAX))
            {
                if (result == kZipOk) ZipCloseEntry(archive->m_pZip);
                ReportError("FileFOpenRead(): can't open \"%s\" in \"%s\" (%d)\n", name, archive->m_szPath,
                            int(result));
                return -1;
            }
            strcpy_Safe(record.m_szName, name, sizeof(record.m_szName));
            record.m_bArchiveEntry = true;
            record.m_pFile = archive->m_pZip;
            ++m_iOpenHandles;
            handle = slot;
            return int32_t(size);
        }
        igFile* file = CreateLooseFile();
        if (!file) continue;
        if (!file->open(name, "rb"))
        {
            file->release();
            continue;
        }
        strcpy_Safe(record.m_szName, name, sizeof(record.m_szName));
        record.m_bArchiveEntry = false;
        record.m_pFile = file;
        ++m_iOpenHandles;
        // The size is found on the handle's own file object.
        igFile* sized = FileForHandle(slot);
        int64_t position = sized ? sized->tell() : -1;
        int64_t size = -1;
        if (position >= 0 && sized->seek(0, 2) == 0) size = sized->tell();
        if (size < 0 || size > INT32_MAX || sized->seek(position, 0) != 0)
        {
            ReportError("FileFOpenRead(): can't find the size of \"%s\"\n", name);
            CloseHandle(slot);
            return -1;
        }
        handle = slot;
        return int32_t(size);
    }
    return -1;
}

igFile* CFileMgr::FileForHandle(int32_t handle)
{
    if (handle < 1 || handle >= kHandleCount)
    {
        ReportError("FileForHandle(): %d out of range (1..%d)!\n", int(handle), kHandleCount - 1);
        return nullptr;
    }
    const SHandle& record = m_handles[handle];
    if (record.m_bArchiveEntry)
    {
        ReportError("FileForHandle(): can't get FILE on ZIP file!\n");
        return nullptr;
    }
    if (!record.m_pFile)
    {
        ReportError("FileForHandle(): NULL FILE found for handle %d!\n", int(handle));
        return nullptr;
    }
    return static_cast<igFile*>(record.m_pFile);
}

int32_t CFileMgr::FatalReadError(int32_t handle)
{
    g_fatalReadError(m_handles[handle].m_szName);
    return -1;
}

int32_t CFileMgr::FileRead(void* buffer, int32_t count, int32_t handle)
{
    if (!m_bBundleOpen && m_bEngineRead) handle = m_iEngineReadHandle;
    if (handle < 1 || handle >= kHandleCount)
    {
        ReportError("FileFRead(): handle %d out of range (1..%d)!\n", int(handle), kHandleCount);
        return 0;
    }
    SHandle& record = m_handles[handle];
    if (!record.m_pFile || count < 1 || !buffer) return 0;
    if (record.m_bArchiveEntry)
    {
        int32_t read = ZipReadEntry(static_cast<ZipArchive*>(record.m_pFile), buffer, uint32_t(count));
        if (read == count) return count;
        if (read == 0) return 0;
        return FatalReadError(handle);
    }
    igFile* file = static_cast<igFile*>(record.m_pFile);
    uint8_t* cursor = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    int zeros = 0;
    while (done < count)
    {
        int64_t read = file->read(cursor + done, 1, size_t(count - done));
        if (read < 0)
        {
            ReportError("FileFRead(): -1 bytes iBytesRead!\n");
            break;
        }
        if (read == 0)
        {
            if (++zeros == 2) break;
            continue;
        }
        zeros = 0;
        done += int32_t(read);
    }
    if (done == count || done == 0) return done;
    return FatalReadError(handle);
}

void CFileMgr::FileClose(int32_t handle)
{
    if (m_bEngineRead || handle < 1 || handle >= kHandleCount || !m_handles[handle].m_pFile) return;
    CloseHandle(handle);
    m_bBundleOpen = false;
}

// ---------------------------------------------------------------------------------
// Whole files

void* CFileMgr::Alloc(uint32_t size)
{
    return MemAllocZeroed(size);
}

void CFileMgr::FileFree(void* buffer)
{
    if (!buffer)
    {
        ReportError("FileFree( NULL )!\n");
        return;
    }
    MemFree(buffer);
}

int32_t CFileMgr::FileLoad(const char* name, void* destination, int32_t capacity)
{
    if (!name)
    {
        ReportError("FileLoad(): NULL filename passed!\n");
        return -1;
    }
    if (!destination)
    {
        ReportError("FileLoad(): NULL dest buffer passed!\n");
        return -1;
    }
    if (!name[0]) return -1;
    // A packed archive entry expands straight into the destination; anything else, and
    // an entry that does not read, goes through an open.
    SFolderArchiveEntry entry;
    if (FindArchivedEntry(name, entry))
    {
        const int64_t size = FolderArchiveEntrySize(entry);
        if (size >= 0 && size <= capacity && FolderArchiveReadInto(entry, destination, uint32_t(size)))
        {
            OnFileLoaded(name, int32_t(size));
            return int32_t(size);
        }
    }
    IFileMgr& loader = Loader();
    int32_t handle = 0;
    int32_t size = loader.FileOpen(name, handle);
    if (size < 0) return -1;
    if (size > capacity)
    {
        ReportError("FileLoad(): \"%s\" has %d bytes, more than the buffer's %d!\n", name, int(size),
                    int(capacity));
        loader.FileClose(handle);
        return -1;
    }
    int32_t read = size > 0 ? loader.FileRead(destination, size, handle) : 0;
    OnFileLoaded(name, read);
    loader.FileClose(handle);
    return read == size ? size : -1;
}

int32_t CFileMgr::FileLoadMalloc(const char* name, void** buffer)
{
    if (buffer) *buffer = nullptr;
    if (!name)
    {
        ReportError("FileLoadMalloc(): NULL filename passed!\n");
        return -1;
    }
    if (!name[0]) return -1;
    // A packed archive entry expands straight into the new buffer; anything else, and an
    // entry that does not read, goes through an open. The buffer is not cleared first:
    // the entry fills all of it but the terminator, and an entry that does not read gives
    // the buffer back.
    SFolderArchiveEntry entry;
    if (buffer && FindArchivedEntry(name, entry))
    {
        const int64_t size = FolderArchiveEntrySize(entry);
        Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias);
        // A finished read-ahead becomes the pool's block as it is.
        if (uint8_t* ahead = size >= 0 && size < INT32_MAX ? FolderArchiveAdoptReadAhead(entry, pool, uint32_t(size))
                                                           : nullptr)
        {
            *buffer = ahead;
            return int32_t(size);
        }
        auto* data = size >= 0 && pool ? static_cast<uint8_t*>(pool->allocate(size_t(size) + 1)) : nullptr;
        if (data && FolderArchiveReadInto(entry, data, uint32_t(size)))
        {
            data[size] = 0;
            *buffer = data;
            return int32_t(size);
        }
        if (data) MemFree(data);
    }
    IFileMgr& loader = Loader();
    int32_t handle = 0;
    int32_t size = loader.FileOpen(name, handle);
    if (size < 0) return -1;
    if (!buffer)
    {
        loader.FileClose(handle);
        return size;
    }
    if (size > kMaxDataFileSize)
    {
        ReportError("FileLoadMalloc(): \"%s\" has %d bytes, more than a data file may have (%d)\n", name,
                    int(size), int(kMaxDataFileSize));
        loader.FileClose(handle);
        return -1;
    }
    auto* data = static_cast<uint8_t*>(MemAllocZeroed(uint32_t(size) + 1));
    if (!data)
    {
        ReportError("FileLoadMalloc(): Failed malloc of %d bytes for file \"%s\"!\n", int(size + 1u), name);
        loader.FileClose(handle);
        return -1;
    }
    int32_t read = size > 0 ? loader.FileRead(data, size, handle) : 0;
    loader.FileClose(handle);
    if (read != size)
    {
        MemFree(data);
        return -1;
    }
    data[size] = 0;
    *buffer = data;
    return size;
}

int32_t CFileMgr::SizeInChain(const char* name)
{
    // Another open hook serves what this walk cannot see: ask by opening.
    const bool probe = FolderArchivesServeOpens() || !igFileContext::get().getOpenHook();
    for (SChainNode* node = m_pChain; node; node = node->m_pNext)
    {
        if (SArchive* archive = node->m_pArchive)
        {
            if (ZipLocate(archive->m_pZip, name) != kZipOk) continue;
            uint32_t size = archive->m_pZip->m_info.m_uUncompressedSize;
            return size > uint32_t(INT32_MAX) ? -1 : int32_t(size);
        }
        int64_t size = probe ? LooseFileSize(name) : OpenedLooseFileSize(name);
        if (size > INT32_MAX) return -1;
        if (size >= 0) return int32_t(size);
    }
    return -1;
}

bool CFileMgr::FindArchivedEntry(const char* name, SFolderArchiveEntry& entry)
{
    // During an engine read reads go to its handle, and a bundle's manager serves the
    // loads; the open reports an unsafe name or a full handle table itself.
    if (m_bEngineRead || &Loader() != this || !FolderArchivesServeOpens() || !IsSafeGamePath(name))
        return false;
    if (m_iOpenHandles >= kHandleCount - 1) return false; // no free handle
    for (SChainNode* node = m_pChain; node; node = node->m_pNext)
    {
        if (SArchive* archive = node->m_pArchive)
        {
            if (ZipLocate(archive->m_pZip, name) == kZipOk) return false;
            continue;
        }
        // A name with a folder, or an absolute one, is the walk's first candidate as it is:
        // when the archives hold it the walk would end there.
        if (strpbrk(name, "/\\:") && FolderArchiveLookup(name, entry)) return true;
        switch (FindLooseArchivedEntry(name, entry))
        {
        case ELooseEntry::kArchived:
            return true;
        case ELooseEntry::kOther:
            return false;
        case ELooseEntry::kNone:
            break;
        }
    }
    return false;
}

int32_t CFileMgr::FileSize(const char* name)
{
    // Sizes come from the archive directories and the disk, so nothing is read or
    // expanded; a bundle's entries are sized by the bundle's manager.
    if (!name || !name[0] || (m_bBundleOpen && g_bundleMgr)) return FileLoadMalloc(name, nullptr);
    if (!IsSafeGamePath(name))
    {
        ReportError("FileFOpenRead(): refused the name \"%s\"\n", name);
        return -1;
    }
    return SizeInChain(name);
}

bool CFileMgr::FileExists(const char* name)
{
    if (!name || !name[0] || !IsSafeGamePath(name)) return false;
    return SizeInChain(name) >= 0;
}

bool CFileMgr::Save(const char* name, const void* buffer, int32_t size)
{
    if (!name || !IsSafeGamePath(name) || size < 0 || (size > 0 && !buffer))
    {
        ReportError("FileMgr::Save open failure %s\n", name ? name : "(null)");
        return false;
    }
    char temporary[kNameSize + 8];
    if (FormatString(temporary, "%s.tmp", name) < 0)
    {
        ReportError("FileMgr::Save open failure %s\n", name);
        return false;
    }
    igFile* file = CreateLooseFile();
    if (!file || !file->open(temporary, "wb"))
    {
        ReportError("FileMgr::Save open failure %s\n", name);
        if (file) file->release();
        return false;
    }
    bool written = size == 0 || file->write(buffer, size_t(size), 1) == 1;
    if (!written) ReportError("FileMgr::Save write failure %s\n", name);
    bool flushed = written && file->flush() == 0;
    bool closed = file->close() == 0;
    file->release();
    igFileContext& context = igFileContext::get();
    if (!written || !flushed || !closed || !context.renameFile(temporary, name))
    {
        if (written) ReportError("FileMgr::Save write failure %s\n", name);
        context.removeFile(temporary);
        return false;
    }
    return true;
}

bool CFileMgr::PathsEqual(const char* a, const char* b)
{
    if (!a || !b) return a == b;
    for (;; ++a, ++b)
    {
        char ca = IsSeparator(*a) ? '/' : (*a >= 'a' && *a <= 'z' ? char(*a - 'a' + 'A') : *a);
        char cb = IsSeparator(*b) ? '/' : (*b >= 'a' && *b <= 'z' ? char(*b - 'a' + 'A') : *b);
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// ---------------------------------------------------------------------------------
// Bundles and engine reads

bool CFileMgr::OpenBundle(const char* name)
{
    if (!m_bUseZips) return false;
    int32_t handle = 0;
    int32_t size = FileOpen(name, handle);
    if (size == -1 || size == -2) return false;
    m_bBundleOpen = true;
    Loader().SetBundleStream(handle, size);
    return true;
}

bool CFileMgr::BeginEngineRead(const char* name)
{
    // A packed archive entry, which the engine's own open then reads, is read here as the
    // manager's open would read it and kept for that open, so that it is expanded once. An
    // entry that does not read goes through the open, which fails as it did; one that the
    // read-ahead reads again for the engine's open is left to it.
    SFolderArchiveEntry entry;
    void* data = nullptr;
    uint32_t size = 0;
    if (!m_bBundleOpen && FindArchivedEntry(name, entry) && FolderArchiveRead(entry, &data, &size))
    {
        if (IsArchiveReadAheadPending(entry))
            Gap::Core::igFileFreeBuffer(data);
        else
            KeepArchiveRead(entry, data, size);
        m_iEngineReadSize = int32_t(size);
        return true;
    }
    IFileMgr& loader = Loader();
    m_iEngineReadSize = loader.FileOpen(name, m_iEngineReadHandle);
    if (m_iEngineReadSize < 0) return false;
    if (!m_bBundleOpen && !m_handles[m_iEngineReadHandle].m_bArchiveEntry)
    {
        // The engine's own file layer reaches loose files and the folder archives.
        loader.FileClose(m_iEngineReadHandle);
        return true;
    }
    m_bEngineRead = true;
    if (!m_bOverrideSaved)
    {
        igFileContext& context = igFileContext::get();
        m_pSavedOverride = context.getInstantiateOverride();
        m_bOverrideSaved = true;
        if (g_engineReadFactory) context.setInstantiateOverride(g_engineReadFactory);
    }
    return true;
}

void CFileMgr::EndEngineRead()
{
    DropKeptArchiveRead();
    if (!m_bEngineRead) return;
    if (m_bOverrideSaved)
    {
        igFileContext::get().setInstantiateOverride(m_pSavedOverride);
        m_pSavedOverride = nullptr;
        m_bOverrideSaved = false;
    }
    m_bEngineRead = false;
    Loader().FileClose(m_iEngineReadHandle);
}
