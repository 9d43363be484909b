// The game object's player slots and heroes: characters of the slots, controller
// assignment, creating hero actors, placing them at the zone's player starts.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "entities/kinds/PlayerStart.h"
#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentValues.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "Engine/Sound/SoundSystem.h"
#include "ui/hud/Hud.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetManager.h"
#include "simulator/Simulator.h"

namespace
{
constexpr int32_t kCategoryPermanent = 3;
constexpr int32_t kCategoryFirstSlot = 8;
constexpr int32_t kCategoryZone = 12;
constexpr uint32_t kZonePool = 12;

bool IsSlot(int32_t player)
{
    return player >= 0 && player < CGame::kPlayers;
}

// The lower-cased text of a name, interned in pool 0.
handle_str<0> LowerName(const char* text)
{
    char lower[257];
    strcpy_Safe(lower, text ? text : "", int32_t(sizeof(lower)));
    StrLower(lower);
    return handle_str<0>(lower);
}

bool IsHeroSide(const CActor& actor)
{
    const int32_t team = actor.GetTeam();
    if (actor.GetStateByte() & kStateTeamSwitched) return team < 30 && team != 29;
    return team == 29;
}
} // namespace

int32_t CGame::GetHeroes(uint32_t (&out)[kPlayers], int32_t player) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_iHeroCount; ++i)
    {
        const CActor* actor = GetActor(m_auHeroes[i]);
        if (actor && (player == -1 || actor->GetPlayerIndex() == player)) out[n++] = m_auHeroes[i];
    }
    return n;
}

void CGame::ChangeActivatingHero(int32_t player, handle_str<0> character)
{
    if (!IsSlot(player)) return;
    const handle_str<0> lower = LowerName(character.c_str());
    if (strcasecmp(lower.c_str(), m_ahPlayerChars[player].c_str()) == 0) return;
    // The old character's record puts its passive powerups back on its actors and gives
    // up its computed talent values.
    if (!m_ahPlayerChars[player].empty())
        if (SCharacterRecord* record = GetCharacters().GetRecordByName(m_ahPlayerChars[player].c_str(), -1))
        {
            record->RefreshPassivePowerups(nullptr, true);
            GetTalentValues().ClearCharacter(record);
        }
    m_ahPlayerChars[player] = lower;
}

int32_t CGame::FindPlayerByName(const char* name) const
{
    for (int32_t i = 0; i < kPlayers; ++i)
        if (name && !m_ahPlayerChars[i].empty() && strcasecmp(m_ahPlayerChars[i].c_str(), name) == 0)
            return i;
    return -1;
}

int32_t CGame::ClassifyName(const char* name) const
{
    if (name && strcasecmp(name, "team_character") == 0) return kCategoryPermanent;
    const int32_t slot = FindPlayerByName(name);
    return slot >= 0 ? kCategoryFirstSlot + slot : kCategoryZone;
}

void CGame::ResetPlayerSlots()
{
    m_bKeepControllers = 0;
    for (int32_t& player : m_aiSlotPlayers)
        player = -1;
}

void CGame::SetPlayerSlotActive(bool keep)
{
    m_bKeepControllers = keep ? 1 : 0;
    uint32_t heroes[kPlayers];
    const int32_t count = GetHeroes(heroes, -1);
    const bool fewPlayers = GetMultiplayer().GetActivePlayerCount() < kPlayers;
    for (int32_t k = 0; k < kPlayers; ++k)
    {
        m_aiSlotPlayers[k] = -1;
        const CActor* hero = k < count ? GetActor(heroes[k]) : nullptr;
        const int32_t p = hero ? hero->GetPlayerIndex() : -1;
        if (p < 0 || GetPlayerActor(p) != hero->GetHandle()) continue;
        if (keep && fewPlayers && hero->IsDead()) continue;
        m_aiSlotPlayers[k] = p;
    }
}

void CGame::BuildTeam()
{
    for (int32_t i = 0; i < kPlayers - 1; ++i)
    {
        for (int32_t repeat = 0; repeat < kPlayers - 1 - i && m_ahPlayerChars[i].empty(); ++repeat)
        {
            for (int32_t j = i + 1; j < kPlayers; ++j)
            {
                ChangeActivatingHero(j - 1, m_ahPlayerChars[j]);
                ChangeActivatingHero(j, handle_str<0>());
                const int32_t swap = m_aiSlotPlayers[j - 1];
                m_aiSlotPlayers[j - 1] = m_aiSlotPlayers[j];
                m_aiSlotPlayers[j] = swap;
            }
        }
    }
    for (int32_t i = 0; i < kPlayers; ++i)
    {
        if (!m_ahPlayerChars[i].empty() || m_aiSlotPlayers[i] == -1) continue;
        for (int32_t j = 0; j < kPlayers; ++j)
        {
            if (m_ahPlayerChars[j].empty() || m_aiSlotPlayers[j] != -1) continue;
            m_aiSlotPlayers[j] = m_aiSlotPlayers[i];
            m_aiSlotPlayers[i] = -1;
            break;
        }
    }
}

