// The trivia quiz ("TRIVIA_MENU", menu "trivia"): one question of the current act with its
// answers from "data/trivia.xmlb"; a right first answer pays the act's points to the
// roster, the answer counters feed three awards, and the right answer is shown for two
// seconds before the act's next question.
#pragma once
#include <cstdint>

#include "core/data/XmlbDocument.h"
#include "ui/menus/Menu.h"

class CMenuItemList;

class CMenuTrivia final : public CMenu
{
  public:
    // Only the first 50 questions of an act have asked bits of their own.
    static constexpr int32_t kQuestionsPerAct = 50;
    static constexpr float kRevealSeconds = 2.0f;

    void OnOpen(const SMenuHistoryRecord* record) override;
    void HandleInput() override;

    // Shows the act's question at its index, wrapping to the first question when the
    // index is past the act's last (or its 50th) question.
    void NextQuestion();
    // The reveal: answers disabled for two seconds with the last right answer selected.
    void StartReveal();
    // Takes the questions from a document's bytes in place of the file (tools and tests).
    bool LoadQuestions(const char* name, const void* bytes, int32_t size)
    {
        m_document.Release();
        return m_document.LoadFromMemory(name, bytes, size);
    }
    // 50 x act x act.
    static int32_t PointsForAct(int32_t act) { return 50 * act * act; }
    int32_t GetPoints() const { return m_iPoints; }
    float GetRevealDeadline() const { return m_fDeadline; }
    // The awards that counters 0 and 1 reach (names into out, at most three); their count.
    static int32_t AwardsFor(float correct, float inRow, const char* (&out)[3]);

  private:
    CMenuItemList* Answers() const;
    void SetText(const char* item, const char* text);
    void Answer();
    void UpdateDescTexts();

    XmlbDocument m_document;
    float m_fDeadline = 0.0f;
    int32_t m_iPoints = 0;
    uint8_t m_uWait = 0;
};

CMenu* CreateMenuTrivia(CMenuStore& store);
