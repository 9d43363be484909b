// The menu manager's status message: priorities, lasting messages and expiry on read.
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "ui/menus/MenuMgr.h"

namespace
{
TEST(StatusMessage, PrioritiesDurationsAndExpiry)
{
    CMenuMgr& menus = GetMenuMgr();
    CClock& clock = GetClock();
    clock.SetTime(50.0f, false);
    menus.ClearStatusMessage();
    // Each step: a set (null text: a read only), the real time, what is read after it.
    const struct
    {
        const char* text;
        int32_t priority;
        float duration;
        float at;
        const char* read;
    } steps[] = {
        {"lasting", 3, -1.0f, 50.0f, "lasting"},
        {nullptr, 0, 0.0f, 5000.0f, "lasting"}, // duration -1 never expires
        {"lower", 2, 5.0f, 5000.0f, "lasting"},
        {"equal", 3, -1.0f, 5000.0f, "equal"},
        {"five", 5, 1.0f, 5000.0f, "five"},
        {"four", 4, 10.0f, 5000.5f, "five"},
        // Expired: the read clears it and the priority is -1 again, so priority 0 is taken.
        {nullptr, 0, 0.0f, 5001.0f, ""},
        {"zero", 0, -1.0f, 5001.0f, "zero"},
    };
    for (const auto& s : steps)
    {
        clock.SetTime(s.at, false);
        if (s.text) menus.SetStatusMessage(s.text, s.priority, s.duration);
        EXPECT_STREQ(menus.GetStatusMessage(), s.read) << (s.text ? s.text : "(read)") << " at " << s.at;
    }
    menus.ClearStatusMessage();
    EXPECT_STREQ(menus.GetStatusMessage(), "");
    menus.SetStatusMessage("after clear", 0, -1.0f);
    EXPECT_STREQ(menus.GetStatusMessage(), "after clear");
    menus.ClearStatusMessage();
}
} // namespace
