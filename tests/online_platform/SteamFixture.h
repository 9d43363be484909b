// The platform wrapper over the null backend: each test starts it with a user data
// folder of its own and a command line of its choosing, and shuts it down after.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "online/platform/SteamWrapper.h"
#include "os/Os.h"
#include "steam/Steam.h"

// A valid lobby id of the public universe with an account number.
constexpr uint64_t LobbyId(uint32_t account)
{
    return (1ull << 56) | (8ull << 52) | (0x40000ull << 32) | account;
}
constexpr uint64_t UserIdOf(uint32_t account)
{
    return (1ull << 56) | (1ull << 52) | (1ull << 32) | account;
}
constexpr uint64_t ServerIdOf(uint32_t account)
{
    return (1ull << 56) | (3ull << 52) | account;
}

class SteamTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char folder[] = "/tmp/qzt_steam_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        setenv("QZT_USER_DATA", folder, 1);
        setenv("QZT_STEAM_NAME", "Ann", 1);
        unsetenv("QZT_STEAM_INIT");
        unsetenv("QZT_INSTALL_DIR");
        unsetenv("QZT_STEAM_ACCOUNT");
        SteamNullController_Reset();
        SteamNullUserStats_Reset();
    }
    void TearDown() override
    {
        Wrapper().Shutdown();
        SteamNull_SetLoggedOn(true);
        SetCommandLine("qzt");
        std::string remove = "rm -rf '" + m_folder + "'";
        (void)system(remove.c_str());
    }
    static CSteamWrapper& Wrapper() { return GetSteamWrapper(); }
    static void SetCommandLine(const char* line)
    {
        // Split on blanks like a shell would for these simple lines.
        static char copy[512];
        static char* argv[32];
        strncpy(copy, line, sizeof(copy) - 1);
        int argc = 0;
        for (char* token = strtok(copy, " "); token && argc < 32; token = strtok(nullptr, " "))
            argv[argc++] = token;
        os::SetProcessCommandLine(argc, argv);
    }
    // Starts the wrapper and lets the statistics arrive.
    void Start()
    {
        ASSERT_TRUE(Wrapper().Init());
        SteamNullNetworking_Reset();
        Wrapper().RunCallbacks();
        Wrapper().RunCallbacks();
    }
    std::string m_folder;
};
