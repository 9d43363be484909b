// Reading packed folder archives: the format's folder table and scrambler, the checked
// reading of one archive's directory and entries, and the mounted set behind the engine's
// standard file open.
#include "core/files/FolderArchive.h"

#include <bit>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/Memory.h"
#include "core/Report.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/Text.h"
#include "os/Os.h"
#include "gap/File.h"

namespace FolderArchiveFormat
{
// A folder's place in this table is its number everywhere: its bit in the letter masks, its slot
// among the mounted archives and states, and m_iFolder of an entry. The name also gives the
// archive's file name, so "maps" is number 8 and is read from maps.bin.
constexpr const char* const kFolders[kFolderCount] = {
    "actors", "automaps",  "conversations", "data",        "dialogs",  "effects", "eula",
    "hud",    "maps",      "models",        "motionpaths", "packages", "scripts", "shaders",
    "skybox", "subtitles", "textures",      "ui",          "zip",
};

namespace
{
constexpr int32_t ConstLength(const char* text)
{
    int32_t length = 0;
    while (text[length])
        ++length;
    return length;
}
// The folders by first letter, with their lengths, built at compile time: a name is
// compared only with the folders of its first letter and its length.
struct SFolderIndex
{
    // Bit i is set in the slot of the letter that kFolders[i] starts with. The slot of 's' holds
    // bits 12 to 15 (scripts, shaders, skybox, subtitles), which is 0xF000.
    uint32_t m_auByLetter[26] = {};
    int32_t m_aiLength[kFolderCount] = {};
};
constexpr SFolderIndex MakeFolderIndex()
{
    SFolderIndex index;
    for (int32_t i = 0; i < kFolderCount; ++i)
    {
        const char letter = kFolders[i][0];
        if (letter >= 'a' && letter <= 'z') index.m_auByLetter[letter - 'a'] |= 1u << i;
        index.m_aiLength[i] = ConstLength(kFolders[i]);
    }
    return index;
}
// FindFolder compares with the case bit forced on, which suits letters only: a '_' in a folder's
// name would never match, because '_' | 0x20 is 0x7F.
constexpr bool FoldersAreLowerCase()
{
    for (const char* folder : kFolders)
        for (const char* c = folder; *c; ++c)
            if (*c < 'a' || *c > 'z') return false;
    return true;
}
constexpr SFolderIndex kFolderIndex = MakeFolderIndex();
static_assert(kFolderCount <= 32, "one bit per folder");
static_assert(FoldersAreLowerCase(), "FindFolder folds the case of letters only");
} // namespace

// The name needs no terminator; length covers the first path component alone. For "Maps" with
// length 4 the slot of 'm' gives maps, models and motionpaths, and only maps has four letters, so
// the result is 8. The result is -1 when no folder matches.
int32_t FindFolder(const char* name, int32_t length)
{
    if (!name || length < 1) return -1;
    const char first = char(name[0] >= 'A' && name[0] <= 'Z' ? name[0] + 32 : name[0]);
    if (first < 'a' || first > 'z') return -1;
    // mask &= mask - 1 clears the lowest set bit, so the candidates are visited in table order
    // until none is left.
    for (uint32_t mask = kFolderIndex.m_auByLetter[first - 'a']; mask; mask &= mask - 1)
    {
        const int32_t i = std::countr_zero(mask);
        if (kFolderIndex.m_aiLength[i] != length) continue;
        // The folders' names are lower-case letters: a byte matches one in either case
        // when it equals the letter with the case bit set.
        const char* folder = kFolders[i];
        // Starts at 1 because the choice of the letter's slot has already matched the first
        // character.
        int32_t at = 1;
        while (at < length && char(name[at] | 0x20) == folder[at])
            ++at;
        if (at == length) return i;
    }
    return -1;
}
} // namespace FolderArchiveFormat

using namespace FolderArchiveFormat;

namespace
{
// The scrambling constants, chosen once for this game and used by the reader and the
// packing tool alike. The generator is x = x * kMultiplier + kAddend modulo 2^32, seeded
// with storedSize * kSeedMultiplier + kSeedAddend. Scrambling hides data from casual
// reading; it is not protection.
constexpr uint32_t kSeedMultiplier = 0x2545F491u;
constexpr uint32_t kSeedAddend = 0x6C078965u;
// The multiplier leaves 1 when divided by 4 and the addend is odd, so the generator passes through
// all 2^32 states before it repeats.
constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kAddend = 1013904223u;

// Deflate expands at most about 1032 to 1; a block claiming more is damaged.
constexpr uint64_t kMaxInflateRatio = 1032;
// The fixed 64 bytes leave room for tiny blocks. Ten stored bytes may claim up to 10 * 1032 + 64 =
// 10384 bytes. The 64-bit arithmetic cannot overflow for a 32-bit stored size.
constexpr uint64_t ExpansionLimit(uint64_t stored)
{
    return stored * kMaxInflateRatio + 64;
}

// The format is little-endian. Putting the values together byte by byte gives the same result on
// any host and at any alignment.
uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Read64(const uint8_t* p)
{
    return uint64_t(Read32(p)) | uint64_t(Read32(p + 4)) << 32;
}
void Write16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void Write64(uint8_t* p, uint64_t v)
{
    Write32(p, uint32_t(v));
    Write32(p + 4, uint32_t(v >> 32));
}

// Reads exactly count bytes at the offset; false on an error or a short file.
bool ReadAt(int fd, uint64_t offset, void* out, uint32_t count)
{
    // pread may deliver fewer bytes than asked, so the read goes on from where it stopped. A
    // result of 0 means the file ended before count bytes were read.
    uint8_t* cursor = static_cast<uint8_t*>(out);
    while (count > 0)
    {
        ssize_t done = pread(fd, cursor, count, off_t(offset));
        if (done <= 0) return false;
        cursor += done;
        offset += uint64_t(done);
        count -= uint32_t(done);
    }
    return true;
}

// Inflates one whole zlib stream, which must end exactly at the end of the input and
// of the output.
// The inflate state is kept per thread and reset between entries: made afresh for each
// entry, its state block would land on new heap pages while a load keeps what it reads.
class CKeptInflater
{
  public:
    ~CKeptInflater()
    {
        if (m_bReady) inflateEnd(&m_stream);
    }
    // The state ready for a new stream; null when zlib cannot make one.
    z_stream* Begin()
    {
        // A reset keeps the memory zlib has already allocated. Only when it fails is the old state
        // ended and a new one made.
        if (m_bReady && inflateReset(&m_stream) == Z_OK) return &m_stream;
        if (m_bReady) inflateEnd(&m_stream);
        m_stream = {};
        m_bReady = inflateInit(&m_stream) == Z_OK;
        return m_bReady ? &m_stream : nullptr;
    }

