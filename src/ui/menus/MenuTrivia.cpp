// The trivia quiz: questions per act, judging an answer, its pay and counters, the reveal.
#include "ui/menus/MenuTrivia.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "characters/Characters.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/platform/Achievements.h"
#include "online/platform/ProfileInfo.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/List.h"
#include "ui/menus/ScreenHelpers.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// This is a bit mask tested against the word from PollMenuActions, while kMenuBackAction is passed
// as a plain action number. The two forms can't be swapped.
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr int32_t kMenuBackAction = 21;
constexpr int32_t kWaitLayer = 2;
constexpr int32_t kSlots = 4;

// Only the first two letters count and case is ignored, so "true", "TRUE" and "tr" are true, while
// "t", "1" and a missing attribute are false.
bool IsTrue(const char* value)
{
    return value && strncasecmp(value, "tr", 2) == 0;
}

// A question without an act, or with an empty one, belongs to act 1. Text that isn't a number
// gives 0 from atoi, which matches no act because NextQuestion refuses acts below 1.
int32_t ActOf(const XmlbNode* question)
{
    const char* act = question->FindAttribute("act");
    return act && act[0] ? std::atoi(act) : 1;
}

const char* Attribute(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? value : "";
}
} // namespace

CMenuItemList* CMenuTrivia::Answers() const
{
    CMenuItem* item = FindItem("answers");
    return item ? item->AsList() : nullptr;
}

void CMenuTrivia::SetText(const char* name, const char* text)
{
    if (CMenuItem* item = FindItem(name); item && item->IsTextItem())
        static_cast<CMenuItemText*>(item)->SetText(text ? text : "");
}

// The limits are inclusive and are tested on the totals, not on crossing them, so a name comes
// back on every later call that still meets its limit. For example, correct 16 with inRow 3 gives
// one name, and correct 150 with inRow 20 fills all three places.
int32_t CMenuTrivia::AwardsFor(float correct, float inRow, const char* (&out)[3])
{
    int32_t n = 0;
    if (correct >= 15.0f) out[n++] = "trivia_total15";
    if (correct >= 150.0f) out[n++] = "trivia_total150";
    if (inRow >= 20.0f) out[n++] = "trivia_consecutive20";
    return n;
}

void CMenuTrivia::NextQuestion()
{
    const XmlbNode* root = m_document.GetRoot("trivia");
    CGame& game = GetGameObject();
    const int32_t act = game.GetCurrentAct();
    if (!root || act < 1) return;
    GetMenuMgr().PlayUISound(0);
    const XmlbNode* question = nullptr;
    // Two walks at most: the second starts from the act's first question.
    for (int32_t pass = 0; pass < 2 && !question; ++pass)
    {
        // The index is read again on each pass because the reset below changes it. With 10
        // questions and index 10, the first walk counts k down to 0 without a match, the index
        // becomes 0 and the second walk stops at the first question.
        int32_t k = game.GetTriviaValue(act);
        // An index at or past 50 would share asked bits with the next act: wrap it.
        if (k >= kQuestionsPerAct)
        {
            game.SetTriviaValue(act, 0);
            k = 0;
        }
        int32_t met = 0;
        for (const XmlbNode* q = root->FindChild("question"); q && met < kQuestionsPerAct;
             q = q->FindNextSibling("question"))
        {
            if (ActOf(q) != act) continue;
            ++met;
            if (k-- == 0)
            {
                question = q;
                break;
            }
        }
        // When met is 0 the act has no questions and a second walk could not find one. The
        // function then returns with the previous texts and answers still in place.
        if (question || met == 0) break;
        game.SetTriviaValue(act, 0);
    }
    if (!question) return;
    SetText("question", Attribute(question, "text"));
    SetText("answer_correct", "");
    SetText("answer_incorrect", "");
    if (CMenuItem* item = FindItem("answer_correct")) item->SetFocused(false);
    if (CMenuItem* item = FindItem("answer_incorrect")) item->SetFocused(false);
    char xp[256];
    // The index comes from the game again because the walk has used up k and may have reset the
    // stored value. A question answered before, rightly or wrongly, shows 0 points.
    if (game.IsTriviaAnswered(act, game.GetTriviaValue(act)))
        std::snprintf(xp, sizeof(xp), "%s : 0", GetStrings().Get(104));
    else
        std::snprintf(xp, sizeof(xp), "%s : %d", GetStrings().Get(104), int(m_iPoints));
    SetText("xp", xp);
    CMenuItemList* answers = Answers();
    if (!answers) return;
    answers->ClearRows();
    for (const XmlbNode* a = question->FindChild("answer"); a; a = a->FindNextSibling("answer"))
    {
        const int32_t row = answers->AddRow(Attribute(a, "text"), false);
        // The row value carries the verdict: Answer pays on a value other than 0, and StartReveal
        // looks for the same value to select the right row.
        if (row >= 0) answers->SetRowValue(row, IsTrue(a->FindAttribute("correct")) ? 1 : 0);
    }
    if (answers->GetCount() > 0) answers->SetSelectedIndex(0);
}

