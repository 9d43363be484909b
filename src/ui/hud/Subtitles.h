// Timed subtitle lines: a list loaded from a "SubTitles" file or set one line at a time,
// whose active line is drawn through a text layer above a black backing panel. The HUD
// owns one list (cinematics and single dialog lines); the movie screen owns another.
#pragma once
#include <cstdint>

class CTextLayer;

struct SSubtitleItem
{
    const char* text; // into the list's text storage
    uint32_t length;  // the bytes taken from the storage, NUL included
    float time;       // start, seconds from the list's start
    float life;       // seconds shown
};

// A list with its own 2048-byte text storage, used as a stack (byte 0 holds the empty
// string every item falls back on when the storage is full). Lists never share storage, so
// clearing one never lets another's texts be overwritten.
class CSubtitleList
{
  public:
    static constexpr int32_t kItems = 34;
    static constexpr int32_t kTextBytes = 2048;

    CSubtitleList() = default;
    ~CSubtitleList();
    CSubtitleList(const CSubtitleList&) = delete;
    CSubtitleList& operator=(const CSubtitleList&) = delete;

    void Clear();
    void LoadFile(const char* name, int32_t pool);
    void ShowLine(const char* text, float life);
    float GetTime() const;
    void Draw(CTextLayer* layer, float time) const;
    int32_t GetCount() const { return m_iCount; }
    float GetStartTime() const { return m_fStartTime; }
    const SSubtitleItem* GetItem(int32_t i) const { return i >= 0 && i < m_iCount ? &m_aItems[i] : nullptr; }
    const char* GetText(int32_t i) const { return i >= 0 && i < m_iCount ? m_aItems[i].text : ""; }
    // The item drawn at the list time t, -1 for none: the last one with time <= t < time + life.
    int32_t FindActive(float t) const;
    int32_t GetUsedBytes() const { return m_iUsed; }

  private:
    friend bool LoadSubtitles(CSubtitleList&, const char*, int32_t);
    friend void ShowSubtitleLine(CSubtitleList&, const char*, float);
    friend void LoadSubtitleFile(CSubtitleList&, const char*, int32_t);
    friend void ClearSubtitles(CSubtitleList&);
    // Takes n bytes of the storage: the empty string when they do not fit.
    const char* TakeText(const char* text, uint32_t& length);
    void ResetPool();
    bool Append(const char* text, float time, float life);

    SSubtitleItem m_aItems[kItems] = {};
    int32_t m_iCount = 0;
    float m_fStartTime = 0.0f;
    char m_acText[kTextBytes] = {};
    int32_t m_iUsed = 1;
};

// Gives back every item's storage, last first, and empties the list.
void ClearSubtitles(CSubtitleList& list);
// Reads the file's items into the emptied list (pool -1: read directly, else through the
// cache with that pool): at most 34 items and 2048 bytes of text; items without "text" are
// skipped. False when the file does not load.
bool LoadSubtitles(CSubtitleList& list, const char* name, int32_t pool);
// Clears the list, loads the file when a name is given, and starts the list's clock.
void LoadSubtitleFile(CSubtitleList& list, const char* name, int32_t pool);
// One line for the seconds (negative: its length / 5, whole seconds), starting now.
void ShowSubtitleLine(CSubtitleList& list, const char* text, float life);
// Clock seconds since the list's start, 0 when the start lies ahead.
float GetSubtitleTime(const CSubtitleList& list);
// Draws the active line at the time (negative: the list's own time) with its panel.
void DrawSubtitles(const CSubtitleList& list, CTextLayer* layer, float time);
// Rewrites "%name%" speaker tokens as the character's display name followed by ": "
// (unless a ":" follows within three characters); at most size bytes, terminated.
void ExpandSpeakerNames(char* text, int32_t size);

CSubtitleList& GetHudSubtitles();