  private:
    // zlib's state points back at its z_stream, so the object must stay at one address once Begin
    // has run; do not copy or move it.
    z_stream m_stream = {};
    bool m_bReady = false;
};

bool InflateExactly(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize)
{
    // One inflater per thread lets several threads inflate at once without a lock. Its destructor
    // frees the state when the thread ends.
    static thread_local CKeptInflater inflater;
    z_stream* stream = inflater.Begin();
    if (!stream) return false;
    // The cast only satisfies zlib's non-const field; inflate does not write to its input.
    stream->next_in = const_cast<uint8_t*>(in);
    stream->avail_in = inSize;
    stream->next_out = out;
    stream->avail_out = outSize;
    const int result = inflate(stream, Z_FINISH);
    // All three tests are needed: the stream must have ended, it must have produced exactly the
    // size the directory gives, and no stored bytes may be left behind it.
    return result == Z_STREAM_END && stream->total_out == outSize && stream->avail_in == 0;
}
} // namespace

// The seed comes from the size of the whole stored block. Reader and writer must both pass that
// size, even when the block is then processed in chunks.
CArchiveScrambler::CArchiveScrambler(uint32_t storedSize)
    : m_uState(storedSize * kSeedMultiplier + kSeedAddend)
{
}

// The same call scrambles and unscrambles, since it is an XOR with the generator's output. Only
// whole words change: of 10 bytes, the last 2 stay as they are. The state carries over to the next
// call, so a block may be handled in pieces as long as every piece but the last is a multiple of
// four bytes.
void CArchiveScrambler::Apply(uint8_t* bytes, uint32_t count)
{
    // The state is kept in a local: the bytes may alias the member, which would otherwise
    // be stored and loaded again for every word.
    uint32_t state = m_uState;
    for (uint32_t i = 0; i + 4 <= count; i += 4)
    {
        state = state * kMultiplier + kAddend;
        if constexpr (std::endian::native == std::endian::little)
        {
            // memcpy is used because the buffer may be unaligned and is not an array of uint32_t.
            uint32_t word;
            memcpy(&word, bytes + i, 4);
            word ^= state;
            memcpy(bytes + i, &word, 4);
        }
        else
            Write32(bytes + i, Read32(bytes + i) ^ state);
    }
    m_uState = state;
}

// ---------------------------------------------------------------------------------
// One archive

bool CFolderArchive::ReadBlock(int fd, uint64_t offset, uint32_t stored, uint8_t* out,
                               uint32_t expanded) const
{
    // Open reads the table and the names through here, before any scratch buffer exists:
    // MountFolderArchives sizes that buffer only after the archives are opened. Hence the small
    // chunk on the stack.
    bool scrambled = (m_header.m_uFlags & kFlagScrambled) != 0;
    if (!(m_header.m_uFlags & kFlagCompressed))
    {
        // Without compression the two sizes must agree, and the bytes are read and unscrambled
        // directly in the destination.
        if (stored != expanded || !ReadAt(fd, offset, out, expanded)) return false;
        if (scrambled) CArchiveScrambler(stored).Apply(out, expanded);
        return true;
    }
    if (uint64_t(expanded) > ExpansionLimit(stored)) return false;
    uint8_t chunk[kChunkSize];
    // One scrambler serves all chunks and is seeded with the whole block's size. A new one for
    // each chunk would restart the sequence and spoil everything after the first chunk.
    CArchiveScrambler scrambler(stored);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_out = out;
    stream.avail_out = expanded;
    int result = Z_OK;
    uint32_t left = stored;
    while (left > 0 && result == Z_OK)
    {
        uint32_t count = left < kChunkSize ? left : kChunkSize;
        if (!ReadAt(fd, offset, chunk, count)) break;
        if (scrambled) scrambler.Apply(chunk, count);
        offset += count;
        left -= count;
        stream.next_in = chunk;
        stream.avail_in = count;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END && (left > 0 || stream.avail_in > 0))
            result = Z_DATA_ERROR; // bytes after the end of the stream
    }
    // A stream cut short never reaches Z_STREAM_END, and one that ends early fails the size test,
    // so a partly filled table is never accepted.
    bool ok = result == Z_STREAM_END && stream.total_out == expanded;
    inflateEnd(&stream);
    return ok;
}

