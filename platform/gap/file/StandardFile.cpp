// The engine's standard file: candidate paths from the search path, the open hook that
// serves archived copies from memory, and stdio underneath for disk files.
#include "gap/File.h"
#include "gap/Core.h"
#include "os/Os.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Gap::Core
{
// Opens a game file by trying candidate paths in turn, then answers stdio-like calls from the
// source that was found. For reads, each candidate is offered to the open hook first and looked up
// on the disk second. An open file therefore holds either a view over m_buffer, marked by
// m_archived, or a stream in m_file. Reading and positioning calls check for the view first;
// writing calls, flush and ungetc need the stream and return -1 without it.
igMetaObject igFile::s_meta("igFile", nullptr, sizeof(igFile), nullptr);

namespace
{
FILE* Stream(void* file)
{
    return static_cast<FILE*>(file);
}

// A colon anywhere counts too: "data:map.bin" is tried as it stands and never joined to the search
// path.
bool IsAbsoluteName(const char* name)
{
    return name[0] == '/' || name[0] == '\\' || strchr(name, ':');
}
bool HasFolder(const char* name)
{
    return strchr(name, '/') || strchr(name, '\\');
}
} // namespace

igStandardFile* igStandardFile::instantiateFromPool(igMemoryPool* pool)
{
    return Gap::Core::instantiateFromPool<igStandardFile>(pool);
}

igStandardFile::~igStandardFile()
{
    close();
}

// Tries one path and leaves either the view or the stream set on success. The look is shared by
// all candidates of one open, so the base folder's state need not be read again for each.
bool igStandardFile::openCandidate(const char* path, const char* mode, bool reading, igDiskLook& look)
{
    igFileContext& context = igFileContext::get();
    if (reading)
    {
        if (igFileOpenHook hook = context.getOpenHook())
        {
            void* data = nullptr;
            uint32_t size = 0;
            // The hook sees the game path, before any mapping to the disk. When it returns true,
            // the buffer belongs to this file until close releases it with igFileFreeBuffer.
            if (hook(path, &data, &size))
            {
                m_buffer = data;
                m_view.reset(static_cast<const uint8_t*>(data), size);
                m_archived = true;
                return true;
            }
        }
    }
    // A file to read below a folder that is not on the disk in any case is not opened.
    if (reading && !context.mayExistOnDisk(path, &look)) return false;
    char disk[igFileContext::kPathSize];
    // Only reads fall back to another spelling in case; a write uses the name exactly as given.
    if (!context.mapToDisk(path, reading, disk, sizeof(disk))) return false;
    // Always binary: game files are read and written byte for byte.
    char binaryMode[8];
    size_t length = strlen(mode);
    // Two bytes are kept for an added 'b' and the terminator, so a mode may have up to 6
    // characters; "r+" becomes "r+b".
    if (length + 2 > sizeof(binaryMode)) return false;
    memcpy(binaryMode, mode, length + 1);
    if (!strchr(binaryMode, 'b')) strcat(binaryMode, "b");
    if (reading)
    {
        // Only a regular file is read, opened without blocking: a FIFO or a device in the
        // data's place would stall the open or the reads for ever.
        int64_t size = 0;
        os::EUserFile opened = os::EUserFile::kFailed;
        const int fd = os::OpenUserFile(disk, size, opened);
        if (fd < 0)
        {
            // A missing file is passed over in silence, since a later candidate may still be
            // found; other failures are reported.
            if (opened != os::EUserFile::kMissing)
                igReportPrintf("file: \"%s\" %s; it is not read\n", disk, os::DescribeUserFile(opened));
            return false;
        }
        // An update open ("r+") needs a descriptor that writes; the file was seen regular.
        if (strchr(binaryMode, '+'))
        {
            ::close(fd);
            m_file = fopen(disk, binaryMode);
        }
        else
        {
            m_file = fdopen(fd, binaryMode);
            // On success the stream owns the descriptor and fclose closes it; on failure it is
            // still ours to close.
            if (!m_file) ::close(fd);
        }
        return m_file != nullptr;
    }
    m_file = fopen(disk, binaryMode);
    // A write open may have made the file.
    igDiskLookScope::forget();
    return m_file != nullptr;
}

// Calls visit on each candidate until one returns true. A name with a folder is tried as given
// first; a bare name is tried only behind the search path entries. Entries are separated by commas
// and joined without adding a slash, so "data/,./" with "a.bin" gives "data/a.bin", then
// "./a.bin". Each folder entry must therefore end in its own slash.
bool igForEachOpenCandidate(const char* name, bool (*visit)(const char* path, void* context), void* context)
{
    if (!name || !name[0] || !visit) return false;
    if (IsAbsoluteName(name)) return visit(name, context);
    int attempts = 0;
    const bool hasFolder = HasFolder(name);
    if (hasFolder)
    {
        ++attempts;
        if (visit(name, context)) return true;
    }
    // Working on a copy means the search path lock is not held while visit opens files.
    char searchPath[igFileContext::kSearchPathSize];
    igFileContext::get().getSearchPath(searchPath, sizeof(searchPath));
    const size_t nameLength = strlen(name);
    char candidate[igFileContext::kPathSize];
    for (const char* entry = searchPath; *entry && attempts < igStandardFile::kMaxOpenAttempts;)
    {
        const char* end = strchr(entry, ',');
        size_t length = end ? size_t(end - entry) : strlen(entry);
        // "./" before a name with folders leads to the file already tried.
        const bool repeat = hasFolder && length == 2 && entry[0] == '.' && entry[1] == '/';
        // A candidate that does not fit is passed over without counting as an attempt.
        if (length > 0 && length + nameLength < sizeof(candidate))
        {
            // A skipped repeat still uses up an attempt, as does the first try of a name with a
            // folder.
            ++attempts;
            if (!repeat)
            {
                memcpy(candidate, entry, length);
                memcpy(candidate + length, name, nameLength + 1);
                if (visit(candidate, context)) return true;
            }
        }
        if (!end) break;
        entry = end + 1;
    }
    return false;
}

bool igStandardFile::open(const char* name, const char* mode)
{
    // This comes before the argument checks, so even a refused open leaves the file closed.
    close();
    if (!name || !mode || !name[0]) return false;
    struct SOpen
    {
        igStandardFile* m_pFile;
        const char* m_pszMode;
        // "r+" counts as reading: it also asks the hook, and it does not create a missing file.
        bool m_bReading;
        igDiskLook m_look;
    } request = {this, mode, !strchr(mode, 'w') && !strchr(mode, 'a'), {}};
    return igForEachOpenCandidate(
        name,
        [](const char* path, void* context)
        {
            // The lambda captures nothing, so that it converts to a plain function pointer; its
            // state travels through the context pointer.
            auto* open = static_cast<SOpen*>(context);
            return open->m_pFile->openCandidate(path, open->m_pszMode, open->m_bReading, open->m_look);
        },
        &request);
}

int igStandardFile::close()
{
    // The result stays -1 when nothing was open. It is also -1 when fclose fails, which can be the
    // first sign that buffered writes were lost; the stream is gone either way.
    int result = -1;
    if (m_file)
    {
        result = fclose(Stream(m_file)) == 0 ? 0 : -1;
        m_file = nullptr;
    }
    if (m_archived)
    {
        igFileFreeBuffer(m_buffer);
        m_buffer = nullptr;
        m_view.reset(nullptr, 0);
        m_archived = false;
        result = 0;
    }
    return result;
}

int64_t igStandardFile::read(void* buffer, size_t elementSize, size_t count)
{
    if (m_archived) return m_view.read(buffer, elementSize, count);
    if (!m_file) return -1;
    if (elementSize == 0 || count == 0) return 0;
    size_t done = fread(buffer, elementSize, count, Stream(m_file));
    // Nothing read is 0 at the end of the file but -1 on an error. When some elements arrived
    // before an error, their count is returned.
    if (done == 0 && ferror(Stream(m_file))) return -1;
    return int64_t(done);
}

int64_t igStandardFile::write(const void* buffer, size_t elementSize, size_t count)
{
    if (!m_file) return -1;
    if (elementSize == 0 || count == 0) return 0;
    size_t done = fwrite(buffer, elementSize, count, Stream(m_file));
    if (done == 0 && ferror(Stream(m_file))) return -1;
    return int64_t(done);
}

int igStandardFile::seek(int64_t offset, int origin)
{
    if (m_archived) return m_view.seek(offset, origin);
    if (!m_file) return -1;
    // The origins match those of igMemoryView::seek, but a disk stream may be moved past its end,
    // which the view refuses.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(Stream(m_file), off_t(offset), whence) == 0 ? 0 : -1;
}

int64_t igStandardFile::tell()
{
    if (m_archived) return m_view.tell();
    if (!m_file) return -1;
    return int64_t(ftello(Stream(m_file)));
}

int igStandardFile::getc()
{
    if (m_archived) return m_view.getc();
    if (!m_file) return -1;
    int c = fgetc(Stream(m_file));
    return c == EOF ? -1 : c;
}

char* igStandardFile::gets(char* buffer, int n)
{
    if (m_archived) return m_view.gets(buffer, n);
    if (!m_file || !buffer || n < 1) return nullptr;
    return fgets(buffer, n, Stream(m_file));
}

int igStandardFile::flush()
{
    if (!m_file) return -1;
    // The order matters: fsync only covers data the stdio buffer has already handed to the system.
    if (fflush(Stream(m_file)) != 0) return -1;
    return fsync(fileno(Stream(m_file))) == 0 ? 0 : -1;
}

int igStandardFile::ungetc(int c)
{
    if (!m_file) return -1;
    return ::ungetc(c, Stream(m_file)) == EOF ? -1 : c;
}

int igStandardFile::putc(int c)
{
    if (!m_file) return -1;
    return fputc(c, Stream(m_file)) == EOF ? -1 : c;
}

int igStandardFile::puts(const char* text)
{
    if (!m_file || !text) return -1;
    return fputs(text, Stream(m_file)) == EOF ? -1 : 0;
}
} // namespace Gap::Core
