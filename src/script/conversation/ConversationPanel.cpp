// The conversation panel: its two text panes, the display-time text tokens, the paging
// and scrolling of a long line, and how lines and responses are drawn.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/Display.h"
#include "app/TextPanePool.h"
#include "characters/CharacterRecord.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "render/ModelComponents.h"
#include "script/ConversationSystem.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kChars = CConversationSystem::kTextChars;
constexpr int32_t kPanelModelPool = 3;
constexpr const char* kBackgroundModel = "ui/hud/convo_background";
constexpr const char* kSelectionModel = "ui/hud/convo_background_select";

void LoadPanelModel(CSafePtr<IModel>& model, const char* name)
{
    if (model) return;
    if (!GetMenuMgr().LoadModel(model, name, kPanelModelPool, 0) && model) ReleaseModel(model);
}

void PlacePanelModel(IModel* model, const SVec3& position, float scale)
{
    if (!model) return;
    if (IModelTransform* transform = model->GetTransform())
        transform->SetPositionAnglesScale(position, {0.0f, 0.0f, 0.0f}, scale);
}

IModel* PaneModel(CTextPane* pane)
{
    return pane ? pane->GetTextModel() : nullptr;
}

// Replaces every occurrence of the token in text (kChars characters at most). The search
// goes on after each replacement, so a replacement holding the token ends; with once, only
// the first replacement carries the extra text.
void ReplaceAll(char* text, const char* token, const char* replacement, const char* firstExtra = "")
{
    const size_t n = strlen(token);
    if (!n) return;
    char out[kChars + 1];
    int32_t at = 0;
    const char* rest = text;
    bool first = true;
    for (const char* hit = strstr(rest, token); hit; hit = strstr(rest, token))
    {
        at += snprintf(out + at, size_t(kChars + 1 - at), "%.*s%s%s", int(hit - rest), rest, replacement,
                       first ? firstExtra : "");
        first = false;
        rest = hit + n;
        if (at >= kChars)
        {
            at = kChars;
            rest = "";
            break;
        }
    }
    if (first) return;
    if (at < kChars) snprintf(out + at, size_t(kChars + 1 - at), "%s", rest);
    snprintf(text, kChars + 1, "%s", out);
}

const char* DisplayNameOf(const CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? record->GetDisplayName(actor) : nullptr;
}

void SetPaneColour(CTextPane* pane, const float* colour)
{
    if (!pane || !colour) return;
    for (int32_t i = 0; i < 4; ++i)
        pane->m_afColour[i] = colour[i];
}

void ClearPane(CTextPane* pane)
{
    if (!pane) return;
    pane->m_uLineCount = 0;
    pane->m_fTextHeight = 0.0f;
    pane->m_sText.assign("");
    pane->m_text.Clear();
}
} // namespace

float CLineBlock::Display(int32_t)
{
    GetConversationSystem().DisplayLine(*this);
    return 0.0f;
}

float CResponseBlock::Display(int32_t position)
{
    return GetConversationSystem().DisplayResponse(*this, position);
}

void CConversationSystem::InitPanel()
{
    SetFlagB(kAcceptEnabled, true);
    SetFlagA(kPanelBackground, false);
    SetFlagA(kSelectionBackground, false);
    m_uPendingChoice = 0;
    m_bLargeStoreWanted = false;
    m_iStoreRequests = 0;
    LoadPanelModel(m_pBackground, kBackgroundModel);
    LoadPanelModel(m_pSelectionBackground, kSelectionModel);
    if (!m_pLinePane) AllocTextPane(m_pLinePane, 70, 160, 400, 300);
    if (!m_pResponsePane) AllocTextPane(m_pResponsePane, 70, 160, 400, 300);
    ClearPanes();
    SetTextPaneFont(m_pLinePane, 0);
    SetTextPaneFont(m_pResponsePane, 0);
    IHud& hud = GetHud();
    hud.AttachModel(PaneModel(m_pLinePane), false, false);
    hud.AttachModel(PaneModel(m_pResponsePane), false, false);
    SetFlagA(kPanelReady, true);
    ClearRunOnceBits();
}

