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
            if (DIR* dir = opendir(folder))
            {
                while (dirent* item = readdir(dir))
                {
                    if (strlen(item->d_name) == end - start && strcasecmp(item->d_name, path + start) == 0)
                    {
                        memcpy(path + start, item->d_name, end - start);
                        found = true;
                        break;
                    }
                }
                closedir(dir);
            }
        }
        path[end] = saved;
        if (!found) return;
        start = end;
        while (path[start] == '/')
            ++start;
    }
}
} // namespace

void* igFileAllocBuffer(size_t size)
{
    return malloc(size ? size : 1);
}
void igFileFreeBuffer(void* block)
{
    free(block);
}

igFileContext::igFileContext()
{
    strcpy(m_searchPath, "./");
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
    snprintf(out, size, "%s", m_searchPath);
}

bool igFileContext::setSearchPath(const char* text)
{
    if (!text || strlen(text) >= sizeof(m_searchPath)) return false;
    std::lock_guard<std::mutex> lock(g_searchPathLock);
    strcpy(m_searchPath, text);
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
    return rename(diskFrom, diskTo) == 0;
}

bool igFileContext::removeFile(const char* path) const
{
    char disk[kPathSize];
    if (!mapToDisk(path, false, disk, sizeof(disk))) return false;
    return unlink(disk) == 0;
}
} // namespace Gap::Core
