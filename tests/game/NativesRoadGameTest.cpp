// The hermit road (natives.txt) played in process from the start screen as `--input` plays
// it: the causeway hermit's conversation at his post, the errand its first answer starts
// (the objective shown, the pack grub set at the reeds and on the party, the camera's
// narrowed view given back), the grub's fall completing it, the hermit's thanks paying
// the heroes his lore, his riddle against the mire's clock, the charm he offers for the
// answer, his carvings, the spectre he calls up and the companion he sends to the head of
// the party, and his way shown by the camera and asked by his dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/TextPanePool.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/camera/Camera.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

namespace
{
int32_t HermitTask()
{
    const CVariable* v = GetScriptSystem()->GetGameVar("hermit_task");
    return v ? v->AsInt() : 0;
}

bool Has(const CTextPane* pane, const char* text)
{
    return pane && std::string(pane->m_sText.c_str()).find(text) != std::string::npos;
}

bool NearTheLever(const CActor& actor)
{
    return std::hypot(actor.GetOrigin().x, actor.GetOrigin().y + 200.0f) < 80.0f;
}

class NativesRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        int32_t task = 0;
        const auto look = [&](uint32_t)
        {
            if (PlayingZone() != "demo_zone") return;
            CConversationSystem& talk = GetConversationSystem();
            if (talk.IsActive())
            {
                const CTextPane* line = talk.GetLinePane();
                const CTextPane* answers = talk.GetResponsePane();
                if (Has(line, "A grub prowls the reeds by my post") && Has(answers, "We will rid you of it.") &&
                    Has(answers, "What do you know of the marsh?"))
                    m_asked = true;
                if (Has(line, "What keeps whatever falls into it") && Has(answers, "The marsh.") &&
                    Has(answers, "The river."))
                    m_riddleAsked = true;
                if (Has(line, "Go well, and keep to the stones.") && Has(answers, "Which way lies the landing?"))
                    m_wayOffered = true;
                if (Has(line, "The reeds are quiet at last") && Has(answers, "Teach us what you know of the marsh."))
                {
                    m_thanked = true;
                    if (const CActor* lead = GetActor(GetPlayerActor(0)))
                        m_xpBeforeLore = lead->GetStatRecord()->GetExperience();
                }
            }
            // The HUD shows its messages in capitals.
            CHud& hud = GetHud();
            m_calledOut = m_calledOut || hud.FindMessageByText("THE PACK GRUB LEAPS OUT OF THE REEDS BY THE HERMIT'S POST!");
            m_slainTold = m_slainTold || hud.FindMessageByText("THE GRUB THAT TROUBLED THE HERMIT IS SLAIN.");
            m_loreTold = m_loreTold || hud.FindMessageByText("THE HERMIT'S OLD LORE SETTLES IN THE PARTY'S MINDS.");

            CPopupDialog& popup = GetPopupDialog();
            if (popup.IsOpen())
            {
                const std::string text = popup.GetText();
                m_charmOffered = m_charmOffered || text.find("Will you bear the hermit's charm?") != std::string::npos;
                m_discShown = m_discShown || text.find("Lore discs recovered: 1 of 4") != std::string::npos;
                m_carvingsShown = m_carvingsShown || (text.find("The hermit's carvings: 5 of 5") != std::string::npos &&
                                                      text.find("Odo Flint now fights at your side!") != std::string::npos);
            }
            m_charmTold = m_charmTold || hud.FindMessageByText("THE HERMIT'S CHARM GLOWS ABOUT THE PARTY.");
            m_spectreTold = m_spectreTold || hud.FindMessageByText("A SPECTRE OF AN OLD GRUB RISES FROM THE REEDS!");

            const int32_t now = HermitTask();
            if (now == 1 && task == 0)
            {
                // The errand's first frame: the grub stands at the reeds' mark.
                const CActor* grub = GetActor(FindScriptEntity("grub_pack_1"));
                ASSERT_NE(grub, nullptr);
                m_grubToReeds = std::hypot(grub->GetOrigin().x - 880.0f, grub->GetOrigin().y + 300.0f);
                m_grubHealth = grub->GetHealth();
                const SObjective* objective = GetMissionMgr().FindObjective("hermit_grub");
                m_shownAtStart = objective && !GetMissionMgr().IsObjectiveHidden(*objective) &&
                                 !GetMissionMgr().IsObjectiveComplete(*objective);
            }
            if (now == 1)
            {
                m_narrowest = std::min(m_narrowest, GetCamera().GetFOV());
                if (const CActor* grub = GetActor(FindScriptEntity("grub_pack_1")))
                    m_grubHurt = m_grubHurt || grub->GetHealth() < m_grubHealth;
            }
            if (now == 2 && task == 1)
            {
                m_fovAfterFight = GetCamera().GetFOV();
                const SObjective* objective = GetMissionMgr().FindObjective("hermit_grub");
                m_completeOnFall = objective && GetMissionMgr().IsObjectiveComplete(*objective);
            }
            if (now == 3 && task == 2)
                if (const CActor* lead = GetActor(GetPlayerActor(0)))
                {
                    m_xpAfterLore = lead->GetStatRecord()->GetExperience();
                    m_firstLead = lead->GetHandle();
                }
            // The riddle: the mire's clock runs on the HUD while it waits for an answer, and
            // stops with the objective complete once it is answered.
            if (now == 5)
            {
                float remaining = 0.0f;
                if (GetGameObject().GetMissionTimer(&remaining, nullptr, nullptr) && remaining > 0.0f &&
                    remaining <= 40.0f)
                    m_clockShown = true;
            }
            if (now == 6 && task == 5)
            {
                m_clockStopped = !GetGameObject().IsMissionTimerRunning();
                const SObjective* objective = GetMissionMgr().FindObjective("hermit_riddle");
                m_riddleDone = objective && GetMissionMgr().IsObjectiveComplete(*objective);
                const SGameState* team = GetGameObject().GetSavedState();
                m_bandNamed = team && std::string(team->acTeamName) == "The Ember Road";
            }
            // The charm raises the ward-lamp out of the reeds and lights it (its new name).
            if (const CEntity* lamp = GetEntity(FindScriptEntity("hermit_ward_lit")))
                m_lampRisen = m_lampRisen || std::fabs(lamp->GetOrigin().z) < 1.0f;
            // The spectre stands at the reeds, is wounded and sinks away; the companion leads.
            if (now == 8)
            {
                const CActor* spectre = GetActor(FindScriptEntity("hermit_spectre"));
                if (spectre && spectre->IsAlive())
                {
                    m_spectreSeen = true;
                    // The spectre is the featured actor: the camera frames it beside the party.
                    m_spectreFramed = std::max(m_spectreFramed, GetCamera().GetFeaturedWeight());
                }
                else if (m_spectreSeen)
                    m_spectreGone = true;
                const CActor* lead = GetActor(GetPlayerActor(0));
                if (lead && m_firstLead && lead->GetHandle() != m_firstLead && !lead->IsAiControlled())
                    m_companionLeads = true;
            }
            // The way shown: the camera looks from the post, then the reset brings it back
            // behind the party before the hermit's dialog asks the way.
            const SVec3* eye = GetCamera().GetEye();
            if (m_wayOffered && GetCamera().GetMode() == 6 && eye &&
                std::hypot(eye->x - 940.0f, eye->y + 390.0f) < 5.0f && std::fabs(eye->z - 200.0f) < 5.0f)
                m_lookedNorth = true;
            if (m_lookedNorth && GetPopupDialog().IsOpen() && !m_asksWay)
            {
                m_asksWay = std::string(GetPopupDialog().GetText()).find("Which way will you go?") != std::string::npos;
                m_modeAtDialog = GetCamera().GetMode();
            }
            // The frame the way north brings the lead to the causeway gate's lever: how many
            // of the heroes that stand it gathered there.
            const CActor* lead = GetActor(GetPlayerActor(0));
            if (m_asksWay && m_standing == 0 && lead && NearTheLever(*lead))
            {
                uint32_t heroes[CGame::kPlayers] = {};
                const int32_t count = GetGameObject().GetHeroes(heroes, -1);
                for (int32_t i = 0; i < count; ++i)
                {
                    const CActor* hero = GetActor(heroes[i]);
                    if (!hero || !hero->IsAlive()) continue;
                    ++m_standing;
                    if (NearTheLever(*hero)) ++m_byTheLever;
                }
            }
            task = now;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "natives.txt", look));
        m_finalTask = task;
    }

    bool m_asked = false, m_thanked = false, m_wayOffered = false, m_lookedNorth = false, m_asksWay = false;
    int32_t m_modeAtDialog = -1, m_standing = 0, m_byTheLever = 0;
    bool m_calledOut = false, m_slainTold = false, m_loreTold = false;
    bool m_riddleAsked = false, m_clockShown = false, m_clockStopped = false, m_riddleDone = false;
    bool m_charmOffered = false, m_charmTold = false, m_lampRisen = false, m_carvingsShown = false;
    bool m_spectreTold = false, m_spectreSeen = false, m_spectreGone = false;
    float m_spectreFramed = 0.0f;
    bool m_companionLeads = false, m_discShown = false, m_bandNamed = false;
    uint32_t m_firstLead = 0;
    bool m_shownAtStart = false, m_completeOnFall = false, m_grubHurt = false;
    float m_grubToReeds = 1e9f, m_grubHealth = 0.0f, m_narrowest = 180.0f, m_fovAfterFight = 0.0f;
    uint32_t m_xpBeforeLore = 0, m_xpAfterLore = 0;
    int32_t m_finalTask = 0;
};
} // namespace

