// The stat board's lines, totals, ranks and awards, and the count-up of its chains.
#include "ui/menus/StatBoard.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/map/ZoneStats.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "fx/FxManager.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/hud/FontMgr.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "core/data/CacheHandles.h"
#include "render/ModelProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/hud/TextLayer.h"

namespace
{
// Seconds of each state; a total line counting up takes 0.75 s per contributing line.
constexpr float kStateSeconds[5] = {0.0f, 1.5f, 0.75f, 0.75f, 0.0f};

// One row of the results table. Prepare makes a line of it for each player, and m_iNext names the
// statistic whose line follows in the chain. The total's chain enters at statistic 1 and goes on
// through 0, 9, 10, 12, 11, 7, 8, 5 and 13; the 21 after that is no row's statistic.
struct SCategory
{
    int32_t m_iStat;
    uint32_t m_uLabel;
    float m_fScale; // 0: 1000 / the best of the statistic
    // How ComputeTotals counts the line: rule 1 adds scale times value, rule 2 adds the bare scale
    // to a player who has the best value. With scale 200 and rule 2 a player gains 200 or nothing,
    // whatever the value is.
    int32_t m_iRule;
    int32_t m_iNext;
};
// A row's place here is also its icon: CategoryOf returns the index and DrawAwards passes it on as
// the cell of the icon sheet. Moving or inserting a row therefore changes the pictures as well.
// The last row has a negative scale, so each unit of statistic 13 takes 250 off the total.
constexpr SCategory kCategories[] = {
    {1, 1252, 0.0f, 1, 0},      {0, 1251, 0.0f, 1, 9},     {9, 1264, 200.0f, 2, 10},
    {10, 1265, 200.0f, 2, 12},  {12, 1266, 200.0f, 2, 11}, {11, 1267, 200.0f, 2, 7},
    {7, 1268, 200.0f, 2, 8},    {8, 1269, 200.0f, 2, 5},   {5, 1254, 200.0f, 2, 13},
    {13, 1270, -250.0f, 1, 21},
};

// Gives an empty text in place of null, so callers can hand the result straight to the formatting
// and copying calls. Ids are cut to 16 bits.
const char* Text(uint32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

// The controller of the n-th active player (from 0).
int32_t ActiveController(int32_t n)
{
    return GetMultiplayer().GetNthActiveController(n + 1);
}

// The name a player's lines show: that of the hero the player drives, else the name the
// game keeps for the player.
const char* PlayerName(int32_t controller)
{
    // Tries the actor's record first and drops through to the game's own name when there is no
    // actor, no record, or a null or empty name. The result is not null, which the label copies
    // rely on.
    CGame& game = GetGameObject();
    if (const CActor* actor = GetActor(GetPlayerActor(controller)))
        if (const SCharacterRecord* record = actor->GetStatRecord())
            if (const char* name = record->GetDisplayName(actor); name && name[0]) return name;
    const char* name = game.GetPlayerDisplayName(controller);
    return name ? name : "";
}

float Measure(const char* text)
{
    return GetFontMgr().MeasureText(text, 1.0f, 0);
}

// The plain quad of the HUD sheets: glyph 0 of sheet 3.
constexpr uint16_t kPlainGlyph = 0;
constexpr int32_t kPlainSheet = 3;
constexpr float kPulsePi = 3.14159265f;

// Copies the colour into the caller's array, so several can be held at once, and gives opaque
// white when the menu has no colour for the id.
void MenuColour(uint32_t id, float saturation, float value, float (&out)[4])
{
    const float* colour = GetMenuMgr().GetColor(id, saturation, value);
    for (int32_t k = 0; k < 4; ++k)
        out[k] = colour ? colour[k] : 1.0f;
}

// The results category of a statistic (its place in the table), -1 for none.
int32_t CategoryOf(int32_t stat)
{
    for (int32_t i = 0; i < int32_t(sizeof(kCategories) / sizeof(kCategories[0])); ++i)
        if (kCategories[i].m_iStat == stat) return i;
    return -1;
}

} // namespace

// The index of the one greatest positive value, or -1 when the top is shared or nothing is above
// zero. A new maximum clears the tie: {5, 5, 7, 0} ties at index 1, then 7 takes over and the
// result is 2, while {3, 5, 5, 0} gives -1.
int32_t StatBoard::SoleBest(const float (&values)[4])
{
    int32_t best = -1;
    bool tie = false;
    for (int32_t p = 0; p < 4; ++p)
    {
        if (!(values[p] > 0.0f)) continue;
        if (best < 0 || values[p] > values[best])
        {
            best = p;
            tie = false;
        }
        else if (values[p] == values[best])
            tie = true;
    }
    return tie ? -1 : best;
}
// Lines are dropped by setting the count alone; AddLine puts a slot back to its defaults when it
// is used again. The awards must go to zero here because Prepare adds to them.
bool StatBoard::Reset()
{
    m_iLineCount = 0;
    m_iResultCount = 0;
    for (float& a : m_afAwards)
        a = 0.0f;
    for (int32_t i = 0; i < kMaxLines; ++i)
        m_afDrawnY[i] = m_afValueX[i] = m_afBarEndX[i] = m_afDrawnShown[i] = 0.0f;
    ReleaseModel();
    return true;
}

// Clearing the ready mark along with the model lets EnsureIconModel build it again the next time
// awards are drawn.
void StatBoard::ReleaseModel()
{
    if (m_pIconModel) ReleaseMenuModel(m_pIconModel);
    m_pIconModel = nullptr;
    m_icons.Clear();
    m_uIconModelReady = 0;
}

bool StatBoard::EnsureIconModel()
{
    if (m_uIconModelReady) return m_pIconModel != nullptr;
    // Marked before the attempt, so a failed creation is not tried again every frame; until
    // ReleaseModel clears the mark, later calls just report whether a model exists.
    m_uIconModelReady = 1;
    CMenuMgr& menus = GetMenuMgr();
    menus.CreateProcModel(m_pIconModel, &m_icons);
    if (!m_pIconModel) return false;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(14, "textures/ui/talent_icons", key);
    ITexture* sheet = nullptr;
    GetTextureCache().GetTexture(sheet, key);
    if (sheet)
    {
        SetProcModelTexture(m_pIconModel, GetTextureCache().GetHandle(sheet));
        // The sheet's grid of 64-pixel cells: columns less one high, rows less one low.
        const uint32_t columns = sheet->GetWidth() / 64, rows = sheet->GetHeight() / 64;
        // A 512 by 256 sheet has 8 columns and 4 rows, stored as 7 and 3, so the byte is 0x73. A
        // side shorter than 64 pixels counts as one cell, and four bits a side leave room for 16
        // columns and 16 rows.
        m_uIconGrid = uint8_t((((columns ? columns - 1 : 0) & 15u) << 4) | ((rows ? rows - 1 : 0) & 15u));
        m_icons.SetLayout(m_uIconGrid);
    }
    PlaceMenuModel(m_pIconModel, 0.0f, -600.0f, 0.0f);
    // The quads change from frame to frame while the bounds are set once, so the box is made wide
    // enough to hold them wherever the board stands.
    m_pIconModel->SetBounds({-10000.0f, -10000.0f, -10000.0f}, {10000.0f, 10000.0f, 10000.0f});
    menus.AttachModel(m_pIconModel, 0);
    return true;
}

// Gives the index of a fresh line, or -1 when the array is full. The slot is overwritten with
// defaults because Reset leaves old contents behind.
int32_t StatBoard::AddLine()
{
    if (m_iLineCount >= kMaxLines) return -1;
    m_aLines[m_iLineCount] = SStatLine();
    return m_iLineCount++;
}

// The first line that matches both keys. Total and block-end lines both carry kNone as their
// statistic, so a search for kNone cannot tell them apart; code that follows a chain has to test
// for kNone itself.
SStatLine* StatBoard::FindLine(int32_t player, int32_t stat)
{
    for (int32_t i = 0; i < m_iLineCount; ++i)
        if (m_aLines[i].m_iPlayer == player && m_aLines[i].m_iStat == stat) return &m_aLines[i];
    return nullptr;
}

// Adds one line per player for the same statistic. The best is found in a pass of its own
// beforehand, so that the players' lines share one m_fBest. A statistic outside 0..kNone-1 leaves
// value and best at their defaults, a null label means the player's name, and a full board ends
// the adding quietly.
void StatBoard::AddStatLines(const IZoneStats& stats, const int32_t* controllers, int32_t players,
                             int32_t kind, int32_t stat, int32_t next, const char* label, float scale,
                             int32_t rule)
{
    float best = -9999.0f;
    if (stat >= 0 && stat < SStatLine::kNone)
        for (int32_t p = 0; p < players; ++p)
        {
            const float v = stats.GetPlayerStat(stat, controllers[p]);
            if (v > best) best = v;
        }
    for (int32_t p = 0; p < players; ++p)
    {
        const int32_t i = AddLine();
        if (i < 0) return;
        SStatLine& line = m_aLines[i];
        const int32_t controller = controllers[p];
        strcpy_Safe(line.m_szLabel, label ? label : PlayerName(controller), int32_t(sizeof(line.m_szLabel)));
        line.m_iKind = kind;
        // Statistic lines of the results take no room on screen: they feed the totals and the
        // award icons, DrawLine returns 0 for them and StartChain steps over them.
        if (kind == SStatLine::kStatistic) line.m_uFlags |= SStatLine::kFlagHidden;
        line.m_iStat = stat;
        line.m_iNext = next;
        line.m_iPlayer = controller;
        line.m_fScale = scale;
        line.m_iRule = rule;
        if (stat >= 0 && stat < SStatLine::kNone)
        {
            line.m_fValue = stats.GetPlayerStat(stat, controller);
            line.m_fBest = best;
        }
    }
}

// Groups the lines into one block per player, in the order in which Draw walks them. The move
// changes indices and addresses, so any index or pointer taken earlier no longer names the same
// line.
void StatBoard::SortLines()
{
    // Insertion sort (stable): player, then kind, then statistic.
    auto before = [](const SStatLine& a, const SStatLine& b)
    {
        if (a.m_iPlayer != b.m_iPlayer) return a.m_iPlayer < b.m_iPlayer;
        if (a.m_iKind != b.m_iKind) return a.m_iKind < b.m_iKind;
        return a.m_iStat < b.m_iStat;
    };
    for (int32_t i = 1; i < m_iLineCount; ++i)
    {
        const SStatLine moving = m_aLines[i];
        int32_t j = i;
        for (; j > 0 && before(moving, m_aLines[j - 1]); --j)
            m_aLines[j] = m_aLines[j - 1];
        m_aLines[j] = moving;
    }
}

// Collects the controllers of the active players, four at most because the array holds four, and
// leaves the work to the overload below.
bool StatBoard::Prepare(const IZoneStats& stats, char* out, int32_t size)
{
    int32_t controllers[4] = {};
    int32_t players = GetMultiplayer().GetActivePlayerCount();
    if (players > 4) players = 4;
    for (int32_t p = 0; p < players; ++p)
        controllers[p] = ActiveController(p);
    return Prepare(stats, controllers, players, out, size);
}

// Builds the results board: a header, a total, the hidden statistics and a closing gap for each
// player. True means there is something to show, and the totals then stand in state 1, so the
// count-up begins with the next Draw. On false the board is empty. A non-null out gets the
// character of the overall award winner, or stays empty when there is none.
bool StatBoard::Prepare(const IZoneStats& stats, const int32_t* controllers, int32_t players, char* out,
                        int32_t size)
{
    Reset();
    if (out && size > 0) out[0] = '\0';
    if (players <= 0 || !controllers) return false;
    // Starting the bests at 1 keeps the 1000 / best scales below from dividing by zero. With a
    // best of 250 the scale is 4, so that player earns 1000 points and one with 100 earns 400.
    float best1 = 1.0f, best0 = 1.0f, defeated = 0.0f;
    for (int32_t p = 0; p < players; ++p)
    {
        const int32_t controller = controllers[p];
        const float v1 = stats.GetPlayerStat(1, controller), v0 = stats.GetPlayerStat(0, controller);
        if (v1 > best1) best1 = v1;
        if (v0 > best0) best0 = v0;
        defeated += v0;
    }
    // Too few defeats in all: no results.
    if (defeated < 4.0f) return false;
    AddStatLines(stats, controllers, players, SStatLine::kHeader, -1, SStatLine::kNone, nullptr, 0.0f, 0);
    AddStatLines(stats, controllers, players, SStatLine::kTotal, SStatLine::kNone, 1, "", 0.0f, 0);
    for (const SCategory& c : kCategories)
    {
        const float scale = c.m_iStat == 1 ? 1000.0f / best1 : c.m_iStat == 0 ? 1000.0f / best0 : c.m_fScale;
        AddStatLines(stats, controllers, players, SStatLine::kStatistic, c.m_iStat, c.m_iNext,
                     Text(c.m_uLabel), scale, c.m_iRule);
    }
    AddStatLines(stats, controllers, players, SStatLine::kBlockEnd, SStatLine::kNone, SStatLine::kNone, "",
                 0.0f, 0);
    // Sorting has to come before ComputeTotals, which stores array indices in m_iAwardCursor;
    // sorting afterwards would leave those pointing at other lines.
    SortLines();
    ComputeTotals();
    // The characters' awards of statistics 0 and 1: one to the player alone at the best.
    for (int32_t stat = 0; stat < 2; ++stat)
    {
        // These values go by player slot and character, not by the controllers list. A slot
        // without a character, or whose index is not above 0, stays at zero, and SoleBest passes
        // over it.
        float values[4] = {};
        for (int32_t p = 0; p < 4; ++p)
        {
            const handle_str<0> character = GetGameObject().GetPlayerCharacter(p);
            const int16_t index =
                character.empty() ? -1 : GetCharacters().FindCharacter(character.c_str(), -1);
            if (index > 0) values[p] = stats.GetCharacterStat(stat, index);
        }
        const int32_t winner = SoleBest(values);
        if (winner >= 0) m_afAwards[winner] += 1.0f;
    }
    // Each of the two statistics gave at most one point. One player with both, or with the only
    // one given, wins; two players with one point each tie, and out stays empty.
    const int32_t winner = SoleBest(m_afAwards);
    if (out && size > 0 && winner >= 0)
        strcpy_Safe(out, GetGameObject().GetPlayerCharacter(winner).c_str(), size);
    for (int32_t i = 0; i < m_iLineCount; ++i)
        if (m_aLines[i].m_fValue > 0.0f) return true;
    Reset();
    return false;
}

// Follows each total's chain through that player's lines to add up the points, then ranks the
// players. A second pass over the totals is needed because the best total and the best reachable
// sum are known only after every chain has been walked. The result is -1 in every case.
int32_t StatBoard::ComputeTotals()
{
    ComputeWidths();
    m_iResultCount = 0;
    float bestTotal = 0.0f, bestReachable = 0.0f;
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& total = m_aLines[i];
        if (total.m_iKind != SStatLine::kTotal) continue;
        float sum = 0.0f, reachable = 0.0f;
        total.m_iContributing = 0;
        total.m_iAwardCursor = -1;
        int32_t walked = 0;
        // The walk ends at kNone, at a statistic the player has no line for, or after kMaxLines
        // steps, so a chain that loops back cannot hang it.
        for (int32_t id = total.m_iNext; id != SStatLine::kNone && walked < kMaxLines; ++walked)
        {
            SStatLine* line = FindLine(total.m_iPlayer, id);
            if (!line) break;
            const float weighted = line->m_fScale * line->m_fValue;
            // A line contributes when any player has a positive value, not just this one. As the
            // best is shared, the players' totals get the same number of steps and count up for
            // the same time.
            if (line->m_fBest > 0.0f)
            {
                ++total.m_iContributing;
                if (total.m_iAwardCursor < 0) total.m_iAwardCursor = int16_t(line - m_aLines);
            }
            if (line->m_iRule == 1)
                sum += weighted;
            else if (line->m_iRule == 2 && line->m_fBest > 0.0f && line->m_fValue >= line->m_fBest)
                sum += line->m_fScale;
            // The reachable sum is what the player would have with every rule 2 best won and
            // nothing taken off: a line at -250 with value 2 lowers sum by 500 but leaves this
            // alone. The highest one becomes the totals' target, and so the full length of their
            // bars.
            if (weighted >= 0.0f)
            {
                if (line->m_iRule == 1)
                    reachable += weighted;
                else if (line->m_iRule == 2 && line->m_fBest > 0.0f)
                    reachable += line->m_fScale;
            }
            id = line->m_iNext;
        }
        if (total.m_iAwardCursor < 0) total.m_iAwardCursor = 0;
        total.m_fValue = sum < 0.0f ? 0.0f : sum;
        if (total.m_fValue > bestTotal) bestTotal = total.m_fValue;
        if (reachable > bestReachable) bestReachable = reachable;
        // Ranking uses whole points, so totals of 999.7 and 999.2 are equal here.
        if (m_iResultCount < kMaxResults)
            m_aResults[m_iResultCount++] = {total.m_iPlayer, int32_t(total.m_fValue), 0};
    }
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& total = m_aLines[i];
        if (total.m_iKind != SStatLine::kTotal) continue;
        // Must come after the first pass, since the duration of a total is worked out from
        // m_iContributing.
        SetLineState(total, 1);
        total.m_iAwardCount = 0;
        total.m_uFlags = uint8_t(total.m_uFlags & ~SStatLine::kFlagAwardShown);
        total.m_fBest = bestTotal;
        total.m_fTarget = bestReachable;
    }
    // Highest total first; equal totals share a rank.
    for (int32_t i = 1; i < m_iResultCount; ++i)
    {
        const SStatResult moving = m_aResults[i];
        int32_t j = i;
        for (; j > 0 && moving.m_iTotal > m_aResults[j - 1].m_iTotal; --j)
            m_aResults[j] = m_aResults[j - 1];
        m_aResults[j] = moving;
    }
    // Ranks do not skip after a tie: totals 900, 700, 700 and 500 get 1, 2, 2 and 3. This relies
    // on the list already being sorted.
    for (int32_t i = 0; i < m_iResultCount; ++i)
        m_aResults[i].m_iRank = i == 0 ? 1
                                : m_aResults[i].m_iTotal == m_aResults[i - 1].m_iTotal
                                    ? m_aResults[i - 1].m_iRank
                                    : m_aResults[i - 1].m_iRank + 1;
    return -1;
}

