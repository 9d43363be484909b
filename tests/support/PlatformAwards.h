// Awards as the platform records them: the null platform user started with a user data
// folder of its own and its statistics delivered, player slot 0 signed in on an active
// controller 0, and an achievements list compiled from the given XML. Unlocks() reads how
// often the platform was asked to unlock an achievement.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/ProfileInfo.h"
#include "online/platform/SteamWrapper.h"
#include "steam/Steam.h"
#include "xmlbc/XmlbCompiler.h"

class CPlatformAwards
{
  public:
    // False (with a test failure) when any step does not hold.
    bool Start(const std::string& achievementsXml)
    {
        char folder[] = "/tmp/qzt_awards_XXXXXX";
        if (!mkdtemp(folder)) return false;
        m_folder = folder;
        setenv("QZT_USER_DATA", folder, 1);
        CSteamWrapper& wrapper = GetSteamWrapper();
        EXPECT_TRUE(wrapper.Init());
        for (int i = 0; i < 8 && !wrapper.AreStatsValid(); ++i)
            wrapper.RunCallbacks();
        EXPECT_TRUE(wrapper.AreStatsValid());
        SteamNullUserStats_Reset();
        if (GetInput().GetControllerCount() < 1) GetInput().Initialize();
        GetProfileInfo().RefreshProfile(0, 0);
        GetMultiplayer().AssignControllers(0);
        EXPECT_TRUE(GetProfileInfo().IsSignedIn(0) && GetProfileInfo().HasController(0));
        EXPECT_TRUE(GetMultiplayer().IsControllerActive(0));
        std::vector<char> bytes;
        std::string error;
        EXPECT_TRUE(xmlbc::CompileXml(achievementsXml.data(), achievementsXml.size(), bytes, error)) << error;
        GetAchievements().Shutdown();
        EXPECT_TRUE(GetAchievements().LoadFromMemory(bytes.data(), int32_t(bytes.size())));
        return !::testing::Test::HasFailure();
    }
    ~CPlatformAwards()
    {
        GetAchievements().Shutdown();
        GetMultiplayer().AssignControllers(-1);
        GetSteamWrapper().Shutdown();
        GetProfileInfo().RefreshProfile(0, 0);
        SteamNullUserStats_Reset();
        if (!m_folder.empty()) (void)system(("rm -rf '" + m_folder + "'").c_str());
    }
    static int Unlocks(const char* name)
    {
        return SteamNullUserStats_GetUnlockRequests((std::string("ACHIEVEMENT_") + name).c_str());
    }

  private:
    std::string m_folder;
};
