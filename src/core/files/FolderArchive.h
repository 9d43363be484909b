// Packed per-folder data archives: one "<folder>.bin" file per top-level data folder,
// whose directory is read once at start-up and whose entries the engine's standard file
// open serves from memory before it tries the disk. The writer used by the packing tool
// sits beside the reader so that both follow one description of the format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Gap::Core
{
class igMemoryPool;
}

namespace FolderArchiveFormat
{
constexpr uint32_t kMagic = 0xB19ACA6E;
constexpr uint16_t kVersion = 1;
constexpr uint16_t kFlagCompressed = 0x0001; // every block is a zlib stream
constexpr uint16_t kFlagScrambled = 0x0010;  // every block is scrambled
constexpr uint32_t kHeaderSize = 28;
constexpr uint32_t kEntrySize = 40;
constexpr int32_t kFolderCount = 19;
constexpr int32_t kPathSize = 260;
constexpr uint32_t kChunkSize = 32768;

// The top-level folders that may have an archive, in archive-record order.
extern const char* const kFolders[kFolderCount];
// The index of a folder name (case-insensitive, counted characters), or -1.
int32_t FindFolder(const char* name, int32_t length);
} // namespace FolderArchiveFormat

// Scrambling of archive blocks: each whole little-endian 32-bit word of a block is
// combined by exclusive-or with the next output of a generator seeded from the block's
// stored size; trailing bytes stay as they are. Scrambling only hides data from casual
// reading: it is not protection, and anyone with this file can undo it.
class CArchiveScrambler
{
  public:
    explicit CArchiveScrambler(uint32_t storedSize);
    // Applies (or undoes: the operation is its own inverse) the next count / 4 words. A
    // block read in chunks gives the same result when every chunk but the last holds a
    // whole number of words.
    void Apply(uint8_t* bytes, uint32_t count);

  private:
    uint32_t m_uState;
};

enum EFolderArchiveOpen
{
    kFolderArchiveOk = 0,
    kFolderArchiveMissing = 1, // no such file
    kFolderArchiveDamaged = 2, // the header or the directory is not sound
    kFolderArchiveNoMemory = 3,
    kFolderArchiveNotRegular = 4, // a FIFO, device or folder: never opened for reading
};

// One archive file: its header, its expanded directory, and entry reads. Every offset
// and size from the file is checked before use; an entry that does not check out or does
// not expand to exactly its size does not read.
class CFolderArchive
{
  public:
    CFolderArchive() = default;
    ~CFolderArchive() { Close(); }
    CFolderArchive(const CFolderArchive&) = delete;
    CFolderArchive& operator=(const CFolderArchive&) = delete;

    // Opens a file by its disk path and reads its directory. The file stays open while the
    // archive is loaded, so that entry reads need no open of their own.
    EFolderArchiveOpen Open(const char* diskPath);
    void Close();
    bool IsLoaded() const { return m_bLoaded; }

    // The entries whose stored bytes lie past the end of the file (a file cut short).
    int32_t CountEntriesPastEnd() const;
    int32_t GetEntryCount() const { return m_bLoaded ? m_iEntryCount : 0; }
    // The entry's name, or null when its name offset lies outside the name block.
    const char* GetEntryName(int32_t index) const;
    // The first entry whose name equals the text ignoring case, or -1.
    int32_t FindEntry(const char* name) const;
    // The same for a name whose length (up to its terminating 0) is known.
    int32_t FindEntry(const char* name, size_t length) const;
    // The size that the entry expands to, or -1 when it exceeds the file size range.
    int64_t GetEntrySize(int32_t index) const;
    // Bytes of scratch space that ReadEntry needs for the largest entry.
    uint32_t GetScratchSize() const;
    // One bit for each kind of extension (the text after the last '.' of the last name
    // component, in any case) that an entry's name has; all bits when that is not known.
    uint64_t GetExtensionBits() const { return m_uExtensionBits; }

    // Reads and expands an entry into a buffer from Gap::Core::igFileAllocBuffer (the
    // caller frees it with igFileFreeBuffer), a 0 after its bytes. The scratch holds stored
    // data of compressed archives. False, with nothing allocated, on any failure.
    bool ReadEntry(int32_t index, uint8_t* scratch, uint32_t scratchSize, void** data, uint32_t* size) const;
    // The same read into the caller's buffer of capacity bytes, which must hold the entry's
    // size; false on any failure (what the buffer then holds is unspecified).
    bool ReadEntryInto(int32_t index, uint8_t* scratch, uint32_t scratchSize, uint8_t* out,
                       uint32_t capacity) const;

  private:
    struct SHeader
    {
        uint16_t m_uFlags;
        int32_t m_iEntryCount;
        int32_t m_iTableStored;
        int32_t m_iNamesExpanded;
        int32_t m_iNamesStored;
        int32_t m_iLargestStored;
    };
    bool ReadBlock(int fd, uint64_t offset, uint32_t stored, uint8_t* out, uint32_t expanded) const;
    // The entry's expanded size when its directory record is sound for a read with this
    // scratch (its stored bytes inside the data region, its sizes consistent); -1 if not.
    int64_t ReadableSize(int32_t index, uint32_t scratchSize, uint64_t* offset, uint32_t* stored) const;
    // Builds the name index; without the memory for it, FindEntry scans the directory.
    void BuildIndex();
    const uint8_t* Entry(int32_t index) const
    {
        return m_pTable + uint64_t(index) * FolderArchiveFormat::kEntrySize;
    }