const char* StatBoard::GetValueFormat(int32_t rule)
{
    return rule == 3 ? "%0.1f" : rule == 4 ? "%0.2f" : "%0.0f";
}

// The formats are written out again here rather than taken from GetValueFormat, so a change to a
// rule's decimals has to be made in both. Rules 3 and 4 affect the decimals alone; ComputeTotals
// adds nothing for them.
void StatBoard::FormatValue(const SStatLine& line, float value, char* out, int32_t size)
{
    const int32_t rule = line.m_iRule;
    if (rule == 3)
        std::snprintf(out, size_t(size), "%0.1f", double(value));
    else if (rule == 4)
        std::snprintf(out, size_t(size), "%0.2f", double(value));
    else
        std::snprintf(out, size_t(size), "%0.0f", double(value));
}

// Gives all lines the same label and value columns, so that the bars begin and end in line. Final
// values are measured, not the running ones, which keeps the columns still during the count-up,
// and seven digits are the least width. Call it again after adding lines, as the later ones have
// no widths yet.
void StatBoard::ComputeWidths()
{
    float label = 0.0f;
    float value = Measure("9999999");
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        const SStatLine& line = m_aLines[i];
        if ((line.m_uFlags & SStatLine::kFlagHidden) || line.m_iStat < 0 || line.m_iStat >= SStatLine::kNone)
            continue;
        char text[96];
        std::snprintf(text, sizeof(text), "%s: ", line.m_szLabel);
        const float l = Measure(text);
        if (l > label) label = l;
        FormatValue(line, line.m_fValue, text, int32_t(sizeof(text)));
        const float v = Measure(text);
        if (v > value) value = v;
    }
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        m_aLines[i].m_iLabelWidth = int16_t(label);
        m_aLines[i].m_iValueWidth = int16_t(value);
    }
}

