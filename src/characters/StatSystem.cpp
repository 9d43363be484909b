// The statistic counters: forwarding to the course or zone statistics, the profile
// counters with their achievements, and skin unlocks by defeats.
#include "characters/StatSystem.h"

#include "actors/Actor.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/session/NetPlayManager.h"
#include "online/ProfileInfo.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// A count and the achievement awarded once that count is reached.
struct SThreshold
{
    int32_t iCount;
    const char* pszName;
};

// CountProfile takes a reference to exactly three rows, so adding a fourth award means changing
// its parameter type as well.
constexpr SThreshold kDefeatAwards[] = {
    {10, "defeat_enemies10"}, {100, "defeat_enemies100"}, {4000, "defeat_enemies4000"}};
constexpr SThreshold kSuperDropAwards[] = {
    {5, "superdrop_enemies5"}, {50, "superdrop_enemies50"}, {500, "superdrop_enemies500"}};
constexpr SThreshold kFinishingAwards[] = {
    {5, "finishing_moves5"}, {50, "finishing_moves50"}, {200, "finishing_moves200"}};
// Defeats needed for outfit 1 and outfit 2. UnlockSkins reads this table with a fixed count of 2.
constexpr int32_t kSkinThresholds[] = {30, 175};
constexpr uint32_t kMessageColour = 7;
constexpr int32_t kMessageSound = 8;
constexpr int32_t kOnlineGameRunning = 2;

// Player numbers 0 to 3 are valid. Callers drop a report with another number, such as -1, before
// touching a counter.
bool IsPlayer(int32_t player)
{
    return player >= 0 && player < 4;
}

// The course's statistics while a course runs, else null.
ISimulatorStats* Course()
{
    return GetSimulator().GetCourseStats();
}

// Damage and defeat reports come here only when no course runs; the other zone reports come here
// regardless.
IZoneStats* Zone()
{
    return &GetMap().GetZoneStats();
}

bool IsPlayerActor(const CActor* actor)
{
    return actor && !actor->IsAiControlled();
}

// An actor without a character record gives -1.
int32_t CharacterOf(CActor* actor)
{
    const SCharacterRecord* record = GetCharacterRecordOf(actor);
    return record ? int32_t(record->m_uTableIndex) : -1;
}

// Counts one more in a profile float of the player's controller and awards every
// achievement whose threshold the count has reached. The count stops at 32767: counting
// on in 16 bits would wrap it to -32768 and the awards would never come again.
void CountProfile(int32_t player, int32_t index, const SThreshold (&awards)[3])
{
    IController* controller = GetInput().GetController(player);
    if (!controller) return;
    // The profile and the achievements go by the controller's own index, not by the player number.
    const int32_t slot = controller->GetIndex();
    CProfileInfo& profiles = GetProfileInfo();
    int32_t count = int32_t(profiles.GetPlayerFloat(slot, index));
    if (count < CStatSystem::kCounterLimit) ++count;
    profiles.SetPlayerFloat(slot, index, float(count));
    // Each threshold already reached is awarded again on later counts: at 100 defeats both the 10
    // and the 100 award are sent.
    for (const SThreshold& award : awards)
        if (count >= award.iCount) GetAchievements().Award(slot, award.pszName);
}
} // namespace

// A running course takes the report and the zone then gets nothing. Damage taken, enemy defeats
// and hero defeats choose in the same way.
void CStatSystem::ReportDamageDealt(int32_t character, int32_t player, float amount)
{
    if (!IsPlayer(player)) return;
    if (ISimulatorStats* course = Course())
        course->AddDamageDealt(uint16_t(character), uint32_t(player), amount);
    else if (IZoneStats* zone = Zone())
        zone->AddDamageDealt(character, player, amount);
}

void CStatSystem::ReportDamageTaken(int32_t character, int32_t player, float amount)
{
    if (!IsPlayer(player)) return;
    if (ISimulatorStats* course = Course())
        course->AddDamageTaken(uint16_t(character), uint32_t(player), amount);
    else if (IZoneStats* zone = Zone())
        zone->AddDamageTaken(character, player, amount);
}

// One defeat can count in three places: the course or zone, the character's skin counter and the
// player's profile. The last two need an actor that is not AI controlled; the first does not. Only
// the zone is told the kind.
void CStatSystem::OnEnemyDefeated(CActor* actor, int32_t player, int32_t kind)
{
    if (!IsPlayer(player)) return;
    const int32_t character = CharacterOf(actor);
    if (ISimulatorStats* course = Course())
        course->AddEnemyDefeated(uint16_t(character), uint32_t(player));
    else if (IZoneStats* zone = Zone())
        zone->AddDefeat(character, player, kind);
    UnlockSkins(actor, player);
    if (!IsPlayerActor(actor)) return;
    // Kind 3 raises the super-drop counter in place of the ordinary one, so a single defeat does
    // not raise both.
    if (kind == 3)
        CountProfile(player, kProfileSuperDrops, kSuperDropAwards);
    else
        CountProfile(player, kProfileDefeats, kDefeatAwards);
}