TEST_F(NativesRoadGameTest, TheHermitsErrandIsTakenFoughtAndRewardedAndHeShowsTheWay)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_TRUE(m_asked) << "the hermit's post never opened his question and its answers";

    // Taking the errand: the objective shows, the grub leaps to the reeds with the HUD's
    // word, and the camera narrows onto the fight and gives the view back by itself.
    EXPECT_TRUE(m_shownAtStart) << "the errand's objective was not shown open";
    EXPECT_LT(m_grubToReeds, 40.0f) << "the grub was not set at the reeds' mark";
    EXPECT_TRUE(m_calledOut);
    EXPECT_NEAR(m_narrowest, 45.0f, 0.5f) << "the errand's camera did not narrow the view";
    EXPECT_NEAR(m_fovAfterFight, 60.0f, 0.5f) << "the camera's reset kept the narrowed view";
    EXPECT_TRUE(m_grubHurt) << "the party never struck the grub";

    // The grub's fall completes the errand; the hermit thanks the party and his lore pays
    // every hero.
    EXPECT_TRUE(m_completeOnFall) << "the grub's fall left the errand open";
    EXPECT_TRUE(m_slainTold);
    EXPECT_TRUE(m_thanked) << "the hermit never offered his thanks";
    EXPECT_TRUE(m_loreTold);
    EXPECT_GE(m_xpAfterLore, m_xpBeforeLore + 60u) << "the lore paid the lead no experience";

    // His riddle runs against the mire's clock on the HUD; the right answer stops it, completes
    // the objective and brings his charm's offer, which lights his ward-lamp.
    EXPECT_TRUE(m_riddleAsked) << "the hermit never asked his riddle";
    EXPECT_TRUE(m_clockShown) << "the mire's clock was not on the HUD";
    EXPECT_TRUE(m_clockStopped) << "the answer left the clock running";
    EXPECT_TRUE(m_riddleDone) << "the answer left the riddle open";
    EXPECT_TRUE(m_bandNamed) << "the hermit did not name the band";
    EXPECT_TRUE(m_charmOffered) << "no dialog offered the charm";
    EXPECT_TRUE(m_charmTold);
    EXPECT_TRUE(m_lampRisen) << "the charm did not raise and light the ward-lamp";

    // His carvings complete a set and call a hero; his spectre rises, is wounded and sinks
    // away, and the companion takes the lead (and can still use the post to ask the way).
    EXPECT_TRUE(m_carvingsShown) << "the carvings' reward was not shown";
    EXPECT_TRUE(m_spectreTold);
    EXPECT_TRUE(m_spectreSeen) << "no spectre rose at the reeds";
    EXPECT_TRUE(m_spectreGone) << "the spectre did not sink away";
    EXPECT_GT(m_spectreFramed, 0.1f) << "the camera did not frame the spectre beside the party";
    EXPECT_TRUE(m_discShown) << "the lore disc the spectre left was not shown";
    EXPECT_TRUE(m_companionLeads) << "the companion never took the lead";
    EXPECT_EQ(m_finalTask, 8) << "the hermit's trials did not run to their end";

    // Asked the way, he shows it with the camera and asks by his dialog; the first answer
    // brings the party to the causeway gate.
    EXPECT_TRUE(m_wayOffered) << "the hermit's plain word offered no question of the way";
    EXPECT_TRUE(m_lookedNorth) << "the camera never looked from the hermit's post";
    EXPECT_TRUE(m_asksWay) << "the hermit's dialog never asked the way";
    EXPECT_EQ(m_modeAtDialog, 0) << "the camera was not back behind the party";
    EXPECT_GE(m_standing, 2) << "the lead and a companion at least";
    EXPECT_EQ(m_byTheLever, m_standing) << "the way north did not gather the party by the gate's lever";
}
