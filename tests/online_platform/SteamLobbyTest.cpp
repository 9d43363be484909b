// The wrapper's lobbies over the null backend: creation and its name, browsing, the
// records' names and members, data keys, the connect text and leaving.
#include <string>

#include "SteamFixture.h"

namespace
{
// Creates a lobby and lets the answer arrive.
uint64_t CreateOwnLobby(const char* name, int32_t visibility)
{
    // Needs a started wrapper. The state goes to 1 as soon as the lobby is asked for and to 4 only
    // when a callback run delivers the answer, so the id is read after that run.
    CSteamWrapper& w = GetSteamWrapper();
    w.CreateLobby(name, 4, visibility);
    EXPECT_EQ(w.GetLobbyState(), 1u);
    w.RunCallbacks();
    EXPECT_EQ(w.GetLobbyState(), 4u);
    return w.GetCurrentLobbyId();
}
} // namespace

TEST_F(SteamTest, ALobbyCreatedWithAnEmptyNameIsNamedAfterThePersona)
{
    Start();
    const uint64_t lobby = CreateOwnLobby("", 0);
    ASSERT_TRUE(IsValidPlatformId(lobby));
    Wrapper().Lock();
    SLobbyRecord* record = Wrapper().GetCurrentLobby();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->m_szName, "Ann's lobby");
    EXPECT_EQ(record->m_bCreatedHere, 1);
    EXPECT_EQ(record->m_uMemberLimit, 4u);
    // The creator takes the first member slot, and the limit of 4 above is the one the helper
    // passes.
    EXPECT_EQ(record->m_members[0].m_uId, Wrapper().GetUserId());
    Wrapper().Unlock();
    char name[64];
    ASSERT_TRUE(Wrapper().GetLobbyString(lobby, "name", name, sizeof(name)));
    EXPECT_STREQ(name, "Ann's lobby");
    // Taking the flag also clears it: one creation gives true once, and the second call gives
    // false.
    EXPECT_TRUE(Wrapper().TakeLobbyListChanged());
    EXPECT_FALSE(Wrapper().TakeLobbyListChanged());
}

TEST_F(SteamTest, LobbyKeysNumbersAndTheBoundedRead)
{
    Start();
    const uint64_t lobby = CreateOwnLobby("Night run", 0);
    EXPECT_TRUE(Wrapper().SetLobbyNumber("Difficulty", -5));
    char text[8];
    ASSERT_TRUE(Wrapper().GetCurrentLobbyString("Difficulty", text, sizeof(text)));
    EXPECT_STREQ(text, "-5");
    int32_t number = 0;
    ASSERT_TRUE(Wrapper().GetCurrentLobbyNumber("Difficulty", &number));
    EXPECT_EQ(number, -5);
    // The call succeeds even for a key that was never set, so the return value does not tell a
    // missing key from a stored 0.
    ASSERT_TRUE(Wrapper().GetLobbyNumber(lobby, "Missing", &number));
    EXPECT_EQ(number, 0) << "a missing key reads as 0";
    // The read is cut to the buffer's size.
    ASSERT_TRUE(Wrapper().GetLobbyString(lobby, "name", text, 6));
    // A size of 6 leaves room for five characters and the terminator, so "Night run" is cut to
    // "Night" although the array itself holds 8 bytes.
    EXPECT_STREQ(text, "Night");
}

TEST_F(SteamTest, BrowsingNamesLobbiesWithoutDataByTheirLowBits)
{
    Start();
    // The first id has bit 31 of its account part set. Read as a signed 32-bit number, 0x80000007
    // is 2147483655 - 4294967296 = -2147483641, the number expected in the made-up name. Only the
    // second id gets a "name" key, which is then used as it stands.
    const uint64_t listed[] = {LobbyId(0x80000007u), LobbyId(12)};
    SteamNullMatchmaking_SetListResult(listed, 2);
    SteamNullMatchmaking_SetData(listed[1], "name", "Bea's lobby");
    Wrapper().RequestLobbyList();
    EXPECT_EQ(Wrapper().GetLobbyState(), 3u);
    EXPECT_TRUE(Wrapper().IsSearchingLobbies());
    Wrapper().RunCallbacks();
    ASSERT_EQ(Wrapper().GetLobbyCount(), 2u);
    EXPECT_STREQ(Wrapper().GetLobbyByIndex(0)->m_szName, "Lobby -2147483641");
    EXPECT_STREQ(Wrapper().GetLobbyByIndex(1)->m_szName, "Bea's lobby");
    EXPECT_TRUE(Wrapper().TakeLobbyListChanged());
    // The arrival of a list does not end the search: state 3 lasts until StopLobbySearch puts it
    // back to 0.
    EXPECT_EQ(Wrapper().GetLobbyState(), 3u);

    // A later list of none empties the records and still sets the changed flag.
    SteamNullMatchmaking_SetListResult(nullptr, 0);
    Wrapper().StopLobbySearch();
    EXPECT_EQ(Wrapper().GetLobbyState(), 0u);
    Wrapper().RequestLobbyList();
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetLobbyCount(), 0u);
    EXPECT_TRUE(Wrapper().TakeLobbyListChanged());
}