// Restarts the line's clock for a state: 1 counts up, 2 and 3 hold the finished value, 4 is the
// end. A total with 6 contributing lines counts for 4.5 s. The shown value drops to zero, so a
// caller that wants the number to stay must set m_fShown again afterwards.
void StatBoard::SetLineState(SStatLine& line, int32_t state)
{
    line.m_iState = state;
    float seconds = state >= 0 && state <= 4 ? kStateSeconds[state] : 0.0f;
    if (line.m_iKind == SStatLine::kTotal && state == 1) seconds = 0.75f * float(line.m_iContributing);
    line.m_fRemaining = line.m_fDuration = line.m_fLastTick = seconds;
    line.m_fShown = 0.0f;
}

// Starts the lines of a statistic for every player at once. When it meets a hidden line it scans
// again with that line's next statistic, so the start lands on the first visible one along the
// chain. False means that no line was started, which Advance takes as the end of the board.
bool StatBoard::StartChain(int32_t stat, int32_t state)
{
    int32_t id = stat;
    bool started = false;
    for (int32_t restarts = 0; restarts <= kMaxLines && id != SStatLine::kNone; ++restarts)
    {
        bool switched = false;
        for (int32_t i = 0; i < m_iLineCount && !switched; ++i)
        {
            SStatLine& line = m_aLines[i];
            if (line.m_iStat != id) continue;
            if (line.m_uFlags & SStatLine::kFlagHidden)
            {
                // A hidden line passes the start on to its next statistic.
                id = line.m_iNext;
                switched = true;
                continue;
            }
            SetLineState(line, state);
            started = true;
        }
        if (!switched) return started;
    }
    return started;
}

