// The crier's call (talk.txt) played in the program from the start screen as `--input` plays
// it: the yard's crier calls out to Tavi in a voiced line that her answer cuts short, her
// voiced question is carried out on the next update, the crier's second line gestures, runs
// its script command (a HUD notice), raises Tavi's hand and shows only the response that
// the conditions allow her, and its last line, which has no response and no talk
// animation, sends the crier back to its rest, ends the talk with the camera given back
// and wins the course.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/TextPanePool.h"
#include "entities/World.h"
#include "fmodex/Fmod.h"
#include "render/ActorMotion.h"
#include "script/ConversationSystem.h"
#include "script/conversation/ConversationFile.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// How one voice of the talk was heard: played, and stopped by a caller.
struct SVoice
{
    bool played = false, stopped = false;
};

class TalkRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "criers_call") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "talk.txt", look));
    }

    static std::string PaneText(CTextPane* pane) { return pane ? pane->m_sText.c_str() : ""; }

    void Watch()
    {
        CConversationSystem& talks = GetConversationSystem();
        WatchVoices();
        CActor* crier = FindCrier();
        if (crier) m_bCrierSeen = true;
        if (!talks.IsActive())
        {
            if (m_bTalked && !m_bEnded) m_bEnded = true;
            if (m_bEnded && crier) m_iCrierAnimAfter = crier->GetLastAnimEnum();
            return;
        }
        m_bTalked = true;
        if (const CActor* talker = GetActor(talks.GetActivator()))
            m_talker = talker->GetCharacter().c_str();
        m_bActivatorIsLead = m_bActivatorIsLead || talks.GetActivator() == GetActivePlayerActor();
        CConversationFile* file = talks.GetCurrentFile();
        const CLineBlock* line = file ? file->GetLine(talks.GetCurrentLine()) : nullptr;
        const std::string text = line ? line->m_text.c_str() : "";
        const std::string shown = PaneText(talks.GetLinePane());
        const std::string responses = PaneText(talks.GetResponsePane());
        if (text.find("Hear, hear") != std::string::npos)
        {
            if (shown.find("Yard Crier") != std::string::npos) m_bCrierNamed = true;
            // The yard's AI runs on through this talk, so nothing stills the crier's gesture.
            if (crier && crier->GetLastAnimEnum() >= 188 && crier->GetLastAnimEnum() <= 190) m_bCrierCalled = true;
        }
        else if (text.find("Feints at noon") != std::string::npos)
        {
            m_bDrillsLine = true;
            if (!responses.empty()) m_drillResponses = responses;
            if (crier && crier->GetLastAnimEnum() >= 188 && crier->GetLastAnimEnum() <= 190) m_bCrierTalked = true;
            // Tavi, the talk's owner, raises her hand while the drills are read.
            int16_t raised = -1;
            CActor* tavi = GetActor(GetActivePlayerActor());
            CModelActor* model = tavi ? tavi->GetModelActor() : nullptr;
            if (model && model->FindAnim("menu_action", &raised) && tavi->GetCurrentMotion() == raised)
                m_bHandRaised = true;
            SeekNotice();
        }
        else if (text.find("bows") != std::string::npos)
        {
            m_bBowLine = true;
            if (talks.IsEndPending()) m_bEndPendingWhileActive = true;
            if (shown.find("(The end.)") != std::string::npos) m_bTheEnd = true;
            if (m_iCameraReturnsAtBow < 0) m_iCameraReturnsAtBow = talks.GetCameraReturns();
            if (crier) m_iCrierAnimAtBow = crier->GetLastAnimEnum();
        }
        if (m_iCameraReturnsBefore < 0) m_iCameraReturnsBefore = talks.GetCameraReturns();
    }

    void WatchVoices()
    {
        for (int32_t i = 0; i < FMOD::Null::CountPlays() && i < FMOD::Null::kPlays; ++i)
        {
            FMOD::Null::SPlay play;
            if (!FMOD::Null::GetPlay(i, play)) continue;
            for (auto& [name, voice] : m_voices)
                if (std::strstr(play.m_szSound, name.c_str()))
                {
                    voice.played = true;
                    voice.stopped = voice.stopped || play.m_bStopped;
                }
        }
    }

    void SeekNotice()
    {
        if (strcasestr(GetHud().GetNewestMessageText(), "chalks")) m_bNotice = true;
    }

    static CActor* FindCrier()
    {
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (actor && std::string(actor->GetCharacter().c_str()) == "yard_crier") return actor;
        }
        return nullptr;
    }

    SCourseWatch m_watch;
    std::map<std::string, SVoice> m_voices = {
        {"crier_call", {}}, {"ask_drills", {}}, {"crier_drills", {}}, {"crier_bow", {}}};
    std::string m_talker, m_drillResponses;
    bool m_bCrierSeen = false, m_bTalked = false, m_bEnded = false, m_bActivatorIsLead = false;
    bool m_bCrierNamed = false, m_bDrillsLine = false, m_bCrierTalked = false, m_bNotice = false;
    bool m_bBowLine = false, m_bEndPendingWhileActive = false, m_bHandRaised = false, m_bCrierCalled = false,
         m_bTheEnd = false;
    int32_t m_iCameraReturnsBefore = -1, m_iCameraReturnsAtBow = -1;
    int32_t m_iCrierAnimAtBow = -1, m_iCrierAnimAfter = -1;
};