// Checks the header, then reads the table and the names, and fills in the members that mark the
// archive as open only after both succeed. Any other result leaves the object closed. An archive
// that was open before is closed first, even if the new one fails.
EFolderArchiveOpen CFolderArchive::Open(const char* diskPath)
{
    Close();
    if (!diskPath) return kFolderArchiveMissing;
    // A regular file only, opened without blocking: a FIFO in an archive's place would
    // stall the start-up in its open.
    int64_t diskSize = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    int fd = os::OpenUserFile(diskPath, diskSize, opened);
    if (fd < 0)
        return opened == os::EUserFile::kNotRegular ? kFolderArchiveNotRegular
               : opened == os::EUserFile::kMissing  ? kFolderArchiveMissing
                                                    : kFolderArchiveDamaged;
    uint8_t header[kHeaderSize];
    EFolderArchiveOpen result = kFolderArchiveDamaged;
    if (uint64_t(diskSize) >= kHeaderSize && ReadAt(fd, 0, header, kHeaderSize) && Read32(header) == kMagic &&
        Read16(header + 4) == kVersion)
    {
        uint64_t fileSize = uint64_t(diskSize);
        // The header's fields are read at fixed offsets that BuildFolderArchive writes in the same
        // places. Counts and sizes become signed here, so a value of 2^31 or more turns negative
        // and is refused by the checks below.
        m_header.m_uFlags = Read16(header + 6);
        m_header.m_iEntryCount = int32_t(Read32(header + 8));
        m_header.m_iTableStored = int32_t(Read32(header + 12));
        m_header.m_iNamesExpanded = int32_t(Read32(header + 16));
        m_header.m_iNamesStored = int32_t(Read32(header + 20));
        m_header.m_iLargestStored = int32_t(Read32(header + 24));
        const SHeader& h = m_header;
        uint64_t tableSize = uint64_t(uint32_t(h.m_iEntryCount)) * kEntrySize;
        // Unknown flag bits are refused, since data stored in an unknown way could not be read.
        // The terms of the last sum are known to be non-negative by then and are added in 64 bits,
        // so the sum cannot wrap past the file size.
        bool sound = (h.m_uFlags & ~(kFlagCompressed | kFlagScrambled)) == 0 && h.m_iEntryCount >= 0 &&
                     h.m_iTableStored >= 0 && h.m_iNamesExpanded >= 0 && h.m_iNamesStored >= 0 &&
                     h.m_iLargestStored >= 0 && tableSize <= 0x7FFFFFFF &&
                     kHeaderSize + uint64_t(h.m_iTableStored) + uint64_t(h.m_iNamesStored) <= fileSize;
        if (sound)
        {
            m_pTable = tableSize ? static_cast<uint8_t*>(PoolAllocAlignedZeroed(
                                       uint32_t(tableSize), 8, kPoolPermanentAlias, "archive"))
                                 : nullptr;
            // The extra byte holds a final 0, so that a name at the very end of the block is
            // terminated even if the file leaves its terminator out.
            m_pNames = static_cast<char*>(
                PoolAllocZeroed(uint32_t(h.m_iNamesExpanded) + 1, kPoolPermanentAlias, "archive names"));
            if ((tableSize && !m_pTable) || !m_pNames)
                result = kFolderArchiveNoMemory;
            else if (ReadBlock(fd, kHeaderSize, uint32_t(h.m_iTableStored), m_pTable, uint32_t(tableSize)) &&
                     ReadBlock(fd, kHeaderSize + uint64_t(h.m_iTableStored), uint32_t(h.m_iNamesStored),
                               reinterpret_cast<uint8_t*>(m_pNames), uint32_t(h.m_iNamesExpanded)))
            {
                m_pNames[h.m_iNamesExpanded] = 0;
                m_iEntryCount = h.m_iEntryCount;
                // Entry offsets count from here, the first byte after the stored names, and not
                // from the start of the file.
                m_uDataStart = kHeaderSize + uint64_t(h.m_iTableStored) + uint64_t(h.m_iNamesStored);
                m_uDataSize = fileSize - m_uDataStart;
                // The loaded flag and the entry count must be set before BuildIndex runs:
                // GetEntryName returns null without them, and the index would stay empty.
                m_bLoaded = true;
                m_iFd = fd;
                result = kFolderArchiveOk;
                BuildIndex();
            }
        }
    }
    if (result != kFolderArchiveOk)
    {
        // On failure m_iFd has not been set, so Close would not close this descriptor. After a
        // success the object owns it and Close does.
        close(fd);
        Close();
    }
    return result;
}

void CFolderArchive::Close()
{
    if (m_iFd >= 0) close(m_iFd);
    m_iFd = -1;
    PoolFree(m_pTable, kPoolPermanentAlias);
    PoolFree(m_pNames, kPoolPermanentAlias);
    PoolFree(m_pIndex, kPoolPermanentAlias);
    m_pTable = nullptr;
    m_pNames = nullptr;
    m_pIndex = nullptr;
    m_uIndexMask = 0;
    // All bits set means that any extension may be present. The value also stays so when the index
    // cannot be allocated, so no name is ruled out by mistake.
    m_uExtensionBits = ~uint64_t(0);
    m_bLoaded = false;
    m_iEntryCount = 0;
    m_uDataStart = 0;
    m_uDataSize = 0;
    m_header = {};
}

// The pointer leads into the archive's own names block and is good until Close. An index out of
// range, or a name offset outside the block, gives null.
const char* CFolderArchive::GetEntryName(int32_t index) const
{
    if (!m_bLoaded || index < 0 || index >= m_iEntryCount) return nullptr;
    uint64_t offset = Read64(Entry(index) + 8);
    if (offset >= uint64_t(m_header.m_iNamesExpanded)) return nullptr;
    return m_pNames + offset;
}

