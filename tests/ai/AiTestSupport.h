// Test support for the AI: a fixture over the navigation fixture's world that makes actors
// from definitions and character records, and frees their brains with them.
#pragma once
#include <memory>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/FakeActorQueries.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "navigation/NavTestSupport.h"

// The players' slots as a test fills them.
class CTestPlayerSlots final : public IActorPlayerSlots
{
  public:
    uint32_t GetSlotCharacter(int32_t slot) override { return slot >= 0 && slot < 4 ? m_auHero[slot] : 0u; }
    uint32_t m_auHero[4] = {};
};

class AiFixture : public NavFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A definition of class "actor" for the character on the team, with extra key pairs.
    void Define(const char* def, const char* character, const char* team,
                std::initializer_list<std::pair<const char*, const char*>> keys = {});
    CActor* Spawn(const char* def, const char* instance, SVec3 origin = {0.0f, 0.0f, 0.0f});
    CActorAIDecision* BrainOf(CActor* actor)
    {
        return actor ? GetActorAIDecision(actor->GetBrain()) : nullptr;
    }
    // A live non-player record for the character, rated 20 (not hidden), to fill in.
    SCharacterRecord* Record(const char* name);
    // The test grid with an enemy "walker" and a hero "hero" defined on their records.
    void SetUpWalkerAndHero()
    {
        LoadGrid("grid");
        Record("walker_char");
        Record("hero_char");
        Define("walker", "walker_char", "enemy");
        Define("hero", "hero_char", "hero");
    }
};

// An enemy "walker_1" at (100, 100) whose brain thinks at game time 10, over the grid
// with the walker and the hero defined, the players' slots and the actor queries
// installed for the test to fill.
class WalkerBrainFixture : public AiFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // A player's hero in the slot at the point, at full health (100 of 100).
    CActor* PlayerHero(int32_t slot, SVec3 at);

    CTestPlayerSlots m_slots;
    CFakeBrainQueries m_queries;
    CActor* m_pActor = nullptr;
    CActorAIDecision* m_pBrain = nullptr;
    SActorControl m_control;
};
