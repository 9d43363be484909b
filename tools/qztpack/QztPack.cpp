// qztpack: writes a folder archive or a zip archive from a folder tree, lists and extracts archives, and
// prints a game file as the game's file manager finds it under a base folder.
// Exits 0 on success, else 1 (2 for a wrong command line) with a one-line reason.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "gap/File.h"

namespace fs = std::filesystem;

namespace
{
// Returns the exit code 1, so a caller can report and leave in one statement.
int Fail(const char* what, const char* reason)
{
    fprintf(stderr, "qztpack: %s: %s\n", what, reason);
    return 1;
}

int Usage()
{
    fprintf(stderr, "usage: qztpack pack DIR OUT.bin [--compress] [--scramble]\n"
                    "       qztpack list FILE.bin\n"
                    "       qztpack extract FILE.bin DIR\n"
                    "       qztpack cat BASE PATH\n"
                    "       qztpack zip DIR OUT.zip\n");
    return 2;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out)
{
    // Clears what the caller's buffer held before; an empty file then succeeds with an empty
    // buffer.
    out.clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t count;
    while ((count = fread(chunk, 1, sizeof(chunk), file)) > 0)
        out.insert(out.end(), chunk, chunk + count);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Writes to a temporary file beside the target, flushes it and renames it over the target.
bool WriteWholeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    fs::path temporary = path;
    // Appends to the last part of the path, so "out.zip" becomes "out.zip.tmp" in the same folder
    // and the rename need not cross file systems.
    temporary += ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return false;
    // The data goes out as one item, so fwrite returns 1 or the write failed. Size 0 must skip the
    // call, since fwrite would then return 0 and look like a failure.
    bool ok = (size == 0 || fwrite(data, size, 1, file) == 1) && fflush(file) == 0;
    // fclose stands first in the condition so that the file is closed even when the write has
    // failed.
    ok = fclose(file) == 0 && ok;
    std::error_code error;
    if (ok) fs::rename(temporary, path, error);
    if (!ok || error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}


// The files of a folder tree, sorted by their names relative to it (with slashes).
bool ListTree(const char* folder, std::vector<std::string>& names, std::error_code& error)
{
    names.clear();
    // Stepping with increment(error) reports a failure through the error code, where ++ would
    // throw. Only regular files are listed, so an empty folder leaves no trace in an archive.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            names.push_back(fs::relative(it->path(), folder, error).generic_string());
    // The order in which a directory is walked is unspecified; sorting makes the entry order
    // depend on the names alone.
    std::sort(names.begin(), names.end());
    return !error;
}

// Appends the low 16 bits, low byte first, and drops the rest: 0x0403 becomes the bytes 03 04.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    // The low half goes first, so 0x04034B50 is written as 50 4B 03 04, the "PK" mark that starts
    // a zip entry.
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Raw deflate of a whole buffer; false when zlib refuses it.
bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream stream = {};
    // The negative window size asks zlib for raw deflate data without its own header and checksum,
    // which is the form a zip entry holds; the zip headers carry the CRC instead.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the largest size the result can have, so a single deflate call with
    // Z_FINISH is enough and no output loop is needed.
    out.resize(deflateBound(&stream, uLong(in.size())));
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Z_STREAM_END means that all input was taken and the stream was finished; with another result
    // the contents of out are not usable.
    return result == Z_STREAM_END;
}

// Writes a zip archive of a folder tree: each file deflated, or stored when deflating does
// not make it smaller; names relative to the folder with forward slashes, no time stamps,
// so the same tree always gives the same archive.
int Zip(const char* folder, const char* output)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) return Fail(folder, "not a folder");
    std::vector<std::string> names;
    if (!ListTree(folder, names, error)) return Fail(folder, error.message().c_str());
    // The end record holds the number of entries in 16 bits.
    if (names.size() > 0xFFFF) return Fail(folder, "more than 65535 files");
    std::vector<uint8_t> archive;
    std::vector<uint8_t> directory;
    for (const std::string& name : names)
    {
        std::vector<uint8_t> content;
        // The size limit also keeps the uInt casts here and in Deflate from cutting the length.
        if (!ReadWholeFile(fs::path(folder) / name, content) || content.size() > 0x7FFFFFFF)
            return Fail(name.c_str(), "cannot be read");
        if (name.size() > 0xFFFF) return Fail(name.c_str(), "the name is too long");
        std::vector<uint8_t> packed;
        const bool deflated = Deflate(content, packed) && packed.size() < content.size();
        // Replaces whatever Deflate left behind, so packed holds the bytes to store in either
        // case. An empty file is always stored, as no result is smaller than 0 bytes.
        if (!deflated) packed = content;
        // The CRC covers the original content, not the packed bytes.
        const uint32_t crc = uint32_t(crc32(0, content.data(), uInt(content.size())));
        const uint64_t offset = archive.size();
        // 30 is the fixed part of the local header. The sum is made in 64 bits and keeps the end
        // of this entry, and so the next offset and the directory's start, within the 32-bit
        // fields.
        if (offset + 30 + name.size() + packed.size() > 0xFFFFFFFFu) return Fail(output, "larger than 4 GiB");
        // Writes either the local header before an entry's data or its record in the central
        // directory. The two share the fields from the needed version to the extra field's length,
        // in the same order; the central one adds some before and after them.
        auto header = [&](std::vector<uint8_t>& out, bool central)
        {
            Put32(out, central ? 0x02014B50u : 0x04034B50u);
            if (central) Put16(out, 20); // made by
            Put16(out, 20);              // version needed
            Put16(out, 0);               // flags
            // The method: 8 is deflate, 0 is stored.
            Put16(out, deflated ? 8 : 0);
            Put16(out, 0); // time
            // The bits are years since 1980, then 4 for the month and 5 for the day: 0x21 is year
            // 0, month 1, day 1. A plain 0 would give month 0 and day 0, which is no date.
            Put16(out, 0x21); // date: 1980-01-01
            Put32(out, crc);
            Put32(out, uint32_t(packed.size()));
            Put32(out, uint32_t(content.size()));
            Put16(out, uint32_t(name.size()));
            Put16(out, 0); // extra field
            if (central)
            {
                Put16(out, 0); // comment
                Put16(out, 0); // disk
                Put16(out, 0); // internal attributes
                Put32(out, 0); // external attributes
                // Where this entry's local header starts in the archive, taken before that header
                // was appended.
                Put32(out, uint32_t(offset));
            }
            out.insert(out.end(), name.begin(), name.end());
        };
        header(archive, false);
        archive.insert(archive.end(), packed.begin(), packed.end());
        // The central records are gathered apart because they must follow the data of the last
        // file.
        header(directory, true);
    }
    // Must be taken before the directory is appended, since it marks where the directory starts.
    const uint32_t directoryOffset = uint32_t(archive.size());
    archive.insert(archive.end(), directory.begin(), directory.end());
    Put32(archive, 0x06054B50u);
    // The end record: this disk's number, the disk where the directory starts, then the entry
    // count for this disk and for the whole archive, which are equal as there is one disk.
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, uint32_t(names.size()));
    Put16(archive, uint32_t(names.size()));
    Put32(archive, uint32_t(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0); // comment
    // The error is not looked at: a bare file name has an empty parent, and a folder that could
    // not be made shows up as a failed write on the next line.
    fs::create_directories(fs::path(output).parent_path(), error);
    if (!WriteWholeFile(output, archive.data(), archive.size())) return Fail(output, "cannot be written");
    return 0;
}