namespace
{
// Names that strcasecmp finds equal hash alike.
uint32_t NameHash(const char* name, size_t length)
{
    return CaseFoldedHash(name, length);
}
uint32_t NameHash(const char* name)
{
    return NameHash(name, strlen(name));
}
} // namespace

void CFolderArchive::BuildIndex()
{
    // At least twice as many slots as entries, rounded up to a power of two: 100 entries need 200
    // and get 256. The power of two lets a mask replace the division, and the free slots guarantee
    // that every probe ends.
    uint32_t slots = 16;
    while (slots < 0x40000000u && slots < 2 * uint32_t(m_iEntryCount))
        slots *= 2;
    m_pIndex =
        static_cast<int32_t*>(PoolAllocZeroed(slots * sizeof(int32_t), kPoolPermanentAlias, "archive index"));
    // Without an index the archive still works: FindEntry then compares the names one by one.
    if (!m_pIndex) return;
    // Filling with 0xFF bytes makes every slot -1, the mark of a free one; 0 would be a valid
    // entry number.
    memset(m_pIndex, 0xFF, slots * sizeof(int32_t));
    m_uIndexMask = slots - 1;
    // A name without an extension has a bit of its own (that of an empty one).
    m_uExtensionBits = 0;
    for (int32_t i = 0; i < m_iEntryCount; ++i)
    {
        const char* entryName = GetEntryName(i);
        if (!entryName) continue;
        const size_t nameLength = strlen(entryName);
        const uint64_t bit = FolderArchiveNameExtensionBit(entryName, nameLength);
        m_uExtensionBits |= bit ? bit : FolderArchiveExtensionBit("", 0);
        for (uint32_t at = NameHash(entryName) & m_uIndexMask;; at = (at + 1) & m_uIndexMask)
        {
            if (m_pIndex[at] < 0)
            {
                m_pIndex[at] = i;
                break;
            }
            // Of several entries whose names differ only in case, the first keeps the slot. The
            // scan without an index also returns the first, so both ways agree.
            if (strcasecmp(GetEntryName(m_pIndex[at]), entryName) == 0) break;
        }
    }
}

int32_t CFolderArchive::FindEntry(const char* name) const
{
    return name ? FindEntry(name, strlen(name)) : -1;
}

// The length serves only the hash; the comparison runs to the terminator. The name must therefore
// be zero-terminated at exactly that length, or the hash would lead to the wrong slot.
int32_t CFolderArchive::FindEntry(const char* name, size_t length) const
{
    if (!name) return -1;
    if (m_pIndex)
    {
        // A free slot ends the search because entries are never removed from the index. The slots
        // in use hold only entries with a valid name, so the comparison never gets a null one.
        for (uint32_t at = NameHash(name, length) & m_uIndexMask; m_pIndex[at] >= 0; at = (at + 1) & m_uIndexMask)
            if (strcasecmp(GetEntryName(m_pIndex[at]), name) == 0) return m_pIndex[at];
        return -1;
    }
    for (int32_t i = 0; i < GetEntryCount(); ++i)
    {
        const char* entryName = GetEntryName(i);
        if (entryName && strcasecmp(entryName, name) == 0) return i;
    }
    return -1;
}

// The expanded size from the record, or -1 for a closed archive, a bad index or a size above
// 0x7FFFFFFF, which the signed 32-bit sizes of the callers could not hold.
int64_t CFolderArchive::GetEntrySize(int32_t index) const
{
    if (!m_bLoaded || index < 0 || index >= m_iEntryCount) return -1;
    uint64_t size = Read64(Entry(index) + 32);
    return size > 0x7FFFFFFF ? -1 : int64_t(size);
}

uint32_t CFolderArchive::GetScratchSize() const
{
    // An uncompressed entry is read directly into its destination and needs no scratch buffer.
    if (!m_bLoaded || !(m_header.m_uFlags & kFlagCompressed)) return 0;
    // No entry's stored data is larger than the data region, whatever the header says.
    uint64_t largest = uint64_t(m_header.m_iLargestStored);
    return uint32_t(largest < m_uDataSize ? largest : m_uDataSize);
}

int32_t CFolderArchive::CountEntriesPastEnd() const
{
    int32_t past = 0;
    for (int32_t i = 0; m_bLoaded && i < m_iEntryCount; ++i)
    {
        const uint64_t offset = Read64(Entry(i) + 16);
        const uint32_t stored = Read32(Entry(i) + 24);
        // Written as a subtraction after the first test, because offset + stored could wrap in 64
        // bits for a damaged record and then seem to fit.
        if (offset > m_uDataSize || stored > m_uDataSize - offset) ++past;
    }
    return past;
}

int64_t CFolderArchive::ReadableSize(int32_t index, uint32_t scratchSize, uint64_t* offset,
                                     uint32_t* stored) const
{
    // Both ways of reading an entry decide here whether its record can be trusted to fit. The
    // offset and stored size are filled in once the expanded size is acceptable; -1 means the
    // entry must not be read.
    int64_t expanded = GetEntrySize(index);
    if (expanded < 0) return -1;
    const uint8_t* entry = Entry(index);
    *offset = Read64(entry + 16);
    *stored = Read32(entry + 24);
    if (*offset > m_uDataSize || *stored > m_uDataSize - *offset) return -1;
    bool compressed = (m_header.m_uFlags & kFlagCompressed) != 0;
    // A compressed entry must fit both the largest size the header names and the scratch buffer
    // actually there. An uncompressed one must have equal sizes, since its stored bytes are the
    // result.
    if (compressed ? (*stored > uint32_t(m_header.m_iLargestStored) || *stored > scratchSize ||
                      uint64_t(expanded) > ExpansionLimit(*stored))
                   : *stored != uint64_t(expanded))
        return -1;
    return expanded;
}