void CConversationSystem::ReleasePanel()
{
    if (!IsPanelReady()) return;
    m_bLargeStoreWanted = false;
    m_iStoreRequests = 0;
    SetConversationShown(false);
    IHud& hud = GetHud();
    hud.DetachModel(PaneModel(m_pLinePane), false);
    hud.DetachModel(PaneModel(m_pResponsePane), false);
    ShowPanelModel(m_pBackground, kPanelBackground, false);
    ShowPanelModel(m_pSelectionBackground, kSelectionBackground, false);
    ReleasePortrait();
    if (m_pBackground) ReleaseModel(m_pBackground);
    if (m_pSelectionBackground) ReleaseModel(m_pSelectionBackground);
    FreeTextPane(m_pLinePane);
    FreeTextPane(m_pResponsePane);
    SetFlagA(kPanelReady, false);
}

void CConversationSystem::ShowPanelModel(IModel* model, uint8_t bit, bool shown)
{
    const bool was = (m_uFlagsA & bit) != 0;
    SetFlagA(bit, shown);
    if (!model || was == shown) return;
    if (shown)
        GetHud().AttachModel(model, false, false);
    else
        GetHud().DetachModel(model, false);
}

void CConversationSystem::ReleasePortrait()
{
    if (!m_pPortrait) return;
    GetHud().DetachModel(m_pPortrait, false);
    ReleaseModel(m_pPortrait);
}

void CConversationSystem::MakePortrait(const char* speaker)
{
    ReleasePortrait();
    if (!speaker || !speaker[0]) return;
    if (GetMenuMgr().CreateModelInstance(m_pPortrait, speaker, 1)) GetHud().AttachModel(m_pPortrait, false, false);
}

void CConversationSystem::PlacePanelBackgrounds()
{
    PlacePanelModel(m_pBackground, {255.0f, 0.0f, 110.0f}, 1.0f);
    PlacePanelModel(m_pSelectionBackground, {255.0f, 0.0f, 110.0f}, 1.0f);
}

void CConversationSystem::ClearPanes()
{
    ClearPane(m_pLinePane);
    ClearPane(m_pResponsePane);
}

void CConversationSystem::FormatConversationText(const CBlock& block, char* text, char* speaker)
{
    CStrings& strings = GetStrings();
    snprintf(text, kChars + 1, "%s", block.m_text.c_str());
    ReplaceAll(text, "%END%", strings.Get(500));
    ReplaceAll(text, "\\n", "\n");
    ReplaceAll(text, "%MORE%", strings.Get(501));
    ReplaceAll(text, "%CONTINUE%", strings.Get(502));
    ReplaceAll(text, "%BLANK%", strings.Get(502));
    ReplaceAll(text, "%YES%", strings.Get(2026));
    ReplaceAll(text, "%NO%", strings.Get(2027));
    ReplaceAll(text, "%CORVAN%", "%ACTIVE_HERO%\n");
    snprintf(speaker, kChars + 1, "%s", block.m_speaker.c_str());
    ReplaceAll(text, "%NULL%", "");
    if (const char* name = DisplayNameOf(GetHero()))
    {
        char tagged[kChars + 1];
        snprintf(tagged, sizeof(tagged), "~44%s~~", name);
        ReplaceAll(text, "%PLAYER%: ", tagged, "\n");
        ReplaceAll(text, "%PLAYER%", name, "\n");
    }
    const CActor* activator = GetConversationActivator();
    const CActor* hero =
        activator && activator->GetTeam() == kFlagTeamHero ? activator : GetActor(GetActivePlayerActor());
    const char* active = DisplayNameOf(hero);
    ReplaceAll(text, "%ACTIVE_HERO%", active ? active : "");
}

void CConversationSystem::SplitPageLines(const char* text)
{
    m_iPageLineCount = 0;
    const char* rest = text ? text : "";
    while (m_iPageLineCount < kPageLines - 1)
    {
        const char* newline = strchr(rest, '\n');
        if (!newline) break;
        snprintf(m_aszPageLines[m_iPageLineCount++], kTextChars + 1, "%.*s", int(newline - rest + 1), rest);
        rest = newline + 1;
    }
    if (*rest) snprintf(m_aszPageLines[m_iPageLineCount++], kTextChars + 1, "%s", rest);
}

