// The zip reader behind the file manager: the game's file-object interface over engine
// file objects, and zip archives read through it (end record, central directory held in
// memory, local headers; entries stored or deflated, inflated one at a time through a
// small table of fixed buffers and checked against their CRC-32).
#pragma once
#include <cstdint>

#include "gap/File.h"

// The game's file-object interface; origins 0 (start), 1 (position), 2 (end).
class IFileObject
{
  public:
    virtual ~IFileObject() = default;
    virtual bool Open(const char* name, const char* mode) = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual bool Tell(uint32_t& position) = 0;
    // Whole elements read, or -1.
    virtual int32_t Read(void* buffer, uint32_t elementSize, uint32_t count) = 0;
    virtual bool Close() = 0;
};

// An IFileObject over an engine standard file, so that a zip may lie on the disk or in
// a packed folder archive.
class CEngineFileObject : public IFileObject
{
  public:
    explicit CEngineFileObject(Gap::Core::igFile* file) : m_file(file) {}
    bool Open(const char* name, const char* mode) override;
    bool Seek(int64_t offset, int origin) override;
    bool Tell(uint32_t& position) override;
    int32_t Read(void* buffer, uint32_t elementSize, uint32_t count) override;
    bool Close() override;

  private:
    Gap::igSmartPointer<Gap::Core::igFile> m_file;
};

// The engine file in the engine pool of the game pool id and its wrapper from the same
// game pool; null when either cannot be had.
IFileObject* CreateFileObject(uint32_t poolId);
void DestroyFileObject(IFileObject* object, uint32_t poolId);

enum EZipError : int32_t
{
    kZipOk = 0,
    kZipErrorIo = -1,
    kZipEndOfList = -100,
    kZipBadArgument = -102,
    kZipBadArchive = -103,
    kZipNoBuffer = -104,
    kZipBadCrc = -105,
};

// The fields of one central directory record.
struct SZipEntryInfo
{
    uint16_t m_uVersionMadeBy;
    uint16_t m_uVersionNeeded;
    uint16_t m_uFlags;
    uint16_t m_uMethod;
    uint32_t m_uDosTime;
    uint32_t m_uDosDate;
    uint32_t m_uCrc;
    uint32_t m_uCompressedSize;
    uint32_t m_uUncompressedSize;
    uint16_t m_uNameLength;
    uint16_t m_uExtraLength;
    uint16_t m_uCommentLength;
    uint16_t m_uDiskStart;
    uint16_t m_uInternalAttributes;
    uint32_t m_uExternalAttributes;
    uint32_t m_uLocalHeaderOffset;
    // The modification time split out: month 0..11, year in full.
    uint32_t m_uSecond, m_uMinute, m_uHour, m_uDay, m_uMonth, m_uYear;
};

struct SZipOpenEntry;

// One open archive, from game pool 15.
struct ZipArchive
{
    IFileObject* m_pFile;
    uint32_t m_uEntryCount;
    uint32_t m_uCommentLength;
    uint32_t m_uStartOffset; // bytes before the archive proper
    uint32_t m_uCurrentEntry;
    uint32_t m_uCurrentRecord; // offset of the current record in the directory
    bool m_bCurrentValid;
    uint32_t m_uDirectorySize;
    uint32_t m_uDirectoryOffset;
    uint8_t* m_pDirectory;  // the whole central directory, from pool 15
    uint32_t m_uEndRecord;  // position of the end record in the file
    SZipEntryInfo m_info;   // of the current entry
    SZipOpenEntry* m_pOpen; // null when no entry is open
};

// Opens the path (or, when it does not open, the path cut at its first '.' with ".zip"
// appended) and reads its end record; null on any failure, with nothing left allocated.
ZipArchive* ZipOpen(const char* path);
// The number of entries and the comment length; kZipBadArgument for a null archive.
int32_t ZipGetGlobalInfo(const ZipArchive* archive, uint32_t& entries, uint32_t& commentLength);
// Reads the whole central directory into memory and positions on the first entry.
int32_t ZipReadDirectory(ZipArchive* archive);
// Makes the first entry whose name equals the name (ignoring case, '\' and ':' read as
// '/') current; kZipEndOfList when none does.
int32_t ZipLocate(ZipArchive* archive, const char* name);
// The current entry's name (not terminated) and length; false without a current entry.
bool ZipCurrentName(const ZipArchive* archive, const char*& name, uint32_t& length);
int32_t ZipGoToFirst(ZipArchive* archive);
int32_t ZipGoToNext(ZipArchive* archive);

// Opens the current entry for reading. Only one entry in the whole program is open at a
// time (the fixed buffers are shared): a second open while one is open is refused with
// kZipNoBuffer.
int32_t ZipOpenEntry(ZipArchive* archive);
// Bytes delivered (at most what the entry has left), or a negative error; the delivery
// that completes the entry fails with kZipBadCrc when the data does not match its CRC-32.
int32_t ZipReadEntry(ZipArchive* archive, void* buffer, uint32_t count);
int32_t ZipCloseEntry(ZipArchive* archive);
bool ZipHasOpenEntry(const ZipArchive* archive);

void ZipFreeDirectory(ZipArchive* archive);
void ZipClose(ZipArchive* archive);
// Frees the buffers of the fixed table (the file manager's shut-down).
void ZipReleaseBuffers();
