// The credits in the running game, driven through the null pad: the page fades and hold,
// page breaks, the two-column rows, background lines, the music, and the end-of-game
// credits stopped with back going on to the rewards, the save offer and the final zone.
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "MenuScreensFixture.h"
#include "app/Display.h"
#include "characters/Characters.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuCredits.h"
#include "ui/menus/PopupDialog.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class CreditsGameTest : public MenuScreenGameTest
{
  protected:
    CMenuCredits* OpenCredits(const char* menu) { return static_cast<CMenuCredits*>(OpenMenu(menu)); }
    // The screen's credits from a fixture text.
    static void UseCredits(CMenuCredits* credits, const std::string& xml)
    {
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        ASSERT_TRUE(credits->LoadCredits(bytes.data(), int32_t(bytes.size())));
        credits->Start();
    }
    static const char* LineText(const XmlbNode* line)
    {
        const char* text = line ? line->FindAttribute("text") : nullptr;
        return text ? text : "";
    }
};
} // namespace

TEST_F(CreditsGameTest, APageFadesInHoldsPastEightSecondsAndFadesOut)
{
    CMenuCredits* credits = OpenCredits("credits");
    ASSERT_NE(credits, nullptr);
    ASSERT_EQ(credits->GetState(), CMenuCredits::kRunning);
    UseCredits(credits, R"(<credits><line type="header" text="One"/><line type="pagebreak"/>
<line type="header" text="Two"/></credits>)");
    // Half a second at a time: alpha reaches exactly 1.0, which already counts as shown.
    credits->StepPage(0.5f);
    credits->StepPage(0.5f);
    EXPECT_EQ(credits->GetPageAlpha(), 1.0f);
    EXPECT_EQ(credits->GetHoldTimer(), 0.5f);
    credits->StepPage(0.5f);
    EXPECT_EQ(credits->GetFadeDirection(), 0);
    // The hold ends when the timer passes 8.0 s, not when it reaches it.
    while (credits->GetHoldTimer() < 8.0f)
        credits->StepPage(0.5f);
    EXPECT_EQ(credits->GetHoldTimer(), 8.0f);
    EXPECT_EQ(credits->GetFadeDirection(), 0);
    credits->StepPage(0.5f);
    EXPECT_EQ(credits->GetFadeDirection(), -1);
    // Faded out, the next page starts at alpha 0, fading in; after the last, no pages.
    for (int i = 0; i < 4; ++i)
        credits->StepPage(0.5f);
    EXPECT_STREQ(LineText(credits->GetPageStart()), "Two");
    EXPECT_EQ(credits->GetFadeDirection(), 1);
}