TEST_F(SteamTest, ALobbyOfMoreThanFourMembersRecordsTheFirstFour)
{
    Start();
    const uint64_t lobby = CreateOwnLobby("Full", 0);
    // With the creator already in the lobby these four make five. Ann, Bea, Cid and Dee fill the
    // record's slots 0 to 3, so slot 3 holds account 10 + 2 = 12, while Eve is counted but has no
    // slot.
    const char* names[] = {"Bea", "Cid", "Dee", "Eve"};
    for (uint32_t i = 0; i < 4; ++i)
        SteamNullMatchmaking_AddMember(lobby, UserIdOf(10 + i), names[i]);
    // The added members show up in the record after this callback run.
    Wrapper().RunCallbacks();
    Wrapper().Lock();
    SLobbyRecord* record = Wrapper().FindLobby(lobby);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_bMembersValid, 1);
    for (int i = 0; i < SLobbyRecord::kMembers; ++i)
        EXPECT_EQ(record->m_members[i].m_bPresent, 1);
    EXPECT_STREQ(record->m_members[0].m_szName, "Ann");
    EXPECT_STREQ(record->m_members[3].m_szName, "Dee");
    EXPECT_EQ(record->m_members[3].m_uId, UserIdOf(12));
    Wrapper().Unlock();
    EXPECT_EQ(Wrapper().GetLobbyMemberCount(0), 5);
}

TEST_F(SteamTest, OnlyAPrivateLobbyPublishesAnEmptyConnectText)
{
    struct SCase
    {
        int32_t m_visibility;
        bool m_empty;
    };
    // Visibility 2 is the private one; 1 and 0 must both publish the join command with the lobby's
    // id in decimal.
    const SCase cases[] = {{2, true}, {1, false}, {0, false}};
    for (const SCase& c : cases)
    {
        // Each case runs in a wrapper session of its own, ended at the foot of the loop, so that
        // Init can be called again for the next.
        Start();
        const uint64_t lobby = CreateOwnLobby("L", c.m_visibility);
        Wrapper().PublishConnectPresence();
        const std::string expected = c.m_empty ? "" : "+connect_lobby " + std::to_string(lobby);
        EXPECT_EQ(std::string(SteamFriends()->GetOwnRichPresence("connect")), expected) << c.m_visibility;
        Wrapper().Shutdown();
    }
}

TEST_F(SteamTest, LeavingTheCurrentLobbyAfterAListRequestStillLeavesItOnThePlatform)
{
    Start();
    const uint64_t lobby = CreateOwnLobby("Mine", 0);
    // The count of 1 is the baseline: without it, the 0 checked after leaving would not show that
    // the leave reached the platform.
    ASSERT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 1);
    Wrapper().RequestLobbyList();
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().FindLobby(lobby), nullptr) << "the records were emptied";
    // Leaving works here from the current lobby's id alone, since the list request has already
    // removed its record.
    Wrapper().LeaveLobby(lobby);
    EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 0) << "left on the platform";
    EXPECT_EQ(Wrapper().GetCurrentLobbyId(), 0u);
    EXPECT_EQ(Wrapper().GetLobbyState(), 0u);
    // Another lobby with no record: nothing, not even on the platform.
    const uint64_t other = CreateOwnLobby("Other", 0);
    Wrapper().RequestLobbyList();
    Wrapper().RunCallbacks();
    // This id is neither the current lobby nor in the records, so the call must not fall back to
    // leaving the current one, whose member count stays 1.
    Wrapper().LeaveLobby(LobbyId(999));
    EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(other), 1);
}

TEST_F(SteamTest, JoiningAnUnknownLobbyFailsAndTheNextCreateLeavesTheFailure)
{
    Start();
    Wrapper().JoinLobby(LobbyId(4242));
    // State 2 is a join still waiting for its answer; the refusal comes with the next callback run
    // and turns it into 5.
    EXPECT_EQ(Wrapper().GetLobbyState(), 2u);
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetLobbyState(), 5u);
    // The helper itself checks for state 1 right after asking, which shows that the failure state
    // neither blocks a new request nor outlives it.
    CreateOwnLobby("After", 0);
    EXPECT_EQ(Wrapper().GetLobbyState(), 4u);
}
