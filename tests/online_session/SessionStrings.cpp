// The session tests' string table: the wait notice's text.
#include <gtest/gtest.h>

#include "support/StringsFolder.h"

namespace
{
// Registers, during static initialisation and so before the tests run, an environment built from
// this inline string table, from which the popup test reads id 10041; googletest owns the object
// and deletes it, so the pointer serves only to make the call happen.
[[maybe_unused]] ::testing::Environment* const g_pStrings =
    ::testing::AddGlobalTestEnvironment(new CStringsFolderEnvironment(
        "qzt-session",
        R"(<strings><string id="4353" text="Waiting for %s"/><string id="4306" text="Slow link"/><string id="4002" text="Waiting"/><string id="4300" text="Lost %s"/><string id="4301" text="%d: %s left"/><string id="4354" text="%s took too long"/><string id="4359" text="%s has gone"/><string id="4303" text="%s was removed"/><string id="4500" text="Join refused"/><string id="4503" text="The host is busy"/><string id="4177" text="A saved game is being played"/><string id="4307" text="No answer"/><string id="10030" text="Could not join"/><string id="10040" text="The lobby is gone"/><string id="10041" text="No games found"/></strings>)"));
} // namespace
