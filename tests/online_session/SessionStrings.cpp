// The session tests' string table: the wait notice's text.
#include <gtest/gtest.h>

#include "support/StringsFolder.h"

namespace
{
[[maybe_unused]] ::testing::Environment* const g_pStrings =
    ::testing::AddGlobalTestEnvironment(new CStringsFolderEnvironment(
        "qzt-session",
        R"(<strings><string id="4353" text="Waiting for %s"/><string id="4306" text="Slow link"/><string id="4002" text="Waiting"/><string id="4300" text="Lost %s"/><string id="4301" text="%d: %s left"/><string id="4354" text="%s took too long"/><string id="4359" text="%s has gone"/><string id="4500" text="Join refused"/><string id="4503" text="The host is busy"/></strings>)"));
} // namespace
