// Reading from memory: the view shared by the memory file and by archived standard
// files, and the memory file itself (read only).
#include "gap/File.h"

#include <cstdint>
#include <cstring>

namespace Gap::Core
{
// Serves stdio-like reads from a block of bytes through a view with a moving position, and wraps
// that view as a read-only file. The file needs setBuffer before open can succeed, and it passes
// reads and seeks to the view only while open. Closing drops the buffer, so opening again needs a
// new setBuffer.
int64_t igMemoryView::read(void* buffer, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0 || !buffer) return 0;
    size_t left = m_size - m_position;
    // Only whole elements are copied: with 10 bytes left and elements of 4, two are read and the
    // position moves by 8. Cutting count first also keeps the product below from overflowing.
    size_t whole = left / elementSize;
    if (count > whole) count = whole;
    size_t bytes = count * elementSize;
    if (bytes) memcpy(buffer, m_data + m_position, bytes);
    m_position += bytes;
    return int64_t(count);
}

int igMemoryView::seek(int64_t offset, int origin)
{
    int64_t base = origin == 1 ? int64_t(m_position) : origin == 2 ? int64_t(m_size) : 0;
    // An extreme offset must not overflow the sum.
    if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset)) return -1;
    int64_t target = base + offset;
    // The end itself is a valid target: in 100 bytes, offset 0 from origin 2 gives 100, where getc
    // returns -1. A refused seek leaves the position alone.
    if (target < 0 || target > int64_t(m_size)) return -1;
    m_position = size_t(target);
    return 0;
}

int igMemoryView::getc()
{
    if (m_position >= m_size) return -1;
    return m_data[m_position++];
}

char* igMemoryView::gets(char* buffer, int n)
{
    if (!buffer || n < 1 || m_position >= m_size) return nullptr;
    int copied = 0;
    while (copied < n - 1 && m_position < m_size)
    {
        char c = char(m_data[m_position]);
        // A 0 byte ends the line like a newline but is not stored; it is consumed, so the next
        // call starts after it.
        if (c == 0)
        {
            ++m_position;
            break;
        }
        buffer[copied++] = c;
        ++m_position;
        if (c == '\n') break;
    }
    buffer[copied] = 0;
    return buffer;
}

igMemoryFile* igMemoryFile::instantiateFromPool(igMemoryPool* pool)
{
    return Gap::Core::instantiateFromPool<igMemoryFile>(pool);
}

igMemoryFile::~igMemoryFile()
{
    freeBuffer();
}

void igMemoryFile::freeBuffer()
{
    // An owned buffer must be one that igFileFreeBuffer can release. Clearing the flag below lets
    // the destructor run after close without freeing twice.
    if (m_owned) igFileFreeBuffer(const_cast<uint8_t*>(m_view.data()));
    m_owned = false;
    m_view.reset(nullptr, 0);
}

void igMemoryFile::setBuffer(const void* data, size_t size, bool owned)
{
    freeBuffer();
    m_view.reset(static_cast<const uint8_t*>(data), data ? size : 0);
    m_owned = owned && data;
}

bool igMemoryFile::open(const char*, const char* mode)
{
    if (!m_view.data() || !mode || strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')) return false;
    m_view.seek(0, 0);
    m_open = true;
    return true;
}

int igMemoryFile::close()
{
    // Closing a file that was never opened keeps its buffer, which the destructor or the next
    // setBuffer releases.
    if (!m_open) return -1;
    m_open = false;
    freeBuffer();
    return 0;
}

int64_t igMemoryFile::read(void* buffer, size_t elementSize, size_t count)
{
    return m_open ? m_view.read(buffer, elementSize, count) : -1;
}

int igMemoryFile::seek(int64_t offset, int origin)
{
    return m_open ? m_view.seek(offset, origin) : -1;
}
} // namespace Gap::Core
