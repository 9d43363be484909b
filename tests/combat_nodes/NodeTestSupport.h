// Helpers of the node tests: a node parsed from a block of XML text, and style files
// written to the scratch data folder and loaded through the registry.
#pragma once
#include <gtest/gtest.h>
#include <string>

#include "DataTest.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/data/XmlbDocument.h"

// A document compiled from XML text, released with the object.
class CTestDocument
{
  public:
    explicit CTestDocument(const std::string& xml)
    {
        const std::vector<char> bytes = datatest::Compile(xml);
        EXPECT_TRUE(m_document.LoadFromMemory("test", bytes.data(), int32_t(bytes.size())));
    }
    const XmlbNode* Root() const { return m_document.GetRootNode(); }

  private:
    XmlbDocument m_document;
};

// A node of the pool parsed from one "FightMove" block; released with the object.
class CTestNode
{
  public:
    explicit CTestNode(const std::string& block) : m_slot(TakeCombatNode())
    {
        CTestDocument document(block);
        if (Node()) Node()->ParseNodeBlock(document.Root(), nullptr, nullptr);
    }
    ~CTestNode() { ReleaseCombatNode(m_slot); }
    CCombatNode* Node() const { return GetCombatNodeAt(m_slot); }
    CCombatNode* operator->() const { return Node(); }

  private:
    int32_t m_slot;
};

// A "ce_action" trigger of its own name whose energy cost names it, with more keys: the
// energy an actor lost tells which events fired.
inline std::string ActionTrigger(int cost, const std::string& keys = "")
{
    static int s_iNext = 0;
    return "<trigger name='action" + std::to_string(++s_iNext) + "' type='ce_action' powerusage='" +
           std::to_string(cost) + "' " + keys + "/>";
}

// Every test of a style starts and ends with an empty registry.
class StyleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        datatest::ChooseLanguages("", "en_GB.UTF-8");
        GetCombatStyles().Init();
    }
    void TearDown() override { GetCombatStyles().UnloadAllStyles(); }

    // Writes "<path>.xmlb" and loads it as a style of the pool.
    static CFightStyle* Load(const std::string& path, const std::string& xml, uint32_t pool = 12,
                             uint32_t flags = 0)
    {
        datatest::WriteCompiled(path + ".xmlb", xml);
        return GetCombatStyles().LoadStyle(pool, path.c_str(), flags);
    }
    static CCombatNode* Find(CFightStyle* style, const char* name)
    {
        return style ? style->FindNode(handle_str<3>(name)) : nullptr;
    }
};
