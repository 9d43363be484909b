// The file context: the base folder, the search path, the hooks of the standard file and
// the mapping of game paths onto the disk (with a case-insensitive fallback for reads).
#include "gap/File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Gap::Core
{
namespace
{
// The search path is read by engine threads while the main thread may extend it.
std::mutex g_searchPathLock;

bool Exists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

bool Append(char* out, size_t size, size_t& length, const char* text, size_t count)
{
    if (length + count >= size) return false;
    memcpy(out + length, text, count);
    length += count;
    out[length] = 0;
    return true;
}

// Folder listings for the case-insensitive lookup, kept while the folder's modification
// time stands (adding, removing or renaming an entry changes it), so that repeated misses
// under one folder do not list it again each time. File times are coarse, so a folder
// changed in the last seconds is listed afresh every time: a change right after a listing
// could otherwise keep the time it had.
struct SFolderListing
{
    static constexpr size_t kNamesBytes = 8192;
    char m_path[igFileContext::kPathSize];
    struct timespec m_modified;
    // The names one after another, each as its length (a byte: names are at most 255
    // bytes long), its bytes and a terminating 0, so that a search skips names of other
    // lengths without reading them.
    char m_names[kNamesBytes];
    size_t m_used;
    uint32_t m_stamp;
    bool m_valid;
};
constexpr int kListings = 8;
SFolderListing g_listings[kListings];
uint32_t g_listingClock = 0;
std::mutex g_listingLock;

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

constexpr time_t kSettledSeconds = 2;

// Lists the folder into a listing, which is kept only when the folder has not changed for
// a while; false when it cannot be opened or its names do not fit.
bool FillListing(SFolderListing& listing, const char* folder, const struct timespec& modified)
{
    listing.m_valid = false;
    DIR* dir = opendir(folder);
    if (!dir) return false;
    size_t used = 0;
    bool fits = true;
    while (dirent* item = readdir(dir))
    {
        const size_t length = strlen(item->d_name);
        if (length > 255 || used + length + 2 > SFolderListing::kNamesBytes)
        {
            fits = false;
            break;
        }
        listing.m_names[used] = char(uint8_t(length));
        memcpy(listing.m_names + used + 1, item->d_name, length + 1);
        used += length + 2;
    }
    closedir(dir);
    if (!fits || strlen(folder) >= sizeof(listing.m_path)) return false;
    strcpy(listing.m_path, folder);
    listing.m_modified = modified;
    listing.m_used = used;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    listing.m_valid = now.tv_sec - modified.tv_sec > kSettledSeconds;
    return true;
}

// Finds the spelling the folder holds for the name (only the case may differ) and writes
// it over the name; false when the folder holds no such entry. A look that has already
// read the folder's state stands for the folder's stat.
bool FindSpelling(const char* folder, char* name, size_t length, igDiskLook* look = nullptr)
{
    struct stat info;
    if (look && look->m_bLooked)
    {
        if (!look->m_bFolder) return false;
        info.st_mtim.tv_sec = time_t(look->m_modifiedSeconds);
        info.st_mtim.tv_nsec = long(look->m_modifiedNanoseconds);
    }
    else
    {
        const bool there = stat(folder, &info) == 0;
        if (look)
        {
            look->m_bLooked = true;
            look->m_bFolder = there;
            look->m_modifiedSeconds = there ? int64_t(info.st_mtim.tv_sec) : 0;
            look->m_modifiedNanoseconds = there ? int64_t(info.st_mtim.tv_nsec) : 0;
        }
        if (!there) return false;
    }
    std::lock_guard<std::mutex> lock(g_listingLock);
    SFolderListing* listing = nullptr;
    SFolderListing* oldest = &g_listings[0];
    for (SFolderListing& candidate : g_listings)
    {
        if (candidate.m_valid && strcmp(candidate.m_path, folder) == 0) listing = &candidate;
        if (!candidate.m_valid || candidate.m_stamp < oldest->m_stamp) oldest = &candidate;
    }
    if (!listing || !SameTime(listing->m_modified, info.st_mtim))
    {
        listing = listing ? listing : oldest;
        if (!FillListing(*listing, folder, info.st_mtim))
        {
            // Too many names to keep: look through the folder itself.
            bool found = false;
            if (DIR* dir = opendir(folder))
            {
                while (dirent* item = readdir(dir))
                    if (strlen(item->d_name) == length && strncasecmp(item->d_name, name, length) == 0)
                    {
                        memcpy(name, item->d_name, length);
                        found = true;
                        break;
                    }
                closedir(dir);
            }
            return found;
        }
    }
    listing->m_stamp = ++g_listingClock;
    for (size_t at = 0; at < listing->m_used;)
    {
        const size_t entryLength = uint8_t(listing->m_names[at]);
        const char* entry = listing->m_names + at + 1;
        if (entryLength == length && strncasecmp(entry, name, length) == 0)
        {
            memcpy(name, entry, length);
            return true;
        }
        at += entryLength + 2;
    }
    return false;
}

// Rewrites each component after the first `fixed` bytes of the path to the spelling the
// folder holds, when only the case differs; stops at the first component not found.
void ResolveCase(char* path, size_t fixed)
{
    size_t start = fixed;
    while (path[start] == '/')
        ++start;
    while (path[start])
    {
        size_t end = start;
        while (path[end] && path[end] != '/')
            ++end;
        char saved = path[end];
        path[end] = 0;
        bool found = Exists(path);
        if (!found)
        {
            char folder[igFileContext::kPathSize];
            if (start == 0)
                strcpy(folder, ".");
            else
            {
                memcpy(folder, path, start);
                folder[start] = 0;
            }
            found = FindSpelling(folder, path + start, end - start);
        }
        path[end] = saved;
        if (!found) return;
        start = end;
        while (path[start] == '/')
            ++start;
    }
}
} // namespace

namespace
{
// The library is linked into the program, never opened later: the initial-exec form reads
// the thread's slot directly instead of through a lookup call on every file look.
__attribute__((tls_model("initial-exec"))) thread_local igDiskLook* t_scopedLook = nullptr;
} // namespace

igDiskLookScope::igDiskLookScope()
{
    if (t_scopedLook) return;
    t_scopedLook = &m_look;
    m_bOuter = true;
}

igDiskLookScope::~igDiskLookScope()
{
    if (m_bOuter && t_scopedLook == &m_look) t_scopedLook = nullptr;
}

igDiskLook* igDiskLookScope::current()
{
    return t_scopedLook;
}

void igDiskLookScope::forget()
{
    if (t_scopedLook) *t_scopedLook = igDiskLook();
}

igFileContext::igFileContext()
{
    strcpy(m_searchPath, "./");
    m_searchPathLength = 2;
}

igFileContext& igFileContext::get()
{
    static igFileContext context;
    return context;
}

bool igFileContext::setBaseFolder(const char* folder)
{
    if (!folder) folder = "";
    size_t length = strlen(folder);
    if (length >= sizeof(m_baseFolder)) return false;
    memcpy(m_baseFolder, folder, length + 1);
    for (char* c = m_baseFolder; *c; ++c)
        if (*c == '\\') *c = '/';
    while (length > 1 && m_baseFolder[length - 1] == '/')
        m_baseFolder[--length] = 0;
    if (strcmp(m_baseFolder, ".") == 0) m_baseFolder[0] = 0;
    m_baseLength = strlen(m_baseFolder);
    // A scoped look was a look at the folder before.
    igDiskLookScope::forget();
    return true;
}

bool igFileContext::getAbsoluteBaseFolder(char* out, size_t size) const
{
    char resolved[PATH_MAX];
    if (!realpath(m_baseFolder[0] ? m_baseFolder : ".", resolved)) return false;
    size_t length = strlen(resolved);
    bool slash = length > 0 && resolved[length - 1] == '/';
    if (length + (slash ? 0 : 1) >= size) return false;
    memcpy(out, resolved, length);
    if (!slash) out[length++] = '/';
    out[length] = 0;
    return true;
}

void igFileContext::getSearchPath(char* out, size_t size) const
{
    if (!out || size == 0) return;
    std::lock_guard<std::mutex> lock(g_searchPathLock);
    // Cut to the buffer like a formatted copy; the length is kept, so no scan is needed.
    const size_t length = m_searchPathLength < size ? m_searchPathLength : size - 1;
    memcpy(out, m_searchPath, length);
    out[length] = 0;
}

bool igFileContext::setSearchPath(const char* text)
{
    const size_t length = text ? strlen(text) : 0;
    if (!text || length >= sizeof(m_searchPath)) return false;
    std::lock_guard<std::mutex> lock(g_searchPathLock);
    memcpy(m_searchPath, text, length + 1);
    m_searchPathLength = length;
    return true;
}

bool igFileContext::mapToDisk(const char* path, bool forRead, char* out, size_t size) const
{
    if (!path || !out || size == 0) return false;
    out[0] = 0;
    size_t length = 0;
    char name[kPathSize];
    size_t nameLength = strlen(path);
    if (nameLength >= sizeof(name)) return false;
    for (size_t i = 0; i <= nameLength; ++i)
        name[i] = path[i] == '\\' ? '/' : path[i];

    const char* rest = name;
    size_t fixed = 0;
    if (name[0] == '/')
    {
        if (!Append(out, size, length, "/", 1)) return false;
        ++rest;
    }
    else if (m_baseFolder[0])
    {
        if (!Append(out, size, length, m_baseFolder, strlen(m_baseFolder))) return false;
        if (out[length - 1] != '/' && !Append(out, size, length, "/", 1)) return false;
    }
    fixed = length;
    // A leading "name:" before any '/' stands for the folder of that name.
    const char* colon = strchr(rest, ':');
    const char* slash = strchr(rest, '/');
    if (colon && colon > rest && (!slash || colon < slash))
    {
        if (!Append(out, size, length, rest, size_t(colon - rest)) || !Append(out, size, length, "/", 1))
            return false;
        rest = colon + 1;
        while (*rest == '/')
            ++rest;
    }
    if (!Append(out, size, length, rest, strlen(rest))) return false;
    if (forRead && !Exists(out)) ResolveCase(out, fixed);
    return true;
}

bool igFileContext::mayExistOnDisk(const char* path, igDiskLook* look) const
{
    if (!path || path[0] == '/' || path[0] == '\\') return true;
    // The first component of the path as mapToDisk places it below the base folder: a
    // leading "name:" before any separator is the folder "name", else the text up to the
    // first separator. A path whose disk form may not fit cannot be told.
    const size_t length = strlen(path);
    if (m_baseLength + length + 2 >= kPathSize) return true;
    const char* end = path;
    while (*end && *end != '/' && *end != '\\' && *end != ':')
        ++end;
    if (*end == ':' && end == path)
        while (*end && *end != '/' && *end != '\\')
            ++end;
    if (end == path) return true;
    const size_t nameLength = size_t(end - path);
    if (igDiskLook* scoped = t_scopedLook) look = scoped;
    // A component this look has answered is answered alike.
    if (look && look->m_bLooked && nameLength < igDiskLook::kAnswerNameSize)
        for (int i = 0; i < look->m_answerCount; ++i)
        {
            const igDiskLook::SAnswer& answer = look->m_answers[i];
            if (answer.m_length == nameLength && memcmp(answer.m_name, path, nameLength) == 0)
                return answer.m_bThere;
        }
    // The folder as mapToDisk writes it ("<base>/"), or "." with no base folder.
    char folder[kPathSize];
    if (m_baseLength == 0)
        strcpy(folder, ".");
    else
    {
        memcpy(folder, m_baseFolder, m_baseLength);
        size_t folderLength = m_baseLength;
        if (folder[folderLength - 1] != '/') folder[folderLength++] = '/';
        folder[folderLength] = 0;
    }
    char name[kPathSize];
    memcpy(name, path, nameLength);
    name[nameLength] = 0;
    const bool there = FindSpelling(folder, name, nameLength, look);
    // Kept only for a look that has read the folder's state, which the answer stands on.
    if (look && look->m_bLooked && nameLength < igDiskLook::kAnswerNameSize)
    {
        int slot = look->m_answerCount;
        if (slot < igDiskLook::kAnswers)
            ++look->m_answerCount;
        else
        {
            slot = look->m_nextAnswer;
            look->m_nextAnswer = uint8_t((slot + 1) % igDiskLook::kAnswers);
        }
        igDiskLook::SAnswer& answer = look->m_answers[slot];
        memcpy(answer.m_name, path, nameLength);
        answer.m_length = uint8_t(nameLength);
        answer.m_bThere = there;
    }
    return there;
}

igFile* igFileContext::instantiateFile(igMemoryPool* pool) const
{
    if (m_instantiate) return m_instantiate(pool);
    return igStandardFile::instantiateFromPool(pool);
}

bool igFileContext::renameFile(const char* from, const char* to) const
{
    char diskFrom[kPathSize];
    char diskTo[kPathSize];
    if (!mapToDisk(from, false, diskFrom, sizeof(diskFrom)) || !mapToDisk(to, false, diskTo, sizeof(diskTo)))
        return false;
    igDiskLookScope::forget();
    return rename(diskFrom, diskTo) == 0;
}

bool igFileContext::removeFile(const char* path) const
{
    char disk[kPathSize];
    if (!mapToDisk(path, false, disk, sizeof(disk))) return false;
    igDiskLookScope::forget();
    return unlink(disk) == 0;
}
} // namespace Gap::Core
