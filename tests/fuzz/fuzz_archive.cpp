// Fuzz target of the packed folder archive reader: the input is an archive file; its
// directory is read and its first entries are looked up and expanded.
#include <cstdio>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/files/FolderArchive.h"
#include "gap/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens files by path: the input lives in an in-memory file.
    static int fd = memfd_create("archive", 0);
    static char path[64];
    if (fd < 0) return 0;
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != ssize_t(size))) return 0;

    CFolderArchive archive;
    if (archive.Open(path) != kFolderArchiveOk) return 0;
    std::vector<uint8_t> scratch(archive.GetScratchSize());
    int32_t count = archive.GetEntryCount() < 64 ? archive.GetEntryCount() : 64;
    for (int32_t i = 0; i < count; ++i)
    {
        if (const char* name = archive.GetEntryName(i)) archive.FindEntry(name);
        void* entry = nullptr;
        uint32_t entrySize = 0;
        if (archive.ReadEntry(i, scratch.data(), uint32_t(scratch.size()), &entry, &entrySize))
            Gap::Core::igFileFreeBuffer(entry);
    }
    return 0;
}
