// The save stream cursor and its markers.
#include "game/session/SaveStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Moves a bounded cursor through a caller's buffer, for writing or reading, and frames blocks with
// fixed-size text markers. BeginWrite or BeginRead must come first, since a new stream starts out
// failed. Calls that move the cursor go through Request, which checks the bounds and latches the
// failure flag. The buffer stays the caller's and must outlive its use here.
void CSaveGameStream::BeginWrite(uint8_t* buffer, int32_t size)
{
    m_pStart = m_pCursor = buffer;
    m_iLimit = buffer && size > 0 ? (size < kCapacity ? size : kCapacity) : 0;
    m_bWriting = true;
    m_bFailed = buffer == nullptr;
    m_uRunningSize = 0;
    std::memset(m_acMarker, 0, sizeof(m_acMarker));
}

void CSaveGameStream::BeginRead(const uint8_t* buffer, int32_t size)
{
    // WriteBytes refuses while m_bWriting is clear, so nothing is stored through the pointer whose
    // const is cast away here.
    BeginWrite(const_cast<uint8_t*>(buffer), size);
    m_bWriting = false;
}

bool CSaveGameStream::Request(int32_t n)
{
    // Counted before the check, so a refused request also adds to the running size.
    m_uRunningSize += uint32_t(n);
    // A request is carried out only when it ends below the capacity (the last byte of a
    // full buffer is never used) and inside the buffer given.
    const int64_t end = int64_t(GetUsed()) + n;
    if (n < 0 || m_bFailed || end >= kCapacity || end > m_iLimit)
    {
        m_bFailed = true;
        return false;
    }
    return true;
}

// The text must not overlap the field, which is overwritten first. "abc" becomes its three
// letters, a zero and 46 fillers; 50 characters or more leave no zero at all.
void CSaveGameStream::FormatMarkerField(char* field, const char* text)
{
    std::memset(field, kMarkerFiller, kMarkerText);
    const size_t length = text ? strnlen(text, kMarkerText) : 0;
    if (length) std::memcpy(field, text, length);
    if (length < size_t(kMarkerText)) field[length] = 0;
}

bool CSaveGameStream::WriteMarker(const char* format, ...)
{
    char text[kMarkerText + 1];
    text[0] = 0;
    if (format)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    FormatMarkerField(m_acMarker, text);
    const uint8_t edge = kMarkerEdge;
    // Three requests, as the reader makes them.
    const bool a = WriteBytes(&edge, 1);
    // Called even if the first edge was refused, so on a writing stream a marker adds 52 to the
    // running size whether or not it fits.
    const bool b = WriteBytes(m_acMarker, kMarkerText);
    const bool c = WriteBytes(&edge, 1);
    return a && b && c;
}

bool CSaveGameStream::WriteBytes(const void* data, int32_t n)
{
    if (!m_bWriting || (!data && n > 0))
    {
        m_bFailed = true;
        return false;
    }
    if (!Request(n)) return false;
    if (n) std::memcpy(m_pCursor, data, size_t(n));
    m_pCursor += n;
    return true;
}

const uint8_t* CSaveGameStream::ReadView(int32_t n)
{
    if (m_bWriting)
    {
        m_bFailed = true;
        return nullptr;
    }
    if (!Request(n)) return nullptr;
    const uint8_t* at = m_pCursor;
    m_pCursor += n;
    return at;
}

const uint8_t* CSaveGameStream::PeekView(int32_t n) const
{
    const int64_t end = int64_t(GetUsed()) + n;
    if (m_bWriting || m_bFailed || n < 0 || end >= kCapacity || end > m_iLimit) return nullptr;
    return m_pCursor;
}

bool CSaveGameStream::ReadBytes(void* destination, int32_t n)
{
    if (!destination && n > 0)
    {
        m_bFailed = true;
        return false;
    }
    const uint8_t* at = ReadView(n);
    if (!at) return false;
    if (n) std::memcpy(destination, at, size_t(n));
    return true;
}

const char* CSaveGameStream::ReadMarker()
{
    uint8_t first = 0, last = 0;
    // Read into a local first, so a badly framed marker leaves the previous m_acMarker in place.
    char field[kMarkerText];
    const bool a = ReadBytes(&first, 1);
    const bool b = ReadBytes(field, kMarkerText);
    const bool c = ReadBytes(&last, 1);
    if (!a || !b || !c || first != kMarkerEdge || last != kMarkerEdge)
    {
        m_bFailed = true;
        return nullptr;
    }
    std::memcpy(m_acMarker, field, kMarkerText);
    return m_acMarker;
}

bool CSaveGameStream::ExpectMarker(const char* text)
{
    const char* field = ReadMarker();
    if (!field) return false;
    char expected[kMarkerText];
    FormatMarkerField(expected, text);
    // All 50 bytes count, filler included, so "abc" does not match a field holding "abcd".
    if (std::memcmp(field, expected, kMarkerText) != 0) m_bFailed = true;
    return !m_bFailed;
}

bool CSaveGameStream::ExpectMarkerPrefix(const char* prefix)
{
    const char* field = ReadMarker();
    if (!field) return false;
    const size_t length = prefix ? strnlen(prefix, kMarkerText) : 0;
    bool ok = std::memcmp(field, prefix, length) == 0;
    // Without a zero the text fills all 50 characters, and there is no filler to check.
    const void* zero = std::memchr(field, 0, kMarkerText);
    if (ok && zero)
    {
        // After the zero only the filler stands.
        for (const char* p = static_cast<const char*>(zero) + 1; ok && p < field + kMarkerText; ++p)
            ok = *p == kMarkerFiller;
    }
    if (!ok) m_bFailed = true;
    return ok;
}
