// The demo hero's special meter in the headless game: applying the record allows the
// meter only while power slot 3 names a move of the hero's style that accepts the hero,
// and the hero's damaging hits on a foe then fill it.
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "combat/nodes/CombatNode.h"
#include "app/engine/InputContext.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class SpecialMeterGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pRecord = m_pHero->GetStatRecord();
        ASSERT_NE(m_pRecord, nullptr);
        // The game applies the hero's record once it runs.
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    CActor* m_pHero = nullptr;
    SCharacterRecord* m_pRecord = nullptr;
};
} // namespace

TEST_F(SpecialMeterGame, SlotThreeAllowsTheMeterOnlyForAMoveOfTheStyleThatAcceptsTheHero)
{
    // The demo gives tavi the team special as its slot 3 power, and the created hero has
    // its meter allowed.
    EXPECT_STREQ(m_pRecord->GetPowerName(3), "ashblade_vorkan");
    EXPECT_TRUE(m_pHero->TestState(CActor::kSSpecialAllowed));

    // Without the learned special the slot keeps whatever text it is given.
    const uint16_t special = GetTalentSystem().FindTalentByName("ashblade_vorkan");
    ASSERT_NE(special, 65535);
    ASSERT_TRUE(m_pRecord->m_attributes.SetTalentBase(special, 0));
    struct Case
    {
        const char* text;
        bool allowed;
    };
    // A move whose requirement refuses the hero and that names no fallback, on the hero's
    // override layer.
    const std::string xml = "<FightingStyle><FightMove Name=\"t_refused_special\">"
                            "<require cat=\"character\" item=\"nobody_yet\"/></FightMove></FightingStyle>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("t_refused", bytes.data(), int32_t(bytes.size())));
    CFightStyle* layer = GetCombatStyles().FindStyle("data/fightstyles/grubling");
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(ParseFightStyleDocument(layer, document));
    ASSERT_NE(layer->FindNode(handle_str<3>("t_refused_special")), nullptr);
    ASSERT_TRUE(m_pHero->SetOverrideStyle(layer, true));
    const Case cases[] = {
        {"t_refused_special", false}, // refused, with nothing to fall back to
        {"ashblade_vorkan", true},    // a move of the style with no requirement
        {"ashblade_finisher", true},  // refused, it falls back to a move that accepts
        {"no_such_move", false},      // no move of that name
        {"", false},                  // an empty slot
    };
    for (const Case& c : cases)
    {
        m_pHero->SetState(CActor::kSSpecialAllowed, !c.allowed);
        m_pRecord->SetPowerName(3, c.text);
        m_pRecord->ApplyToActor(m_pHero, nullptr);
        EXPECT_STREQ(m_pRecord->GetPowerName(3), c.text);
        EXPECT_EQ(m_pHero->TestState(CActor::kSSpecialAllowed), c.allowed) << '"' << c.text << '"';
    }

    // Learned again, the special goes back into the slot it was cleared from.
    ASSERT_TRUE(m_pRecord->m_attributes.SetTalentBase(special, 1));
    m_pRecord->ApplyToActor(m_pHero, nullptr);
    EXPECT_STREQ(m_pRecord->GetPowerName(3), "ashblade_vorkan");
    EXPECT_TRUE(m_pHero->TestState(CActor::kSSpecialAllowed));
}

TEST_F(SpecialMeterGame, TheHerosHitsOnAFoeFillTheMeterUntilItIsReady)
{
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    grunt->SetMaxHealth(1.0e6f);
    grunt->SetHealth(1.0e6f);
    SetFirstMomentumTipShown(false);
    ASSERT_FLOAT_EQ(m_pHero->GetSpecialMeter(), 0.0f);

    auto Hit = [&]()
    {
        SAttackInfo hit;
        hit.hAttacker = m_pHero->GetHandle();
        hit.fDamage = 5.0f;
        hit.iAttackType = 1;
        hit.iAttackId = GetCombatSystem().NextAttackId();
        return GetCombatSystem().HitVictim(m_pHero, grunt, hit, false);
    };
    ASSERT_TRUE(Hit());
    const float first = m_pHero->GetSpecialMeter();
    EXPECT_GT(first, 0.0f) << "a damaging hit adds momentum";
    int32_t hits = 1;
    while (m_pHero->GetSpecialMeter() < 1.0f && hits < 2000)
    {
        ASSERT_TRUE(Hit());
        ++hits;
        if (hits % 50 == 0)
        {
            ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
        }
    }
    EXPECT_FLOAT_EQ(m_pHero->GetSpecialMeter(), 1.0f);
    EXPECT_GT(hits, 2) << "one hit is a small part of the meter";
    EXPECT_TRUE(m_pHero->IsSpecialMeterReady());
    EXPECT_TRUE(m_pHero->IsFirstMomentumPending());
    EXPECT_FLOAT_EQ(grunt->GetSpecialMeter(), 0.0f) << "the foe gains nothing";
    SetFirstMomentumTipShown(false);
}

// With the meter full, POWER and JUMP (the fourth slot's button) play the team special: the world slows while it
// runs, the meter is spent, and once the move is over the hero stands again.
TEST_F(SpecialMeterGame, AFullMeterPlaysTheTeamSpecialWhichSpendsItAndEnds)
{
    constexpr int32_t kSignalJump = 4, kSignalPower = 11;
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    GetGameObject().ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    m_pHero->SetSpecialMeter(1.0f);
    ASSERT_TRUE(m_pHero->IsSpecialMeterReady());
    // As a player presses them: POWER held, JUMP pressed and let go, POWER let go.
    const struct
    {
        int32_t m_iSignal;
        float m_fValue;
        int32_t m_iFrames;
    } presses[] = {{kSignalPower, 1.0f, 6}, {kSignalJump, 1.0f, 4}, {kSignalJump, 0.0f, 10}, {kSignalPower, 0.0f, 1}};
    for (const auto& p : presses)
    {
        pad->setSignal(p.m_iSignal, p.m_fValue);
        for (int32_t i = 0; i < p.m_iFrames; ++i)
            ASSERT_TRUE(Frame());
    }
    auto node = [&] { return std::string(m_pHero->GetCurrentNode() ? m_pHero->GetCurrentNode()->GetName()->c_str() : ""); };
    bool special = false, slowed = false;
    const float end = GameSeconds() + 6.0f;
    while (GameSeconds() < end && !(special && node() == "idle"))
    {
        ASSERT_TRUE(Frame());
        special = special || node() == "ashblade_vorkan";
        slowed = slowed || GetGameObject().IsVorkanActive();
    }
    EXPECT_TRUE(special);
    EXPECT_TRUE(slowed) << "the team special's slow world";
    EXPECT_FLOAT_EQ(m_pHero->GetSpecialMeter(), 0.0f) << "the meter is spent";
    EXPECT_EQ(node(), "idle") << "the move ends";
    const float idleAt = GameSeconds();
    while (GameSeconds() < idleAt + 1.0f && GetGameObject().IsVorkanActive())
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetGameObject().IsVorkanActive()) << "and the world's pace comes back";
}