// On success the caller owns the new buffer and frees it with igFileFreeBuffer. The reported size
// does not count the 0 added after the data. On failure both results are left null and 0.
bool CFolderArchive::ReadEntry(int32_t index, uint8_t* scratch, uint32_t scratchSize, void** data,
                               uint32_t* size) const
{
    if (!data || !size) return false;
    *data = nullptr;
    *size = 0;
    // The record is checked before anything is allocated: a damaged directory may claim
    // an entry of gigabytes that its stored bytes could never expand to.
    uint64_t offset = 0;
    uint32_t stored = 0;
    int64_t expanded = ReadableSize(index, scratchSize, &offset, &stored);
    if (expanded < 0) return false;
    // A 0 follows the bytes, so that a pool can take the buffer as a text block.
    uint8_t* out = static_cast<uint8_t*>(Gap::Core::igFileAllocBuffer(size_t(expanded) + 1));
    if (!out || !ReadEntryInto(index, scratch, scratchSize, out, uint32_t(expanded)))
    {
        Gap::Core::igFileFreeBuffer(out);
        return false;
    }
    out[expanded] = 0;
    *data = out;
    *size = uint32_t(expanded);
    return true;
}

// Repeats the record check because FolderArchiveReadInto calls it directly, without ReadEntry.
// Adds no terminator, and a failed read may already have overwritten part of the destination. The
// scratch buffer must not be in use by another read during the call.
bool CFolderArchive::ReadEntryInto(int32_t index, uint8_t* scratch, uint32_t scratchSize, uint8_t* out,
                                   uint32_t capacity) const
{
    uint64_t offset = 0;
    uint32_t stored = 0;
    int64_t expanded = ReadableSize(index, scratchSize, &offset, &stored);
    bool compressed = (m_header.m_uFlags & kFlagCompressed) != 0;
    if (expanded < 0 || !out || uint64_t(expanded) > capacity || (compressed && !scratch)) return false;

    // pread leaves the file position alone, so reads of several threads share the file.
    uint8_t* storedBytes = compressed ? scratch : out;
    bool ok = m_iFd >= 0 && ReadAt(m_iFd, m_uDataStart + offset, storedBytes, stored);
    // Undoes the writer's steps in reverse: the writer compresses and then scrambles, so the bytes
    // are unscrambled before they are inflated.
    if (ok && (m_header.m_uFlags & kFlagScrambled)) CArchiveScrambler(stored).Apply(storedBytes, stored);
    if (ok && compressed) ok = InflateExactly(scratch, stored, out, uint32_t(expanded));
    return ok;
}

// ---------------------------------------------------------------------------------
// The mounted set

namespace
{
struct SMountedArchives
{
    CFolderArchive m_archives[kFolderCount];
    EFolderArchiveOpen m_states[kFolderCount] = {};
    char m_szCurrentDir[kPathSize] = {};
    int32_t m_iCurrentDirLength = 0;
    // One buffer for all archives, as large as the largest stored entry among them; a read must
    // hold m_lock while it uses it.
    uint8_t* m_pScratch = nullptr;
    uint32_t m_uScratchSize = 0;
    std::mutex m_lock; // entry reads share the scratch buffer; guards the kept read
    SFolderArchiveEntry m_kept = {-1, -1};
    void* m_pKeptData = nullptr;
    uint32_t m_uKeptSize = 0;
};

// The game pools are made first (a base is built before the members), so that they
// outlive the records freed into them; later calls find both made.
struct SMemoryFirst
{
    SMemoryFirst() { GetMemory(); }
};
struct SMountedSet : SMemoryFirst
{
    SMountedArchives m_set;
};

SMountedArchives& Mounted()
{
    static SMountedSet mounted;
    return mounted.m_set;
}

// Besides serving opens, this function's address is the sign that the archives are mounted:
// UnmountFolderArchives and FolderArchivesServeOpens compare the installed hook with it.
bool OpenHook(const char* path, void** data, uint32_t* size)
{
    SFolderArchiveEntry entry;
    return FolderArchiveLookup(path, entry) && FolderArchiveRead(entry, data, size);
}
} // namespace

// The union of the extension bits of the mounted archives that have entries; 0 while none is
// mounted.
uint64_t g_uFolderArchiveExtensionBits = 0;

