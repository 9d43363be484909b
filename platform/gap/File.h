// The engine layer's file area: engine file objects over POSIX files or memory, the
// standard file whose open walks the search path and asks an open hook (the game's packed
// archives) before the disk, and the file context that maps game paths onto the disk.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "gap/Core.h"
#include "gap/Meta.h"

namespace Gap
{
namespace Core
{
class igFile;

// Blocks that an open hook hands to a file object; the file frees them on close.
void* igFileAllocBuffer(size_t size);
void igFileFreeBuffer(void* block);

// Finds an archived copy of a path for a read open: true with a buffer from
// igFileAllocBuffer (the file then owns it) and its size; false to open from the disk.
using igFileOpenHook = bool (*)(const char* path, void** data, uint32_t* size);
// Creates the engine's file objects in place of igStandardFile while installed.
using igFileInstantiateFn = igFile* (*)(igMemoryPool* pool);

// What one walk over a name's candidate paths has seen of the base folder: the walk's
// first look reads the folder's state and the walk's later candidates reuse it, so that a
// name that is on no disk costs one look at the folder, not one for each candidate. Make
// one for each walk (an open, a size lookup); it must not outlive it.
// The look also keeps its answers for the first components asked of it (a load asks for
// "data", "maps" or "update" over and over), so that a component asked again is answered
// without the folder's listing; they go with the look when it is read again.
struct igDiskLook
{
    static constexpr int kAnswers = 8;
    static constexpr size_t kAnswerNameSize = 16; // longer components are not kept

    igDiskLook() {} // the answers are read only up to m_answerCount

    bool m_bLooked = false;
    bool m_bFolder = false; // the base folder was there
    int64_t m_modifiedSeconds = 0;
    int64_t m_modifiedNanoseconds = 0;
    struct SAnswer
    {
        char m_name[kAnswerNameSize]; // the component as asked (not terminated)
        uint8_t m_length;
        bool m_bThere; // the base folder holds it in some case
    };
    uint8_t m_answerCount = 0;
    uint8_t m_nextAnswer = 0; // the slot a new answer takes once all are used
    SAnswer m_answers[kAnswers];
};

// Makes every look on its thread the scope's own while it lives: each walk's and a call
// without one. One lookup of many files (a package list, a document's language variant and
// plain file) then reads the base folder's state once, not once per file. A write open, a
// rename, a remove or a base folder set through the file layer on the thread has the folder
// read again at the next look; a change made otherwise is seen by the lookups after the
// scope ends. Scopes nest: an inner one keeps the outer one's look. Make one on the stack
// of the lookup.
class igDiskLookScope
{
  public:
    igDiskLookScope();
    ~igDiskLookScope();
    igDiskLookScope(const igDiskLookScope&) = delete;
    igDiskLookScope& operator=(const igDiskLookScope&) = delete;
    // The thread's scoped look, or null outside every scope.
    static igDiskLook* current();
    // The thread's scoped look (when there is one) is read again at its next use.
    static void forget();

  private:
    igDiskLook m_look;
    bool m_bOuter = false; // this scope set the thread's look
};

// Where game paths lead. A path from the game uses '/' (or '\') between folders and is
// relative to the base folder; a leading "name:" (a search-path entry) is the folder
// "name" below the base folder; a path that begins with '/' is taken as it is. Reads
// fall back to a case-insensitive match of each component when the exact path misses.
class igFileContext
{
  public:
    static constexpr size_t kPathSize = 1024;
    static constexpr size_t kSearchPathSize = 1024;

    static igFileContext& get();

    // "" or null is the working folder. False (nothing changed) when the text is too long.
    bool setBaseFolder(const char* folder);
    const char* getBaseFolder() const { return m_baseFolder; }
    // The base folder as an absolute path that ends in '/'; false when it cannot be found.
    bool getAbsoluteBaseFolder(char* out, size_t size) const;

    // Entries separated by ','; each is a prefix put before a name ("./", "update:").
    void getSearchPath(char* out, size_t size) const;
    bool setSearchPath(const char* text);