TEST_F(CreditsGameTest, LinesShareRowsSkipBreaksAfterAFullPageAndKeepTheCurrentBackground)
{
    CMenuCredits* credits = OpenCredits("credits");
    ASSERT_NE(credits, nullptr);
    // Enough paragraphs to fill a page, then two page breaks.
    std::string xml = "<credits><line type=\"nameheader\" text=\"Design\"/><line text=\"Someone\"/>";
    for (int i = 0; i < 60; ++i)
        xml += "<line type=\"header\" text=\"row " + std::to_string(i) + "\"/>";
    xml += "<line type=\"pagebreak\"/><line type=\"pagebreak\"/><line type=\"header\" text=\"After\"/></credits>";
    UseCredits(credits, xml);
    credits->StepPage(0.1f);
    ASSERT_GE(credits->GetDrawnCount(), 2);
    const CMenuCredits::SDrawnText& header = credits->GetDrawn(0);
    const CMenuCredits::SDrawnText& name = credits->GetDrawn(1);
    EXPECT_STREQ(header.m_szText, "Design");
    EXPECT_STREQ(name.m_szText, "Someone");
    EXPECT_EQ(header.m_iY, name.m_iY);
    const float centre = GetDisplay().GetScreenCenterX();
    EXPECT_LE(float(header.m_iX + header.m_iWidth), centre);
    EXPECT_GE(float(name.m_iX), centre);
    EXPECT_LT(credits->GetDrawnCount(), 62) << "the page is full before the last row";
    // The page ran full before the breaks; now end it and skip to the line after them.
    std::string full = "<credits>";
    for (int i = 0; i < 60; ++i)
        full += "<line type=\"header\" text=\"row " + std::to_string(i) + "\"/>";
    UseCredits(credits, full + "</credits>");
    credits->StepPage(0.1f);
    const int32_t perPage = credits->GetDrawnCount();
    ASSERT_GT(perPage, 0);
    ASSERT_LT(perPage, 60);
    full = "<credits>";
    for (int i = 0; i < perPage; ++i)
        full += "<line type=\"header\" text=\"row " + std::to_string(i) + "\"/>";
    full += "<line type=\"pagebreak\"/><line type=\"pagebreak\"/><line type=\"header\" text=\"After\"/></credits>";
    UseCredits(credits, full);
    credits->StepPage(0.1f);
    ASSERT_EQ(credits->GetDrawnCount(), perPage);
    credits->NextPage(1.0f, true);
    EXPECT_STREQ(LineText(credits->GetPageStart()), "After");

    // A texture line naming the texture shown changes nothing; another becomes pending.
    GetMenuMgr().SetBackgroundImage("textures/loading/causeway.png", 12);
    UseCredits(credits, R"(<credits><line type="texture" texture="textures/loading/causeway.png"/>
<line type="header" text="x"/></credits>)");
    credits->StepPage(0.1f);
    EXPECT_STREQ(credits->GetPendingBackground(), "");
    UseCredits(credits, R"(<credits><line type="texture" texture="textures/loading/keep.png"/>
<line type="header" text="x"/></credits>)");
    credits->StepPage(0.1f);
    EXPECT_STREQ(credits->GetPendingBackground(), "textures/loading/keep.png");
}

TEST_F(CreditsGameTest, TheAlternativeMusicIsWaitedOutAfterTheLastPage)
{
    GetOptions().SetHardDifficultyUnlocked(true);
    CMenuCredits* credits = OpenCredits("credits");
    ASSERT_NE(credits, nullptr);
    ASSERT_TRUE(credits->GetFlags() & CMenuCredits::kAltMusic);
    UseCredits(credits, R"(<credits><line type="header" text="Only"/></credits>)");
    // Through the one page to its end.
    for (int i = 0; i < 40 && credits->GetState() == CMenuCredits::kRunning; ++i)
        credits->StepPage(0.5f);
    ASSERT_EQ(credits->GetState(), CMenuCredits::kNoMorePages);
    ISoundSystem* sound = GetSoundSystem();
    ASSERT_NE(sound, nullptr);
    // While the music plays the screen waits; then it stops.
    bool waited = false;
    for (int i = 0; i < 600 && credits->GetState() == CMenuCredits::kNoMorePages; ++i)
    {
        waited = true;
        Frame();
    }
    EXPECT_TRUE(waited);
    EXPECT_GT(GameSeconds(), 0.0f);
    EXPECT_NE(credits->GetState(), CMenuCredits::kNoMorePages);
    GetOptions().SetHardDifficultyUnlocked(false);
}

TEST_F(CreditsGameTest, BackAtTheEndOfTheGameGivesTheRewardsOffersTheSaveAndLoadsTheFinalZone)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    GetGameObject().SetDifficulty(1);
    const int16_t hero = GetCharacters().FindCharacter(CMenuCredits::kRewardHero, -1);
    ASSERT_GE(hero, 0);
    GetOptions().LockCharacter(hero);
    GetOptions().SetHardDifficultyUnlocked(false);
    CMenuCredits* credits = OpenCredits("endgame_credits");
    ASSERT_NE(credits, nullptr);
    ASSERT_TRUE(credits->GetFlags() & CMenuCredits::kEndGame);
    // The credits run without the zone: it was unloaded and its name forgotten.
    EXPECT_FALSE(GetMap().IsZoneActive());
    EXPECT_STREQ(GetMap().GetZoneName(), "");
    EXPECT_EQ(credits->GetState(), CMenuCredits::kRunning) << "the first input frame starts them";
    Back();
    // The rewards: the hard difficulty and the hero, told in a timed message.
    for (int i = 0; i < 30 && !GetPopupDialog().IsOpen(); ++i)
        Frame();
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    EXPECT_TRUE(GetOptions().IsHardDifficultyUnlocked());
    EXPECT_TRUE(GetOptions().IsCharacterUnlocked(hero, false));
    EXPECT_NE(std::strstr(GetPopupDialog().GetText(), "A new hero"), nullptr);
    Wait(2.1f);
    Accept();
    // The save offer; no.
    for (int i = 0; i < 30 && std::strstr(GetPopupDialog().GetText(), "Save your") == nullptr; ++i)
        Frame();
    ASSERT_NE(std::strstr(GetPopupDialog().GetText(), "Save your"), nullptr);
    ASSERT_TRUE(GetPopupDialog().ChooseCommand(""));
    EXPECT_TRUE(UntilZonePlaysWithHero(CMenuCredits::kFinalZoneName));
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("endgame_credits"));
}