void StatBoard::PrepareAndStart(int32_t stat)
{
    ComputeWidths();
    StartChain(stat, 1);
}

// Checks the line under the cursor and gives the total its award if the player has the best value;
// players who share the best each get one. The cursor then moves on, and -1 marks the end of the
// chain, after which Advance makes no more checks.
void StatBoard::RecordAward(SStatLine& total)
{
    SStatLine* line = GetLine(total.m_iAwardCursor);
    if (!line) return;
    if (line->m_fBest > 0.0f && line->m_fValue >= line->m_fBest && total.m_iAwardCount < 24)
    {
        total.m_auAwards[total.m_iAwardCount++] = uint8_t(line->m_iStat);
        total.m_uFlags |= SStatLine::kFlagAwardShown;
    }
    // On to the next line of the chain in which a player holds a positive best.
    for (SStatLine* next = FindLine(total.m_iPlayer, line->m_iNext); next;
         next = FindLine(total.m_iPlayer, next->m_iNext))
    {
        if (next->m_iStat == SStatLine::kNone) break;
        if (next->m_fBest > 0.0f)
        {
            total.m_iAwardCursor = int16_t(next - m_aLines);
            return;
        }
        // A line that names itself as next would keep this loop going forever.
        if (next->m_iNext == next->m_iStat) break;
    }
    total.m_iAwardCursor = -1;
}