void CGame::SpawnHeroes(bool keep, bool rejoin)
{
    CMultiplayer& multiplayer = GetMultiplayer();
    // The network core's online flag 1 keeps a rejoin and empty slots.
    const bool netCoreReady = GetNetManager().GetFlag() == 1;
    // The record of each slot's character, and whether it lives (not stored dead).
    const SCharacterRecord* records[kPlayers] = {};
    bool living[kPlayers] = {};
    bool useInput = keep;
    for (int32_t i = 0; i < kPlayers; ++i)
    {
        if (!m_ahPlayerChars[i].empty())
            records[i] = GetCharacters().GetRecordByName(m_ahPlayerChars[i].c_str(), -1);
        const IStatsData* stats = records[i] ? records[i]->m_pStats : nullptr;
        living[i] = records[i] && !(stats && stats->IsStoredDead());
        if (stats && stats->HasStoredState()) useInput = false;
    }
    // A rejoin stands only when a slot without a living record has an active player and
    // a slot with one has none.
    bool survivingRejoin = rejoin;
    if (rejoin)
    {
        bool deadSlotPlayed = false, livingSlotUnplayed = false;
        for (int32_t i = 0; i < kPlayers; ++i)
        {
            const bool played = m_aiSlotPlayers[i] >= 0 && multiplayer.IsControllerActive(m_aiSlotPlayers[i]);
            if (!living[i] && played) deadSlotPlayed = true;
            if (living[i] && !played) livingSlotUnplayed = true;
        }
        if (deadSlotPlayed && livingSlotUnplayed) survivingRejoin = netCoreReady;
    }
    // A running course uses the input.
    if (GetSimulator().IsCourseActive()) useInput = true;
    for (int32_t i = 0; i < kPlayers; ++i)
    {
        m_auPlayerHuman[i] = 0;
        m_aiPlayerControllers[i] = -1;
        if (rejoin && !survivingRejoin && !living[i] && !netCoreReady) continue;
        if (m_bKeepControllers || survivingRejoin)
        {
            if (m_aiSlotPlayers[i] >= 0 && multiplayer.IsControllerActive(m_aiSlotPlayers[i]))
            {
                m_aiPlayerControllers[i] = m_aiSlotPlayers[i];
                m_auPlayerHuman[i] = 1;
            }
        }
        else if (useInput || rejoin)
        {
            int32_t controller = multiplayer.ControllerOfPlayer(i);
            if (controller == -1 && i == 0) controller = GetInput().GetPrimaryController();
            m_auPlayerHuman[i] = controller != -1 ? 1 : 0;
            m_aiPlayerControllers[i] = controller;
        }
        else if (records[i] && records[i]->m_pStats)
        {
            // The player the hero's stat data remembers drives it again when active.
            const int32_t linked = records[i]->m_pStats->GetStoredPlayer();
            if (linked >= 0 && multiplayer.IsControllerActive(linked)) m_auPlayerHuman[i] = 1;
            m_aiPlayerControllers[i] = linked;
        }
    }
    // A slot with a character that nobody drives yet takes the lowest free active controller.
    for (int32_t i = 0; i < kPlayers; ++i)
    {
        if (m_ahPlayerChars[i].empty() || m_auPlayerHuman[i]) continue;
        if (rejoin && !living[i] && !netCoreReady) continue;
        for (int32_t c = 0; c < kPlayers; ++c)
        {
            bool held = false;
            for (int32_t j = 0; j < kPlayers; ++j)
                held = held || m_aiPlayerControllers[j] == c;
            if (held || !multiplayer.IsControllerActive(c)) continue;
            m_aiPlayerControllers[i] = c;
            m_auPlayerHuman[i] = 1;
            break;
        }
    }
}

void CGame::AssignPlayerHero(CActor* actor, int32_t player)
{
    if (!actor) return;
    if (IsSlot(player) && m_auPlayerHuman[player])
    {
        const int32_t controller = m_aiPlayerControllers[player];
        actor->SetPlayerSlot(controller);
        SetPlayerActor(controller, 0);
        SetPlayerActor(controller, actor->GetHandle());
        m_uLastAssignedHero = actor->GetHandle();
    }
    else
        actor->SetPlayerSlot(GetInput().GetPrimaryController());
    // A player's hero looks for what it can use from now on.
    actor->ScheduleUseSearch(0.1f);
}