// Starts from an unmounted state, so it may be called again with another folder. The open hook is
// installed last, when the archives and the scratch buffer are ready to serve it.
void MountFolderArchives(const char* baseFolder)
{
    UnmountFolderArchives();
    SMountedArchives& m = Mounted();
    Gap::Core::igFileContext& context = Gap::Core::igFileContext::get();
    if (!baseFolder || !baseFolder[0]) baseFolder = ".";

    // The absolute folder whose prefix a path may carry in front of an archived name.
    char folder[Gap::Core::igFileContext::kPathSize];
    char absolute[Gap::Core::igFileContext::kPathSize];
    // realpath fails for a folder that does not exist. The prefix then stays empty, and
    // FolderArchiveLookup finds relative paths only.
    if (context.mapToDisk(baseFolder, true, folder, sizeof(folder)) && realpath(folder, absolute))
    {
        size_t length = strlen(absolute);
        if (length + 1 < sizeof(m.m_szCurrentDir))
        {
            memcpy(m.m_szCurrentDir, absolute, length + 1);
            // The prefix always ends in '/': "/games/data" becomes "/games/data/". Otherwise a
            // path in "/games/data2" would match it too. The length test above leaves room for
            // this character.
            if (length == 0 || absolute[length - 1] != '/') m.m_szCurrentDir[length++] = '/';
            m.m_szCurrentDir[length] = 0;
            m.m_iCurrentDirLength = int32_t(length);
        }
    }

    uint32_t largest = 0;
    for (int32_t i = 0; i < kFolderCount; ++i)
    {
        char path[kPathSize];
        char disk[Gap::Core::igFileContext::kPathSize];
        m.m_states[i] = kFolderArchiveMissing;
        if (FormatString(path, "%s\\%s.bin", baseFolder, kFolders[i]) < 0 ||
            !context.mapToDisk(path, true, disk, sizeof(disk)))
            continue;
        m.m_states[i] = m.m_archives[i].Open(disk);
        // A missing archive is an ordinary case and is not reported. Any other failure is, and the
        // loop goes on with the next folder.
        if (m.m_states[i] != kFolderArchiveOk && m.m_states[i] != kFolderArchiveMissing)
            ReportError("MountFolderArchives(): \"%s\" %s; the folder's files are looked for on the disk\n",
                        disk,
                        m.m_states[i] == kFolderArchiveDamaged      ? "is damaged"
                        : m.m_states[i] == kFolderArchiveNotRegular ? "is not a regular file"
                                                                    : "does not fit in memory");
        if (const int32_t past =
                m.m_states[i] == kFolderArchiveOk ? m.m_archives[i].CountEntriesPastEnd() : 0)
            ReportError(
                "MountFolderArchives(): \"%s\" is cut short: %d of its %d entries lie past its end and "
                "are looked for on the disk\n",
                disk, int(past), int(m.m_archives[i].GetEntryCount()));
        if (m.m_archives[i].GetScratchSize() > largest) largest = m.m_archives[i].GetScratchSize();
        // A closed archive has all its extension bits set, so adding it would make the union
        // useless as a filter.
        if (m.m_archives[i].GetEntryCount() > 0)
            g_uFolderArchiveExtensionBits |= m.m_archives[i].GetExtensionBits();
    }
    if (largest > 0)
    {
        m.m_pScratch =
            static_cast<uint8_t*>(PoolAllocZeroed(largest, kPoolPermanentAlias, "archive scratch"));
        // If the allocation fails the size stays 0, and reads of compressed entries are refused
        // instead of writing through a null buffer.
        m.m_uScratchSize = m.m_pScratch ? largest : 0;
    }
    context.setOpenHook(&OpenHook);
}

void UnmountFolderArchives()
{
    // The worker reads the directories: it stops before they go.
    StopArchiveReadAhead();
    SMountedArchives& m = Mounted();
    Gap::Core::igFileContext& context = Gap::Core::igFileContext::get();
    // Removes the hook only if it is still this file's own; one that was installed over it since
    // stays in place.
    if (context.getOpenHook() == &OpenHook) context.setOpenHook(nullptr);
    // Waits for an entry read in progress, which uses the descriptor and scratch buffer released
    // below.
    std::lock_guard<std::mutex> lock(m.m_lock);
    for (int32_t i = 0; i < kFolderCount; ++i)
    {
        m.m_archives[i].Close();
        m.m_states[i] = kFolderArchiveMissing;
    }
    Gap::Core::igFileFreeBuffer(m.m_pKeptData);
    m.m_pKeptData = nullptr;
    m.m_kept = {-1, -1};
    PoolFree(m.m_pScratch, kPoolPermanentAlias);
    m.m_pScratch = nullptr;
    m.m_uScratchSize = 0;
    m.m_szCurrentDir[0] = 0;
    m.m_iCurrentDirLength = 0;
    g_uFolderArchiveExtensionBits = 0;
}

EFolderArchiveOpen GetFolderArchiveState(int32_t folder)
{
    return folder >= 0 && folder < kFolderCount ? Mounted().m_states[folder] : kFolderArchiveMissing;
}

// Non-null for every valid folder number, mounted or not; an archive that is not open simply has
// no entries.
const CFolderArchive* GetFolderArchive(int32_t folder)
{
    return folder >= 0 && folder < kFolderCount ? &Mounted().m_archives[folder] : nullptr;
}