void CMenuTrivia::StartReveal()
{
    // The deadline is on the menu clock: a reveal begun at 10.0 ends on the first HandleInput at
    // or after 12.0. A value of 0 means that no reveal is running.
    m_fDeadline = GetMenuMgr().GetMenuTime() + kRevealSeconds;
    CMenuItemList* answers = Answers();
    if (!answers) return;
    // HandleInput takes an accept only while the list is enabled, so clearing this flag keeps one
    // question from being answered twice during the reveal.
    answers->m_uFlags = uint8_t(answers->m_uFlags & ~CMenuItem::kEnabled);
    int32_t last = -1;
    for (int32_t i = 0; i < answers->GetCount(); ++i)
        if (answers->GetRowValue(i) != 0) last = i;
    if (last >= 0) answers->SetSelectedIndex(last);
}

// The list is used without a null check, so the caller must have found it first, as HandleInput
// does. The index is read once at the start, since the pay check, the asked bit and the step to
// the next question must all refer to the same question.
void CMenuTrivia::Answer()
{
    CMenuItemList* answers = Answers();
    CGame& game = GetGameObject();
    CMenuMgr& menus = GetMenuMgr();
    const int32_t act = game.GetCurrentAct();
    const int32_t index = game.GetTriviaValue(act);
    const int32_t row = answers->GetSelectedIndex();
    CProfileInfo& profiles = GetProfileInfo();
    if (row >= 0 && row < answers->GetCount() && answers->GetRowValue(row) != 0)
    {
        // A right answer to a question already marked gives only a sound and the "correct" text:
        // no experience, and neither counter moves.
        if (game.IsTriviaAnswered(act, index))
            menus.PlaySoundByName("common/game/trivia2");
        else
        {
            menus.PlaySoundByName("common/game/trivia3");
            char format[256], xp[256];
            // The localized string is itself a format, so it is first copied behind the prefix and
            // the points are then filled in by FormatLocalized.
            std::snprintf(format, sizeof(format), "~19%s", GetStrings().Get(151));
            FormatLocalized(xp, format, SNumberText(m_iPoints).c_str());
            SetText("xp", xp);
            // Experience is awarded once per answer, outside the slot loop, while the counters and
            // awards below are kept for each signed-in slot.
            GetCharacters().AwardHeroExperience(m_iPoints, true);
            for (int32_t slot = 0; slot < kSlots; ++slot)
            {
                if (!profiles.IsSignedIn(slot)) continue;
                // Counter 0 is the total of right answers and counter 1 the current run. A wrong
                // answer clears only the run.
                const float correct = profiles.GetPlayerFloat(slot, 0) + 1.0f;
                const float inRow = profiles.GetPlayerFloat(slot, 1) + 1.0f;
                profiles.SetPlayerFloat(slot, 0, correct);
                profiles.SetPlayerFloat(slot, 1, inRow);
                const char* awards[3];
                for (int32_t i = 0, n = AwardsFor(correct, inRow, awards); i < n; ++i)
                    GetAchievements().Award(slot, awards[i]);
            }
        }
        SetText("answer_correct", GetStrings().Get(1122));
        if (CMenuItem* item = FindItem("answer_correct")) item->SetFocused(true);
    }
    else
    {
        SetText("xp", "");
        menus.PlaySoundByName("common/game/trivia1");
        SetText("answer_incorrect", GetStrings().Get(1123));
        if (CMenuItem* item = FindItem("answer_incorrect")) item->SetFocused(true);
        for (int32_t slot = 0; slot < kSlots; ++slot)
            profiles.SetPlayerFloat(slot, 1, 0.0f);
    }
    StartReveal();
    // Marking has to follow the pay check above, or a first right answer would find itself already
    // answered. Wrong answers are marked too, so a later right answer to the same question pays
    // nothing.
    game.MarkTriviaAnswered(act, index);
    // The index may step past the act's last question here; NextQuestion wraps it. After index 49
    // the stored value is 50, which becomes 0 when the next question is shown.
    game.SetTriviaValue(act, uint8_t(index + 1));
}

