// The platform services over the null platform user: profile refreshes and names, the
// achievements list and its awards, and the rich-presence text and its publishing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SteamFixture.h"
#include "app/Cheats.h"
#include "core/data/XmlbDocument.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
// compile the caller therefore still goes on with whatever bytes there are.
std::vector<char> Compile(const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    return bytes;
}

// Reads back what the null platform holds under the key, so a test sees what was really published
// and not what the presence object believes.
const char* Published()
{
    return SteamFriends()->GetOwnRichPresence("status");
}

// The platform started, the four slots refreshed from it, controller 0 primary and
// active (so slot 0 is the primary player's).
class PlatformServices : public SteamTest
{
  protected:
    // The order matters: the platform has to run and the controllers have to be assigned before
    // RefreshAll reads the slots from them. The status is emptied last, so text from an earlier
    // test cannot pass for a new one.
    void SetUp() override
    {
        SteamTest::SetUp();
        Start();
        if (GetInput().GetControllerCount() < 1) GetInput().Initialize();
        GetMultiplayer().AssignControllers(0);
        GetMultiplayer().SetPrimaryController(0);
        GetProfileInfo().RefreshAll();
        SteamFriends()->SetRichPresence("status", "");
    }
    // Cheats, controllers and profiles are global and outlive the test. The last refresh comes
    // after the base class has finished, so the slots do not keep the state of this test's
    // platform.
    void TearDown() override
    {
        GetCheats().SetCheatsUsed(false);
        GetMultiplayer().AssignControllers(-1);
        GetMultiplayer().SetPrimaryController(0);
        GetProfileInfo().ResetAll();
        SteamTest::TearDown();
        GetProfileInfo().RefreshAll();
    }
};

// Builds the platform's name from the list's, as in ACHIEVEMENT_trivia_total15. It returns the
// number of requests and not a yes or no, so an award sent twice would show as 2.
int Unlocks(const char* name)
{
    return SteamNullUserStats_GetUnlockRequests((std::string("ACHIEVEMENT_") + name).c_str());
}
} // namespace

TEST_F(PlatformServices, ProfilesOfTheSlotsBesideThePrimaryAreNumberedInOrder)
{
    CProfileInfo& profiles = GetProfileInfo();
    // Moving the primary to slot 1 tells a running number from a slot index: slot 0 gets 1 and
    // slot 2 gets 2, since the primary is passed over without using up a number.
    GetMultiplayer().SetPrimaryController(1);
    profiles.RefreshAll();
    const char* expected[] = {"Ann (1)", "Ann", "Ann (2)", "Ann (3)"};
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_STREQ(profiles.GetName(slot), expected[slot]) << slot;
        EXPECT_TRUE(profiles.IsOnline(slot));
        EXPECT_EQ(profiles.GetUserId(slot), GetSteamWrapper().GetUserId());
        EXPECT_EQ(profiles.GetPadIndex(slot), slot);
        EXPECT_EQ(profiles.FindPlayerByPad(slot), slot);
    }
    EXPECT_EQ(profiles.CountOnlineControllers(), 4u);
    // One bit for each slot, so four online slots give binary 1111.
    EXPECT_EQ(profiles.GetOnlineMask(), 0x0F);
}

TEST_F(PlatformServices, OfflineThePlayerInfoIsRefusedWithItsNameAndPadWritten)
{
    CProfileInfo& profiles = GetProfileInfo();
    // Compares the platform's present state with the one stored at the last refresh, so it turns
    // true without any refresh and stays so until the slot is read again.
    EXPECT_FALSE(profiles.HasSignInChanged(0));
    SteamNull_SetLoggedOn(false);
    EXPECT_TRUE(profiles.HasSignInChanged(0)) << "the user went offline";
    // Each output starts with a value the call would not write here, so the checks can tell a
    // written output from an untouched one. A caller must not read the online byte or user id
    // after a refusal.
    uint8_t online = 7;
    uint8_t notPrimary = 7;
    uint64_t user = 9;
    uint32_t pad = 99;
    char name[CProfileInfo::kNameSize] = "x";
    EXPECT_FALSE(profiles.GetPlayerInfo(2, &online, &user, &pad, name, &notPrimary));
    EXPECT_STREQ(name, "Ann (2)");
    EXPECT_EQ(pad, 2u);
    EXPECT_EQ(notPrimary, 1);
    EXPECT_EQ(online, 7) << "untouched";
    EXPECT_EQ(user, 9u);
    // The count falls to 0 while slot 0 still reports a pending change, so it does not wait for a
    // refresh.
    EXPECT_EQ(profiles.CountOnlineControllers(), 0u);
    EXPECT_TRUE(profiles.HasSignInChanged(0)) << "until the next refresh";
    profiles.RefreshProfile(0, 0);
    EXPECT_FALSE(profiles.HasSignInChanged(0));
    // Signed in and online are separate states: losing the connection ends the second and leaves
    // the first.
    EXPECT_TRUE(profiles.IsSignedIn(0));
    EXPECT_FALSE(profiles.IsOnline(0));
}

