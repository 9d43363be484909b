// Timed subtitle lines: the HUD's list for cinematics and single dialog lines, loaded
// from a "SubTitles" file or set one line at a time, and drawn through a text layer.
#pragma once
#include <cstdint>

class CTextLayer;

class CSubtitleList
{
  public:
    static constexpr int32_t kItems = 34;
    static constexpr int32_t kTextBytes = 2048;

    void Clear();
    // Clears the list, loads the file when a name is given, and starts the clock.
    void LoadFile(const char* name, int32_t pool);
    // One line for the seconds (negative: its length / 5).
    void ShowLine(const char* text, float life);
    // Clock seconds since the start, 0 when the start lies ahead.
    float GetTime() const;
    // Draws the active line (time negative: the list's own time).
    void Draw(CTextLayer* layer, float time) const;
    int32_t GetCount() const { return m_iCount; }
    const char* GetText(int32_t i) const
    {
        return i >= 0 && i < m_iCount ? m_acText + m_aItems[i].offset : "";
    }

  private:
    bool Append(const char* text, float time, float life);
    struct SItem
    {
        int32_t offset;
        float time;
        float life;
    };
    SItem m_aItems[kItems] = {};
    int32_t m_iCount = 0;
    float m_fStartTime = 0.0f;
    char m_acText[kTextBytes] = {};
    int32_t m_iUsed = 1;
};

CSubtitleList& GetHudSubtitles();
