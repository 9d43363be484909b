/*
 * Compiles a one-element XML text in memory and has a pooled event parse it, then frees that event
 * through the handle found from its pointer.
 */
#include "EventTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

#include "combat/events/CombatEventPool.h"
#include "combat/nodes/CombatStyles.h"
#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CombatEventPool& Pool()
{
    return GetCombatStyles().GetEventPool();
}
} // namespace

CCombatNodeEvent* MakeTestEvent(const char* keyword, const std::string& attributes)
{
    // Attributes "tag='3'" give <event tag='3'/>.
    const std::string xml = "<event " + attributes + "/>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
    CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
    // No owner is set before this parse, so a critical key marks no node here.
    if (event) event->ParseBlock(document.GetRootNode());
    return event;
}

void FreeTestEvent(CCombatNodeEvent* event)
{
    // The pool frees by handle, so the pointer must be one of its own slots.
    const int32_t index = Pool().GetSlots().IndexOf(event);
    FreeCombatEvent(Pool(), Pool().GetSlots().HandleAt(index));
}
