// The disk storage service over plain files in one per-user folder. Files are written to
// a temporary file and renamed over the old one, so a failed write keeps the old file;
// free space is measured on the file system that holds the folder.
#include "game/storage/MemoryCard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "os/Os.h"
#include "steam/Steam.h"

namespace
{
// Turns slot numbers and the settings into file names in one folder and moves their bytes to and
// from disk. Slot and settings transfers go through WriteFile and ReadFile, which keep a 132-byte
// header before the data: the title, then the data size with its lowest byte first. MakePath
// resolves the folder on first use and fails while there is none. GetDeviceInfo measures the disk
// and keeps the result in m_device; HasRoom and HasSpaceFor take the free blocks from that copy,
// so it must run before them and again after files change. The device number is only remembered
// and does not select a folder.
constexpr char kSlotPrefix[] = "saveslot";
constexpr char kSlotExtension[] = ".save";
constexpr char kSettingsName[] = "settings.dat";
// Added after the full name, so "saveslot3.save.tmp" fails the extension test in SlotNumberOf and
// an unfinished write is neither counted nor listed as a slot.
constexpr char kTempSuffix[] = ".tmp";
constexpr uint16_t kTextDeviceName = 3003;
constexpr uint16_t kTextManyBlocks = 3004;
constexpr uint16_t kTextTotal = 3005;
constexpr uint16_t kTextFree = 3006;
constexpr uint16_t kTextFileSize = 3007;

bool FolderExists(const char* path)
{
    struct stat info;
    return path[0] && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Creates every level of the folder, ignoring failures (an existing level fails).
void CreateFolders(const char* folder)
{
    char path[CMemoryCardWin32::kPathSize];
    strcpy_Safe(path, folder, sizeof(path));
    // Starts past the first character so that the leading slash of an absolute path is not cut to
    // an empty name. "/a/b/" makes "/a", then "/a/b"; the call after the loop serves a folder
    // given without a closing slash.
    for (char* c = path + 1; *c; ++c)
    {
        if (*c != '/') continue;
        *c = 0;
        mkdir(path, 0755);
        *c = '/';
    }
    mkdir(path, 0755);
}

bool WriteAll(int fd, const void* bytes, size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure too, otherwise the loop could spin without
        // progress.
        if (written <= 0) return false;
        at += written;
        size -= size_t(written);
    }
    return true;
}

bool ReadAll(int fd, void* bytes, size_t size)
{
    char* at = static_cast<char*>(bytes);
    while (size > 0)
    {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before the requested size, so a short file fails as a whole;
        // the buffer may already hold the part that was read.
        if (got <= 0) return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

// The slot number of a file name "saveslot<digits>.save", or -1.
int32_t SlotNumberOf(const char* name)
{
    if (strncmp(name, kSlotPrefix, sizeof(kSlotPrefix) - 1) != 0) return -1;
    const char* digits = name + sizeof(kSlotPrefix) - 1;
    int64_t number = 0;
    const char* c = digits;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        number = number * 10 + (*c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the digit run
        // is: 2147483647 passes, 2147483648 gives -1.
        if (number > INT32_MAX) return -1;
    }
    if (c == digits || strcmp(c, kSlotExtension) != 0) return -1;
    return int32_t(number);
}

struct SMessageText
{
    int32_t m_iCode;
    uint16_t m_uText;
};
const SMessageText kMessageTexts[] = {
    {28, 3317}, {29, 3314}, {30, 3313}, {32, 3320}, {33, 3319}, {34, 3323}, {35, 3321},
    {42, 3327}, {43, 3328}, {44, 2033}, {45, 2031}, {47, 3329}, {49, 3330},
};
} // namespace

void CMemoryCardWin32::SetFolder(const char* folder)
{
    // Set before the checks, so a null, empty or overlong folder also counts as chosen and
    // GetFolder does not replace it with the default.
    m_bFolderChosen = true;
    m_szFolder[0] = 0;
    if (!folder || !folder[0]) return;
    size_t length = strlen(folder);
    const bool slash = folder[length - 1] == '/';
    // Keeps room for the closing slash and the terminator: without a slash 258 characters still
    // fit (259 with it, plus the zero), and 259 are refused.
    if (length + (slash ? 0 : 1) >= size_t(kPathSize)) return;
    memcpy(m_szFolder, folder, length);
    if (!slash) m_szFolder[length++] = '/';
    m_szFolder[length] = 0;
}

const char* CMemoryCardWin32::GetFolder()
{
    // The user's data folder is asked for once. If Steam gives none, SetFolder stores an empty
    // folder and later calls return that until SetFolder is called with another.
    if (!m_bFolderChosen)
    {
        char user[kPathSize] = "";
        ISteamUser* steamUser = SteamUser();
        char folder[kPathSize] = "";
        if (steamUser && steamUser->GetUserDataFolder(user, sizeof(user)) && user[0])
            FormatString(folder, "%s%smemcard/", user, user[strlen(user) - 1] == '/' ? "" : "/");
        SetFolder(folder);
    }
    return m_szFolder;
}

bool CMemoryCardWin32::MakePath(const char* name, char (&out)[kPathSize])
{
    const char* folder = GetFolder();
    out[0] = 0;
    // Without this the bare name would be opened relative to the working directory.
    if (!folder[0]) return false;
    return FormatString(out, "%s%s", folder, name) > 0;
}

bool CMemoryCardWin32::MakeSlotPath(int32_t slot, char (&out)[kPathSize])
{
    char name[64];
    FormatString(name, "saveslot%d%s", int(slot), kSlotExtension);
    return MakePath(name, out);
}

bool CMemoryCardWin32::WriteFile(const char* name, const char* title, uint32_t size, const void* data)
{
    char path[kPathSize];
    char temp[kPathSize];
    if (!MakePath(name, path) || FormatString(temp, "%s%s", path, kTempSuffix) <= 0) return false;
    if (size > 0 && !data) return false;
    CreateFolders(GetFolder());

    unsigned char header[kHeaderSize] = {};
    // Copies at most 127 characters into the zeroed header, so byte 127 stays zero and a long
    // title is cut. The size word follows from byte 128: 1000 is stored as E8 03 00 00.
    if (title) strncpy(reinterpret_cast<char*>(header), title, kTitleSize - 1);
    for (int i = 0; i < 4; ++i)
        header[kTitleSize + i] = static_cast<unsigned char>(size >> (8 * i));

    // The temporary file sits beside its target, which keeps the rename within one folder; O_TRUNC
    // discards what an earlier interrupted write left there.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Every step counts: a file whose header or size word did not reach the disk is as
    // lost as one without its data.
    bool ok = WriteAll(fd, header, sizeof(header)) && WriteAll(fd, data, size) && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when a write
    // has failed.
    ok = (close(fd) == 0) && ok;
    // Comes after fsync and close, so the real name is switched to the new file only once its
    // contents have been flushed.
    ok = ok && rename(temp, path) == 0;
    if (!ok) unlink(temp);
    return ok;
}

bool CMemoryCardWin32::ReadFile(const char* name, uint32_t& size, void* buffer)
{
    char path[kPathSize];
    const uint32_t capacity = size;
    // Cleared up front so that every failing return reports zero bytes; the real size is set only
    // after the data has been read whole. With a capacity of 4096, a stored size of 5000 fails and
    // leaves 0 here.
    size = 0;
    if (!MakePath(name, path)) return false;
    // Only a regular file, opened without blocking on a FIFO or device in its place.
    int64_t length = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, length, opened);
    if (fd < 0) return false;
    unsigned char header[kHeaderSize];
    bool ok = ReadAll(fd, header, sizeof(header));
    uint32_t stored = 0;
    if (ok)
    {
        for (int i = 3; i >= 0; --i)
            stored = (stored << 8) | header[kTitleSize + i];
        // An oversize file is refused before its data is read.
        ok = stored <= capacity && (stored == 0 || buffer) && ReadAll(fd, buffer, stored);
    }
    close(fd);
    if (ok) size = stored;
    return ok;
}

// Goes by file names alone, without opening anything; a missing folder counts as no slots.
uint32_t CMemoryCardWin32::CountSlotFiles()
{
    DIR* dir = opendir(GetFolder());
    if (!dir) return 0;
    uint32_t count = 0;
    while (const dirent* entry = readdir(dir))
        if (SlotNumberOf(entry->d_name) >= 0) ++count;
    closedir(dir);
    return count;
}

void CMemoryCardWin32::FormatBlocks(char* out, int32_t size, uint16_t textId, uint32_t blocks)
{
    if (blocks >= kManyBlocks)
        strcpy_Safe(out, GetStrings().Get(kTextManyBlocks), size);
    else
        FormatDataText(out, size, GetStrings().Get(textId), "d", int(blocks));
}

// A missing folder is still a success, with m_bPresent 0, no free blocks and empty size texts.
// When the disk query fails, both the caller's record and the cached one keep their old contents.
bool CMemoryCardWin32::GetDeviceInfo(int32_t device, SDeviceInfo& out)
{
    m_iDevice = device;
    SDeviceInfo info = {};
    strcpy_Safe(info.m_szName, GetStrings().Get(kTextDeviceName), sizeof(info.m_szName));
    info.m_bPresent = FolderExists(GetFolder()) ? 1 : 0;
    if (info.m_bPresent)
    {
        struct statvfs disk;
        if (statvfs(GetFolder(), &disk) != 0) return false;
        // statvfs counts its blocks in f_frsize units; f_bsize stands in when that is zero. The
        // products are 64-bit: 100000 free units of 4096 bytes make 25000 blocks of 16384, plus
        // one, so 25001.
        const uint64_t unit = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
        const uint64_t totalBlocks = uint64_t(disk.f_blocks) * unit / kBlockSize + 1;
        const uint64_t freeBlocks = uint64_t(disk.f_bavail) * unit / kBlockSize + 1;
        const uint32_t total32 = totalBlocks > UINT32_MAX ? UINT32_MAX : uint32_t(totalBlocks);
        const uint32_t free32 = freeBlocks > UINT32_MAX ? UINT32_MAX : uint32_t(freeBlocks);
        FormatBlocks(info.m_szTotal, sizeof(info.m_szTotal), kTextTotal, total32);
        FormatBlocks(info.m_szFree, sizeof(info.m_szFree), kTextFree, free32);
        info.m_uFreeBlocks = free32;
        info.m_uSlotFileCount = CountSlotFiles();
    }
    m_device = info;
    out = info;
    return true;
}

bool CMemoryCardWin32::IsPresent(int32_t device)
{
    m_iDevice = device;
    return FolderExists(GetFolder());
}

bool CMemoryCardWin32::EraseAll(int32_t device)
{
    m_iDevice = device;
    DIR* dir = opendir(GetFolder());
    if (!dir) return true;
    char path[kPathSize];
    while (const dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        char own[64] = "";
        const bool ours = SlotNumberOf(name) >= 0 || strcmp(name, kSettingsName) == 0;
        if (!ours)
        {
            // A temporary file left by an interrupted write of ours.
            const size_t length = strlen(name);
            if (length <= sizeof(kTempSuffix) - 1 ||
                strcmp(name + length - (sizeof(kTempSuffix) - 1), kTempSuffix) != 0)
                continue;
            strcpy_Safe(own, name, int32_t(length - (sizeof(kTempSuffix) - 1) + 1));
            if (SlotNumberOf(own) < 0 && strcmp(own, kSettingsName) != 0) continue;
        }
        if (MakePath(name, path)) unlink(path);
    }
    closedir(dir);
    rmdir(GetFolder()); // only succeeds when nothing else is left
    return true;
}

bool CMemoryCardWin32::HasSettings(int32_t device)
{
    m_iDevice = device;
    char path[kPathSize];
    return MakePath(kSettingsName, path) && FileExists(path);
}

// Counts only what is still to be created: settings if there are none, and one save if no slot
// file exists. For 1000 and 40000 bytes that is 1 + 3 blocks, and the strict comparison then asks
// for at least 5 free.
bool CMemoryCardWin32::HasRoom(int32_t device, uint32_t settingsSize, uint32_t saveSize, int32_t* count)
{
    uint64_t needed = 0;
    if (!HasSettings(device)) needed += GetBlocksForSize(settingsSize);
    if (CountSlotFiles() == 0) needed += GetBlocksForSize(saveSize);
    if (count)
    {
        // GetBlocksForSize gives at least 1, so the division is defined for a zero size. 20 free
        // blocks and 3 per save give 6; the figure stops at 10.
        const uint32_t fit = m_device.m_uFreeBlocks / GetBlocksForSize(saveSize);
        *count = int32_t(fit > 10 ? 10 : fit);
    }
    return needed < m_device.m_uFreeBlocks;
}

bool CMemoryCardWin32::DeleteSettings(int32_t device)
{
    m_iDevice = device;
    char path[kPathSize];
    return MakePath(kSettingsName, path) && unlink(path) == 0;
}

bool CMemoryCardWin32::WriteSettings(int32_t device, uint32_t size, const void* data)
{
    m_iDevice = device;
    return WriteFile(kSettingsName, "Settings", size, data);
}

bool CMemoryCardWin32::ReadSettings(int32_t device, uint32_t& size, void* buffer)
{
    m_iDevice = device;
    return ReadFile(kSettingsName, size, buffer);
}

// Entry i stands for slot first + i. The result is true when an entry was filled or the folder
// holds no slot file at all; it is false when slot files exist but none in the range could be
// opened, or the folder cannot be read.
bool CMemoryCardWin32::ListSlots(int32_t device, int32_t first, SSlotEntry* entries, int32_t count)
{
    m_iDevice = device;
    if (!entries || count <= 0) return false;
    // Done before the folder is opened, so slots without a file, and the whole list after a
    // failure, read as empty.
    for (int32_t i = 0; i < count; ++i)
    {
        entries[i] = SSlotEntry{};
        entries[i].m_bEmpty = 1;
    }
    DIR* dir = opendir(GetFolder());
    if (!dir) return false;
    bool anyFile = false;
    bool filled = false;
    while (const dirent* entry = readdir(dir))
    {
        const int32_t number = SlotNumberOf(entry->d_name);
        if (number < 0) continue;
        anyFile = true;
        // Compared in 64 bits so that first + count cannot overflow. With first 8 and count 4,
        // slot 10 goes to entry 2 and slot 12 is passed over.
        if (int64_t(number) < int64_t(first) || int64_t(number) >= int64_t(first) + count) continue;
        SSlotEntry& slot = entries[number - first];
        char path[kPathSize];
        if (!MakePath(entry->d_name, path)) continue;
        struct stat info;
        int64_t length = 0;
        os::EUserFile opened = os::EUserFile::kFailed;
        const int fd = os::OpenUserFile(path, length, opened);
        if (fd < 0) continue;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        {
            close(fd);
            continue;
        }
        // Set before the title is read: a file with a damaged header still occupies its slot and
        // must not be offered as empty.
        slot.m_bEmpty = 0;
        slot.m_bListed = 1;
        slot.m_uFileSize = uint32_t(info.st_size);
        FormatBlocks(slot.m_szSize, sizeof(slot.m_szSize), kTextFileSize, GetBlocksForSize(slot.m_uFileSize));
        char title[kTitleSize];
        if (ReadAll(fd, title, sizeof(title)))
        {
            // The bytes come from disk and may lack a terminator.
            title[kTitleSize - 1] = 0;
            strcpy_Safe(slot.m_szTitle, title, sizeof(slot.m_szTitle));
        }
        else
        {
            slot.m_bUnreadable = 1;
        }
        close(fd);
        filled = true;
    }
    closedir(dir);
    return filled || !anyFile;
}

bool CMemoryCardWin32::HasSpaceFor(uint32_t size)
{
    // 16383 bytes need 1 block and 16384 need 2, as GetBlocksForSize adds one to the whole blocks.
    return m_device.m_uFreeBlocks >= GetBlocksForSize(size) && m_device.m_uSlotFileCount < kMaxSlotFiles;
}

bool CMemoryCardWin32::WriteSlot(int32_t device, int32_t slot, const char* title, uint32_t size,
                                 const void* data)
{
    m_iDevice = device;
    // A negative number would give a name such as "saveslot-1.save", which SlotNumberOf does not
    // recognise.
    if (slot < 0) return false;
    char name[64];
    FormatString(name, "saveslot%d%s", int(slot), kSlotExtension);
    return WriteFile(name, title ? title : "", size, data);
}

bool CMemoryCardWin32::ReadSlot(int32_t device, int32_t slot, uint32_t& size, void* buffer)
{
    m_iDevice = device;
    if (slot < 0)
    {
        size = 0;
        return false;
    }
    char name[64];
    FormatString(name, "saveslot%d%s", int(slot), kSlotExtension);
    return ReadFile(name, size, buffer);
}

bool CMemoryCardWin32::DeleteSlot(int32_t device, int32_t slot)
{
    m_iDevice = device;
    char path[kPathSize];
    return slot >= 0 && MakeSlotPath(slot, path) && unlink(path) == 0;
}

uint16_t CMemoryCardWin32::GetMessageTextId(int32_t code)
{
    // Two runs of codes map by offset, so 15 gives 3215 and 20 gives 3219. Code 16 lies between
    // them and, like others missing from the table, gives 0.
    if (code >= 0 && code <= 15) return uint16_t(3200 + code);
    if (code >= 17 && code <= 27) return uint16_t(3216 + code - 17);
    for (const SMessageText& entry : kMessageTexts)
        if (entry.m_iCode == code) return entry.m_uText;
    return 0;
}

// The number is zero-based and shown from one, so 0 appears as "1". The returned text lives in
// m_szMessage and lasts until the next call.
const char* CMemoryCardWin32::FormatMessage(int32_t code, int32_t number, const char* value)
{
    char numberText[16];
    FormatString(numberText, "%d", int(number + 1));
    // A text may use both arguments, only the number, or none; any other conversion
    // leaves it as it stands.
    const char* text = GetStrings().Get(GetMessageTextId(code));
    if (FormatHasPlaceholders(text, "ss"))
        FormatDataText(m_szMessage, kMessageSize, text, "ss", numberText, value ? value : "");
    else
        FormatDataText(m_szMessage, kMessageSize, text, "s", numberText);
    return m_szMessage;
}

CMemoryCardWin32& GetMemoryCard()
{
    static CMemoryCardWin32 card;
    return card;
}
