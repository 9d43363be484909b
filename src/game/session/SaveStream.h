// The save stream: a bounded cursor over one save buffer of at most 235,520 bytes, with
// the 52-byte text markers that frame a saved game's blocks. Every read checks that the
// bytes are there and every marker that it is well formed; a refused request fails the
// stream for good, so a save or a load reports the failure instead of going on.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CSaveGameStream
{
  public:
    static constexpr int32_t kCapacity = 235520;
    static constexpr int32_t kMarkerText = 50;
    static constexpr int32_t kMarkerBytes = kMarkerText + 2;
    static constexpr uint8_t kMarkerEdge = 0x0A;
    static constexpr char kMarkerFiller = '*';

    // Sets the stream over a buffer to write: at most size bytes (and the capacity).
    void BeginWrite(uint8_t* buffer, int32_t size);
    // Sets the stream over the size bytes of a save to read.
    void BeginRead(const uint8_t* buffer, int32_t size);

    // The marker text formatted with a limit of 50 into a field filled with '*'; written
    // as 0x0A, the field, 0x0A.
    bool WriteMarker(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool WriteBytes(const void* data, int32_t n);
    // Reads a marker into the marker field; null when the bytes are not there or the
    // marker is not framed by 0x0A. The field is 50 bytes and need not end with a zero.
    const char* ReadMarker();
    bool ReadBytes(void* destination, int32_t n);
    // The next n bytes of the stream in place (the cursor moves past them); null when
    // they are not there.
    const uint8_t* ReadView(int32_t n);

    // The next n bytes of the stream in place without moving the cursor; null when they are
    // not there (the stream does not fail).
    const uint8_t* PeekView(int32_t n) const;
    // Fails the stream (a block that does not check).
    void Fail() { m_bFailed = true; }

    // Reads a marker and compares it with the field the text formats to.
    bool ExpectMarker(const char* text);
    // Reads a marker whose text begins with prefix and whose field is well formed: ended
    // by a zero followed by filler only, or cut at 50 characters.
    bool ExpectMarkerPrefix(const char* prefix);

    // Builds the marker field of a text (no formatting: the text is taken as it stands).
    static void FormatMarkerField(char* field, const char* text);

    bool HasFailed() const { return m_bFailed; }
    int32_t GetUsed() const { return int32_t(m_pCursor - m_pStart); }
    uint32_t GetRunningSize() const { return m_uRunningSize; }
    void ResetRunningSize() { m_uRunningSize = 0; }
    const char* GetMarker() const { return m_acMarker; }
    // Set by a start marker of the extended format; older saves read with it clear.
    bool IsExtendedFormat() const { return m_bExtendedFormat; }
    void SetExtendedFormat(bool on) { m_bExtendedFormat = on; }

    quib::string_vs<65> m_sDescription;

  private:
    // Adds n to the running size and tells whether n more bytes fit.
    bool Request(int32_t n);

    uint8_t* m_pStart = nullptr;
    uint8_t* m_pCursor = nullptr;
    int32_t m_iLimit = 0;
    bool m_bWriting = false;
    bool m_bFailed = true;
    uint32_t m_uRunningSize = 0;
    bool m_bExtendedFormat = false;
    char m_acMarker[kMarkerText] = {};
};
