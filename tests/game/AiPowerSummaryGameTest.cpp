// The brain's power summary in the running game: the AI-driven demo hero's current node
// chains its power slots to the moves its record names, and the brain reads each move's
// AI keys ("aitype", "aicanuse", "aireusetime") from the demo's power style. The guard's
// decision offers no powers; the first attack chains all four.
#include <string>

#include "game/LoneHeroGame.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"

TEST_F(LoneHeroGame, AnAiDrivenHeroReadsItsPowersFromTheMovesItsNodeChainsTo)
{
    ASSERT_NO_FATAL_FAILURE(StartByTheBrute());
    CActor* hero = m_pHero;
    hero->SetAiControlled(true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    CActorAIDecision* brain = GetActorAIDecision(hero->GetBrain());
    SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(brain && record);
    ASSERT_NE(hero->GetCurrentNode(), nullptr);
    // From the guard's decision nothing chains to a power.
    ASSERT_NE(hero->FindNode("use_decide"), nullptr);
    hero->SetCurrentNode(hero->FindNode("use_decide"));
    record->SetPowerName(0, "ember_wave");
    brain->RefreshPowerInfo();
    EXPECT_EQ(brain->mPowerFlags[0], 0u);
    record->SetPowerName(0, "power_lunge");
    CCombatNode* attack = hero->FindNode("attack1");
    ASSERT_NE(attack, nullptr);
    hero->SetCurrentNode(attack);

    // The demo record's slot 3 special is a move of the style the AI may use, of no AI
    // kind: it counts, with no capability.
    brain->RefreshPowerInfo();
    EXPECT_EQ(brain->mPowerFlags[3], 0u);
    EXPECT_FALSE(brain->mFlagsH & (1u << 6)) << "the special counts";
    // The first power has no move of its own: with the second slot's lift and the slot 3
    // special emptied no slot counts.
    const std::string second = record->GetPowerName(1);
    record->SetPowerName(1, "");
    record->SetPowerName(3, "");
    brain->RefreshPowerInfo();
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(brain->mPowerFlags[slot], 0u) << slot;
    EXPECT_TRUE(brain->mFlagsH & (1u << 6)) << "no power counts";
    record->SetPowerName(1, second.c_str());
    record->SetPowerName(3, "ashblade_vorkan");

    // "ember_wave": an area power the AI may use, six seconds apart.
    record->SetPowerName(0, "ember_wave");
    brain->RefreshPowerInfo();
    EXPECT_EQ(brain->mPowerKind[0], 6u);
    EXPECT_EQ(brain->mPowerFlags[0], AIPowerKindMasks[6]);
    EXPECT_FLOAT_EQ(brain->mPowerCooldown[0], 6.0f);
    EXPECT_FLOAT_EQ(brain->mPowerReadyTime[0], 0.0f);
    EXPECT_FALSE(brain->mFlagsH & (1u << 6));
    EXPECT_TRUE(IsAssignablePowerNode(DescribePowerNode(hero->FindNode("ember_wave"), record)));

    // "ember_guard" inherits the wave and buffs its user with a negative reuse time: the
    // slot starts cooling down, and a self buff is never handed to a hero.
    record->SetPowerName(0, "ember_guard");
    brain->RefreshPowerInfo();
    EXPECT_EQ(brain->mPowerKind[0], 13u);
    EXPECT_FLOAT_EQ(brain->mPowerCooldown[0], 4.0f);
    EXPECT_FLOAT_EQ(brain->mPowerReadyTime[0], GetGameObject().GetGameTime() + 4.0f);
    EXPECT_FALSE(IsAssignablePowerNode(DescribePowerNode(hero->FindNode("ember_guard"), record)));
    // "ember_lance" is no power for the AI.
    record->SetPowerName(0, "ember_lance");
    brain->RefreshPowerInfo();
    EXPECT_EQ(brain->mPowerFlags[0], 0u);
    EXPECT_FALSE(IsAssignablePowerNode(DescribePowerNode(hero->FindNode("ember_lance"), record)));
}