// The variant travels in the request's player number. With no effects manager or no such effect it
// returns false and nothing else happens, so the count-up does not depend on the effects being
// there.
bool StatBoard::PlayEffect(int32_t variant, const float (&position)[3])
{
    IFxManager* effects = GetMenuFxManager();
    const uint32_t id = effects ? effects->GetEffectId("effects/menu/stats", 14) : 0;
    if (!id) return false;
    SFxPlayParams request = {};
    request.m_uTemplateId = id;
    request.m_vPosition = SVec3{position[0], position[1], position[2]};
    request.m_vDirection = SVec3{0.0f, 0.0f, 1.0f};
    request.m_uPlayerNumber = uint32_t(variant);
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    effects->PlayEffect(request);
    ++m_iEffects;
    return true;
}

// Moves the running lines on by one step, then starts the followers of those that have ended. The
// followers come in a second loop so that a line started now does not also lose this step's time.
// Effects are placed where DrawLine last put the line, which is why Draw calls this after drawing.
void StatBoard::Advance(float step)
{
    CMenuMgr& menus = GetMenuMgr();
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& line = m_aLines[i];
        if (line.m_iState < 1 || line.m_iState > 3) continue;
        const float valueCentre[3] = {m_afValueX[i], -500.0f, m_afDrawnY[i]};
        const float before = line.m_fRemaining;
        line.m_fRemaining -= step;
        if (line.m_iState == 1 && line.m_fDuration > 0.0f)
        {
            const float progress =
                1.0f - (line.m_fRemaining > 0.0f ? line.m_fRemaining : 0.0f) / line.m_fDuration;
            line.m_fShown = progress * line.m_fValue;
            // A total line checks an award at every step boundary it crosses.
            if (line.m_iKind == SStatLine::kTotal && line.m_iContributing > 0)
            {
                // One step is 0.75 s. With 3 contributing lines, going from 0.70 s to 0.80 s
                // elapsed changes the whole number of steps from 0 to 1, so the first award is
                // checked. The last boundary is the end of the count-up itself.
                const float length = line.m_fDuration / float(line.m_iContributing);
                if (int32_t((line.m_fDuration - before) / length) !=
                        int32_t((line.m_fDuration - line.m_fRemaining) / length) &&
                    line.m_iAwardCursor >= 0)
                {
                    const int32_t awards = line.m_iAwardCount;
                    RecordAward(line);
                    if (line.m_iAwardCount > awards)
                    {
                        const float barEnd[3] = {m_afBarEndX[i], -850.0f, m_afDrawnY[i]};
                        PlayEffect(1, barEnd);
                    }
                }
            }
            // A shown statistic's bar stops at its share of the larger of the best and the
            // target: reaching the best plays sound 8 and variant 3, a player behind the best
            // ends its chain with variant 2.
            const float most = line.m_fBest > line.m_fTarget ? line.m_fBest : line.m_fTarget;
            // With value 60, best 60 and target 100 the line stops at progress 0.6, which is 0.9 s
            // into the 1.5 s. A smaller value stops sooner, so the bars of players who are behind
            // end first.
            if (line.m_iKind == SStatLine::kStatistic && !(line.m_uFlags & SStatLine::kFlagHidden) &&
                line.m_fBest > 0.0f && most > 0.0f && progress >= line.m_fValue / most)
            {
                if (line.m_fValue >= line.m_fBest)
                {
                    menus.PlayUISound(8);
                    PlayEffect(3, valueCentre);
                }
                else
                {
                    line.m_iNext = SStatLine::kNone;
                    PlayEffect(2, valueCentre);
                }
                SetLineState(line, 2);
                line.m_fShown = line.m_fValue;
                continue;
            }
        }
        if (line.m_fRemaining > 0.0f) continue;
        if (line.m_iState == 1)
        {
            line.m_fShown = line.m_fValue;
            // A player behind the best ends its chain here.
            if (line.m_iKind == SStatLine::kStatistic && line.m_fBest > 0.0f && line.m_fValue < line.m_fBest)
                line.m_iNext = SStatLine::kNone;
        }
        // A line reaching its best plays sound 8 and effect variant 3; one then beating its
        // target sound 9 and variant 4.
        if (line.m_iState == 1 && line.m_fBest > 0.0f && line.m_fValue >= line.m_fBest)
        {
            menus.PlayUISound(8);
            PlayEffect(3, valueCentre);
        }
        else if (line.m_iState == 2 && line.m_fBest > 0.0f && line.m_fValue > line.m_fTarget &&
                 line.m_fValue >= line.m_fBest)
        {
            menus.PlayUISound(9);
            PlayEffect(4, valueCentre);
        }
        SetLineState(line, line.m_iState + 1);
        // SetLineState has just set the shown value to zero; without this the number would fall
        // back to 0 while the line holds its result.
        line.m_fShown = line.m_fValue;
    }
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& line = m_aLines[i];
        if (line.m_iState != 4 || line.m_iNext == SStatLine::kNone) continue;
        const int32_t next = line.m_iNext;
        // Cleared before the start, so that a line resting in state 4 starts its follower once and
        // not on every frame.
        line.m_iNext = SStatLine::kNone;
        if (!StartChain(next, 1))
        {
            Finish();
            return;
        }
    }
}

