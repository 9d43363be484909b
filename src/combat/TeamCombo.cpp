// Team combo hits: a power hit of one hero on a victim shortly after another hero's hit.
// One combo per second of game time in the whole game (the cooldown end is the game's
// auxiliary time); the combo raises the hit's damage and is shown, voiced and counted.
#include <cmath>

#include "Engine/Sound/GameSound.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatSystem.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr float kCooldown = 1.0f;

bool HasText(const char* text)
{
    return text != nullptr;
}

// The victim takes a bonus unless it ignores damage or is invulnerable in any way.
bool TakesBonus(CActor* victim)
{
    if (!victim || victim->IgnoresDamage() || victim->IsInvulnerable()) return false;
    const StatCache* stats = victim->GetStatCache();
    return !(stats && stats->IsInvulnerable());
}

// The player slot the statistics count the hero under, -1 for none.
int32_t StatsPlayer(CActor* hero)
{
    if (!IsPlayerSlotActor(hero) || hero->IsAiControlled()) return -1;
    return hero->GetPlayerIndex();
}
} // namespace

float TeamComboBonus(float damage, int32_t level)
{
    const float floor = float(0.7 * double(level) + 10.0);
    const float base = damage > floor ? damage : floor;
    // Rounded up; toward zero for a negative base.
    const float tenth = base * 0.1f;
    return tenth >= 0.0f ? std::ceil(tenth) : std::trunc(tenth);
}

void CCombatSystem::TeamCombo(SAttackInfo* attack, uint32_t firstHero, uint32_t secondHero, uint32_t victim,
                              int32_t kind, const char* text)
{
    CGame& game = GetGameObject();
    const float now = game.GetGameTime();
    if (now < game.GetAuxTime()) return;
    // The cooldown restarts even when the combo is refused below.
    game.SetAuxTime(now + kCooldown);
    if (kind != 0 && kind != 1) return;

    CActor* first = GetActor(firstHero);
    CActor* second = GetActor(secondHero);
    CActor* struck = GetActor(victim);
    if (!first || !second) return;

    if (!text)
    {
        if (!attack) return;
        if (attack->bFromPower) second->UpdateCharacterNodeSet(handle_str<3>::FromValue(attack->hNodeName));
        CCombatNode* starter = first->FindNode(first->GetComboNodeName());
        CCombatNode* finisher = second->FindNode(second->GetComboNodeName());
        if (!starter || (!HasText(starter->GetComboTextStarter()) && kind != 1)) return;
        if (!finisher || !HasText(finisher->GetComboTextFinisher())) return;
        if (kind == 1)
        {
            // A special finisher (either of its two marks set) keeps its own text.
            const bool specialFinisher = finisher->TestMarks(false);
            text = !specialFinisher && HasText(finisher->GetComboTextStarter())
                       ? starter->GetComboTextFinisher()
                       : finisher->GetComboTextFinisher();
        }
    }

    float bonus = 0.0f;
    if (attack)
    {
        if (TakesBonus(GetActor(attack->hVictim)))
        {
            bonus = TeamComboBonus(attack->fDamage, second->GetStatLevel());
            attack->fDamage += bonus;
        }
        GetDefaultCombatSystem().GetCombatLog().OnDamage(attack->fDamage);
    }

    if (struck) struck->AddTeamComboCount(kind == 0 ? 1 : 3);
    GetHud().ShowTeamCombo(firstHero, secondHero, uint32_t(kind), int32_t(bonus), text);
    GetGameSound().PlayCue(kind, RandomFloatRange(0.0f, 100.0f, false) - 50.0f);

    SCharacterRecord* recordP = first->GetStatRecord();
    SCharacterRecord* recordK = second->GetStatRecord();
    if (first->GetTeam() == kFlagTeamHero && second->GetTeam() == kFlagTeamHero && recordP && recordK)
        GetStatSystem().CountTeamCombo(recordP->m_uTableIndex, StatsPlayer(first), recordK->m_uTableIndex,
                                       StatsPlayer(second));

    if (GetSimulator().IsCourseActive()) GetSimulator().OnTeamCombo(kind);
}