// Turns a path into a folder and entry number without reading any file. ".\Maps\Town\a.txt" is
// copied as "./Maps/Town/a.txt", loses its "./", gives folder 8 for "Maps", and "Town/a.txt" is
// then looked up in that archive, ignoring case.
bool FolderArchiveLookup(const char* path, SFolderArchiveEntry& out)
{
    SMountedArchives& m = Mounted();
    if (!path) return false;
    size_t length = strlen(path);
    if (length >= size_t(kPathSize)) return false;
    // Names use '/' between folders; a path spelled with '\\' is looked up as a copy.
    char copy[kPathSize];
    const char* p = path;
    if (memchr(path, '\\', length))
    {
        // Runs up to and including length, so the terminator is copied too.
        for (size_t i = 0; i <= length; ++i)
            copy[i] = path[i] == '\\' ? '/' : path[i];
        p = copy;
    }
    // The folder is absolute: only a path that starts with '/' can carry it.
    if (m.m_iCurrentDirLength > 0 && p[0] == '/' && length > size_t(m.m_iCurrentDirLength) &&
        strncasecmp(p, m.m_szCurrentDir, size_t(m.m_iCurrentDirLength)) == 0)
    {
        p += m.m_iCurrentDirLength;
        length -= size_t(m.m_iCurrentDirLength);
    }
    if (length >= 3 && p[0] == '.' && p[1] == '/')
    {
        p += 2;
        length -= 2;
    }
    // What is still absolute, or starts with a drive, lies outside the base folder and cannot be
    // archived.
    if (length == 0 || p[0] == '/' || (p[0] && p[1] == ':')) return false;
    const char* slash = static_cast<const char*>(memchr(p, '/', length));
    // A name without a folder in front, such as "readme.txt", belongs to no archive.
    if (!slash || slash == p || memchr(p, ':', size_t(slash - p))) return false;
    int32_t folder = FindFolder(p, int32_t(slash - p));
    if (folder < 0 || m.m_archives[folder].GetEntryCount() < 1) return false;
    // The rest of the path is passed with its own length: for "maps/a.txt" that is 10 - 5 = 5. It
    // ends at the path's terminator, as FindEntry requires.
    int32_t entry = m.m_archives[folder].FindEntry(slash + 1, length - size_t(slash + 1 - p));
    if (entry < 0) return false;
    out.m_iFolder = folder;
    out.m_iEntry = entry;
    return true;
}

// Tries the cheapest source first: the kept read, then the read-ahead, then the archive itself.
// Whichever serves, the caller owns the buffer.
bool FolderArchiveRead(const SFolderArchiveEntry& entry, void** data, uint32_t* size)
{
    SMountedArchives& m = Mounted();
    if (entry.m_iFolder < 0 || entry.m_iFolder >= kFolderCount) return false;
    if (data && size)
    {
        // The lock covers this block only. std::mutex is not recursive, and the direct read below
        // locks it again.
        std::lock_guard<std::mutex> lock(m.m_lock);
        if (m.m_pKeptData && m.m_kept.m_iFolder == entry.m_iFolder && m.m_kept.m_iEntry == entry.m_iEntry)
        {
            *data = m.m_pKeptData;
            *size = m.m_uKeptSize;
            // The buffer now belongs to the caller, so the kept read is forgotten; it serves one
            // read only.
            m.m_pKeptData = nullptr;
            m.m_kept = {-1, -1};
            return true;
        }
    }
    if (data && size && TakeArchiveReadAhead(entry, data, size) == EReadAheadTake::kTaken) return true;
    // Held through the whole read and expansion, because the stored bytes lie in the shared
    // scratch buffer until they are inflated.
    std::lock_guard<std::mutex> lock(m.m_lock);
    return m.m_archives[entry.m_iFolder].ReadEntry(entry.m_iEntry, m.m_pScratch, m.m_uScratchSize, data,
                                                   size);
}

// Takes ownership of the data, which must be a buffer that igFileFreeBuffer can free. Only one
// read is kept; an earlier one that nobody took is freed.
void KeepArchiveRead(const SFolderArchiveEntry& entry, void* data, uint32_t size)
{
    SMountedArchives& m = Mounted();
    std::lock_guard<std::mutex> lock(m.m_lock);
    Gap::Core::igFileFreeBuffer(m.m_pKeptData);
    m.m_kept = entry;
    m.m_pKeptData = data;
    m.m_uKeptSize = size;
}

void DropKeptArchiveRead()
{
    SMountedArchives& m = Mounted();
    std::lock_guard<std::mutex> lock(m.m_lock);
    Gap::Core::igFileFreeBuffer(m.m_pKeptData);
    m.m_pKeptData = nullptr;
    m.m_kept = {-1, -1};
}

// Hands a finished read-ahead to the pool without a copy where possible. The result belongs to the
// pool. Null means the caller must read the entry itself, whether nothing was ready or the pool
// took neither the buffer nor a copy.
uint8_t* FolderArchiveAdoptReadAhead(const SFolderArchiveEntry& entry, Gap::Core::igMemoryPool* pool,
                                     uint32_t size)
{
    // Nothing is taken for a pool that would refuse the block: the usual read then meets
    // the same refusal and reports it.
    const size_t block = size_t(size) + 1;
    if (!pool || !pool->isActive() || pool->getAlignment() > 16 ||
        (pool->getSize() != 0 && pool->getBytesInUse() + block > pool->getSize()))
        return nullptr;
    void* ahead = nullptr;
    uint32_t aheadSize = 0;
    SReadAheadPrepared prepared;
    if (TakeArchiveReadAhead(entry, &ahead, &aheadSize, &prepared) != EReadAheadTake::kTaken) return nullptr;
    // The sizes must be equal because the adopted block is counted as size + 1 bytes, the last
    // being the terminator.
    if (aheadSize == size && pool->adoptFileBuffer(ahead, block))
    {
        // What was made of the bytes goes with them only where they stay in place.
        CReadAheadPreparedScope::Collect(ahead, prepared);
        return static_cast<uint8_t*>(ahead);
    }
    prepared.Release();
    // The pool filled up meanwhile, or the sizes differ: copied as a read into the pool's
    // block would take it.
    auto* data = aheadSize <= size ? static_cast<uint8_t*>(pool->allocate(block)) : nullptr;
    if (data)
    {
        memcpy(data, ahead, aheadSize);
        data[size] = 0;
    }
    // The pool did not adopt this buffer, so it is still owned here and is freed whether or not
    // the copy was made.
    Gap::Core::igFileFreeBuffer(ahead);
    return data;
}