void CStatSystem::UnlockSkins(CActor* actor, int32_t player)
{
    CNetPlayManager& session = GetNetPlayManager();
    // In an online game only the local player's defeats count; otherwise those of other players
    // would advance the unlocks kept in the options here.
    if (session.HasState(kOnlineGameRunning) && player != session.GetLocalPlayerId()) return;
    if (!IsPlayerActor(actor)) return;
    SCharacterRecord* record = GetCharacterRecordOf(actor);
    if (!record) return;
    auto& roster = GetCharacters();
    const int16_t index = int16_t(record->m_uTableIndex);
    // The hero list holds table indices, so the record's index is searched for. A character
    // outside the list gets neither a count nor an unlock.
    bool inHeroList = false;
    for (int32_t i = 0; i < roster.GetHeroCount() && !inHeroList; ++i)
        inHeroList = roster.GetHero(i) == index;
    if (!inHeroList) return;

    COptions& options = GetOptions();
    const int32_t count = options.GetCharacterCounter(index) + 1;
    options.SetCharacterCounter(index, count);
    // Both outfits are checked on each defeat, with "reached" and not "equal" as the test. Count
    // 30 unlocks outfit 1 and 175 unlocks outfit 2; a counter already at 40 with outfit 1 still
    // locked unlocks it on the next defeat.
    for (int32_t i = 0; i < 2; ++i)
    {
        const int32_t skin = i + 1;
        if (count < kSkinThresholds[i] || options.IsOutfitUnlocked(index, skin)) continue;
        // Stored before the test below, so the unlock is kept even when no message is shown.
        options.SetOutfitUnlocked(index, skin, true);
        // With every skin unlocked by the options there is nothing new to tell.
        if (options.AreAllSkinsUnlocked()) continue;
        char skinName[64] = {};
        // The name is asked for with skin + 1, so outfits 1 and 2 are passed as 2 and 3.
        record->FormatSkinDisplayName(skinName, int32_t(sizeof(skinName)), skin + 1, false);
        // The text comes from data: it is a format only with its two "%s" placeholders.
        char text[256];
        FormatDataText(text, GetStrings().Get(kSkinUnlockedText), "ss", skinName,
                       record->m_displayName.c_str());
        GetHud().AddMessage(text, 3.0f, GetMenuMgr().GetColor(kMessageColour, 1.0f, 1.0f), 0);
        GetMenuMgr().PlayUISound(kMessageSound);
    }
}

void CStatSystem::ReportHeroDefeated(int32_t character, int32_t player)
{
    if (!IsPlayer(player)) return;
    if (ISimulatorStats* course = Course())
        course->AddEnemyTeamEvent(uint16_t(character), uint32_t(player));
    else if (IZoneStats* zone = Zone())
        zone->AddHeroHit(character, player);
}

// Neither player number is checked here, and a running course is not told.
void CStatSystem::ReportHeroPair(int32_t characterA, int32_t playerA, int32_t characterB, int32_t playerB)
{
    if (IZoneStats* zone = Zone()) zone->AddTeamCombo(characterA, playerA, characterB, playerB);
}

// Secrets, items, orbs and destroyed objects go to the zone even while a course runs.
void CStatSystem::ReportSecretFound(int32_t character, int32_t player)
{
    if (!IsPlayer(player)) return;
    if (IZoneStats* zone = Zone()) zone->AddSecret(character, player);
}

void CStatSystem::ReportItemCollected(int32_t character, int32_t player)
{
    if (!IsPlayer(player)) return;
    if (IZoneStats* zone = Zone()) zone->AddItemPickup(character, player);
}

void CStatSystem::ReportOrbCollected(int32_t character, int32_t player)
{
    if (!IsPlayer(player)) return;
    if (IZoneStats* zone = Zone()) zone->AddOrbPickup(character, player);
}

void CStatSystem::ReportObjectDestroyed(int32_t character, int32_t player, uint32_t entity)
{
    // An entity that is found as an actor is not counted as an object.
    if (!IsPlayer(player) || GetActor(entity)) return;
    if (IZoneStats* zone = Zone()) zone->AddObjectDestroyed(character, player);
}

// The zone counts the move for AI-controlled actors too, while the profile counter does not.
void CStatSystem::OnFinishingMove(CActor* actor, int32_t player)
{
    if (!IsPlayer(player)) return;
    if (IZoneStats* zone = Zone()) zone->AddFinishingMove(CharacterOf(actor), player);
    if (IsPlayerActor(actor)) CountProfile(player, kProfileFinishingMoves, kFinishingAwards);
}

// Created on the first call and shared by later callers.
CStatSystem& GetStatSystem()
{
    static CStatSystem s_statSystem;
    return s_statSystem;
}