TEST_F(PlatformServices, ARefreshOfARemoteProfileOnlyStoresItsPad)
{
    CProfileInfo& profiles = GetProfileInfo();
    // The arguments are the slot, user id, name and session flag, as the getters below show.
    profiles.SetRemoteProfile(2, 77, "Peer", 3);
    // A full refresh would overwrite the peer with the local user's name and id, so only the pad
    // index changes, from the second argument.
    profiles.RefreshProfile(2, 1);
    EXPECT_EQ(profiles.GetPadIndex(2), 1);
    EXPECT_EQ(profiles.GetUserId(2), 77u);
    EXPECT_STREQ(profiles.GetName(2), "Peer");
    EXPECT_EQ(profiles.GetSessionFlag(2), 3);
    EXPECT_FALSE(profiles.HasController(2));
    EXPECT_FALSE(profiles.HasSignInChanged(2)) << "a remote profile";
    // Results are packed from index 0: the only remote player is in slot 2, yet its id arrives in
    // ids[0].
    uint64_t ids[4] = {};
    uint32_t flags[4] = {};
    EXPECT_EQ(profiles.GetRemoteUserIds(ids, false), 1u);
    EXPECT_EQ(ids[0], 77u);
    EXPECT_EQ(profiles.GetRemoteFlags(flags, false), 1u);
    EXPECT_EQ(flags[0], 3u);
    // Exclusion matters only to callers that pass true for leaving such players out. Lookup by
    // user id still finds the slot.
    profiles.SetExcludeFlagForUser(77, 1);
    EXPECT_EQ(profiles.GetRemoteUserIds(ids, true), 0u);
    EXPECT_EQ(profiles.FindPlayerByUserId(77), 2);
    // A name longer than the field leaves the old one.
    profiles.SetRemoteProfile(2, 78, std::string(48, 'n').c_str(), 0);
    EXPECT_STREQ(profiles.GetName(2), "Peer");
}

TEST_F(PlatformServices, CountersStayInRangeAndUnchangedOnceCheatsWereUsed)
{
    CProfileInfo& profiles = GetProfileInfo();
    profiles.SetPlayerFloat(2, 10, 4.0f);
    // Slot 3's first counter serves as a guard: a write past the end of slot 2 that spilled into
    // it would change the 5.
    profiles.SetPlayerFloat(3, 0, 5.0f);
    EXPECT_EQ(profiles.GetPlayerFloat(2, 11), 0.0f);
    // Valid indices end at 10. A write to 11 is ignored and a read of it gives 0.
    profiles.SetPlayerFloat(2, 11, 9.0f);
    EXPECT_EQ(profiles.GetPlayerFloat(2, 10), 4.0f);
    EXPECT_EQ(profiles.GetPlayerFloat(3, 0), 5.0f);
    // The counters are the data block's, after its first 12 bytes.
    float stored = 0.0f;
    // Counter 10 starts 10 x 4 = 40 bytes into the counters, so at byte 52 of the block. The
    // block's layout must therefore stay as it is.
    memcpy(&stored, profiles.GetPlayerData(2) + 12 + 40, sizeof(stored));
    EXPECT_EQ(stored, 4.0f);
    GetCheats().SetCheatsUsed(true);
    profiles.SetPlayerFloat(2, 10, 6.0f);
    EXPECT_EQ(profiles.GetPlayerFloat(2, 10), 4.0f);
    GetCheats().SetCheatsUsed(false);
    // The counters go back to 0 only after the cheats flag is cleared, because until then the
    // write would be ignored.
    profiles.SetPlayerFloat(2, 10, 0.0f);
    profiles.SetPlayerFloat(3, 0, 0.0f);
}