float StatBoard::GetPulseScale(const SStatLine& line)
{
    const float quarter = 0.25f * line.m_fDuration;
    // The pulse fills the first quarter of the state, about 0.19 s of 0.75 s, and the scale is 1
    // after that. A state without duration returns here too, before the division by quarter.
    if (quarter <= 0.0f || line.m_fRemaining < line.m_fDuration - quarter) return 1.0f;
    return 1.0f + std::sin((line.m_fRemaining - 0.75f * line.m_fDuration) / quarter) * 0.2f * kPulsePi;
}

// Draws the lines downwards from y, each height cut to whole units, and returns the height used.
// The count-up moves only through this call, by step seconds, so a board that is not drawn stands
// still.
float StatBoard::Draw(CTextLayer* layer, float x, float y, float width, float step)
{
    // The award icons are the board's own quads of this frame.
    m_icons.Clear();
    float at = y;
    bool ticked = false;
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        bool tick = false;
        at -= float(int32_t(DrawLine(i, layer, x, at, width, 16.0f, tick)));
        ticked |= tick;
    }
    Advance(step);
    CMenuMgr& menus = GetMenuMgr();
    // However many lines ticked in this frame, the sound plays once, and not again until more than
    // 0.05 s of menu time have passed.
    if (ticked && menus.GetMenuTime() - m_fLastTickTime > 0.05f)
    {
        menus.PlayUISound(11);
        m_fLastTickTime = menus.GetMenuTime();
    }
    return y - at;
}

// Draws one line and returns the height it takes. It also records the row, the value's centre and
// the bar's end for the effects in Advance. A hidden line takes no height, and a block end leaves
// half a line as the gap between players.
float StatBoard::DrawLine(int32_t i, CTextLayer* layer, float x, float y, float width, float height, bool& tick)
{
    tick = false;
    SStatLine* found = GetLine(i);
    if (!found) return 0.0f;
    SStatLine& line = *found;
    m_afDrawnY[i] = y;
    if (line.m_uFlags & SStatLine::kFlagHidden) return 0.0f;
    if (line.m_iKind == SStatLine::kBlockEnd) return float(int32_t(height) / 2);
    float colour[4];
    if (line.m_iKind == SStatLine::kHeader)
    {
        MenuColour(GetSimulator().IsCourseActive() ? 45 : 41, 1.0f, 1.0f, colour);
        if (layer) layer->DrawText(0, int32_t(x), int32_t(y), int32_t(width), int32_t(height), 1.0f, 0u, colour, line.m_szLabel);
        return 0.8f * height;
    }
    // Several players: each bar in its player's colour.
    const bool several = GetMultiplayer().GetActivePlayerCount() > 1;
    const uint32_t barColourId = several ? uint32_t(line.m_iPlayer + 14) : 45u;
    float bar[4], highlight[4];
    MenuColour(barColourId, 1.0f, several ? 0.6f : 0.8f, bar);
    MenuColour(barColourId, 1.0f, 1.0f, highlight);
    MenuColour(0, 1.0f, 1.0f, colour);
    char text[96];
    std::snprintf(text, sizeof(text), "%s: ", line.m_szLabel);
    if (layer) layer->DrawText(0, int32_t(x), int32_t(y), int32_t(width), int32_t(height), 1.0f, 0u, colour, text);
    // The bar gets what the two columns leave over. At width 400 with a label of 120 and a value
    // of 80 the room is 200, so showing 50 of a most of 100 draws a bar 100 long.
    const float room = width - float(line.m_iLabelWidth) - float(line.m_iValueWidth);
    const float most = line.m_fBest > line.m_fTarget ? line.m_fBest : line.m_fTarget;
    const float barX = x + float(line.m_iLabelWidth);
    const float valueX = x + width - float(line.m_iValueWidth);
    m_afValueX[i] = valueX + float(line.m_iValueWidth) * 0.5f;
    m_afBarEndX[i] = barX;
    CMenuMgr& menus = GetMenuMgr();
    if (line.m_iState >= 1 && most > 0.0f && room > 0.0f)
    {
        float length = line.m_fShown / most * room;
        length = length < 0.0f ? 0.0f : length > room ? room : length;
        m_afBarEndX[i] = barX + length;
        // A tick means that the whole number on screen has changed since the last draw, not merely
        // that time has passed. The effect at the bar's end is held to one per 0.1 s of the line's
        // own clock, which runs down from m_fDuration.
        if (length > 0.0f && line.m_iState == 1 && int32_t(line.m_fShown) != int32_t(m_afDrawnShown[i]))
        {
            tick = true;
            if (line.m_fLastTick - line.m_fRemaining >= 0.1f)
            {
                const float barEnd[3] = {barX + length, -850.0f, y};
                PlayEffect(1, barEnd);
                line.m_fLastTick = line.m_fRemaining;
            }
        }
        if (length > 0.0f)
            menus.DrawHudGlyphScaled({barX, -500.0f, y + 0.3f * height}, {length, 0.6f * height}, bar, 0.0f, 1.0f,
                                     kPlainGlyph, kPlainSheet, 0);
        m_afDrawnShown[i] = line.m_fShown;
        // The count ("%i X %i") stands centred on the bar's room once the count-up is over.
        if (line.m_iState >= 2 && line.m_szCount[0] && layer &&
            GetFontMgr().MeasureText(line.m_szCount, 1.0f, 0) <= room)
        {
            float count[4];
            MenuColour(9, 1.0f, 1.0f, count);
            layer->DrawText(0, int32_t(barX), int32_t(y), int32_t(room), int32_t(height), 1.0f, 1u, count,
                            line.m_szCount);
        }
    }
    float scale = 1.0f;
    float number[4] = {colour[0], colour[1], colour[2], colour[3]};
    // Reaching the best colours the number from state 2 on, and beating the target recolours it
    // from state 3 on. The second test has to come later so that its colour wins. Each pulses in
    // its own state only.
    if (line.m_iState >= 2 && line.m_fBest > 0.0f && line.m_fValue >= line.m_fBest)
    {
        std::memcpy(number, highlight, sizeof(number));
        if (line.m_iState == 2) scale = GetPulseScale(line);
    }
    if (line.m_iState >= 3 && line.m_fValue > line.m_fTarget)
    {
        MenuColour(7, 1.0f, 1.0f, number);
        if (line.m_iState == 3) scale = GetPulseScale(line);
    }
    FormatValue(line, line.m_fShown, text, int32_t(sizeof(text)));
    if (layer)
        layer->DrawText(0, int32_t(valueX), int32_t(y), int32_t(line.m_iValueWidth), int32_t(height), scale, 1u,
                        number, text);
    float used = height;
    if (line.m_iKind == SStatLine::kTotal)
    {
        // The icons stand to the right of the board's width, and the name of the newest award is
        // shown until the total reaches state 4.
        used += DrawAwards(line, layer, x + width, y, line.m_iState < 4);
        line.m_uFlags = uint8_t(line.m_uFlags & ~SStatLine::kFlagAwardShown);
    }
    return used;
}