void CMenuTrivia::UpdateDescTexts()
{
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    if (IsOnlineGameClient() && !m_uWait) SetDescText(0, GetStrings().Get(1198));
    UpdateDescriptions();
}

void CMenuTrivia::OnOpen(const SMenuHistoryRecord* record)
{
    CGame& game = GetGameObject();
    // NextQuestion shows nothing for an act below 1, so act 0 is turned into act 1 before anything
    // reads it.
    if (game.GetCurrentAct() == 0) game.SetCurrentAct(1, false);
    CMenu::OnOpen(record);
    CMenuItemList* answers = Answers();
    if (answers) answers->m_uFlags = uint8_t(answers->m_uFlags | CMenuItem::kEnabled);
    const int32_t act = game.GetCurrentAct();
    m_fDeadline = 0.0f;
    // The points must be set before NextQuestion, which prints them in the xp line. Act 3 gives 50
    // x 3 x 3 = 450.
    m_iPoints = PointsForAct(act);
    // The file is read only when no questions are loaded, so a set given through LoadQuestions or
    // kept from an earlier opening stays in use.
    if (!m_document.GetRoot("trivia")) m_document.Load("data/trivia.xmlb", true, 14, true);
    char title[256];
    FormatLocalized(title, GetStrings().Get(1124), SNumberText(act).c_str());
    SetText("act_title", title);
    NextQuestion();
    GetMenuMgr().PlayUISound(12);
    if (answers) SetFocusItem(answers);
}

void CMenuTrivia::HandleInput()
{
    CMenu::HandleInput();
    CMenuMgr& menus = GetMenuMgr();
    CMenuItemList* answers = Answers();
    // The end of a reveal is handled before the accept test at the bottom, so the list is enabled
    // and refilled by the time this frame's input is judged.
    if (answers && m_fDeadline > 0.0f && menus.GetMenuTime() >= m_fDeadline)
    {
        m_fDeadline = 0.0f;
        answers->m_uFlags = uint8_t(answers->m_uFlags | CMenuItem::kEnabled);
        NextQuestion();
    }
    const uint32_t actions = menus.PollMenuActions(1, -1);
    CPopupDialog& popup = GetPopupDialog();
    bool show = true;
    if (IsOnlineGameClient())
    {
        if (m_uWait)
        {
            // The wait lasts as long as its popup layer is open; once the layer has closed, the
            // next back action can open it again.
            if (!popup.IsLayerOpen(kWaitLayer)) m_uWait = 0;
            show = false;
        }
        else if (menus.IsOnlineLocalActionPressed(kMenuBackAction))
        {
            m_uWait = 1;
            popup.Begin(kWaitLayer);
            popup.Show();
            show = false;
        }
    }
    else
    {
        m_uWait = 0;
        // A wait popup still open when this machine is not an online client is closed here, since
        // the client branch no longer tracks it.
        if (popup.IsLayerOpen(kWaitLayer)) popup.Close(4);
    }
    if (show)
    {
        if (answers) answers->SetHidden(false);
        if (CMenuItem* question = FindItem("question")) question->SetHidden(false);
    }
    UpdateDescTexts();
    if (answers && answers->GetCount() > 0 && answers->IsEnabled() && (actions & kMenuAccept))
    {
        m_uWait = 0;
        answers->SetHidden(false);
        if (CMenuItem* question = FindItem("question")) question->SetHidden(false);
        Answer();
    }
}

CMenu* CreateMenuTrivia(CMenuStore& store)
{
    return store.Create<CMenuTrivia>();
}