bool FolderArchiveReadInto(const SFolderArchiveEntry& entry, void* out, uint32_t capacity)
{
    SMountedArchives& m = Mounted();
    if (entry.m_iFolder < 0 || entry.m_iFolder >= kFolderCount) return false;
    void* ahead = nullptr;
    uint32_t aheadSize = 0;
    // A taken read-ahead is used up even when it does not fit, so without a destination none is
    // taken.
    if (out && TakeArchiveReadAhead(entry, &ahead, &aheadSize) == EReadAheadTake::kTaken)
    {
        // The direct read refuses a buffer too small for the entry in the same way.
        const bool fits = aheadSize <= capacity;
        if (fits) memcpy(out, ahead, aheadSize);
        Gap::Core::igFileFreeBuffer(ahead);
        return fits;
    }
    std::lock_guard<std::mutex> lock(m.m_lock);
    return m.m_archives[entry.m_iFolder].ReadEntryInto(entry.m_iEntry, m.m_pScratch, m.m_uScratchSize,
                                                       static_cast<uint8_t*>(out), capacity);
}

// Reads nothing from the file; -1 covers a bad folder or entry number, a folder that is not
// mounted and a size out of range.
int64_t FolderArchiveEntrySize(const SFolderArchiveEntry& entry)
{
    const CFolderArchive* archive = GetFolderArchive(entry.m_iFolder);
    return archive ? archive->GetEntrySize(entry.m_iEntry) : -1;
}

bool FolderArchivesServeOpens()
{
    return Gap::Core::igFileContext::get().getOpenHook() == &OpenHook;
}

// ---------------------------------------------------------------------------------
// The writer

namespace
{
// Compresses and scrambles one block as the flags ask and appends it.
bool AppendBlock(const uint8_t* data, uint32_t size, uint16_t flags, std::vector<uint8_t>& out,
                 uint32_t& stored)
{
    std::vector<uint8_t> block;
    if (flags & kFlagCompressed)
    {
        // compressBound gives the worst case, and compress2 replaces it with the real size, to
        // which the block is then cut.
        uLongf bound = compressBound(size);
        block.resize(bound);
        if (compress2(block.data(), &bound, data, size, Z_BEST_COMPRESSION) != Z_OK) return false;
        block.resize(bound);
    }
    else
        block.assign(data, data + size);
    // The reader takes stored sizes as signed 32-bit values in the header, so a larger block could
    // not be read back.
    if (block.size() > 0x7FFFFFFF) return false;
    stored = uint32_t(block.size());
    // Scrambling comes last because its seed is the final stored size, which compression has only
    // just settled.
    if (flags & kFlagScrambled) CArchiveScrambler(stored).Apply(block.data(), stored);
    out.insert(out.end(), block.begin(), block.end());
    return true;
}
} // namespace

// Lays the file out as header, table, names and data, the order in which Open looks for them.
// Duplicate names are not refused, but a lookup finds only the first. The output counts as an
// archive only when the result is true.
bool BuildFolderArchive(const SFolderArchiveInput* inputs, int32_t count, uint16_t flags,
                        std::vector<uint8_t>& out)
{
    out.clear();
    if (count < 0 || (count > 0 && !inputs) || (flags & ~(kFlagCompressed | kFlagScrambled)) ||
        uint64_t(count) * kEntrySize > 0x7FFFFFFF)
        return false;
    std::vector<uint8_t> names;
    // The table has its full size from the start, so the record pointers in the loop stay valid,
    // and record bytes that are not written stay 0.
    std::vector<uint8_t> table(size_t(count) * kEntrySize, 0);
    std::vector<uint8_t> data;
    uint32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!inputs[i].m_pName || (inputs[i].m_uSize && !inputs[i].m_pData) || inputs[i].m_uSize > 0x7FFFFFFF)
            return false;
        uint8_t* entry = table.data() + size_t(i) * kEntrySize;
        // Offsets are taken before appending. For "a.txt" and "b.txt" the names start at 0 and 6,
        // the terminator included; with uncompressed data of 5 and 3 bytes the data starts at 0
        // and 5.
        Write64(entry + 8, names.size());
        names.insert(names.end(), inputs[i].m_pName, inputs[i].m_pName + strlen(inputs[i].m_pName) + 1);
        Write64(entry + 16, data.size());
        uint32_t stored = 0;
        // Each entry is a block of its own, so the reader can expand one without touching the
        // others.
        if (!AppendBlock(inputs[i].m_pData, inputs[i].m_uSize, flags, data, stored)) return false;
        Write32(entry + 24, stored);
        Write64(entry + 32, inputs[i].m_uSize);
        // The reader sizes its scratch buffer by this value and refuses compressed entries above
        // it, so it must be the true maximum.
        if (stored > largest) largest = stored;
    }
    if (names.size() > 0x7FFFFFFF) return false;
    // Only reserves the header's place: it holds the stored sizes of the table and the names,
    // which are known after both are appended.
    out.resize(kHeaderSize);
    uint32_t tableStored = 0;
    uint32_t namesStored = 0;
    if (!AppendBlock(table.data(), uint32_t(table.size()), flags, out, tableStored) ||
        !AppendBlock(names.data(), uint32_t(names.size()), flags, out, namesStored))
        return false;
    out.insert(out.end(), data.begin(), data.end());
    Write32(&out[0], kMagic);
    Write16(&out[4], kVersion);
    Write16(&out[6], flags);
    Write32(&out[8], uint32_t(count));
    Write32(&out[12], tableStored);
    Write32(&out[16], uint32_t(names.size()));
    Write32(&out[20], namesStored);
    Write32(&out[24], largest);
    return true;
}