void CConversationSystem::LayoutPanel()
{
    CConversationFile* file = GetCurrentFile();
    if (!file || !file->GetLine(m_uCurrentLine)) return;
    // A row of font 0 at the display's user-interface scale.
    const float rowHeight = std::ceil(float(GetFontMgr().GetPointSize(0)) * GetDisplay().GetUIScaleY());
    int32_t rowsBefore = 0;
    for (int32_t i = 0; i < m_iSelected && i < CBlock::kMaxChildren; ++i)
        rowsBefore += m_aiResponseLines[i];
    m_vGlyphAnchor = {57.0f, 0.0f,
                      130.0f - float(m_iPanelLineCount) * kRowHeight - float(rowsBefore) * rowHeight};
    PlacePanelModel(m_pPortrait, {41.0f, -30.0f, 180.0f}, 1.6f);
}

void CConversationSystem::DisplayLine(CLineBlock& line)
{
    const float* colour = GetMenuMgr().GetColor(43, 1.0f, 1.0f);
    SetPaneColour(m_pLinePane, colour);
    SetPaneColour(m_pResponsePane, colour);
    ClearPanes();
    m_iPanelLineCount = 0;
    const float overflow = float(m_iPageLineCount - m_iVisiblePageLines) * kRowHeight;
    if (m_fScrollOffset < -overflow) m_fScrollOffset = -overflow;
    if (m_fScrollOffset > 0.0f) m_fScrollOffset = 0.0f;
    const int32_t firstRow = int32_t(-m_fScrollOffset / kRowHeight);
    float cursor = float(firstRow) * kRowHeight + m_fScrollOffset;

    char text[kTextChars + 1], speaker[kTextChars + 1];
    FormatConversationText(line, text, speaker);
    GetFontMgr().LayoutText(400.0f, text, 0, true, 1.0f);
    SplitPageLines(text);
    int32_t start = 0;
    if (m_pLinePane) m_pLinePane->m_fTextHeight = -cursor;
    if (cursor < -12.0f)
    {
        AppendTextPaneLine(m_pLinePane, "\n", 0);
        start = 1;
    }
    for (int32_t row = firstRow + start; row <= firstRow + m_iVisiblePageLines - 1 && row < m_iPageLineCount;
         ++row)
        AppendTextPaneLine(m_pLinePane, m_aszPageLines[row], 0);
    AppendTextPaneLine(m_pLinePane, "\n", 0);
    m_iPanelLineCount += m_iVisiblePageLines + 1;
    CActor* owner = GetActor(m_uOwner);
    if (!line.m_actorAnimation.empty() && owner)
        owner->PlayConversationAnim(line.m_actorAnimation.c_str(), 6, 1.0f, 0.2f, false);
    m_uCurrentLine = line.m_uHandle;
    if (m_pResponsePane) m_pResponsePane->m_fTextHeight = float(m_iPanelLineCount) * kRowHeight;
    ShowResponses(line);
}

float CConversationSystem::DisplayResponse(CResponseBlock& response, int32_t position)
{
    char text[kTextChars + 1], speaker[kTextChars + 1];
    FormatConversationText(response, text, speaker);
    const float height = GetFontMgr().LayoutText(400.0f, text, 0, true, 1.0f);
    const bool chosen = (response.m_uResponseState & CBlock::kChosen) != 0;
    const bool selected = position == m_iSelected;
    const char* code = selected ? (chosen ? "~89" : "~88") : (chosen ? "~42" : "~43");
    char row[kTextChars + 1];
    if (strlen(code) + strlen(text) <= size_t(kTextChars))
        snprintf(row, sizeof(row), "%s%.*s", code, kTextChars - 3, text);
    else
        snprintf(row, sizeof(row), "%s", code);
    AppendTextPaneLine(m_pResponsePane, row, 0);
    return height;
}
