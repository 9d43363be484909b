// Folder listings and file-name normalisation of the engine's file objects.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "gap/File.h"

namespace Gap
{
namespace Core
{
// Turns game file names into disk paths and sorts a folder's direct entries into fixed tables of
// files and subfolders. Both go through the file context's read mapping, so a name that differs
// from the disk only in case is still found. When the mapping fails, a file name is kept with its
// backslashes turned to slashes, while a listing returns false.
const char* igFile::setFileName(const char* name)
{
    m_fileName[0] = 0;
    if (!name) return m_fileName;
    char game[igFileContext::kPathSize];
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof(game); ++i)
        game[i] = name[i] == '\\' ? '/' : name[i];
    game[i] = 0;
    if (!igFileContext::get().mapToDisk(game, true, m_fileName, sizeof(m_fileName)))
        std::snprintf(m_fileName, sizeof(m_fileName), "%s", game);
    return m_fileName;
}

igFolder* igFolder::instantiateFromPool(igMemoryPool* pool)
{
    return Core::instantiateFromPool<igFolder>(pool);
}

bool igFolder::listFiles(const char* path)
{
    // The counts are cleared before any check, so a failed listing reads as empty and not as the
    // one before.
    m_count = 0;
    m_skipped = 0;
    m_folderCount = 0;
    if (!path) return false;
    char disk[igFileContext::kPathSize];
    if (!igFileContext::get().mapToDisk(path, true, disk, sizeof(disk))) return false;
    DIR* folder = opendir(disk);
    if (!folder) return false;
    const size_t diskLength = std::strlen(disk);
    while (const dirent* entry = readdir(folder))
    {
        const size_t length = std::strlen(entry->d_name);
        // A name too long for its slot is passed over and not counted in m_skipped.
        if (length == 0 || length >= kNameSize || diskLength + 1 + length >= sizeof(disk)) continue;
        // The lengths were checked above: the folder, a slash and the name fit.
        char full[igFileContext::kPathSize];
        std::memcpy(full, disk, diskLength);
        full[diskLength] = '/';
        std::memcpy(full + diskLength + 1, entry->d_name, length + 1);
        struct stat info;
        // stat follows links: a link to a regular file is listed like one, and a dangling link is
        // passed over here.
        if (stat(full, &info) != 0) continue;
        // Subfolders are not files; a FIFO, device or socket in a file's place is said.
        if (!S_ISREG(info.st_mode))
        {
            if (!S_ISDIR(info.st_mode))
                igReportPrintf("file: \"%s\" is not a regular file; it is not listed\n", full);
            else if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                     m_folderCount < kMaxFolders)
                std::memcpy(m_folders[m_folderCount++], entry->d_name, length + 1);
            continue;
        }
        if (m_count >= kMaxFiles)
        {
            // The loop goes on when the table is full, so that m_skipped counts the remaining
            // files and later subfolders are still collected.
            ++m_skipped;
            continue;
        }
        std::memcpy(m_names[m_count++], entry->d_name, length + 1);
    }
    closedir(folder);
    return true;
}
} // namespace Core
} // namespace Gap
