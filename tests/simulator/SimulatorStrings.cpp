// The simulator tests' string table: the progress, results and reward texts they read.
#include <gtest/gtest.h>

#include "support/StringsFolder.h"

namespace
{
// Registers a global test environment while static objects are initialised, so it is in place
// before the first test runs, and hands it the texts as XML keyed by number. GoogleTest owns and
// deletes the environment, so nothing may delete it through this pointer. Tests compare shown text
// with these entries, for example "Locked" for 725.
[[maybe_unused]] ::testing::Environment* const g_pStrings =
    ::testing::AddGlobalTestEnvironment(new CStringsFolderEnvironment("qzt-simulator", R"(<strings>
  <string id="607" text="%d to go"/><string id="713" text="Done!"/><string id="714" text="Too few left"/>
  <string id="612" text="Course won"/><string id="613" text="Course lost"/><string id="693" text="All down"/>
  <string id="696" text="Too many lost"/><string id="731" text="Bronze"/><string id="732" text="Silver"/>
  <string id="733" text="Gold"/><string id="748" text="earned"/><string id="740" text="Reward:"/>
  <string id="741" text="%d XP"/><string id="775" text="No tiers after a take-over"/>
  <string id="767" text="Defeats"/><string id="771" text="Time"/><string id="772" text="Total"/>
  <string id="773" text="Results"/><string id="774" text="Score"/>
  <string id="725" text="Locked"/><string id="737" text="Not online"/><string id="902" text="Unavailable"/>
</strings>)"));
} // namespace