CActor* CGame::CreateHero(const char* character, int32_t player)
{
    if (!character || !character[0]) return nullptr;
    const SVec3 spawn = {0.0f, 0.0f, m_fFloorHeight + 1.0f};
    char instance[64];
    if (std::strlen(character) + 5 <= 63)
        FormatToStringBuffer(instance, int32_t(sizeof(instance)), "Hero_%s", character);
    else
        strcpy_Safe(instance, "Hero_", int32_t(sizeof(instance)));
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (!defs) return nullptr;
    GetClient()->RenderFrame(0);
    if (!defs->FindDef(instance))
    {
        // Validated as it is added: the actor factory takes a use of the character's record,
        // whose first use loads the hero's skin package and talents for the player's category.
        defs->AddCharacterDef(instance, "actor", character, kZonePool, "hero", true, nullptr);
    }
    // A character already in use whose skin package is not the one loaded for the player
    // (the player had another hero since) loads it again.
    char package[64];
    SCharacterRecord* record = GetCharacters().GetRecordByName(character, -1);
    if (record && IsSlot(player) && record->BuildModelPath(package, int32_t(sizeof(package)), 2) &&
        IsPlayerCharacterNot(player, package))
        record->ChangeSkin(ClassifyName(character), -1, 2);
    GetClient()->RenderFrame(0);
    CActor* actor = AsActor(SpawnEntity(instance, instance, spawn, {0.0f, 0.0f, 0.0f}, -1));
    if (!actor) return nullptr;
    GetClient()->RenderFrame(0);
    actor->SetTeam(kFlagTeamHero);
    AssignPlayerHero(actor, player);
    AddHero(actor->GetHandle());
    return actor;
}

int32_t CGame::PlaceHeroesAtStart(const char* startName, const char* linkName)
{
    // A course set up for this zone begins before the heroes are placed.
    GetSimulator().BeginCourse();
    static CPlayerStartEntity* s_starts[CWorld::kSlots];
    static CActor* s_actors[CWorld::kSlots];
    // The starts and the actors, each in the world's index order, from one walk.
    int32_t starts = 0, actors = 0;
    IWorld* world = GetWorld();
    for (int32_t i = world ? world->NextInUse(0) : CWorld::kSlots; i < CWorld::kSlots;
         i = world->NextInUse(i + 1))
    {
        CEntity* entity = world->GetEntityByIndex(i);
        if (CPlayerStartEntity* start = AsPlayerStart(entity)) s_starts[starts++] = start;
        if (CActor* actor = AsActor(entity)) s_actors[actors++] = actor;
    }
    handle_str<3> zone(startName ? startName : "");
    handle_str<3> link(linkName ? linkName : "");
    // The room the starts give: an all-in-one start sets four heroes around itself, any
    // other start takes one.
    int32_t room = 0;
    for (int32_t s = 0; s < starts; ++s)
        room += (s_starts[s]->GetPlacementFlags() & CPlayerStartEntity::kAllInOne)
                    ? CPlayerStartEntity::kAllInOneRoom
                    : 1;
    int32_t heroNumber = 1, otherNumber = 5, placed = 0;
    // Each placement starts the passes over; a pass is a mode of the starts' test.
    for (int32_t pass = 0; pass < 3 && placed < room; ++pass)
    {
        for (int32_t a = 0; a < actors && placed < room; ++a)
        {
            CActor* actor = s_actors[a];
            if (actor->IsDead() || actor->IsEnabled() || actor->GetPlayerIndex() < 0) continue;
            const bool hero = IsHeroSide(*actor);
            int32_t& number = hero ? heroNumber : otherNumber;
            for (int32_t s = 0; s < starts; ++s)
            {
                if (!s_starts[s]->PlaceHero(actor, number, zone, link, pass)) continue;
                ++placed;
                ++number;
                actor->Enable(true);
                pass = -1; // restart from the first pass
                break;
            }
            if (pass == -1) break;
        }
    }
    for (int32_t a = 0; a < actors; ++a)
    {
        CActor* actor = s_actors[a];
        if (!actor->IsDead() && !actor->IsEnabled() && actor->GetPlayerIndex() >= 0)
            GetWorld()->RemoveEntity(actor->GetHandle());
    }
    for (int32_t s = 0; s < starts; ++s)
        s_starts[s]->ClearUsed();
    return placed;
}

