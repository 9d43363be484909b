// Reading zip archives: the engine file wrapper, the fixed buffer table that serves the
// open entry and zlib's allocations, the end record and central directory, and entry
// reads checked against the local header, the archive's bounds and the CRC-32.
#include "core/files/ZipArchive.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "core/Memory.h"
#include "core/Report.h"

// ---------------------------------------------------------------------------------
// File objects

bool CEngineFileObject::Open(const char* name, const char* mode)
{
    return m_file && m_file->open(name, mode);
}
bool CEngineFileObject::Seek(int64_t offset, int origin)
{
    return m_file && m_file->seek(offset, origin) == 0;
}

bool CEngineFileObject::Tell(uint32_t& position)
{
    // A missing engine file takes the same path as a failed tell. Positions above UINT32_MAX are
    // refused rather than cut, so ZipOpen rejects a file longer than 4,294,967,295 bytes.
    int64_t at = m_file ? m_file->tell() : -1;
    if (at < 0 || at > int64_t(UINT32_MAX)) return false;
    position = uint32_t(at);
    return true;
}

int32_t CEngineFileObject::Read(void* buffer, uint32_t elementSize, uint32_t count)
{
    if (!m_file) return -1;
    int64_t done = m_file->read(buffer, elementSize, count);
    return done > INT32_MAX ? INT32_MAX : int32_t(done);
}

bool CEngineFileObject::Close()
{
    if (m_file) m_file->close();
    return true;
}

IFileObject* CreateFileObject(uint32_t poolId)
{
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(poolId);
    if (!pool) return nullptr;
    Gap::Core::igFile* file = Gap::Core::igStandardFile::instantiateFromPool(pool);
    if (!file) return nullptr;
    void* block = PoolAllocZeroed(sizeof(CEngineFileObject), poolId, "CEngineFileObject");
    if (!block)
    {
        // Nothing holds the new engine file yet: take and drop one reference.
        Gap::igSmartPointer<Gap::Core::igFile> drop(file);
        return nullptr;
    }
    return new (block) CEngineFileObject(file);
}

void DestroyFileObject(IFileObject* object, uint32_t poolId)
{
    if (!object) return;
    // The object was built with placement new in pool memory, so its destructor is called by hand
    // before the block goes back. The pool id must be the one given to CreateFileObject.
    object->~IFileObject();
    PoolFree(object, poolId);
}

// ---------------------------------------------------------------------------------
// Fixed buffers

struct SZipOpenEntry
{
    uint8_t* m_pInput;
    z_stream m_stream; // next_in/avail_in also serve stored entries
    bool m_bInflating;
    // Set until the first refill has sought to m_uDataPosition; later refills read on from where
    // the file stands.
    bool m_bFirstRefill;
    uint32_t m_uDataPosition;
    // Compressed bytes still in the file; those already in the input buffer are counted by
    // avail_in instead.
    uint32_t m_uStoredLeft;
    uint32_t m_uOutputLeft;
    uint32_t m_uDelivered;
    uint16_t m_uMethod;
    uint32_t m_uExpectedCrc;
    uint32_t m_uCrc;
    IFileObject* m_pFile;
};

