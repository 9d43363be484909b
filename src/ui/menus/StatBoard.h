// The stat board: animated result lines of a mission's or a simulator course's players,
// each statistic counting up after the other, a total per player with the categories it
// won, and the players' ranking. The loading screen and the course summary fill it; the
// presentation draws its lines each frame.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/ProcIcons.h"

class IZoneStats;
class CTextLayer;

struct SStatLine
{
    enum : int32_t
    {
        kHeader = 0,
        kTotal = 1,
        kStatistic = 2,
        kBlockEnd = 5,
    };
    static constexpr int32_t kNone = 21;
    static constexpr uint8_t kFlagHidden = 1u << 0;
    static constexpr uint8_t kFlagAwardShown = 1u << 1;

    char m_szLabel[64] = {};
    float m_fValue = 0.0f;
    float m_fShown = 0.0f;
    float m_fScale = 0.0f;
    int16_t m_iAwardCursor = 0;
    int16_t m_iContributing = 0;
    int32_t m_iRule = 0;
    float m_fBest = 0.0f;
    float m_fTarget = 0.0f;
    int32_t m_iKind = kStatistic;
    uint8_t m_auAwards[24] = {};
    int32_t m_iAwardCount = 0;
    int32_t m_iState = 0;
    float m_fRemaining = 0.0f;
    float m_fDuration = 0.0f;
    float m_fLastTick = 0.0f;
    int32_t m_iStat = 0;
    int32_t m_iPlayer = -1;
    int32_t m_iNext = 0;
    char m_szCount[16] = {};
    int16_t m_iLabelWidth = 0;
    int16_t m_iValueWidth = 0;
    uint8_t m_uFlags = 0;
};

struct SStatResult
{
    int32_t m_iPlayer = -1;
    int32_t m_iTotal = 0;
    int32_t m_iRank = 0;
};

class StatBoard
{
  public:
    static constexpr int32_t kMaxLines = 64;
    static constexpr int32_t kMaxResults = 4;

    bool Reset();
    // A default line; -1 when the board is full.
    int32_t AddLine();
    int32_t GetLineCount() const { return m_iLineCount; }
    SStatLine* GetLine(int32_t i) { return i >= 0 && i < m_iLineCount ? &m_aLines[i] : nullptr; }

    // One line per player of the controllers given, valued from the zone's statistics.
    void AddStatLines(const IZoneStats& stats, const int32_t* controllers, int32_t players, int32_t kind,
                      int32_t stat, int32_t next, const char* label, float scale, int32_t rule);
    // The mission's results of the active players over the zone's statistics: the winner's
    // character name goes to out (empty without a single winner). False when nothing is to
    // be shown.
    bool Prepare(const IZoneStats& stats, char* out, int32_t size);
    bool Prepare(const IZoneStats& stats, const int32_t* controllers, int32_t players, char* out,
                 int32_t size);
    // The player alone at the highest positive value (0..3), or -1 for none or a tie.
    static int32_t SoleBest(const float (&values)[4]);
    // One simulator line for the best active player; false when it shows nothing.
    bool AddSimLine(int32_t kind, int32_t stat, int32_t next, const char* label);
    bool PrepareCourseResults();

    void ComputeWidths();
    int32_t ComputeTotals();
    bool StartChain(int32_t stat, int32_t state);
    void PrepareAndStart(int32_t stat);
    void SetLineState(SStatLine& line, int32_t state);
    // Draws every line into the rectangle's column from its top (y) down with the text
    // layer, then counts one frame of the board up; the height the lines took.
    float Draw(CTextLayer* layer, float x, float y, float width, float step);
    // One line at (x, y) of the line height; its height. Tick: the shown number moved.
    float DrawLine(int32_t i, CTextLayer* layer, float x, float y, float width, float height, bool& tick);
    // The award icons of a total line from (x, y), with the last award's name when asked;
    // their height.
    float DrawAwards(const SStatLine& total, CTextLayer* layer, float x, float y, bool showName);
    // The count-up of one frame: every line's clock, the chain hand-overs and the award
    // checks (Draw runs it after drawing the lines as they stand).
    void Advance(float step);
    bool IsAnimating() const;
    bool Finish();
    // Starts variant n of the menu effect "effects/menu/stats" at (x, depth, y); false when
    // it is missing.
    bool PlayEffect(int32_t variant, const float (&position)[3]);
    // The effect variant 50 units in front of the position, when the board has lines.
    void DrawIcon(int32_t variant, const float (&position)[3]);
    // The model of the award icons ("textures/ui/talent_icons"), made once; false without it.
    bool EnsureIconModel();
    void ReleaseModel();
    IModel* GetIconModel() const { return m_pIconModel; }
    const CProcIcons& GetIconLayer() const { return m_icons; }
    // How many board effects were started (tests).
    int32_t GetEffectCount() const { return m_iEffects; }
    void AppendLineText(int32_t player, const char* text);
    const SStatResult* GetResults(int32_t& count) const
    {
        count = m_iResultCount;
        return m_aResults;
    }
    float GetAwardCount(int32_t player) const
    {
        return player >= 0 && player < 4 ? m_afAwards[player] : 0.0f;
    }
    // The value's format by rule: one decimal for 3, two for 4, none otherwise.
    static const char* GetValueFormat(int32_t rule);
    // The line's value as the board writes it.
    static void FormatValue(const SStatLine& line, float value, char* out, int32_t size);
    // The number's pulse in the first quarter of a state: 1 + sin(...) x 0.2 x pi, else 1.
    static float GetPulseScale(const SStatLine& line);

  private:
    SStatLine* FindLine(int32_t player, int32_t stat);
    void SortLines();
    void RecordAward(SStatLine& total);

    SStatLine m_aLines[kMaxLines];
    int32_t m_iLineCount = 0;
    SStatResult m_aResults[kMaxResults];
    int32_t m_iResultCount = 0;
    float m_afAwards[4] = {};
    int32_t m_iEffects = 0;
    CSafePtr<IModel> m_pIconModel;
    CProcIcons m_icons;
    uint8_t m_uIconGrid = 0;
    uint8_t m_uIconModelReady = 0;
    float m_fLastTickTime = 0.0f;
    // Where each line was drawn last: its top, the value column's centre and the bar's end,
    // for the effects its count-up starts.
    float m_afDrawnY[kMaxLines] = {};
    float m_afValueX[kMaxLines] = {};
    float m_afBarEndX[kMaxLines] = {};
    // The shown number each line drew last (tick detection).
    float m_afDrawnShown[kMaxLines] = {};
};

// A plain quad for this frame in menu frame 0: its top-left corner (x, depth, y), its size,
// black at the opacity.
void DrawMenuQuad(const float (&position)[3], const float (&size)[2], float alpha);

StatBoard& GetStatBoard();