// Draws a frame and an icon for each award and returns the extra height, 28, or 0 when nothing is
// drawn. That is also the case while a popup dialog is open, so the lines below move up for that
// time. Frames are 28 wide but 23 apart, so neighbours overlap by 5.
float StatBoard::DrawAwards(const SStatLine& total, CTextLayer* layer, float x, float y, bool showName)
{
    if (total.m_iAwardCount <= 0 || !EnsureIconModel()) return 0.0f;
    if (GetPopupDialog().IsOpen()) return 0.0f;
    CMenuMgr& menus = GetMenuMgr();
    float frame[4], white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    MenuColour(0, 1.0f, 1.0f, frame);
    int32_t last = -1;
    for (int32_t a = 0; a < total.m_iAwardCount && a < int32_t(sizeof(total.m_auAwards)); ++a)
    {
        const float left = x + 8.0f + 23.0f * float(a);
        menus.DrawHudGlyphScaled({left, -100.0f, y}, {28.0f, 28.0f}, frame, 0.0f, 1.0f, kPlainGlyph, kPlainSheet, 0);
        last = CategoryOf(total.m_auAwards[a]);
        if (last >= 0) m_icons.AddIcon({left + 14.0f, -100.0f, y - 14.0f}, white, 16.0f, uint8_t(last), 0.0f, kSingleCell);
    }
    if (showName && last >= 0 && layer)
        layer->DrawText(0, int32_t(x + 8.0f + 23.0f * float(total.m_iAwardCount) - 5.0f), int32_t(y - 7.0f), 500, 16,
                        1.0f, 8u, white, Text(kCategories[last].m_uLabel));
    return 28.0f;
}

// Plays an effect rather than drawing a quad, shifted by -50 in the second coordinate, and does
// nothing on an empty board.
void StatBoard::DrawIcon(int32_t variant, const float (&position)[3])
{
    if (m_iLineCount <= 0) return;
    const float below[3] = {position[0], position[1] - 50.0f, position[2]};
    PlayEffect(variant, below);
}

// Header lines with statistic -1 do not hold this true. StartChain gives hidden lines no state, so
// it is Finish that brings those to 4.
bool StatBoard::IsAnimating() const
{
    for (int32_t i = 0; i < m_iLineCount; ++i)
        if (m_aLines[i].m_iStat >= 0 && m_aLines[i].m_iStat <= 20 && m_aLines[i].m_iState < 4) return true;
    return false;
}

bool StatBoard::Finish()
{
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& line = m_aLines[i];
        // With no follower left on any line, the second loop of Advance has nothing more to start.
        line.m_iNext = SStatLine::kNone;
        line.m_iState = 4;
        line.m_fRemaining = line.m_fDuration = line.m_fLastTick = 0.0f;
        line.m_fShown = 0.0f;
    }
    return true;
}

// Adds to the player's first header line only. The copy is given the space left behind the
// existing text, terminator included.
void StatBoard::AppendLineText(int32_t player, const char* text)
{
    for (int32_t i = 0; i < m_iLineCount; ++i)
    {
        SStatLine& line = m_aLines[i];
        if (line.m_iPlayer != player || line.m_iKind != SStatLine::kHeader) continue;
        const size_t have = std::strlen(line.m_szLabel);
        strcpy_Safe(line.m_szLabel + have, text ? text : "", int32_t(sizeof(line.m_szLabel) - have));
        return;
    }
}

