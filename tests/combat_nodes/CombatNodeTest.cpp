// The node record: its defaults and keys as tables, the tag numbering of untagged events,
// triggers, inheritance, chains, and the refusals of full pools.
#include "NodeTestSupport.h"

#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/events/CombatEventPool.h"
#include "combat/nodes/NodeEventWalk.h"
#include "combat/nodes/StyleNameMemo.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "core/Report.h"

TEST(CombatNode, DefaultsOfAnEmptyBlock)
{
    CTestNode node("<FightMove/>");
    EXPECT_EQ(node->GetHandler(), GetCombatNodeHandler(kDefaultCombatNodeHandlerName));
    EXPECT_EQ(node->GetAnimId(), -1);
    EXPECT_EQ(node->GetFlagsA(), 0x21);
    EXPECT_EQ(node->GetFlagsD(), 0x40);
    EXPECT_FLOAT_EQ(node->GetEndActionTime(), 1.0f);
    EXPECT_FLOAT_EQ(node->GetStartChainTime(), -1.0f);
    EXPECT_FLOAT_EQ(node->GetEndChainTime(), -1.0f);
    EXPECT_FLOAT_EQ(node->GetBlendTime(), 131.0f / 65534.0f * 100.0f);
    EXPECT_FLOAT_EQ(node->GetAIReuseTime(), 5.0f);
    EXPECT_EQ(node->GetIcon(), 255);
    EXPECT_EQ(node->GetExtraHandle(), 0u) << "an empty block takes no extra record";
    EXPECT_EQ(node->GetChainHandle(), -1);
    EXPECT_EQ(node->GetComboTextStarter(), nullptr);
}

