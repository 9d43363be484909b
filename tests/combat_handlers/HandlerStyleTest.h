// What the handler families' tests on demo heroes share: a small test style parsed into
// the demo's grubling style (which the heroes take as their override layer), heroes of the
// demo playing it with their own think stopped, and an effect manager that counts the
// slide dust.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTest.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/ActorTestSupport.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/XmlbDocument.h"
#include "fx/FxManager.h"

class HandlerStyleTest : public ActorTest
{
  protected:
    // Parses the style text into the grubling style; false on a failure.
    bool LoadStyle(const char* name, const char* xml)
    {
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        if (!m_pStyle) return false;
        const std::vector<char> bytes = datatest::Compile(xml);
        XmlbDocument document;
        return document.LoadFromMemory(name, bytes.data(), int32_t(bytes.size())) &&
               ParseFightStyleDocument(m_pStyle, document);
    }
    // A player's hero of the character at the point, facing +x, on the test style.
    CActor* StyledHero(const char* character, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", character}});
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetPlayerIndex(0);
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        return actor;
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    void Play(CActor* actor, const char* name)
    {
        actor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(actor->GetCurrentNode(), Node(name)) << name;
    }
    static std::string Name(const CCombatNode* node) { return node ? node->GetName()->c_str() : ""; }

    CFightStyle* m_pStyle = nullptr;
};

// Knows the slide dust ("base/hit/hit_skid") and counts the effects of it started.
class CSlideDustFx final : public IFxManager
{
  public:
    static constexpr uint32_t kDust = 88;
    void PlayEffect(const SFxPlayParams& request) override
    {
        if (request.m_uTemplateId == kDust) ++m_iDust;
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return std::string(name) == "base/hit/hit_skid" ? kDust : 0;
    }
    int32_t m_iDust = 0;
};

// Knows the power error sound (id 41) and records the interface sounds played.
class CRecordingSound final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return std::string(name) == kPowerErrorSound ? 41 : -1;
    }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool PlaySfx2D(int32_t id) override
    {
        m_played.push_back(id);
        return false;
    }
    std::vector<int32_t> m_played;
};