int Pack(const char* folder, const char* output, uint16_t flags)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) return Fail(folder, "not a folder");
    std::vector<std::string> names;
    if (!ListTree(folder, names, error)) return Fail(folder, error.message().c_str());

    // inputs holds bare pointers into names and contents, so both are sized before the loop and
    // must stay unchanged until BuildFolderArchive returns.
    std::vector<std::vector<uint8_t>> contents(names.size());
    std::vector<SFolderArchiveInput> inputs(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (!ReadWholeFile(fs::path(folder) / names[i], contents[i]) || contents[i].size() > 0x7FFFFFFF)
            return Fail(names[i].c_str(), "cannot be read");
        inputs[i] = {names[i].c_str(), contents[i].data(), uint32_t(contents[i].size())};
    }
    std::vector<uint8_t> archive;
    if (!BuildFolderArchive(inputs.data(), int32_t(inputs.size()), flags, archive))
        return Fail(output, "the archive cannot be built");
    if (!WriteWholeFile(output, archive.data(), archive.size())) return Fail(output, "cannot be written");
    return 0;
}

// Returns 0 when the archive is open, else reports the reason and returns the exit code, which
// callers pass on. States without a case of their own are reported as damage.
int OpenArchive(const char* path, CFolderArchive& archive)
{
    switch (archive.Open(path))
    {
    case kFolderArchiveOk:
        return 0;
    case kFolderArchiveMissing:
        return Fail(path, "no such file");
    case kFolderArchiveNoMemory:
        return Fail(path, "the directory does not fit in memory");
    default:
        return Fail(path, "damaged archive");
    }
}