// Time keys outside 0..1, "abort_time" above 30 s and "BlendTime" above 100 s keep to the
// key's range: encoding the raw product would keep its low bits (1.5 reading as 0.49).
TEST(CombatNode, Keys)
{
    struct SCase
    {
        const char* m_attributes;
        int (*m_read)(const CCombatNode&);
        int m_iExpected;
    };
    auto start = [](const CCombatNode& n) { return int(n.GetStartChainByte()); };
    auto abort = [](const CCombatNode& n) { return int(n.GetAbortByte()); };
    auto blend = [](const CCombatNode& n) { return int(n.GetBlendWord()); };
    auto flagsA = [](const CCombatNode& n) { return int(n.GetFlagsA()); };
    auto priority = [](const CCombatNode& n) { return int(n.GetPriority()); };
    auto combo = [](const CCombatNode& n) { return int(n.GetAICombo()); };
    auto aitype = [](const CCombatNode& n) { return int(n.GetAIType()); };
    auto flagsD = [](const CCombatNode& n) { return int(n.GetFlagsD()); };
    auto anim = [](const CCombatNode& n) { return int(n.GetAnimId()); };
    auto reuse = [](const CCombatNode& n) { return int(n.GetAIReuseTime()); };
    const SCase cases[] = {
        {"startchaintime='1'", start, 253},
        {"startchaintime='0.5'", start, 127},
        {"startchaintime='0'", start, 0},
        {"startchaintime='1.5'", start, 253},
        {"startchaintime='-2'", start, 0},
        {"abort_time='30'", abort, 253},
        {"abort_time='45'", abort, 253},
        {"BlendTime='100'", blend, 65533},
        {"BlendTime='250'", blend, 65533},
        {"BlendTime='0'", blend, 0},
        {"takeimpactdamage='no'", flagsA, 0x21},
        {"takeimpactdamage='FALSE'", flagsA, 0x01},
        {"lockchaining='yes' noblendanim='true'", flagsA, 0xA0},
        {"priority='pain'", priority, 4},
        {"priority='Uninterruptable'", priority, 7},
        {"priority='12'", priority, 7},
        {"priority='-3'", priority, 0},
        {"aicombotype='start' aicomborange='far'", combo, 0x31},
        {"aicombotype='nonsense'", combo, 0},
        {"aitype='Melee'", aitype, 0},
        {"aitype='healteam'", aitype, 20},
        {"Name='attackstun_finish'", flagsD, 0x41},
        {"aicanuse='false' is_power='true'", flagsD, 0x04},
        {"animenum='EA_ATTACK_LIGHT1'", anim, 167},
        {"animenum='ea_tpose'", anim, 232},
        {"animenum='ea_power9'", anim, 129},
        {"animenum='ea_unknown'", anim, -1},
        // Hostile numbers take the signed byte's nearest bound, never an undefined conversion.
        {"aireusetime='5'", reuse, 5},
        {"aireusetime='7.8e35'", reuse, 127},
        {"aireusetime='-1e40'", reuse, -128},
        {"aireusetime='nan'", reuse, 0},
    };
    for (const SCase& c : cases)
    {
        CTestNode node(std::string("<FightMove ") + c.m_attributes + "/>");
        EXPECT_EQ(c.m_read(*node.Node()), c.m_iExpected) << c.m_attributes;
    }
    CTestNode times("<FightMove startchaintime='0.5' abort_time='30' BlendTime='100' Fallback='idle' "
                    "ComboTextStarter='go'/>");
    EXPECT_NEAR(times->GetStartChainTime(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(times->GetAbortTime(), 30.0f);
    EXPECT_FLOAT_EQ(times->GetBlendTime(), 100.0f);
    EXPECT_STREQ(times->GetFallback()->c_str(), "idle");
    EXPECT_STREQ(times->GetComboTextStarter(), "go");
}

// Every node key is known whole in any case; prefixes, longer keys and strangers are not.
TEST(CombatNode, KnownKeysInAnyCase)
{
    static const char* const kKnown[] = {
        "lockchaining", "noncombat", "lockangles", "locktransitionangles", "sequenced",
        "noslidingagainstworld", "noblendanim", "noautoaim", "nodamage", "lockspeed", "makemetaller",
        "ongroundfront", "ongroundback", "death", "rebound", "storepowerbuttons", "always_target",
        "target_only_actors", "no_hero_push", "is_power", "switch_dir_on_end", "NoFlying", "aicanuse",
        "takeimpactdamage", "startchaintime", "endchaintime", "endactiontime", "StartInputTime", "turnrate",
        "Name", "Handler", "Description", "inherit", "Fallback", "ComboTextStarter", "ComboTextFinisher",
        "powerup_tag", "AirborneMovement", "AINoPush", "icon", "PlaySpeed", "BlendTime", "animenum",
        "priority", "priority_override", "aireusetime", "aitype", "aicombotype", "aicomborange",
        "energypersecond", "abort_time"};
    for (const char* key : kKnown)
    {
        std::string upper = key, lower = key;
        for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
        for (const std::string& spelling : {std::string(key), upper, lower})
        {
            CTestNode node("<FightMove/>");
            EXPECT_TRUE(node->ParseNodeKey(spelling.c_str(), "1")) << spelling;
        }
        CTestNode node("<FightMove/>");
        EXPECT_FALSE(node->ParseNodeKey((std::string(key) + "x").c_str(), "1")) << key;
        EXPECT_FALSE(node->ParseNodeKey(std::string(key).substr(0, strlen(key) - 1).c_str(), "1")) << key;
    }
    CTestNode node("<FightMove/>");
    EXPECT_FALSE(node->ParseNodeKey("", "1"));
    EXPECT_FALSE(node->ParseNodeKey(nullptr, "1"));
    EXPECT_FALSE(node->ParseNodeKey("type", "1"));
    // A mixed-case key sets what its own spelling does.
    EXPECT_TRUE(node->ParseNodeKey("LOCKCHAINING", "true"));
    EXPECT_TRUE(node->ParseNodeKey("aInOpUsH", "true"));
    EXPECT_TRUE(node->ParseNodeKey("TURNRATE", "0.5"));
    EXPECT_EQ(node->GetFlagsA() & CCombatNode::kALockChaining, CCombatNode::kALockChaining);
    EXPECT_TRUE(node->IsAINoPush());
    EXPECT_FALSE(node->IsAirborneMovement());
}

TEST(CombatNode, UntaggedEventsCountDownBelowTheHighestTag)
{
    CTestNode node("<FightMove>"
                   "<trigger name='a' type='ce_sound'/><trigger name='b' type='ce_sound' tag='1'/>"
                   "<trigger name='c' type='ce_sound'/><trigger name='d' type='ce_sound' tag='3'/>"
                   "</FightMove>");
    ASSERT_EQ(node->GetEventCount(), 4);
    EXPECT_EQ(node->GetEvent(0)->GetTag(), 251);
    EXPECT_EQ(node->GetEvent(1)->GetTag(), 1);
    EXPECT_EQ(node->GetEvent(2)->GetTag(), 250);
    EXPECT_EQ(node->GetEvent(3)->GetTag(), 3);
    EXPECT_EQ(node->FindEventByTag(3), node->GetEvent(3));
    EXPECT_EQ(node->FindEventByHandle(node->GetEventHandle(2)), node->GetEvent(2));
}

TEST(CombatNode, ChainsAndTheirFlags)
{
    CTestNode node("<FightMove>"
                   "<chain action='powers' result='powers'/><chain action='Attack' result='combo2'/>"
                   "<chain action='nowhere' result='x'/><chain action='touch' result='grab'/>"
                   "<chain action='samepowerclick' result='again'/><chain action='idle' result='rest'/>"
                   "</FightMove>");
    const char* powers[] = {"power_attack", "power_smash", "power_boost", "power_vorkan"};
    for (int32_t action = 5; action <= 8; ++action)
        EXPECT_STREQ(node->GetChain(action)->c_str(), powers[action - 5]);
    EXPECT_STREQ(node->GetChain(1)->c_str(), "combo2");
    EXPECT_STREQ(node->GetChain(0)->c_str(), "rest");
    EXPECT_TRUE(node->GetChain(35)->empty());
    EXPECT_TRUE(node->HasTouchChain());
    EXPECT_TRUE(node->IsStorePowerButtons());
}

// A copy holds the source's chains, action by action, in a record of its own; a source
// without a target (no record, or one whose targets were all emptied again) gives none.
TEST(CombatNode, CopiedChains)
{
    const char* sources[] = {
        "<FightMove><chain action='guard' result='block'/><chain action='walk' result='stroll'/>"
        "<chain action='samepowerclick' result='again'/><chain action='idle' result='rest'/></FightMove>",
        "<FightMove><chain action='attack' result='combo2'/><chain action='smash' "
        "result='heavy'/></FightMove>",
        "<FightMove/>",
        "<FightMove><chain action='walk' result='stroll'/><chain action='walk' result=''/></FightMove>",
    };
    for (const char* block : sources)
    {
        CTestNode source(block);
        CTestNode copy("<FightMove><chain action='run' result='old'/></FightMove>");
        const int32_t recordsBefore = GetChainRecordsUsed();
        copy->CopyNode(*source.Node());
        bool any = false;
        for (int32_t action = 0; action < kChainActions; ++action)
        {
            EXPECT_EQ(*copy->GetChain(action), *source->GetChain(action)) << block << " action " << action;
            any |= action > 0 && !source->GetChain(action)->empty();
        }
        EXPECT_EQ(copy->GetChainHandle() != -1, any) << block;
        EXPECT_NE(copy->GetChainHandle() != -1 ? copy->GetChainHandle() : 0, source->GetChainHandle())
            << block;
        // The copy's old record went with its reset; a new one is taken only for targets.
        EXPECT_EQ(GetChainRecordsUsed(), recordsBefore - 1 + (any ? 1 : 0)) << block;
    }
}

// A full node pool refuses the node and a full link pool the event, neither losing a slot.
TEST(CombatNode, FullPoolsRefuseWithoutLosingSlots)
{
    EventLinkPool* links = GetEventLinkPool();
    ASSERT_NE(links, nullptr);
    CombatEventPool& events = GetCombatStyles().GetEventPool();
    std::vector<uint32_t> fillers;
    while (!links->IsFull())
        fillers.push_back(links->Take(0xFFFFFFFFu));
    const int32_t eventsBefore = events.GetUsedCount();
    {
        CTestNode node("<FightMove><trigger name='a' type='ce_sound'/></FightMove>");
        EXPECT_EQ(node->GetEventCount(), 0);
        EXPECT_EQ(events.GetUsedCount(), eventsBefore) << "the event that found no link is freed";

        CTestNode source("<FightMove/>");
        links->Free(fillers.back());
        fillers.pop_back();
        ASSERT_TRUE(source->AppendEvent(CreateCombatEvent(events, "ce_effect")));
        node->CopyNode(*source.Node());
        EXPECT_EQ(node->GetEventCount(), 0);
        EXPECT_EQ(events.GetUsedCount(), eventsBefore + 1) << "the copy that found no link is freed";
    }
    for (uint32_t filler : fillers)
        links->Free(filler);
    EXPECT_EQ(events.GetUsedCount(), eventsBefore);
}

// With every extra record taken, a node's values and requirements are dropped; they do not
// land in the shared empty set that record-less nodes read.
TEST(CombatNode, FullExtraPoolDropsRequirements)
{
    std::vector<std::unique_ptr<CTestNode>> fillers;
    while (GetCombatNodeExtrasUsed() < kCombatNodeExtraPoolSize)
        fillers.push_back(std::make_unique<CTestNode>("<FightMove Fallback='x'/>"));
    CTestNode guarded("<FightMove Fallback='idle'><require cat='character' item='nobody'/></FightMove>");
    EXPECT_EQ(guarded->GetExtraHandle(), 0u);
    EXPECT_TRUE(guarded->GetFallback()->empty());
    EXPECT_EQ(guarded->GetRequirements().GetCount(), 0);
    CTestNode plain("<FightMove/>");
    EXPECT_EQ(plain->GetRequirementsIfAny().GetCount(), 0);
    fillers.clear();
    EXPECT_EQ(GetCombatNodeExtrasUsed(), 0);
}

// A block of more children than the parse tells apart in one walk, and a list of more
// events than its numbering keeps, read as a short one: the local template, the triggers
// in order, untagged events numbered below the highest tag, chains and requirements
// wherever they stand among the triggers.
TEST(CombatNode, LongBlocksAndLongListsReadAsShortOnes)
{
    for (int count : {3, 70})
    {
        std::string block = "<FightMove><chain action='attack' result='first'/>"
                            "<event name='local' type='ce_sound' time='0.5'/>";
        for (int i = 0; i < count; ++i)
            block += i == 1 ? "<trigger name='local' tag='9'/>"
                            : "<trigger name='t" + std::to_string(i) + "' type='ce_sound'/>";
        block += "<chain action='smash' result='last'/><require cat='character' item='nobody'/></FightMove>";
        CTestNode node(block);
        ASSERT_EQ(node->GetEventCount(), count) << count;
        EXPECT_EQ(node->GetEvent(1)->GetTag(), 9);
        EXPECT_EQ(node->GetEvent(1)->GetTimeMark(), 127) << "made of the local template";
        int untagged = 0;
        for (int i = 0; i < count; ++i)
        {
            if (i == 1) continue;
            EXPECT_EQ(node->GetEvent(i)->GetTag(), 255 - (9 + ++untagged)) << count << " " << i;
        }
        EXPECT_STREQ(node->GetChain(1)->c_str(), "first");
        EXPECT_STREQ(node->GetChain(2)->c_str(), "last");
        EXPECT_EQ(node->GetRequirementsIfAny().GetCount(), 1);
    }
}

// A style's parse looks the names of its documents up through one memo by address: every
// block of a document read through a shared memo (its events' keys too) comes out as read
// without one, including names met again in another case, chains the memo does not read
// (another key order or a third key), and more distinct names than the memo has slots, so
// that slots are taken over by other names and worked out again.
TEST(CombatNode, BlocksReadThroughANameMemoReadAsWithoutIt)
{
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += " junk" + std::to_string(i) + "='1'";
    const std::string xml =
        "<NodeList>"
        "<FightMove Name='first' animenum='ea_idle1' startchaintime='0.4' BlendTime='0.15' priority='2'"
        " lockchaining='true' Fallback='second' icon='3' aitype='melee'>"
        "<event name='local' type='ce_sound' time='0.5'/>"
        "<trigger name='local' tag='9'/><trigger name='swing' type='ce_sound' time='0.2'/>"
        "<trigger name='kick' type='ce_action' powerusage='5' critical='on_exit'/>"
        "<chain action='attack' result='second'/><chain action='powers' result='powers'/>"
        "<chain action='idle' result='first'/><chain action='touch' result='grab'/>"
        "</FightMove>"
        "<FightMove NAME='second' ANIMENUM='ea_idle1' StartChainTime='0.6' NoDamage='TRUE' turnrate='0.3'" +
        many +
        ">"
        "<Trigger reset='true' name='again' type='ce_sound' AnimBased='true' tag='2'/>"
        "<TRIGGER NAME='loud' TYPE='ce_sound' TIME='0.7' Critical='on_interrupt' Next_EventTag='3'/>"
        "<CHAIN ACTION='smash' RESULT='first'/><chain result='back' action='guard'/>"
        "<chain action='move' result='away' extra='1'/><chain action='nowhere' result='x'/>"
        "<chain action='jump'/><Require cat='character' item='nobody'/>"
        "</FightMove>"
        "<FightMove name='third' Handler='ch_idle' aicombotype='start' aicomborange='far' priority='1'"
        " animenum='no_such_anim'>"
        "<trigger name='t1' type='ce_sound' tag='4'/><trigger tag='4' time='0.1'/>"
        "<chain action='Attack' result='first'/><chain action='attack_hold' result='third'/>"
        "</FightMove>"
        "</NodeList>";
    const std::vector<char> bytes = datatest::Compile(xml);
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("memo", bytes.data(), int32_t(bytes.size())));
    CStyleNameMemo memo;
    int blocks = 0;
    for (const XmlbNode* block = document.GetRootNode()->GetFirstChild(); block; block = block->GetNextSibling())
    {
        const int32_t plainSlot = TakeCombatNode(), memoSlot = TakeCombatNode();
        CCombatNode* plain = GetCombatNodeAt(plainSlot);
        CCombatNode* served = GetCombatNodeAt(memoSlot);
        ASSERT_TRUE(plain && served);
        plain->ParseNodeBlock(block, nullptr, nullptr);
        {
            // As a style's parse does, the events made read their keys through it too.
            const CStyleNameMemoScope scope(memo);
            served->ParseNodeBlock(block, nullptr, nullptr, &memo);
        }
        EXPECT_EQ(CStyleNameMemoScope::Current(), nullptr);
        SCOPED_TRACE(plain->GetName()->c_str());
        EXPECT_FALSE(plain->GetName()->empty());
        EXPECT_EQ(*served->GetName(), *plain->GetName());
        EXPECT_EQ(served->GetHandler(), plain->GetHandler());
        EXPECT_EQ(served->GetAnimId(), plain->GetAnimId());
        EXPECT_EQ(served->GetPriority(), plain->GetPriority());
        EXPECT_EQ(served->GetStartChainByte(), plain->GetStartChainByte());
        EXPECT_EQ(served->GetTurnRate(), plain->GetTurnRate());
        EXPECT_EQ(served->GetBlendWord(), plain->GetBlendWord());
        EXPECT_EQ(served->GetIcon(), plain->GetIcon());
        EXPECT_EQ(served->GetAIType(), plain->GetAIType());
        EXPECT_EQ(served->GetAICombo(), plain->GetAICombo());
        EXPECT_EQ(served->GetFlagsA(), plain->GetFlagsA());
        EXPECT_EQ(served->GetFlagsB(), plain->GetFlagsB());
        EXPECT_EQ(served->GetFlagsC(), plain->GetFlagsC());
        EXPECT_EQ(served->GetFlagsD(), plain->GetFlagsD());
        EXPECT_EQ(*served->GetFallback(), *plain->GetFallback());
        EXPECT_EQ(served->GetRequirementsIfAny().GetCount(), plain->GetRequirementsIfAny().GetCount());
        for (int32_t action = 0; action <= kChainActions; ++action)
            EXPECT_EQ(*served->GetChain(action), *plain->GetChain(action)) << action;
        ASSERT_EQ(served->GetEventCount(), plain->GetEventCount());
        EXPECT_GT(plain->GetEventCount(), 0);
        for (int32_t i = 0; i < plain->GetEventCount(); ++i)
        {
            EXPECT_EQ(served->GetEvent(i)->GetTypeKeyword(), plain->GetEvent(i)->GetTypeKeyword()) << i;
            EXPECT_EQ(served->GetEvent(i)->GetTag(), plain->GetEvent(i)->GetTag()) << i;
            EXPECT_EQ(served->GetEvent(i)->GetTimeMark(), plain->GetEvent(i)->GetTimeMark()) << i;
            EXPECT_EQ(served->GetEvent(i)->GetNextEventTag(), plain->GetEvent(i)->GetNextEventTag()) << i;
            EXPECT_EQ(served->GetEvent(i)->GetFlags(), plain->GetEvent(i)->GetFlags()) << i;
        }
        ReleaseCombatNode(plainSlot);
        ReleaseCombatNode(memoSlot);
        ++blocks;
    }
    EXPECT_EQ(blocks, 3);
}

// A name memo serves the handle interning gives, and once the name pool is emptied it
// interns the text again instead of serving the handle of the pool's old generation.
TEST(CombatNode, NameMemoInternsAgainAfterTheNamePoolIsEmptied)
{
    static const char text[] = "memo_pool_name";
    CStyleNameMemo memo;
    EXPECT_TRUE(memo.GetName(nullptr).empty());
    EXPECT_TRUE(memo.GetName("").empty());
    const handle_str<3> first = memo.GetName(text);
    EXPECT_EQ(first, handle_str<3>(text));
    EXPECT_EQ(memo.GetName(text), first);
    ClearStringPool(GetStringPool3());
    // Other names take slots first, so that the text may land in another.
    for (int i = 0; i < 200; ++i)
        handle_str<3>(("memo_filler" + std::to_string(i)).c_str());
    const handle_str<3> again = memo.GetName(text);
    EXPECT_NE(again, first) << "a handle of the pool's new generation";
    EXPECT_STREQ(again.c_str(), text);
    EXPECT_EQ(again, handle_str<3>(text));
    EXPECT_EQ(memo.GetName(text), again);
    // The registry's names live in that pool: they are interned again, as a zone's tear-down does.
    GetCombatStyles().InitStandardNodeNames();
}

// The node's event walk visits what GetFirstEvent and GetNextEvent visit, in order: the whole
// list, and only the events before one that has gone from the pool.
TEST(CombatNode, EventWalkStopsWhereTheLinkWalkStops)
{
    CTestNode node("<FightMove Name='walk'>" + ActionTrigger(1) + ActionTrigger(2) + ActionTrigger(3) +
                   ActionTrigger(4) + "</FightMove>");
    const auto linkWalk = [&] {
        std::vector<CCombatNodeEvent*> seen;
        int32_t link = 0;
        for (CCombatNodeEvent* event = node->GetFirstEvent(link); event; event = node->GetNextEvent(link, link))
            seen.push_back(event);
        return seen;
    };
    const auto eventWalk = [&] {
        std::vector<CCombatNodeEvent*> seen;
        ForEachNodeEvent(*node.Node(), [&](CCombatNodeEvent* event) { seen.push_back(event); });
        return seen;
    };
    ASSERT_EQ(node->GetEventCount(), 4);
    EXPECT_EQ(eventWalk(), linkWalk());
    EXPECT_EQ(eventWalk().size(), 4u);
    ASSERT_TRUE(FreeCombatEvent(GetCombatStyles().GetEventPool(), node->GetEventHandle(2)));
    EXPECT_EQ(eventWalk(), linkWalk());
    EXPECT_EQ(eventWalk().size(), 2u);
    ASSERT_TRUE(FreeCombatEvent(GetCombatStyles().GetEventPool(), node->GetEventHandle(0)));
    EXPECT_TRUE(eventWalk().empty());
    EXPECT_TRUE(linkWalk().empty());
}

namespace
{
std::string g_reported;
void CollectReport(const char* message) { g_reported += message; }
} // namespace

TEST(CombatNode, ATriggerOfAnUnknownTypeIsLeftOutAndSaid)
{
    g_reported.clear();
    core::SetErrorSink(CollectReport);
    CTestNode node("<FightMove Name='rite'>"
                   "<trigger name='glow' type='ce_other_event'/><trigger name='cry' type='ce_sound'/>"
                   "</FightMove>");
    core::SetErrorSink(nullptr);
    ASSERT_EQ(node->GetEventCount(), 1);
    EXPECT_NE(g_reported.find("move \"rite\": trigger \"glow\" has the unknown type \"ce_other_event\""),
              std::string::npos)
        << g_reported;
    // A known type says nothing.
    EXPECT_EQ(g_reported.find("cry"), std::string::npos);
}