    // The disk path of a game path; forRead also resolves case differences. False when
    // the result does not fit.
    bool mapToDisk(const char* path, bool forRead, char* out, size_t size) const;
    // False when the first folder (or the file) of a game path below the base folder is
    // not in the base folder in any case, so that neither the path nor a spelling of it
    // that differs in case is on the disk; true otherwise, and whenever that cannot be
    // told (absolute paths, names that do not fit). One look at the base folder instead of
    // one for each folder of the path. With a look, the base folder's state is read once
    // for the walk that the look belongs to; inside an igDiskLookScope, the scope's look
    // stands for it.
    bool mayExistOnDisk(const char* path, igDiskLook* look = nullptr) const;

    void setOpenHook(igFileOpenHook hook) { m_openHook = hook; }
    igFileOpenHook getOpenHook() const { return m_openHook; }
    void setInstantiateOverride(igFileInstantiateFn fn) { m_instantiate = fn; }
    igFileInstantiateFn getInstantiateOverride() const { return m_instantiate; }

    // An engine file object in the pool: the override's class while one is installed,
    // else an igStandardFile. Null when the pool is full.
    igFile* instantiateFile(igMemoryPool* pool) const;

    // Renames or removes a file on the disk by game paths.
    bool renameFile(const char* from, const char* to) const;
    bool removeFile(const char* path) const;

  private:
    igFileContext();
    char m_baseFolder[kPathSize] = {};
    size_t m_baseLength = 0;
    char m_searchPath[kSearchPathSize] = {};
    size_t m_searchPathLength = 0;
    igFileOpenHook m_openHook = nullptr;
    igFileInstantiateFn m_instantiate = nullptr;
};

// An engine file object. Reads and writes count whole elements; seek origins are
// 0 (start), 1 (position) and 2 (end).
class igFile : public igObject
{
  public:
    // The meta object of engine files (abstract: files are made by the file context).
    static igMetaObject s_meta;
    virtual const igMetaObject* getMeta() const { return &s_meta; }
    virtual bool open(const char* name, const char* mode) = 0;
    virtual int close() = 0;
    virtual bool isOpen() const = 0;
    // Elements read or written; -1 on an error.
    virtual int64_t read(void* buffer, size_t elementSize, size_t count) = 0;
    virtual int64_t write(const void* buffer, size_t elementSize, size_t count) = 0;
    // 0, or -1 (position unchanged) for a result outside the file.
    virtual int seek(int64_t offset, int origin) = 0;
    virtual int64_t tell() = 0;
    // The next byte 0..255, or -1 at the end.
    virtual int getc() = 0;
    // A line of at most n - 1 bytes up to and including '\n', terminated; null at the end.
    virtual char* gets(char* buffer, int n) = 0;
    // Flushes written data to the disk: 0, or -1.
    virtual int flush() = 0;
    virtual int ungetc(int c) = 0;
    virtual int putc(int c) = 0;
    virtual int puts(const char* text) = 0;
    // Opening by a mode number and the second close; the formatted read and write (the
    // format is the caller's own, never data). The engine's own files answer -1 / 0.
    virtual int openMode(int mode)
    {
        (void)mode;
        return -1;
    }
    virtual int close2() { return 0; }
    virtual int vscanf(const char* format, va_list args)
    {
        (void)format;
        (void)args;
        return -1;
    }
    virtual int vprintf(const char* format, va_list args)
    {
        (void)format;
        (void)args;
        return -1;
    }

    // Normalises a game path into the name the file stands for: backslashes become slashes
    // and the path is mapped onto the disk (case differences resolved). Returns that name,
    // kept by the object until the next call; the game path itself when it cannot be mapped.
    virtual const char* setFileName(const char* name);
    const char* getFileName() const { return m_fileName; }

  private:
    char m_fileName[igFileContext::kPathSize] = {};
};

// A folder of the disk by game path. listFiles gives the names of the regular files in it
// (folders and other entries are not listed), in no particular order.
class igFolder : public igObject
{
  public:
    static constexpr int kMaxFiles = 1024;
    static constexpr size_t kNameSize = 256;
    static igFolder* instantiateFromPool(igMemoryPool* pool);

