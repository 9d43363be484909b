// Shared pieces of the effect tests: curves and play parameters made in the test, a game
// whose clock the test sets, and a fixture holding an effect manager over that game.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxTemplates.h"
#include "game/session/Game.h"
#include "xmlbc/XmlbCompiler.h"

inline SFxCurve FxCurve(float a, float b, float c)
{
    SFxCurve curve;
    curve.a = a;
    curve.b = b;
    curve.c = c;
    return curve;
}

// Play parameters with every optional value unset.
inline SFxPlayParams FxPlayParams(uint32_t id)
{
    SFxPlayParams p = {};
    p.m_uTemplateId = id;
    p.m_uFirstBone = uint32_t(-1);
    p.m_iSecondBone = -1;
    p.m_fLifeOverride = -1.0f;
    p.m_fTimeScale = 1.0f;
    p.m_fSizeScale = 1.0f;
    p.m_afColourOverride[0] = p.m_afColourOverride[1] = p.m_afColourOverride[2] = -1.0f;
    return p;
}

class CFxClockGame final : public IGame
{
  public:
    explicit CFxClockGame(float time) : m_fTime(time) {}
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return 0.1f; }
    bool IsMapLoading() override { return false; }
    float m_fTime;
};

// An effect manager published with a game whose clock starts at the given time; templates
// load under group 12, which the tear-down unloads.
class CFxManagerFixture : public ::testing::Test
{
  protected:
    explicit CFxManagerFixture(float startTime) : m_game(startTime) {}
    void SetUp() override
    {
        PublishGame(&m_game);
        m_fx = std::make_unique<CFxManager>();
        m_fx->Init(nullptr, 0, {0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        m_fx->UnloadEffectGroup(12);
        m_fx->StopAllEffects(-1);
        m_fx.reset();
        GetFxTemplateManager().Clear();
        PublishGame(nullptr);
    }
    // The template compiled from the text, or 0 when the manager refuses it.
    uint32_t LoadTemplate(const char* name, const std::string& xml, uint32_t group = 12)
    {
        std::vector<char> bytes;
        std::string error;
        EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        XmlbDocument document;
        EXPECT_TRUE(document.LoadFromMemory(name, bytes.data(), int32_t(bytes.size())));
        return GetFxTemplateManager().LoadDocument(name, group, document);
    }

    CFxClockGame m_game;
    std::unique_ptr<CFxManager> m_fx;
};
