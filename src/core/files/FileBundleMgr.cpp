// The bundle stream: walking a bundle's entries in one sequential pass and serving the
// current entry to loaders.
#include "core/files/FileBundleMgr.h"

#include <cstring>

#include "app/Client.h"
#include "core/Report.h"

// Serves a bundle as one forward-only stream: NextBundleEntry skips what is left of the current
// entry, reads the next header and makes that entry current, and the file calls then answer for
// its name alone. Header, skipped and loader bytes all pass through FileRead, which counts them in
// m_uConsumed against m_uEntryLength. SetBundleStream must supply the handle first, and EndBundle
// closes it at the end or on failure.
CFileBundleMgr& GetFileBundleMgr()
{
    static CFileBundleMgr s_bundle;
    static bool s_bRegistered = false;
    if (!s_bRegistered)
    {
        SetFileBundleMgr(&s_bundle);
        s_bRegistered = true;
    }
    return s_bundle;
}

void CFileBundleMgr::SetBundleStream(int32_t handle, int32_t size)
{
    m_iHandle = handle;
    m_iLeft = size < 0 ? 0 : size;
    // Equal length and consumed counts make the first NextBundleEntry skip nothing and take
    // nothing off m_iLeft.
    m_uEntryLength = 0;
    m_uConsumed = 0;
    m_name.assign("");
    m_keyword.assign("");
}

bool CFileBundleMgr::ReadExactly(void* buffer, int32_t count)
{
    return FileRead(buffer, count, m_iHandle) == count;
}

int32_t CFileBundleMgr::EndBundle()
{
    if (m_iHandle) Direct().FileClose(m_iHandle);
    // With the handle at zero, a repeated end closes nothing and FileRead gives 0.
    m_iHandle = 0;
    m_uEntryLength = 0;
    m_uConsumed = 0;
    m_iLeft = 0;
    m_name.assign("");
    m_keyword.assign("");
    return -1;
}

int32_t CFileBundleMgr::NextBundleEntry(char* name, char* keyword)
{
    GetClient()->OnLoadingFrame(false);
    // The rest of an entry that no loader read to its end.
    char piece[kSkipPiece];
    // The stream has no seek, so unread data is read away: 5000 bytes go as 2048, 2048 and 904.
    while (m_uConsumed < m_uEntryLength)
    {
        uint32_t left = m_uEntryLength - m_uConsumed;
        if (FileRead(piece, int32_t(left < uint32_t(kSkipPiece) ? left : uint32_t(kSkipPiece)), m_iHandle) <=
            0)
            return EndBundle();
    }
    m_iLeft -= m_uEntryLength;
    m_uConsumed = 0;
    // For now the entry is its 196-byte header alone, which lets FileRead pass the header and
    // nothing beyond it.
    m_uEntryLength = kHeaderSize;
    m_name.assign("");
    m_keyword.assign("");
    if (!name || !keyword || m_iLeft < int64_t(kHeaderSize)) return EndBundle();

    char entryName[kNameSize];
    char entryKeyword[kKeywordSize];
    uint8_t sizeBytes[4];
    if (!ReadExactly(entryName, kNameSize) || !ReadExactly(entryKeyword, kKeywordSize) ||
        !ReadExactly(sizeBytes, 4))
        return EndBundle();
    // The fields are fixed-size and may fill their whole width.
    entryName[kNameSize - 1] = 0;
    entryKeyword[kKeywordSize - 1] = 0;
    uint32_t size = uint32_t(sizeBytes[0]) | uint32_t(sizeBytes[1]) << 8 | uint32_t(sizeBytes[2]) << 16 |
                    uint32_t(sizeBytes[3]) << 24;
    // m_iLeft still includes this header. As it started as an int32_t, passing this check also
    // keeps the size within the int32_t returned below.
    if (int64_t(size) > m_iLeft - int64_t(kHeaderSize))
    {
        ReportError("CFileBundleMgr::NextBundleEntry(): \"%s\" claims %u bytes, the bundle has %lld left\n",
                    entryName, unsigned(size), (long long)(m_iLeft - kHeaderSize));
        return EndBundle();
    }
    // The caller's buffers are written only once the whole header has passed.
    memcpy(name, entryName, kNameSize);
    memcpy(keyword, entryKeyword, kKeywordSize);
    m_name.assign(entryName);
    m_keyword.assign(entryKeyword);
    m_uEntryLength = kHeaderSize + size;
    return int32_t(size);
}

bool CFileBundleMgr::IsCurrent(const char* name)
{
    return name && m_uEntryLength >= kHeaderSize && !m_name.empty() &&
           Direct().PathsEqual(name, m_name.c_str());
}

int32_t CFileBundleMgr::FileSize(const char* name)
{
    return IsCurrent(name) ? int32_t(m_uEntryLength - kHeaderSize) : 0;
}

bool CFileBundleMgr::FileExists(const char* name)
{
    return IsCurrent(name);
}

int32_t CFileBundleMgr::FileOpen(const char* name, int32_t&)
{
    if (!IsCurrent(name))
    {
        ReportError("CFileBundleMgr::FileOpen(): \"%s\" is not the bundle's current entry \"%s\"\n",
                    name ? name : "(null)", m_name.c_str());
        return -1;
    }
    // Opening does not rewind: after 300 of 1000 data bytes are read it gives 700, while FileSize
    // still gives 1000.
    return int32_t(m_uEntryLength - m_uConsumed);
}

int32_t CFileBundleMgr::FileRead(void* buffer, int32_t count, int32_t)
{
    if (!buffer || count < 1 || m_uConsumed >= m_uEntryLength || !m_iHandle) return 0;
    uint32_t left = m_uEntryLength - m_uConsumed;
    int32_t want = uint32_t(count) < left ? count : int32_t(left);
    int32_t read = Direct().FileRead(buffer, want, m_iHandle);
    if (read <= 0) return 0;
    m_uConsumed += uint32_t(read);
    return read;
}
