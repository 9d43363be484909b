// Test support for the AI: a fixture over the navigation fixture's world that makes actors
// from definitions and character records, and frees their brains with them.
#pragma once
#include <memory>

#include "actors/Actor.h"
#include "ai/Ai.h"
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
