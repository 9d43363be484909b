// The resource-path functions.
#include "Engine/Sound/ResourcePath.h"

#include <cstring>

namespace
{
void Slash(char* text, size_t length)
{
    for (char* p = static_cast<char*>(std::memchr(text, '\\', length)); p;
         p = static_cast<char*>(std::memchr(p + 1, '\\', size_t(text + length - p - 1))))
        *p = '/';
}
} // namespace

const char* MakeResourcePath(const char* name, const char* prefix, const char* suffix)
{
    static char s_path[256];
    if (!prefix) prefix = "";
    if (!name) name = "";
    if (!suffix) suffix = "";
    size_t length = 0;
    const auto append = [&](const char* piece)
    {
        const size_t n = strnlen(piece, sizeof(s_path) - 1 - length);
        std::memcpy(s_path + length, piece, n);
        length += n;
    };
    // The name is read (and looked at with its backslashes as slashes, as the path will
    // hold it) before the buffer is written, so that the last result may come back as name.
    char slashed[256];
    const size_t n = strnlen(name, sizeof(slashed) - 1);
    std::memcpy(slashed, name, n);
    slashed[n] = 0;
    Slash(slashed, n);
    if (!std::strstr(slashed, prefix)) append(prefix);
    append(slashed);
    if (!std::strstr(slashed, suffix)) append(suffix);
    s_path[length] = 0;
    Slash(s_path, length);
    return s_path;
}

const char* ToForwardSlashes(const char* path)
{
    static char s_path[256];
    const size_t n = path ? strnlen(path, sizeof(s_path) - 1) : 0;
    if (n) std::memmove(s_path, path, n);
    s_path[n] = 0;
    Slash(s_path, n);
    return s_path;
}