TEST_F(CreditsGameTest, TheBackgroundFadesOnlyAroundAChangeOfBackground)
{
    CMenuCredits* credits = OpenCredits("credits");
    ASSERT_NE(credits, nullptr);
    GetMenuMgr().SetBackgroundImage("textures/loading/causeway.png", 12);
    UseCredits(credits, R"(<credits><line type="header" text="One"/><line type="pagebreak"/>
<line type="header" text="Two"/><line type="texture" texture="textures/loading/keep.png"/>
<line type="pagebreak"/><line type="header" text="Three"/></credits>)");
    const auto colour = [] { return GetMenuMgr().GetBackgroundImageRect().colour; };
    const auto grey = [](float a) { return PackColor(a, a, a, a); };
    // Page by page: the shown background stays at full colour through a page that keeps
    // it, fades out with the page before the new one and comes back with the next page.
    struct
    {
        const char* page;
        bool fadesOut;
    } const pages[] = {{"One", false}, {"Two", true}, {"Three", false}};
    for (const auto& page : pages)
    {
        ASSERT_STREQ(LineText(credits->GetPageStart()), page.page);
        // In, held, and halfway out.
        for (int i = 0; i < 80 && !(credits->GetFadeDirection() < 0 && credits->GetPageAlpha() <= 0.5f); ++i)
        {
            credits->StepPage(0.25f);
            if (credits->GetFadeDirection() == 0)
            {
                EXPECT_EQ(colour(), 0xFFFFFFFFu) << page.page;
            }
        }
        ASSERT_LT(credits->GetFadeDirection(), 0) << page.page;
        EXPECT_EQ(colour(), page.fadesOut ? grey(credits->GetPageAlpha()) : 0xFFFFFFFFu) << page.page;
        // Out, and the next page begins.
        for (int i = 0; i < 10 && credits->GetFadeDirection() < 0; ++i)
            credits->StepPage(0.25f);
    }
    // Closed halfway through such a fade, the next screen's background is at full colour.
    UseCredits(credits, R"(<credits><line type="header" text="A"/>
<line type="texture" texture="textures/loading/causeway.png"/><line type="pagebreak"/><line type="header" text="B"/></credits>)");
    for (int i = 0; i < 80 && !(credits->GetFadeDirection() < 0 && credits->GetPageAlpha() <= 0.5f); ++i)
        credits->StepPage(0.25f);
    EXPECT_EQ(colour(), grey(credits->GetPageAlpha()));
    GetMenuMgr().CloseAllMenus();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(colour(), 0xFFFFFFFFu);
}

TEST_F(CreditsGameTest, ALongParagraphIsDrawnWithoutAnError)
{
    CMenuCredits* credits = OpenCredits("credits");
    ASSERT_NE(credits, nullptr);
    const std::string paragraph(200, 'w');
    UseCredits(credits, "<credits><line type=\"paragraph\" text=\"" + paragraph + "\"/></credits>");
    ::testing::internal::CaptureStderr();
    credits->StepPage(0.1f);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(credits->GetDrawnCount(), 1);
    EXPECT_EQ(paragraph.compare(0, 10, credits->GetDrawn(0).m_szText, 10), 0);
}