namespace
{
constexpr uint32_t kInputSize = 65536;
constexpr uint32_t kWindowSize = 32768;
constexpr int kSlotInput = 0;
constexpr int kSlotEntry = 1;
constexpr int kSlotCount = 8;

// One reusable buffer. It is allocated on first use and kept after release, so "in use" and
// "allocated" are separate states: a free slot may hold a buffer with old contents.
struct SBufferSlot
{
    uint32_t m_uSize; // 0: set on first use
    uint32_t m_uAlignment;
    uint32_t m_uTag;
    uint32_t m_uPool;
    bool m_bInUse;
    void* m_pBuffer;
};

// Rows are addressed by index: kSlotInput and kSlotEntry name the first two, and kOrder in
// ZipAlloc lists the other six. Moving a row means changing those too.
SBufferSlot g_slots[kSlotCount] = {
    {kInputSize, 16, 0, kPoolPermanent, false, nullptr},
    {sizeof(SZipOpenEntry), 0, 1, kPoolPermanentAlias, false, nullptr},
    {0, 0, 2, kPoolPermanentAlias, false, nullptr},
    {0, 0, 3, kPoolPermanentAlias, false, nullptr},
    {kWindowSize, 0, 4, kPoolPermanentAlias, false, nullptr},
    {1288, 0, 5, kPoolPermanentAlias, false, nullptr},
    {0, 0, 6, kPoolPermanentAlias, false, nullptr},
    {0, 0, 7, kPoolPermanentAlias, false, nullptr},
};

// Hands out a slot, allocating its buffer if there is none. It does not test m_bInUse or compare
// the request with an existing size, so the caller must do so: ZipAlloc checks slots 2 to 7, and
// ZipOpenEntry tests the entry slot, which is taken and released together with the input slot.
void* GetSlot(int index, uint32_t requested, bool zero)
{
    SBufferSlot& slot = g_slots[index];
    if (!slot.m_pBuffer)
    {
        uint32_t size = slot.m_uSize ? slot.m_uSize : requested;
        slot.m_pBuffer =
            PoolAllocAlignedZeroed(size, uint16_t(slot.m_uAlignment), slot.m_uPool, "zip buffer");
        if (!slot.m_pBuffer) return nullptr;
        slot.m_uSize = size;
    }
    slot.m_bInUse = true;
    if (zero) memset(slot.m_pBuffer, 0, slot.m_uSize);
    return slot.m_pBuffer;
}

void ReleaseSlot(int index)
{
    g_slots[index].m_bInUse = false;
}

bool SlotFits(const SBufferSlot& slot, uint64_t bytes)
{
    return !slot.m_bInUse && (slot.m_uSize == 0 || slot.m_uSize >= bytes);
}

// zlib's allocations: an exact preset size first, then the slots sized on first use,
// then any free slot that is large enough.
voidpf ZipAlloc(voidpf, uInt items, uInt size)
{
    static const int kOrder[] = {4, 5, 7, 2, 3, 6};
    // Multiplied in 64 bits so that a product such as 65,536 * 65,536 is seen as too large instead
    // of wrapping to 0.
    uint64_t bytes = uint64_t(items) * size;
    if (bytes == 0 || bytes > UINT32_MAX) return Z_NULL;
    // On a fresh table a request for 40,000 bytes matches no preset, so the second pass gives it
    // slot 7, the first unsized one in kOrder, and fixes that slot at 40,000. Once freed, the slot
    // matches the same request exactly in the first pass.
    for (int index : kOrder)
        if (!g_slots[index].m_bInUse && g_slots[index].m_uSize == bytes)
            return GetSlot(index, uint32_t(bytes), false);
    for (int index : kOrder)
        if (g_slots[index].m_uSize == 0 && !g_slots[index].m_bInUse)
            return GetSlot(index, uint32_t(bytes), false);
    for (int index : kOrder)
        if (SlotFits(g_slots[index], bytes)) return GetSlot(index, uint32_t(bytes), false);
    return Z_NULL;
}

void ZipFree(voidpf, voidpf address)
{
    // Starts at 2 because slots 0 and 1 belong to ZipOpenEntry and ZipCloseEntry. The memory stays
    // allocated; the slot merely becomes free.
    for (int i = 2; i < kSlotCount; ++i)
        if (g_slots[i].m_pBuffer == address) ReleaseSlot(i);
}

// ---------------------------------------------------------------------------------
// Archive structure

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralRecordSize = 46;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kMaxNameLength = 255;

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not fit
    // a signed int. The lowest byte comes first, so 50 4B 01 02 gives 0x02014B50, and p needs no
    // alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadAt(IFileObject* file, uint64_t position, void* out, uint32_t count)
{
    return file->Seek(int64_t(position), 0) && file->Read(out, 1, count) == int32_t(count);
}

char FoldPathChar(char c)
{
    // Both sides of a comparison are folded, so "data:maps\a.bin" and "DATA/Maps/A.BIN" match.
    // Accented letters stay as they are.
    if (c == '\\' || c == ':') return '/';
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Searches the last 65,535 bytes backwards, in blocks of up to 1,028 bytes that step
// back by 1,024, for the end record nearest the end whose 22 bytes fit in the file.
bool FindEndRecord(IFileObject* file, uint32_t fileSize, uint32_t& position)
{
    uint32_t maxBack = fileSize < 0xFFFF ? fileSize : 0xFFFF;
    uint8_t block[1028];
    for (uint32_t back = 4; back < maxBack;)
    {
        // Neighbouring blocks overlap by at least 4 bytes, so a signature split across a border is
        // still seen whole. For a 3,000-byte file the blocks start at 1,972, 948 and 0.
        back = back + 1024 > maxBack ? maxBack : back + 1024;
        uint32_t start = fileSize - back;
        uint32_t count = back < sizeof(block) ? back : uint32_t(sizeof(block));
        if (!ReadAt(file, start, block, count)) return false;
        for (uint32_t i = count - 4 + 1; i-- > 0;)
            if (Get32(block + i) == kEndSignature && uint64_t(start) + i + kEndRecordSize <= fileSize)
            {
                position = start + i;
                return true;
            }
    }
    return false;
}

// Reads the record at the current position of the in-memory directory.
int32_t ReadCurrentInfo(ZipArchive* a)
{
    a->m_bCurrentValid = false;
    if (!a->m_pDirectory || a->m_uCurrentRecord > a->m_uDirectorySize ||
        a->m_uDirectorySize - a->m_uCurrentRecord < kCentralRecordSize)
        return kZipBadArchive;
    const uint8_t* p = a->m_pDirectory + a->m_uCurrentRecord;
    if (Get32(p) != kCentralSignature) return kZipBadArchive;
    SZipEntryInfo& info = a->m_info;
    info.m_uVersionMadeBy = Get16(p + 4);
    info.m_uVersionNeeded = Get16(p + 6);
    info.m_uFlags = Get16(p + 8);
    info.m_uMethod = Get16(p + 10);
    info.m_uDosTime = Get16(p + 12);
    info.m_uDosDate = Get16(p + 14);
    info.m_uCrc = Get32(p + 16);
    info.m_uCompressedSize = Get32(p + 20);
    info.m_uUncompressedSize = Get32(p + 24);
    info.m_uNameLength = Get16(p + 28);
    info.m_uExtraLength = Get16(p + 30);
    info.m_uCommentLength = Get16(p + 32);
    info.m_uDiskStart = Get16(p + 34);
    info.m_uInternalAttributes = Get16(p + 36);
    info.m_uExternalAttributes = Get32(p + 38);
    info.m_uLocalHeaderOffset = Get32(p + 42);
    // DOS time packs hours, minutes and two-second units into 16 bits: 0x6D5A gives hour 13,
    // minute 42 and second 26 * 2 = 52.
    info.m_uSecond = (info.m_uDosTime & 0x1F) * 2;
    info.m_uMinute = (info.m_uDosTime >> 5) & 0x3F;
    info.m_uHour = info.m_uDosTime >> 11;
    info.m_uDay = info.m_uDosDate & 0x1F;
    info.m_uMonth = ((info.m_uDosDate >> 5) & 0x0F) - 1;
    info.m_uYear = (info.m_uDosDate >> 9) + 1980;
    uint64_t total =
        uint64_t(kCentralRecordSize) + info.m_uNameLength + info.m_uExtraLength + info.m_uCommentLength;
    // The whole record, variable parts included, must lie in the directory. This lets
    // ZipCurrentName point straight into it and lets ZipGoToNext add RecordLength without passing
    // its end.
    if (total > a->m_uDirectorySize - a->m_uCurrentRecord) return kZipBadArchive;
    a->m_bCurrentValid = true;
    return kZipOk;
}

uint32_t RecordLength(const SZipEntryInfo& info)
{
    return kCentralRecordSize + info.m_uNameLength + info.m_uExtraLength + info.m_uCommentLength;
}
} // namespace

// ---------------------------------------------------------------------------------
// Archives

ZipArchive* ZipOpen(const char* path)
{
    if (!path) return nullptr;
    IFileObject* file = CreateFileObject(kPoolPermanent);
    if (!file) return nullptr;
    bool opened = file->Open(path, "rb");
    if (!opened)
    {
        char retry[256];
        // A path of "data.pak" is retried as "data.zip", and one without a dot just gets the
        // ending. The first dot of the whole path counts, so "v1.2/data.pak" becomes "v1.zip". The
        // 5 bytes include the terminator.
        size_t cut = strcspn(path, ".");
        if (cut + 5 <= sizeof(retry))
        {
            memcpy(retry, path, cut);
            memcpy(retry + cut, ".zip", 5);
            opened = strcmp(retry, path) != 0 && file->Open(retry, "rb");
        }
    }
    ZipArchive* archive = nullptr;
    uint32_t fileSize = 0;
    if (opened && file->Seek(0, 2) && file->Tell(fileSize) && fileSize >= kEndRecordSize)
    {
        uint32_t end = 0;
        uint8_t record[kEndRecordSize];
        if (FindEndRecord(file, fileSize, end))
        {
            if (ReadAt(file, end, record, kEndRecordSize))
            {
                uint16_t disk = Get16(record + 4);
                uint16_t directoryDisk = Get16(record + 6);
                uint16_t entriesHere = Get16(record + 8);
                uint16_t entries = Get16(record + 10);
                uint32_t directorySize = Get32(record + 12);
                uint32_t directoryOffset = Get32(record + 16);
                uint64_t directoryEnd = uint64_t(directoryOffset) + directorySize;
                // Accepts single-disk archives whose directory ends at or before the end record
                // and has room for the claimed number of fixed-size records. An entry count above
                // 0 therefore implies a directory that is not empty.
                if (disk == 0 && directoryDisk == 0 && entriesHere == entries && end >= directoryEnd &&
                    uint64_t(entries) * kCentralRecordSize <= directorySize)
                {
                    archive = static_cast<ZipArchive*>(
                        PoolAllocZeroed(sizeof(ZipArchive), kPoolPermanentAlias, "zip"));
                    if (archive)
                    {
                        archive->m_pFile = file;
                        archive->m_uEntryCount = entries;
                        archive->m_uCommentLength = Get16(record + 20);
                        // Offsets in the archive count from its own start, so data put in front
                        // shifts them. With the end record at 5,000, a directory offset of 4,000
                        // and a size of 900, the shift is 100; it is added to later directory and
                        // local header positions.
                        archive->m_uStartOffset = uint32_t(end - directoryEnd);
                        archive->m_uDirectorySize = directorySize;
                        archive->m_uDirectoryOffset = directoryOffset;
                        archive->m_uEndRecord = end;
                    }
                }
            }
        }
    }
    if (!archive)
    {
        // A missing archive is normal (most installs have no additional content); one that
        // is there but does not read is said, as it would otherwise go unnoticed.
        if (opened) ReportError("zip archive \"%s\" is damaged: its end record does not read\n", path);
        file->Close();
        DestroyFileObject(file, kPoolPermanent);
    }
    return archive;
}

int32_t ZipGetGlobalInfo(const ZipArchive* archive, uint32_t& entries, uint32_t& commentLength)
{
    if (!archive) return kZipBadArgument;
    entries = archive->m_uEntryCount;
    commentLength = archive->m_uCommentLength;
    return kZipOk;
}

int32_t ZipReadDirectory(ZipArchive* a)
{
    if (!a) return kZipBadArgument;
    ZipFreeDirectory(a);
    if (a->m_uDirectorySize > 0)
    {
        a->m_pDirectory =
            static_cast<uint8_t*>(PoolAllocZeroed(a->m_uDirectorySize, kPoolPermanentAlias, "zip directory"));
        if (!a->m_pDirectory) return kZipNoBuffer;
        uint64_t position = uint64_t(a->m_uDirectoryOffset) + a->m_uStartOffset;
        for (uint32_t done = 0; done < a->m_uDirectorySize;)
        {
            uint32_t count =
                a->m_uDirectorySize - done < kInputSize ? a->m_uDirectorySize - done : kInputSize;
            if (!ReadAt(a->m_pFile, position + done, a->m_pDirectory + done, count))
            {
                ZipFreeDirectory(a);
                return kZipErrorIo;
            }
            done += count;
        }
    }
    int32_t result = ZipGoToFirst(a);
    // An archive with no entries is valid here; it just has no current entry.
    return result == kZipEndOfList ? kZipOk : result;
}

int32_t ZipGoToFirst(ZipArchive* a)
{
    if (!a) return kZipBadArgument;
    a->m_uCurrentEntry = 0;
    a->m_uCurrentRecord = 0;
    a->m_bCurrentValid = false;
    if (a->m_uEntryCount == 0) return kZipEndOfList;
    return ReadCurrentInfo(a);
}

int32_t ZipGoToNext(ZipArchive* a)
{
    if (!a) return kZipBadArgument;
    if (!a->m_bCurrentValid || a->m_uCurrentEntry + 1 >= a->m_uEntryCount) return kZipEndOfList;
    a->m_uCurrentRecord += RecordLength(a->m_info);
    ++a->m_uCurrentEntry;
    return ReadCurrentInfo(a);
}

bool ZipCurrentName(const ZipArchive* a, const char*& name, uint32_t& length)
{
    if (!a || !a->m_bCurrentValid || !a->m_pDirectory) return false;
    name = reinterpret_cast<const char*>(a->m_pDirectory + a->m_uCurrentRecord + kCentralRecordSize);
    length = a->m_info.m_uNameLength;
    return true;
}

int32_t ZipLocate(ZipArchive* a, const char* name)
{
    if (!a || !name) return kZipBadArgument;
    size_t wantedLength = strlen(name);
    if (wantedLength > kMaxNameLength) return kZipBadArgument;
    // The walk moves the archive's own cursor, so its state is kept and put back when nothing
    // matches or a record is bad. On a match the cursor stays on the found entry.
    uint32_t savedEntry = a->m_uCurrentEntry;
    uint32_t savedRecord = a->m_uCurrentRecord;
    bool savedValid = a->m_bCurrentValid;
    SZipEntryInfo savedInfo = a->m_info;
    int32_t result = ZipGoToFirst(a);
    while (result == kZipOk)
    {
        const char* entryName;
        uint32_t length;
        if (ZipCurrentName(a, entryName, length) && length == wantedLength)
        {
            uint32_t i = 0;
            while (i < length && FoldPathChar(entryName[i]) == FoldPathChar(name[i]))
                ++i;
            if (i == length) return kZipOk;
        }
        result = ZipGoToNext(a);
    }
    a->m_uCurrentEntry = savedEntry;
    a->m_uCurrentRecord = savedRecord;
    a->m_bCurrentValid = savedValid;
    a->m_info = savedInfo;
    return result;
}

// ---------------------------------------------------------------------------------
// Entries

int32_t ZipOpenEntry(ZipArchive* a)
{
    if (!a || !a->m_bCurrentValid) return kZipBadArgument;
    if (a->m_pOpen || g_slots[kSlotEntry].m_bInUse) return kZipNoBuffer;
    const SZipEntryInfo& info = a->m_info;
    bool stored = info.m_uMethod == 0;
    // Bit 0 of the flags marks an encrypted entry, which is refused. A stored entry must have
    // equal sizes, because ZipReadEntry copies it byte for byte.
    if ((info.m_uFlags & 1) || (!stored && info.m_uMethod != Z_DEFLATED) ||
        (stored && info.m_uCompressedSize != info.m_uUncompressedSize))
        return kZipBadArchive;

    // The data follows the local header, whose own name and extra lengths count.
    uint64_t directoryStart = uint64_t(a->m_uDirectoryOffset) + a->m_uStartOffset;
    uint64_t local = uint64_t(info.m_uLocalHeaderOffset) + a->m_uStartOffset;
    uint8_t header[kLocalHeaderSize];
    if (local + kLocalHeaderSize > directoryStart) return kZipBadArchive;
    if (!ReadAt(a->m_pFile, local, header, kLocalHeaderSize)) return kZipErrorIo;
    if (Get32(header) != kLocalSignature) return kZipBadArchive;
    // For a local header at 100 with a name of 8 bytes and an extra field of 20, the data starts
    // at 100 + 30 + 8 + 20 = 158.
    uint64_t data = local + kLocalHeaderSize + Get16(header + 26) + Get16(header + 28);
    // The data must end no later than the directory begins. As that position is at most the 32-bit
    // end record position, the later cast of data to uint32_t loses nothing.
    if (data + info.m_uCompressedSize > directoryStart) return kZipBadArchive;

    // Zeroed because the slot may hold an earlier entry: m_bInflating and avail_in must start at
    // 0, and inflateInit2 expects next_in, avail_in and opaque to be set.
    SZipOpenEntry* entry = static_cast<SZipOpenEntry*>(GetSlot(kSlotEntry, sizeof(SZipOpenEntry), true));
    if (!entry) return kZipNoBuffer;
    entry->m_pInput = static_cast<uint8_t*>(GetSlot(kSlotInput, kInputSize, false));
    if (!entry->m_pInput)
    {
        ReleaseSlot(kSlotEntry);
        return kZipNoBuffer;
    }
    if (!stored)
    {
        entry->m_stream.zalloc = &ZipAlloc;
        entry->m_stream.zfree = &ZipFree;
        // Negative window bits select raw deflate, as zip entries carry no zlib header.
        if (inflateInit2(&entry->m_stream, -MAX_WBITS) != Z_OK)
        {
            ReleaseSlot(kSlotInput);
            ReleaseSlot(kSlotEntry);
            return kZipNoBuffer;
        }
        entry->m_bInflating = true;
    }
    entry->m_bFirstRefill = true;
    entry->m_uDataPosition = uint32_t(data);
    entry->m_uStoredLeft = info.m_uCompressedSize;
    entry->m_uOutputLeft = info.m_uUncompressedSize;
    entry->m_uMethod = info.m_uMethod;
    entry->m_uExpectedCrc = info.m_uCrc;
    entry->m_uCrc = uint32_t(crc32(0, Z_NULL, 0));
    entry->m_pFile = a->m_pFile;
    a->m_pOpen = entry;
    return kZipOk;
}

int32_t ZipReadEntry(ZipArchive* a, void* buffer, uint32_t count)
{
    if (!a || !a->m_pOpen) return kZipBadArgument;
    SZipOpenEntry* e = a->m_pOpen;
    if (!e->m_pInput) return kZipEndOfList;
    if (count == 0) return 0;
    // Comes after the zero-count test, so a null buffer with count 0 returns 0. It also keeps null
    // away from crc32, which would answer with the initial value instead of the running one.
    if (!buffer) return kZipBadArgument;
    if (count > e->m_uOutputLeft) count = e->m_uOutputLeft;
    if (count > INT32_MAX) count = INT32_MAX;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    while (delivered < count)
    {
        z_stream& s = e->m_stream;
        // A refill happens once the buffer is used up: 100,000 compressed bytes arrive as 65,536
        // and then 34,464. Later refills do not seek, so nothing else may move the archive's file
        // position while the entry is being read; ZipReadDirectory does move it.
        if (s.avail_in == 0 && e->m_uStoredLeft > 0)
        {
            uint32_t chunk = e->m_uStoredLeft < kInputSize ? e->m_uStoredLeft : kInputSize;
            if (e->m_bFirstRefill && !e->m_pFile->Seek(e->m_uDataPosition, 0)) return kZipErrorIo;
            e->m_bFirstRefill = false;
            // An error leaves the stream ahead of the CRC and the counts, which are updated after
            // the loop. Close and reopen the entry rather than reading on.
            if (e->m_pFile->Read(e->m_pInput, 1, chunk) != int32_t(chunk)) return kZipErrorIo;
            e->m_uStoredLeft -= chunk;
            s.next_in = e->m_pInput;
            s.avail_in = chunk;
        }
        if (e->m_uMethod == 0)
        {
            uint32_t n = s.avail_in < count - delivered ? s.avail_in : count - delivered;
            if (n == 0) return kZipBadArchive;
            memcpy(out + delivered, s.next_in, n);
            s.next_in += n;
            s.avail_in -= n;
            delivered += n;
            continue;
        }
        s.next_out = out + delivered;
        s.avail_out = count - delivered;
        int result = inflate(&s, Z_SYNC_FLUSH);
        delivered = uint32_t(s.next_out - out);
        // The stream may end only with the last byte of the entry.
        if (result == Z_STREAM_END && delivered < count) return kZipBadArchive;
        // A stream that runs out of input too early ends here: inflate then makes no progress and
        // returns Z_BUF_ERROR, which keeps the loop from spinning.
        if (result != Z_OK && result != Z_STREAM_END) return kZipBadArchive;
    }
    e->m_uCrc = uint32_t(crc32(e->m_uCrc, out, delivered));
    e->m_uOutputLeft -= delivered;
    e->m_uDelivered += delivered;
    if (e->m_uOutputLeft == 0 && e->m_uCrc != e->m_uExpectedCrc) return kZipBadCrc;
    return int32_t(delivered);
}

int32_t ZipCloseEntry(ZipArchive* a)
{
    if (!a || !a->m_pOpen) return kZipBadArgument;
    SZipOpenEntry* e = a->m_pOpen;
    // Must come before the slots are released: the stream lives in the entry slot, and inflateEnd
    // returns zlib's slots through ZipFree.
    if (e->m_bInflating) inflateEnd(&e->m_stream);
    ReleaseSlot(kSlotInput);
    ReleaseSlot(kSlotEntry);
    a->m_pOpen = nullptr;
    return kZipOk;
}

bool ZipHasOpenEntry(const ZipArchive* archive)
{
    return archive && archive->m_pOpen;
}

void ZipFreeDirectory(ZipArchive* a)
{
    if (!a) return;
    PoolFree(a->m_pDirectory, kPoolPermanentAlias);
    a->m_pDirectory = nullptr;
    a->m_bCurrentValid = false;
}

void ZipClose(ZipArchive* a)
{
    if (!a) return;
    ZipFreeDirectory(a);
    // An entry left open would keep the shared slots taken, and ZipOpenEntry would then refuse
    // entries of other archives too.
    if (a->m_pOpen) ZipCloseEntry(a);
    a->m_pFile->Close();
    DestroyFileObject(a->m_pFile, kPoolPermanent);
    PoolFree(a, kPoolPermanentAlias);
}

void ZipReleaseBuffers()
{
    // No entry may be open here, as its buffers go away. m_uSize is kept, so a slot sized on first
    // use is allocated at that size again when next needed.
    for (SBufferSlot& slot : g_slots)
    {
        PoolFree(slot.m_pBuffer, slot.m_uPool);
        slot.m_pBuffer = nullptr;
        slot.m_bInUse = false;
    }
}
