// The yard's roll call (chars.txt) played in the program from the start screen as `--input`
// plays it: the crier's talk with Brannoc strikes Odo off the roster and calls him back (the
// yard is told he joins), and the full roll opens the hard drills with a notice; the talk's
// end wins the course, whose summary is left for the landing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/Characters.h"
#include "game/options/Options.h"
#include "script/ConversationSystem.h"
#include "script/conversation/ConversationFile.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class CharsRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "roll_call") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "chars.txt", look));
    }

    void Watch()
    {
        ICharacters& roster = GetCharacters();
        const int16_t odo = roster.FindCharacter("odo", -1);
        CConversationSystem& talks = GetConversationSystem();
        if (talks.IsActive())
        {
            CConversationFile* file = talks.GetCurrentFile();
            const CLineBlock* line = file ? file->GetLine(talks.GetCurrentLine()) : nullptr;
            const std::string text = line ? line->m_text.c_str() : "";
            if (const CActor* talker = GetActor(talks.GetActivator()))
            {
                m_talker = talker->GetCharacter().c_str();
                m_bTalkerStanding = m_bTalkerStanding || talker->IsAlive();
            }
            if (text.find("Roll call!") != std::string::npos)
                m_bOdoOnRollAtCall = m_bOdoOnRollAtCall || (odo > 0 && roster.IsUnlocked(odo));
            else if (text.find("struck off") != std::string::npos)
            {
                m_bStruckLine = true;
                if (odo > 0 && !roster.IsUnlocked(odo)) m_bOdoStruckOff = true;
            }
        }
        CPopupDialog& popup = GetPopupDialog();
        if (popup.IsOpen() && popup.GetText()) m_popups.insert(popup.GetText());
        const char* notice = GetHud().GetNewestMessageText();
        if (notice && strcasestr(notice, "hard drills are open")) m_bHardNotice = true;
    }

    SCourseWatch m_watch;
    std::set<std::string> m_popups;
    std::string m_talker;
    bool m_bTalkerStanding = false;
    bool m_bOdoOnRollAtCall = false, m_bStruckLine = false, m_bOdoStruckOff = false, m_bHardNotice = false;
};

TEST_F(CharsRoadGameTest, TheCrierStrikesOdoOffTheRollAndCallsHimBackAndTheFullRollOpensTheHardDrills)
{
    ASSERT_FALSE(GetOptions().IsHardDifficultyUnlocked()) << "a fresh profile has the hard drills shut";
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    ICharacters& roster = GetCharacters();
    const int16_t odo = roster.FindCharacter("odo", -1);
    ASSERT_GT(odo, 0);
    // The course's hero answers the roll on his feet.
    EXPECT_EQ(m_talker, "brannoc");
    EXPECT_TRUE(m_bTalkerStanding);
    // Odo is on the roll when it is called, off it once struck, and back at the end.
    EXPECT_TRUE(m_bOdoOnRollAtCall);
    ASSERT_TRUE(m_bStruckLine);
    EXPECT_TRUE(m_bOdoStruckOff);
    EXPECT_TRUE(roster.IsUnlocked(odo));
    EXPECT_TRUE(GetOptions().IsCharacterUnlocked(odo, false)) << "the profile keeps him on the roster";
    // Being called back, he is announced by his display name.
    EXPECT_EQ(m_popups.count("Odo Flint joins the roster!"), 1u);
    // The full roll opens the hard drills, with the yard's notice.
    EXPECT_TRUE(GetOptions().IsHardDifficultyUnlocked());
    EXPECT_TRUE(m_bHardNotice);
    m_watch.ExpectWonAndLeftFor("roll_call", "demo_zone2");
}
} // namespace