TEST_F(TalkRoadGameTest, TheCrierCallsTheDrillsInAVoicedTalkThatEndsWithTheCourseWon)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    ASSERT_TRUE(m_bCrierSeen);
    ASSERT_TRUE(m_bTalked);
    // The course begins the talk with Tavi, the lead, as the talker; the crier's tag names it.
    EXPECT_EQ(m_talker, "tavi");
    EXPECT_TRUE(m_bActivatorIsLead);
    EXPECT_TRUE(m_bCrierNamed);
    EXPECT_TRUE(m_bCrierCalled);
    // The crier's call was cut short by her answer; her voiced question played and was
    // stopped when the choice it held was carried out.
    EXPECT_TRUE(m_voices["crier_call"].played);
    EXPECT_TRUE(m_voices["crier_call"].stopped);
    EXPECT_TRUE(m_voices["ask_drills"].played);
    EXPECT_TRUE(m_voices["ask_drills"].stopped);
    // The drills: voiced, the crier in its talk animation, the board's notice from the
    // line's script command, and only the feints on her list.
    ASSERT_TRUE(m_bDrillsLine);
    EXPECT_TRUE(m_voices["crier_drills"].played);
    EXPECT_TRUE(m_voices["crier_drills"].stopped) << "cut short by her choice";
    EXPECT_TRUE(m_bCrierTalked);
    EXPECT_TRUE(m_bNotice);
    EXPECT_TRUE(m_bHandRaised);
    EXPECT_NE(m_drillResponses.find("Put me down for the feints."), std::string::npos) << m_drillResponses;
    EXPECT_EQ(m_drillResponses.find("Brannoc"), std::string::npos) << "her own name is excluded";
    EXPECT_EQ(m_drillResponses.find("rest drill"), std::string::npos) << "the plaque was never read";
    // The bow: no answer to give, so the end is pending while the camera comes back; the
    // crier leaves its talk animation for its rest, and the talk ends.
    ASSERT_TRUE(m_bBowLine);
    EXPECT_TRUE(m_voices["crier_bow"].played);
    EXPECT_TRUE(m_bEndPendingWhileActive);
    EXPECT_TRUE(m_bTheEnd);
    EXPECT_GT(m_iCameraReturnsAtBow, m_iCameraReturnsBefore);
    EXPECT_EQ(m_iCrierAnimAtBow, 2);
    EXPECT_TRUE(m_bEnded);
    EXPECT_EQ(m_iCrierAnimAfter, 2);
    m_watch.ExpectWonAndLeftFor("criers_call", "demo_zone2");
}
} // namespace