int List(const char* path)
{
    CFolderArchive archive;
    if (int result = OpenArchive(path, archive)) return result;
    for (int32_t i = 0; i < archive.GetEntryCount(); ++i)
    {
        // A null name ends the listing with an error; the names before it have been printed by
        // then.
        const char* name = archive.GetEntryName(i);
        if (!name) return Fail(path, "damaged archive: an entry name lies outside the name block");
        printf("%s\n", name);
    }
    return 0;
}

int Extract(const char* path, const char* folder)
{
    CFolderArchive archive;
    if (int result = OpenArchive(path, archive)) return result;
    // One work buffer, sized by the archive, serves every ReadEntry call below.
    std::vector<uint8_t> scratch(archive.GetScratchSize());
    for (int32_t i = 0; i < archive.GetEntryCount(); ++i)
    {
        const char* name = archive.GetEntryName(i);
        // Checked before the name is joined to the folder, because fs::path's / drops the left
        // side when the right side is absolute. Entries extracted before a refused one stay on
        // disk.
        if (!name || !name[0] || !IsSafeGamePath(name))
            return Fail(path, "damaged archive: an entry name is empty, absolute or leads outside");
        void* data = nullptr;
        uint32_t size = 0;
        if (!archive.ReadEntry(i, scratch.data(), uint32_t(scratch.size()), &data, &size))
            return Fail(name, "damaged entry");
        fs::path target = fs::path(folder) / name;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        bool written = !error && WriteWholeFile(target, static_cast<uint8_t*>(data), size);
        // Frees the entry's data before the result is looked at, so the failure return does not
        // leak it.
        Gap::Core::igFileFreeBuffer(data);
        if (!written) return Fail(target.c_str(), "cannot be written");
    }
    return 0;
}

// Set by the read error hook and never cleared; Cat tests it after each read.
bool g_readFailed = false;
void NoteFatalRead(const char*)
{
    g_readFailed = true;
}