namespace
{
// The player slots of the party's heroes, as the entity framework asks for them: a hero
// of the game's hero list holds the slot of its player index.
class CHeroPlayerSlots final : public IActorPlayerSlots
{
  public:
    int32_t GetPlayerSlot(const CEntity* entity) override
    {
        const CActor* actor = entity ? GetActor(entity->GetHandle()) : nullptr;
        if (!actor) return -1;
        const CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (game.GetHero(i) == actor->GetHandle()) return actor->GetPlayerIndex();
        return -1;
    }
    uint32_t GetSlotCharacter(int32_t slot) override
    {
        const CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (const CActor* actor = GetActor(game.GetHero(i)))
                if (actor->GetPlayerIndex() == slot) return actor->GetHandle();
        return 0;
    }
};
} // namespace

void InstallHeroPlayerSlots()
{
    static CHeroPlayerSlots s_slots;
    SetActorPlayerSlots(&s_slots);
}

void CGame::UpdateCharacterTimers()
{
    constexpr uint16_t kRevivableText = 3668;
    ICharacters& roster = GetCharacters();
    const bool announce = !IsRuntimeFlag11() || GetMultiplayer().GetActivePlayerCount() <= 1;
    bool shown = false;
    for (int32_t i = 0, n = roster.GetHeroCount(); i < n; ++i)
    {
        SCharacterRecord* record = roster.GetRecord(roster.GetHero(i));
        IStatsData* stats = record ? record->m_pStats : nullptr;
        if (!stats || !(stats->GetReviveCountdown() > 0.0f)) continue;
        const float left = stats->GetReviveCountdown() - m_fFrameTime;
        stats->SetReviveCountdown(left > 0.0f ? left : 0.0f);
        if (stats->GetReviveCountdown() != 0.0f || !announce || !stats->IsTimerExpired()) continue;
        char line[256];
        FormatNameLine(line, int32_t(sizeof(line)), GetStrings().Get(kRevivableText),
                       record->GetDisplayName(nullptr));
        static const float kColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        GetHud().AddMessage(line, 3.0f, kColour, 4);
        shown = true;
    }
    if (!shown) return;
    ISoundSystem* sound = GetSoundSystem();
    const int32_t id = sound ? sound->GetSoundId("zone_shared/special/question_mark", 0, 0) : -1;
    if (id != -1) sound->PlaySfx2D(id);
}

// ---------------------------------------------------------------------------------------
// Competitive co-op

void CGame::UpdateCoopRecovery()
{
    if (!IsRuntimeFlag11() || GetMultiplayer().GetActivePlayerCount() <= 1 ||
        !(m_fGameTime - m_fCoopStart > 0.2f))
    {
        m_fCoopRecovery = 0.0f;
        return;
    }
    if (m_fCoopRecovery > 0.0f)
    {
        // A competitive game is the players' heroes alone: a hero that no player drives
        // and that waits for no resurrection leaves the scene (hidden, out of the distance
        // cull, no longer colliding, killed silently). Its in-view bit goes with it, so each
        // hero leaves once; switching competitive play off brings the fallen back.
        bool withdrew = false, anyAlive = false;
        for (int32_t i = 0; i < m_iHeroCount; ++i)
        {
            CActor* hero = GetActor(m_auHeroes[i]);
            if (!hero) continue;
            if (hero->IsAiControlled() && hero->TestFlag(kFlagInView) &&
                !hero->TestState(CActor::kSResurrectPending))
            {
                hero->SetEntityFlag(15, false);
                hero->SetEntityFlag(kFlagInView, false);
                hero->SetVisible(false);
                hero->SetEntityFlag(kFlagNoCollide, true);
                hero->MoveAttached();
                hero->Kill(true, true);
                withdrew = true;
            }
            else if (hero->IsAlive())
                anyAlive = true;
        }
        if (withdrew)
            for (int32_t i = 0; i < m_iHeroCount; ++i)
                if (CActor* hero = GetActor(m_auHeroes[i])) hero->ScheduleTeamPowerupUpdate(0.0f);
        // One game over is queued, not one a frame while it counts down.
        if (!anyAlive && !GetStateFlag0() && !GetStateFlag1())
        {
            CActor* over = GetActor(GetPlayerActor(GetInput().GetPrimaryController()));
            for (int32_t i = 0; !over && i < m_iHeroCount; ++i)
                over = GetActor(m_auHeroes[i]);
            if (over) over->ScheduleGameOver(3.0f, 0);
        }
    }
    m_fCoopRecovery += m_fFrameTime;
}

void CGame::ResurrectFallenHeroes()
{
    for (int32_t i = 0; i < m_iHeroCount; ++i)
        if (CActor* hero = GetActor(m_auHeroes[i]); hero && !hero->IsAlive()) hero->Resurrect(false);
}