    // Lists the folder at the game path: false (and no names) when it is not a folder.
    // At most kMaxFiles names are kept, each shorter than kNameSize; longer names are
    // passed over. More files than that are counted in getSkippedCount.
    bool listFiles(const char* path);
    int getFileCount() const { return m_count; }
    const char* getFileName(int index) const
    {
        return index >= 0 && index < m_count ? m_names[index] : nullptr;
    }
    int getSkippedCount() const { return m_skipped; }
    // The subfolders of the last listing (not "." or ".."), the first kMaxFolders of them,
    // so that a caller can say when a folder stands where it looks for a file.
    static constexpr int kMaxFolders = 32;
    int getFolderCount() const { return m_folderCount; }
    const char* getFolderName(int index) const
    {
        return index >= 0 && index < m_folderCount ? m_folders[index] : nullptr;
    }

  private:
    int m_count = 0;
    int m_skipped = 0;
    char m_names[kMaxFiles][kNameSize] = {};
    int m_folderCount = 0;
    char m_folders[kMaxFolders][kNameSize] = {};
};

// A read-only view of bytes with a position; the memory side of the file objects.
class igMemoryView
{
  public:
    void reset(const uint8_t* data, size_t size)
    {
        m_data = data;
        m_size = size;
        m_position = 0;
    }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    int64_t read(void* buffer, size_t elementSize, size_t count);
    int seek(int64_t offset, int origin);
    int64_t tell() const { return int64_t(m_position); }
    int getc();
    char* gets(char* buffer, int n);

  private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
};

// A file over a block of memory: read, seek, tell, getc, gets; writes are refused.
class igMemoryFile : public igFile
{
  public:
    static igMemoryFile* instantiateFromPool(igMemoryPool* pool);
    ~igMemoryFile() override;

    // Serves the bytes; with owned set the file frees them (igFileFreeBuffer) on close.
    void setBuffer(const void* data, size_t size, bool owned);

    // Succeeds for read modes while a buffer is set, at position 0.
    bool open(const char* name, const char* mode) override;
    int close() override;
    bool isOpen() const override { return m_open; }
    int64_t read(void* buffer, size_t elementSize, size_t count) override;
    int64_t write(const void*, size_t, size_t) override { return -1; }
    int seek(int64_t offset, int origin) override;
    int64_t tell() override { return m_open ? m_view.tell() : -1; }
    int getc() override { return m_open ? m_view.getc() : -1; }
    char* gets(char* buffer, int n) override { return m_open ? m_view.gets(buffer, n) : nullptr; }
    int flush() override { return -1; }
    int ungetc(int) override { return -1; }
    int putc(int) override { return -1; }
    int puts(const char*) override { return -1; }

  private:
    void freeBuffer();
    igMemoryView m_view;
    bool m_owned = false;
    bool m_open = false;
};

// The candidate paths the standard file's open tries for a name, in its order (an absolute
// or "name:" path alone; a name with folders as it is, then after each search-path entry; a
// bare name only after the entries), each handed to `visit` until it answers true; true when
// one did. A candidate that leads back to the file already tried ("./" before a name with
// folders) is passed over.
bool igForEachOpenCandidate(const char* name, bool (*visit)(const char* path, void* context), void* context);

// The engine's standard file: a POSIX file, or, when the open hook finds the path in an
// archive, the archived bytes in memory (read only).
class igStandardFile : public igFile
{
  public:
    static constexpr int kMaxOpenAttempts = 256;

    static igStandardFile* instantiateFromPool(igMemoryPool* pool);
    ~igStandardFile() override;

    // Tries the candidates of the name in turn: an absolute name as it is; a name with
    // folders as it is, then after each search-path entry; a bare name only after the
    // entries. For a read (no 'w' or 'a' in the mode) the open hook is asked first.
    bool open(const char* name, const char* mode) override;
    int close() override;
    bool isOpen() const override { return m_file || m_archived; }
    bool isArchived() const { return m_archived; }
    int64_t read(void* buffer, size_t elementSize, size_t count) override;
    int64_t write(const void* buffer, size_t elementSize, size_t count) override;
    int seek(int64_t offset, int origin) override;
    int64_t tell() override;
    int getc() override;
    char* gets(char* buffer, int n) override;
    int flush() override;
    int ungetc(int c) override;
    int putc(int c) override;
    int puts(const char* text) override;

  private:
    bool openCandidate(const char* path, const char* mode, bool reading, igDiskLook& look);
    void* m_file = nullptr; // the stdio stream of a disk file
    bool m_archived = false;
    void* m_buffer = nullptr;
    igMemoryView m_view;
};

} // namespace Core
} // namespace Gap