TEST_F(PlatformServices, ASlotOutsideZeroToThreeGetsNeutralAnswers)
{
    CProfileInfo& profiles = GetProfileInfo();
    // -1 and 4 are the nearest values outside the range, and 7 lies further out.
    for (int32_t slot : {7, -1, 4})
    {
        SCOPED_TRACE(slot);
        // These calls return nothing to check. They must simply come back, and the getters below
        // must then still give the neutral values.
        profiles.RefreshProfile(slot, 1);
        profiles.SetRemoteProfile(slot, 5, "x", 1);
        profiles.DestroyProfile(slot);
        profiles.ResetProfile(slot);
        profiles.SetName(slot, "y");
        profiles.SetSessionFlag(slot, 1);
        profiles.SetExcludeFlag(slot, 1);
        profiles.SetPlayerFloat(slot, 0, 1.0f);
        profiles.ShowGamercard(0, slot);
        profiles.ApplyProfileOptions(slot);
        EXPECT_FALSE(profiles.IsSignedIn(slot));
        EXPECT_FALSE(profiles.IsOnline(slot));
        EXPECT_FALSE(profiles.HasController(slot));
        EXPECT_FALSE(profiles.HasSignInChanged(slot));
        EXPECT_FALSE(profiles.UpdateName(slot));
        EXPECT_EQ(profiles.GetUserId(slot), 0u);
        EXPECT_EQ(profiles.GetSignInState(slot), 0u);
        // The neutral values differ: no controller is -1, while the pad index falls back to 0,
        // which is also a valid pad. A caller cannot tell a bad slot by its pad index.
        EXPECT_EQ(profiles.GetControllerId(slot), -1);
        EXPECT_EQ(profiles.GetPadIndex(slot), 0);
        EXPECT_EQ(profiles.GetPlayerDataSize(slot), 0);
        EXPECT_EQ(profiles.GetPlayerData(slot), nullptr);
        EXPECT_EQ(profiles.PeekPlayerData(slot), nullptr);
        EXPECT_STREQ(profiles.GetName(slot), "");
        EXPECT_EQ(profiles.GetSessionFlag(slot), 0);
        EXPECT_EQ(profiles.GetProfileByte(slot), 1);
        EXPECT_EQ(profiles.GetPlayerFloat(slot, 0), 0.0f);
    }
    // ShowGamercard was called once for each bad slot, and none of those calls opened an overlay.
    EXPECT_EQ(SteamNullFriends_GetOverlayCount(), 0u);
    // Slot 3 answers 0, so the 1 above belongs to slots out of range and is not a common default.
    EXPECT_EQ(profiles.GetProfileByte(3), 0);
}