    SHeader m_header = {};
    int m_iFd = -1; // the archive file, open while loaded
    int32_t m_iEntryCount = 0;
    uint8_t* m_pTable = nullptr;
    char* m_pNames = nullptr; // expanded names and one terminating 0 after them
    // Entry indices by the hash of their names ignoring case (-1: empty), a power of two
    // long; each name's first entry only.
    int32_t* m_pIndex = nullptr;
    uint32_t m_uIndexMask = 0;
    uint64_t m_uExtensionBits = ~uint64_t(0);
    bool m_bLoaded = false;
    uint64_t m_uDataStart = 0;
    uint64_t m_uDataSize = 0;
};

// The archives of the game's folders, under the engine's base folder. Mounting installs
// the lookup in the engine's standard file open; a missing or damaged archive leaves its
// folder to the loose files.
void MountFolderArchives(const char* baseFolder);
void UnmountFolderArchives();
// How the folder's archive fared at the last mount.
EFolderArchiveOpen GetFolderArchiveState(int32_t folder);
const CFolderArchive* GetFolderArchive(int32_t folder);

// Where a game path lies in the mounted archives.
struct SFolderArchiveEntry
{
    int32_t m_iFolder;
    int32_t m_iEntry;
};
// Resolves a path (with '\' or '/', an optional leading "./" or the base folder's
// absolute prefix) to an archived entry; false when the path is not archived.
bool FolderArchiveLookup(const char* path, SFolderArchiveEntry& out);
// The bit of an extension (the text after the '.'), and that of a name's extension (0 when
// its last component has no '.'): names that strcasecmp finds equal have equal bits. Inline,
// as the lookups of every file use them.
inline uint64_t FolderArchiveExtensionBit(const char* extension, size_t length)
{
    uint32_t h = 5381;
    for (size_t i = 0; i < length; ++i)
        h = (h * 33) ^ uint8_t(extension[i] | 0x20);
    return uint64_t(1) << (h & 63);
}
inline uint64_t FolderArchiveNameExtensionBit(const char* name, size_t length)
{
    for (size_t at = length; at > 0; --at)
    {
        const char c = name[at - 1];
        if (c == '.') return FolderArchiveExtensionBit(name + at, length - at);
        if (c == '/' || c == '\\') break;
    }
    return 0;
}
// The extension bits of every loaded archive, which mounting sets and unmounting clears.
extern uint64_t g_uFolderArchiveExtensionBits;
// False when no mounted archive holds an entry with the extension of the name (the text
// after the last '.' of its last component, in any case), so that no path that ends in the
// name is archived: a name of a kind that the archives never hold (a language variant) is
// then looked for on the disk alone. True whenever that cannot be told (no extension).
inline bool FolderArchivesMayHoldExtensionOf(const char* name)
{
    const uint64_t bit = name ? FolderArchiveNameExtensionBit(name, strlen(name)) : 0;
    return bit == 0 || (g_uFolderArchiveExtensionBits & bit) != 0;
}
// Expands the entry; entry reads of all threads are serialized. False on any failure.
bool FolderArchiveRead(const SFolderArchiveEntry& entry, void** data, uint32_t* size);
// Keeps an entry's expanded bytes (a buffer of Gap::Core::igFileAllocBuffer, which the
// archives now own) for the next FolderArchiveRead of the same entry, which takes them in
// place of reading the entry again: for a read that a caller knows is followed at once by
// another of the same file. One is kept at a time: keeping another, DropKeptArchiveRead
// or unmounting frees the one not taken.
void KeepArchiveRead(const SFolderArchiveEntry& entry, void* data, uint32_t size);
void DropKeptArchiveRead();
// Expands the entry into the caller's buffer (at least the entry's size); the checks of
// FolderArchiveRead. False on any failure, the buffer's content then unspecified.
bool FolderArchiveReadInto(const SFolderArchiveEntry& entry, void* out, uint32_t capacity);
// A finished read-ahead of the entry of the given size, its bytes followed by a 0, taken
// into the pool as one of its blocks where the worker read it, instead of copied; null
// when there is none or the pool would not give a block of that size (read the entry as
// usual then). What the worker prepared from a block taken in place goes to the thread's
// CReadAheadPreparedScope (ArchiveReadAhead.h), or is released without one.
uint8_t* FolderArchiveAdoptReadAhead(const SFolderArchiveEntry& entry, Gap::Core::igMemoryPool* pool,
                                     uint32_t size);
// The size that the entry expands to, from the directory alone; -1 when it has none.
int64_t FolderArchiveEntrySize(const SFolderArchiveEntry& entry);
// True while the engine's open hook is the archives' lookup (and not another one that a
// test or a tool installed in its place).
bool FolderArchivesServeOpens();

// One input of the writer: the entry's name below its folder ('/' between components).
struct SFolderArchiveInput
{
    const char* m_pName;
    const uint8_t* m_pData;
    uint32_t m_uSize;
};
// Builds a whole archive in memory with the flags of FolderArchiveFormat; false when a
// block cannot be compressed or a size leaves the format's range.
bool BuildFolderArchive(const SFolderArchiveInput* inputs, int32_t count, uint16_t flags,
                        std::vector<uint8_t>& out);