// Adds a single line for the player with the best value of a course statistic, with the stored
// course record as its target. Without course statistics or a stored result no line is added and
// it returns false. It also returns false for a count of "0 X 0", but that line stays on the
// board.
bool StatBoard::AddSimLine(int32_t kind, int32_t stat, int32_t next, const char* label)
{
    CSimulator& sim = GetSimulator();
    SSimulatorResult record;
    ISimulatorStats* stats = sim.GetCourseStats();
    if (!stats || !SSimulatorResult::Load(sim.GetCurrentCourseIndex(), record)) return false;
    const float target = record.GetStat(uint32_t(stat));
    // The course hero's player is passed over for the take-over statistics.
    int32_t heroPlayer = -1;
    if (stat == 17 || stat == 18)
        if (const SSimulatorCourse* course = sim.GetCurrentCourse())
            if (const CActor* hero =
                    course->m_uHero ? CSimulatorWorld::FindHeroByCharacter(course->m_uHero) : nullptr)
                heroPlayer = hero->GetPlayerIndex();
    int32_t bestPlayer = -1;
    float best = 0.0f;
    const int32_t players = GetMultiplayer().GetActivePlayerCount();
    for (int32_t p = 0; p < players; ++p)
    {
        const int32_t controller = ActiveController(p);
        if (controller == heroPlayer) continue;
        const float v = stats->GetStat(uint32_t(stat), controller);
        // The first player counts even with a value of 0, and in a tie the earlier player stays.
        if (bestPlayer < 0 || v > best)
        {
            bestPlayer = controller;
            best = v;
        }
    }
    const int32_t i = AddLine();
    if (i < 0) return false;
    SStatLine& line = m_aLines[i];
    strcpy_Safe(line.m_szLabel, label ? label : PlayerName(bestPlayer), int32_t(sizeof(line.m_szLabel)));
    line.m_iStat = stat;
    line.m_iPlayer = bestPlayer;
    line.m_iKind = kind;
    line.m_iNext = next;
    if (stat >= 0 && stat < SStatLine::kNone)
    {
        // Value and best are the same number, so Advance does not cut the chain here as it does
        // for a player who is behind. Only the record in m_fTarget is left to beat.
        line.m_fValue = line.m_fBest = best;
        line.m_fTarget = target;
    }
    if (stat == 15)
        std::snprintf(line.m_szCount, sizeof(line.m_szCount), "%i X %i", sim.GetTimeBonus(), 10);
    else if (stat == 16)
    {
        const int32_t kills = sim.GetPlayerKillTotal();
        // The second number is the average per kill with the remainder dropped: 1050 points from
        // 20 kills read "20 X 52". The zero case is kept apart because of the division.
        if (kills)
            std::snprintf(line.m_szCount, sizeof(line.m_szCount), "%i X %i", kills,
                          int(sim.GetPoints() / uint32_t(kills)));
        else
            strcpy_Safe(line.m_szCount, "0 X 0", int32_t(sizeof(line.m_szCount)));
    }
    else if (stat == 19)
    {
        const int32_t count = sim.GetScoreCount();
        if (count)
            std::snprintf(line.m_szCount, sizeof(line.m_szCount), "%i X %i", count,
                          int(sim.GetScore() / count));
        else
            strcpy_Safe(line.m_szCount, "0 X 0", int32_t(sizeof(line.m_szCount)));
    }
    // A line that has nothing to count shows nothing.
    return std::strcmp(line.m_szCount, "0 X 0") != 0;
}

// Builds the course board in drawing order, with visible lines and no sorting. The main chain runs
// 16, 15, 19, 20; with a course hero and several players a second chain, 17 then 18, counts up
// beside it. The result tells whether a line of that second chain was added, so it is false for a
// single player although the board is filled.
bool StatBoard::PrepareCourseResults()
{
    Reset();
    CSimulator& sim = GetSimulator();
    const bool several = sim.HasCourseHero() && GetMultiplayer().GetActivePlayerCount() > 1;
    AddSimLine(SStatLine::kHeader, SStatLine::kNone, SStatLine::kNone, Text(773));
    AddSimLine(SStatLine::kHeader, SStatLine::kNone, SStatLine::kNone, "");
    AddSimLine(SStatLine::kStatistic, 16, 15, Text(767));
    if (sim.GetScoreCount())
    {
        AddSimLine(SStatLine::kStatistic, 15, 19, Text(771));
        AddSimLine(SStatLine::kStatistic, 19, 20, Text(774));
    }
    else
        AddSimLine(SStatLine::kStatistic, 15, 20, Text(771));
    // Statistic 15 has to point straight here when 19 is left out: StartChain would find no line
    // for 19, and Advance would then finish the board before this line had counted.
    AddSimLine(SStatLine::kStatistic, 20, SStatLine::kNone, Text(772));
    ComputeWidths();
    StartChain(16, 1);
    AddSimLine(SStatLine::kHeader, SStatLine::kNone, SStatLine::kNone, "");
    if (!several) return false;
    const bool a = AddSimLine(SStatLine::kStatistic, 17, 18, Text(1262));
    const bool b = AddSimLine(SStatLine::kStatistic, 18, SStatLine::kNone, Text(1263));
    // The two new labels may be wider than the earlier ones, so the columns are measured again for
    // the whole board.
    ComputeWidths();
    StartChain(17, 1);
    return a || b;
}

void DrawMenuQuad(const float (&position)[3], const float (&size)[2], float alpha)
{
    const float black[4] = {0.0f, 0.0f, 0.0f, alpha};
    GetMenuMgr().DrawHudGlyphScaled(position, size, black, 0.0f, 1.0f, kPlainGlyph, kPlainSheet, 0);
}

StatBoard& GetStatBoard()
{
    // One board for the whole program, built on the first call. Every user shares its lines, so
    // preparing new results replaces whatever is being shown.
    static StatBoard s_board;
    return s_board;
}

StatBoard& CMenuMgr::GetStatBoard()
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::GetStatBoard();
}
