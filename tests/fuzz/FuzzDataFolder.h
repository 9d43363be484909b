// A data folder of the fuzz process's own under /tmp, made once and set as the file
// manager's base folder, where a target writes its input as the file a loader reads by
// name: the input then goes the whole way a player's file goes, opening rule and all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "core/files/FileMgr.h"

namespace fuzzdata
{
inline const std::string& Folder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/qzt-fuzz-data-XXXXXX";
        std::string made = mkdtemp(pattern) ? pattern : "/tmp";
        SetFileBaseFolder(made.c_str());
        return made;
    }();
    return folder;
}

// Writes the bytes as the relative path in the folder, making its folders.
inline std::string Write(const std::string& relative, const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/" + relative;
    for (size_t at = path.find('/', Folder().size() + 1); at != std::string::npos;
         at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        if (size) fwrite(data, 1, size, file);
        fclose(file);
    }
    return path;
}
} // namespace fuzzdata