// The reason a path is not found: an archive that is there but did not mount.
std::string MissingReason(CFileMgr& manager, const char* path)
{
    const char* slash = strpbrk(path, "/\\");
    // The text before the first slash is looked up as an archive's folder; a path without a slash
    // has none and gets -1.
    int32_t folder = slash ? FolderArchiveFormat::FindFolder(path, int32_t(slash - path)) : -1;
    std::string archive = folder >= 0 ? std::string(FolderArchiveFormat::kFolders[folder]) + ".bin" : "";
    if (folder >= 0 && GetFolderArchiveState(folder) == kFolderArchiveDamaged)
        return "not found (damaged archive " + archive + ")";
    SFolderArchiveEntry entry;
    // This runs only after the open has failed, so a path that the archive's directory still lists
    // points to a damaged entry.
    if (FolderArchiveLookup(path, entry)) return "not found (damaged entry in " + archive + ")";
    for (const char* zip : {"z/assetsfb.wad", "assets.zip", "assets_l.zip", "zip\\qzt_dlc.zip"})
    {
        bool mounted = false;
        const char* name;
        // Walks the manager's chain until GetChainEntry returns false, to see whether this zip is
        // among the mounted ones.
        for (int32_t i = 0; manager.GetChainEntry(i, name); ++i)
            mounted = mounted || manager.PathsEqual(name, zip);
        Gap::igSmartPointer<Gap::Core::igStandardFile> file(
            Gap::Core::igStandardFile::instantiateFromPool(nullptr));
        // A zip that is missing from the chain but can be opened exists without having been
        // mounted.
        if (!mounted && file && file->open(zip, "rb"))
            return std::string("not found (damaged zip archive ") + zip + ")";
    }
    return "not found";
}

int Cat(const char* base, const char* path)
{
    std::error_code error;
    if (!fs::is_directory(base, error)) return Fail(base, "not a folder");
    if (!SetFileBaseFolder(base)) return Fail(base, "the folder name is too long");
    MountFolderArchives(".");
    // Installed before the first open, so that a fatal read error is noted in g_readFailed for the
    // loop below.
    SetFatalReadErrorHook(&NoteFatalRead);
    CFileMgr& manager = static_cast<CFileMgr&>(GetFileMgr(true));
    int32_t handle = 0;
    int32_t size = manager.FileOpen(path, handle);
    // The string from MissingReason is a temporary that lives until the end of this statement,
    // long enough for Fail to print it.
    if (size < 0)
        return Fail(path, IsSafeGamePath(path) ? MissingReason(manager, path).c_str()
                                               : "refused: absolute or leads outside the base folder");
    static uint8_t chunk[65536];
    for (int32_t left = size; left > 0;)
    {
        // Takes a full chunk or what is left: 100000 bytes go out as 65536 and then 34464. A file
        // of size 0 skips the loop and succeeds.
        int32_t count = left < int32_t(sizeof(chunk)) ? left : int32_t(sizeof(chunk));
        // Either a short count or the hook's flag ends the copy; chunks already written to
        // standard output stay there.
        if (manager.FileRead(chunk, count, handle) != count || g_readFailed)
        {
            manager.FileClose(handle);
            return Fail(path, "damaged file: the read failed");
        }
        if (fwrite(chunk, 1, size_t(count), stdout) != size_t(count))
        {
            manager.FileClose(handle);
            return Fail(path, "cannot write to standard output");
        }
        left -= count;
    }
    manager.FileClose(handle);
    // Flushing here lets a late write error still change the exit code.
    return fflush(stdout) == 0 ? 0 : Fail(path, "cannot write to standard output");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    // Only this command takes options, in any order after the output name. The others need an
    // exact argument count, and a mismatch falls through to Usage and exit code 2.
    if (command == "pack" && argc >= 4)
    {
        uint16_t flags = 0;
        for (int i = 4; i < argc; ++i)
        {
            if (strcmp(argv[i], "--compress") == 0)
                flags |= FolderArchiveFormat::kFlagCompressed;
            else if (strcmp(argv[i], "--scramble") == 0)
                flags |= FolderArchiveFormat::kFlagScrambled;
            else
                return Usage();
        }
        return Pack(argv[2], argv[3], flags);
    }
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    if (command == "cat" && argc == 4) return Cat(argv[2], argv[3]);
    if (command == "zip" && argc == 4) return Zip(argv[2], argv[3]);
    return Usage();
}