TEST_F(PlatformServices, TheAchievementsListStopsAtARepeatedName)
{
    const struct
    {
        const char* m_pCase;
        const char* m_pXml;
        int32_t m_iCount;
    } cases[] = {
        {"a wrong root",
         "<a><achieve id='1' cmd='x1'/><achieve id='2' cmd='x2'/>"
         "<achieve id='3' cmd='x1'/><achieve id='4' cmd='x4'/></a>",
         0},
        {"the third repeats the first",
         "<achievements><achieve id='1' cmd='x1'/><achieve id='2' cmd='x2'/>"
         "<achieve id='3' cmd='x1'/><achieve id='4' cmd='x4'/></achievements>",
         2},
        {"two without a name",
         "<achievements><achieve id='1' cmd='x1'/><achieve id='2'/>"
         "<achieve id='3' cmd='x3'/><achieve id='4' cmd=''/>"
         "<achieve id='5' cmd='x5'/></achievements>",
         3},
    };
    // A missing or empty cmd skips just that entry, so the last case counts x1, x3 and x5. A
    // repeated one ends the list, so x4 in the second case is never reached. A wrong root still
    // loads, with no entries.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCase);
        CAchievements achievements;
        const std::vector<char> bytes = Compile(c.m_pXml);
        ASSERT_TRUE(achievements.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
        EXPECT_EQ(achievements.GetCount(), c.m_iCount);
    }
    // The list holds 60 entries. Of these 70, many0 to many59 are kept and the rest are dropped,
    // and the load still succeeds.
    std::string many = "<achievements>";
    for (int i = 0; i < 70; ++i)
        many += "<achieve id='" + std::to_string(i) + "' cmd='many" + std::to_string(i) + "'/>";
    many += "</achievements>";
    CAchievements achievements;
    const std::vector<char> bytes = Compile(many);
    ASSERT_TRUE(achievements.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(achievements.GetCount(), 60);
    EXPECT_TRUE(achievements.IsListed("many59"));
    EXPECT_FALSE(achievements.IsListed("many60"));
}

TEST_F(PlatformServices, AnAwardReachesThePlatformOnlyForAListedNameWithoutCheats)
{
    CAchievements& achievements = GetAchievements();
    // This is the shared list, so what an earlier load left in it has to go first.
    achievements.Shutdown();
    const std::vector<char> bytes =
        Compile("<achievements><achieve id='7' cmd='trivia_total15'/><achieve id='8' cmd='complete_coop1'/>"
                "</achievements>");
    ASSERT_TRUE(achievements.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    ASSERT_TRUE(GetMultiplayer().IsControllerActive(0));
    // Clears the request counts, so that each number below comes from this test alone.
    SteamNullUserStats_Reset();

    achievements.Award(0, "trivia_unlisted");
    EXPECT_EQ(Unlocks("trivia_unlisted"), 0);
    achievements.Award(1, "trivia_total15");
    EXPECT_EQ(Unlocks("trivia_total15"), 0) << "slot 1's controller is not active";
    GetCheats().SetCheatsUsed(true);
    achievements.Award(0, "trivia_total15");
    achievements.AwardAll("complete_coop1");
    EXPECT_EQ(Unlocks("trivia_total15") + Unlocks("complete_coop1"), 0) << "cheats were used";
    GetCheats().SetCheatsUsed(false);
    achievements.Award(0, "trivia_total15");
    EXPECT_EQ(Unlocks("trivia_total15"), 1);
    // All four slots are tried; slot 0 alone qualifies here, and a signed-out slot 0 none.
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kSignedOut);
    achievements.AwardAll("complete_coop1");
    EXPECT_EQ(Unlocks("complete_coop1"), 0);
    GetProfileInfo().RefreshProfile(0, 0);
    achievements.AwardAll("complete_coop1");
    // The count is 1 and not 4, so the three slots that do not qualify sent no request.
    EXPECT_EQ(Unlocks("complete_coop1"), 1);
    achievements.Shutdown();
}

namespace
{
// The attribute set to 1 sorts an entry into statuses, missions or characters. Each kind has its
// own numbers, so status 1 and character 1 do not clash.
const char* kPresence = "<richpresence>"
                        "<presence id='1' cmd='ingame' data='%s (%s)' status='1'/>"
                        "<presence id='2' cmd='watching' data='Watching' status='1'/>"
                        "<presence id='3' cmd='menu' data='In the menus' status='1'/>"
                        "<presence id='4' cmd='odd' data='%d%n 100% %s' status='1'/>"
                        "<presence id='5' cmd='causeway' data='The Causeway' mission='1'/>"
                        "<presence id='6' cmd='landing' data='' mission='1'/>"
                        "<presence id='1' cmd='tavi' data='Tavi' character='1'/>"
                        "<presence id='255' cmd='ghost' data='Ghost' character='1'/>"
                        "</richpresence>";
} // namespace

TEST_F(PlatformServices, PresenceTextsFillTheMissionThenTheHeroAndNothingElse)
{
    CRichPresence presence;
    const std::vector<char> bytes = Compile(kPresence);
    ASSERT_TRUE(presence.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(presence.GetStatus(), 3) << "loading selects the menu";
    char text[CRichPresence::kTextSize];
    const struct
    {
        const char* m_pStatus;
        const char* m_pMission;
        const char* m_pHero;
        const char* m_pText;
    } cases[] = {
        {"ingame", "causeway", "tavi", "The Causeway (Tavi)"},
        {"ingame", "landing", "tavi", " (Tavi)"},
        {"ingame", "nowhere", "ghost", "? (Tavi)"},
        {"menu", "causeway", "tavi", "In the menus"},
        {"odd", "causeway", "tavi", "%d%n 100% %s"},
        {"unknown", "causeway", "tavi", "?"},
    };
    // The rows share one object and depend on their order. In the third, ghost is refused and Tavi
    // stays from the row before, while the unknown mission turns into a question mark. The odd
    // text comes out as written, so the data is not used as a printf format.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        presence.SelectById(c.m_pStatus);
        presence.SelectMission(c.m_pMission);
        presence.SetPlayerPresence(0, c.m_pHero);
        presence.BuildText(0, text, int32_t(sizeof(text)));
        EXPECT_STREQ(text, c.m_pText);
    }
    // A character numbered 255 is refused, as is a slot that is not the primary player's.
    EXPECT_FALSE(presence.SetPlayerPresence(0, "ghost"));
    EXPECT_FALSE(presence.SetPlayerPresence(1, "tavi"));
    EXPECT_FALSE(presence.SetPlayerPresence(0, "nobody"));
    // None of the three refused calls disturbed the character set earlier.
    EXPECT_EQ(presence.GetCharacter(0), 1);
    // A player whose controller is not active shows status 2.
    presence.SelectById("ingame");
    presence.BuildText(1, text, int32_t(sizeof(text)));
    EXPECT_STREQ(text, "Watching");
    // An empty text is a known mission with nothing to show, while null means that no mission has
    // this number.
    EXPECT_STREQ(presence.GetMissionText(6), "");
    EXPECT_EQ(presence.GetMissionText(9), nullptr);
    // A short buffer takes the text cut.
    char shortText[6];
    presence.SelectById("menu");
    // Six bytes hold five characters and the terminator.
    presence.BuildText(0, shortText, int32_t(sizeof(shortText)));
    EXPECT_STREQ(shortText, "In th");
}

TEST_F(PlatformServices, PresenceIsPublishedAtMostEveryTwoSecondsWithTheLastValues)
{
    CRichPresence presence;
    const std::vector<char> bytes = Compile(kPresence);
    ASSERT_TRUE(presence.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    presence.UpdateAt(1.0f);
    EXPECT_STREQ(Published(), "") << "within 2 s of the load";
    // Now past 2 s, the menu status selected by the load goes out, and that clears the dirty mark.
    presence.UpdateAt(2.5f);
    EXPECT_STREQ(Published(), "In the menus");
    EXPECT_FALSE(presence.IsDirty());

    // Selecting the same status again changes nothing.
    EXPECT_FALSE(presence.SelectById("menu"));
    EXPECT_FALSE(presence.IsDirty());

    presence.SelectById("ingame");
    // This mission is replaced before the next publishing is due, so its text never goes out.
    presence.SelectMission("landing");
    presence.UpdateAt(3.0f);
    presence.SelectMission("causeway");
    presence.SetPlayerPresence(0, "tavi");
    // Exactly 2 s after the publishing at 2.5 is still too early: the gap has to be longer than 2
    // s.
    presence.UpdateAt(4.5f);
    EXPECT_STREQ(Published(), "In the menus");
    presence.UpdateAt(4.6f);
    EXPECT_STREQ(Published(), "The Causeway (Tavi)") << "the last values, together";

    // Long after the last pass a change goes out at the next one.
    presence.SelectById("menu");
    presence.UpdateAt(60.0f);
    EXPECT_STREQ(Published(), "In the menus");
    // A clock that went backwards publishes at once.
    presence.SelectById("odd");
    // 10 lies before the last publishing at 60. If the limit only waited for the difference to
    // exceed 2 s, nothing would go out until the clock had passed 62.
    presence.UpdateAt(10.0f);
    EXPECT_STREQ(Published(), "%d%n 100% %s");

    // Without a qualifying slot nothing goes out, and dirty still clears.
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOffline);
    GetProfileInfo().OverrideSignInState(1, CProfileInfo::kOffline);
    GetProfileInfo().OverrideSignInState(2, CProfileInfo::kOffline);
    GetProfileInfo().OverrideSignInState(3, CProfileInfo::kOffline);
    presence.SelectById("menu");
    // The interval has passed, so only the missing slot holds the text back. The platform keeps
    // the old text, and since the dirty mark is gone, a later pass will not send this change by
    // itself.
    presence.UpdateAt(20.0f);
    EXPECT_STREQ(Published(), "%d%n 100% %s");
    EXPECT_FALSE(presence.IsDirty());
}

TEST_F(PlatformServices, WithoutItsFileThePresenceRecordsNumbersAndPublishesNothing)
{
    CRichPresence presence;
    const char junk[] = "not a document";
    // A failed load leaves the object usable: it reports not loaded, and the calls below still
    // work.
    EXPECT_FALSE(presence.LoadFromMemory(junk, int32_t(sizeof(junk))));
    EXPECT_FALSE(presence.IsLoaded());
    EXPECT_TRUE(presence.SelectById("menu"));
    // The name cannot be looked up, so the status becomes 0, and the call still reports a change.
    EXPECT_EQ(presence.GetStatus(), 0);
    presence.UpdateAt(30.0f);
    EXPECT_STREQ(Published(), "");
    // At 30 s the interval is no obstacle. The dirty mark stays, unlike in the case where no slot
    // qualifies.
    EXPECT_TRUE(presence.IsDirty());
}
