// A course from being chosen to being played: set-up and the map-load line, the course
// package and character definitions while the zone loads, the start of the course, the
// hero hand-over, restarting and leaving, and the loading picture.
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/files/FileMgr.h"
#include "core/precache/PrecacheMgr.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/PlayerStart.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuMgr.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/hud/Hud.h"

namespace
{
// A course name that would leave the generated simulations folder.
bool IsSafeCourseName(const char* name)
{
    // A missing or empty name is refused, and so is one that starts with a slash or backslash,
    // since the name is appended to a folder path.
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return false;
    // Two dots are refused anywhere in the name, so a harmless "a..b" fails as well as "../x".
    if (strstr(name, "..")) return false;
    return strchr(name, ':') == nullptr;
}

const char* EntryName(uint16_t character)
{
    // Character 0 stands for no character and gives an empty string, as does an index without an
    // entry. Callers can therefore test the first letter and need no null check.
    const handle_str<0>* name = character ? GetCharacters().GetEntryName(int16_t(character)) : nullptr;
    return name ? name->c_str() : "";
}
} // namespace

// Reads the course into m_state, builds the map-load line, settles who plays whom and queues the
// load. Each early return comes before the hero changes and before the line is queued.
void CSimulator::SetupCourse(uint8_t course, uint8_t loadMap, bool setupFlag)
{
    const SSimulatorCourse* record = GetCourse(course);
    if (!record) return;
    CGame& game = GetGameObject();
    game.ResetPlayerSlots();
    SetFlag(kSetupFlag, setupFlag);
    SetFlag(kBegun, false);
    SetFlag(kHeroChoiceOffered, false);
    ResetState();
    if (!LoadDocument())
    {
        ReportError("simulator: course \"%s\" not set up: \"%s\" could not be read\n",
                    record->m_title.c_str(), kDataFile);
        return;
    }
    // The element belongs to the loaded document, so UnloadData may run only after
    // ReadCourseContent has finished with it.
    const XmlbNode* element = FindCourseElement(*record);
    if (!element)
    {
        ReportError("simulator: course \"%s\" not found in \"%s\"\n", record->m_title.c_str(), kDataFile);
        UnloadData();
        return;
    }
    ReadCourseContent(course, element);
    UnloadData();
    // The configured option is merged after the course content is read. BeginCourse later turns
    // this run flag into m_bInfiniteEnergy.
    if (m_bConfigInfiniteEnergy) m_state.m_uRunFlags |= SSimulatorCourseState::kRunInfiniteEnergy;
    // The objective text marks the course pending until it begins.
    BuildObjectiveText(true);

    // The line is checked before any hero changes: a refused course leaves nothing behind.
    const SSimulatorArena* arena = GetArena(record->m_uArena);
    const char* zone = arena ? arena->m_zone.c_str() : "";
    // A course with its own hero, or a caller passing loadMap, goes straight to the zone.
    // Otherwise the longer command is used and the characters menu is opened after it.
    const bool plainLoad = record->m_uHero != 0 || loadMap != 0;
    char line[128] = {};
    const bool built =
        plainLoad ? BuildCommandLine(line, "loadmap", zone)
                  : BuildCommandLine(line, "settarnwingparms", "FALSE", zone, "FALSE", "TRUE", "FALSE");
    if (!built || !IsSafeCourseName(record->m_name.c_str()))
    {
        ReportError("simulator: course \"%s\" refused: its zone or name is not a safe name\n",
                    record->m_title.c_str());
        // The course content has already been read into m_state by now, so it is dropped again.
        ResetState();
        return;
    }
    if (!plainLoad) strcat(line, "; opencharactersmenu");

    const bool single = (record->m_uFlags & SSimulatorCourse::kSinglePlayer) != 0;
    // A plain load of a course without its own hero keeps the heroes as they are. RestartCourse
    // passes loadMap 1, so restarting such a course does not draw a new party.
    if (!(loadMap != 0 && record->m_uHero == 0))
    {
        // A course hero goes to player 0 and the other three slots are emptied. Without one,
        // PickHeroes fills the party. A single-player course keeps player 0's current character,
        // even when the course names a hero.
        if (!single && record->m_uHero != 0)
        {
            game.ChangeActivatingHero(0, handle_str<0>(EntryName(record->m_uHero)));
            game.ChangeActivatingHero(1, handle_str<0>());
            game.ChangeActivatingHero(2, handle_str<0>());
            game.ChangeActivatingHero(3, handle_str<0>());
        }
        else if (!single)
            PickHeroes();
        else
        {
            if (game.GetPlayerCharacter(0).empty())
            {
                // With no character chosen, the configured first hero is used, and "grivak" when
                // the setting is absent. It is unlocked only if the table knows it at an index
                // above 0.
                char name[64];
                GetConfigSystem().GetString("HERO", "Name1", name, int(sizeof(name)), "grivak");
                const int16_t index = GetCharacters().FindCharacter(name, -1);
                if (index > 0) GetCharacters().UnlockCharacter(index);
                game.ChangeActivatingHero(0, handle_str<0>(name));
            }
            for (int32_t p = 1; p < 4; ++p)
                game.ChangeActivatingHero(p, handle_str<0>());
        }
    }
    strcpy_Safe(m_szMapLine, line, int32_t(sizeof(m_szMapLine)));
    IssueMapLoad();
}

// Fills the four player slots from the unlocked characters, with configured names taking
// precedence over the drawn ones.
void CSimulator::PickHeroes()
{
    CGame& game = GetGameObject();
    // One player with a character is enough to leave the whole party untouched.
    for (int32_t p = 0; p < 4; ++p)
        if (!game.GetPlayerCharacter(p).empty()) return;
    CCharacters& table = GetCharacters();
    const int32_t party = table.GetUnlockedCount();
    // Four different members, as many as the party has; the players left over get none.
    int32_t picks[4];
    int32_t count = 0;
    // The picks are positions in the unlocked list, not character indices. Repeats are drawn
    // again, and the loop can end because count < party means an unused member remains. A party of
    // two gives two picks and empties players 2 and 3; an empty party skips the loop and empties
    // all four.
    while (count < 4 && count < party)
    {
        const int32_t pick = RandomInt(0, party - 1, true);
        bool repeat = false;
        for (int32_t i = 0; i < count; ++i)
            repeat = repeat || picks[i] == pick;
        if (!repeat) picks[count++] = pick;
    }
    static const char* const kKeys[] = {"Name1", "Name2", "Name3", "Name4"};
    for (int32_t p = 0; p < 4; ++p)
    {
        if (p >= count)
        {
            game.ChangeActivatingHero(p, handle_str<0>());
            continue;
        }
        const int16_t member = table.GetUnlocked(picks[p]);
        char name[64];
        // The drawn member is only the default here; a name configured for this player replaces
        // it.
        GetConfigSystem().GetString("HERO", kKeys[p], name, int(sizeof(name)), EntryName(uint16_t(member)));
        const int16_t index = table.FindCharacter(name, -1);
        // A configured name may be unknown or still locked, so it is checked again. If it fails,
        // this player's slot is left unchanged.
        if (index > 0 && table.IsUnlocked(index)) game.ChangeActivatingHero(p, handle_str<0>(name));
    }
    m_iLastPickCount = count;
}

// Queues the line that SetupCourse stored. BeginCourse switches the automap to mode 1, so saving
// the mode during a restart would record the course's setting in place of the player's.
void CSimulator::IssueMapLoad()
{
    GetInput().LatchActions(-1);
    // Unless restarting, the HUD's automap mode is saved for EndCourse to hand back.
    if (!IsRestarting()) m_state.m_uSavedFramesMode = GetHud().GetAutoMapMode();
    GetCommand().Queue(m_szMapLine);
    // EndCourse refreshes the spawned characters' stats only when this flag is set.
    SetFlag(kMapLoadIssued, true);
}

// The returned pointer refers to text held in m_state, so a caller that needs it beyond the next
// set-up or query must copy it.
const char* CSimulator::GetCourseObjectiveText(uint8_t course)
{
    const SSimulatorCourse* record = GetCourse(course);
    if (!record) return GetEmptyText();
    // A running course keeps its own text; otherwise the course is read into the running
    // state, which the menu then describes.
    if (IsCourseActive() && !IsCoursePending())
        return m_state.m_uCourse == course ? m_state.m_objective.c_str() : GetEmptyText();
    ResetState();
    if (!LoadDocument()) return GetEmptyText();
    if (const XmlbNode* element = FindCourseElement(*record))
    {
        ReadCourseContent(course, element);
        // Passing false builds the text without marking the course pending, since it is only being
        // described and not set up.
        BuildObjectiveText(false);
    }
    UnloadData();
    return m_state.m_objective.c_str();
}

// Loads the package named after the course, then adds definitions for the characters its spawners
// use.
void CSimulator::LoadCoursePackage()
{
    const SSimulatorCourse* course = GetCurrentCourse();
    if (!course) return;
    if (!IsSafeCourseName(course->m_name.c_str()))
    {
        ReportError("simulator: course package of \"%s\" refused: not a safe name\n", course->m_name.c_str());
        return;
    }
    char path[256];
    snprintf(path, sizeof(path), "generated/simulations/%s", course->m_name.c_str());
    m_bPackageLoaded = GetPrecacheMgr().LoadPackage(path, 12);
    // A failed load is reported but does not stop the work: the path is still recorded and the
    // characters are still precached.
    if (!m_bPackageLoaded) ReportError("simulator: course package \"%s\" could not be loaded\n", path);
    strcpy_Safe(m_szPackage, path, int32_t(sizeof(m_szPackage)));
    SortSpawners();
    PrecacheCourseCharacters();
}

void CSimulator::PrecacheCourseCharacters()
{
    if (!IsCourseActive()) return;
    SortSpawners();
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (!defs) return;
    for (int32_t i = 0; i < m_state.m_iSpawnerCount; ++i)
    {
        const SSimulatorSpawner& s = m_state.m_aSpawners[i];
        const char* name = EntryName(s.m_uCharacter);
        // Spawners without a character, and characters that already have a definition, need
        // nothing added.
        if (!name[0] || defs->FindDef(name)) continue;
        // A neutral spawner, or one tied to a player slot, is defined as a hero. An enemy is one
        // that is not neutral and has slot -1.
        const bool hero = (s.m_uFlags & SSimulatorSpawner::kNeutral) || s.m_iPlayerSlot != -1;
        defs->AddCharacterDef(name, "actor", name, uint32_t(GetGameObject().ClassifyName(name)),
                              hero ? "hero" : "enemy", true, nullptr);
    }
}

// Stores the average that BeginCourse adds to spawner levels, so it has to be current before the
// course begins.
int32_t CSimulator::ComputeAverageHeroLevel()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    int32_t sum = 0, n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* a = GetActor(heroes[i]))
        {
            sum += GetCharacterLevel(a);
            ++n;
        }
    // Only handles that resolved to an actor are counted. The division drops the fraction: levels
    // 10, 11 and 13 sum to 34 and give 11. With no heroes the result is 0.
    m_state.m_iAverageHeroLevel = n ? sum / n : 0;
    return m_state.m_iAverageHeroLevel;
}

// Turns a pending course into a running one. Character levels and hero averages are settled first,
// then objectives and limits, and the opening spawns come last because they depend on the earlier
// steps.
void CSimulator::BeginCourse()
{
    if (!IsCourseActive()) return;
    SSimulatorCourseState& s = m_state;
    const SSimulatorCourse* course = GetCurrentCourse();
    s.m_uRunFlags = uint8_t(s.m_uRunFlags & ~SSimulatorCourseState::kRunPending);
    SetFlag(kRestart, true);
    CGame& game = GetGameObject();
    CCharacters& table = GetCharacters();
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
    {
        const SSimulatorSpawner& sp = s.m_aSpawners[i];
        if (!(sp.m_uMoreFlags & SSimulatorSpawner::kLevelSet)) continue;
        // The spawner's level is an offset from the heroes' average, held within 1 to 99. An
        // average of 95 with an offset of 10 gives 105, which becomes 99; 0 with 0 becomes 1.
        int32_t level = int32_t(sp.m_uLevel) + s.m_iAverageHeroLevel;
        level = level < 1 ? 1 : (level > 99 ? 99 : level);
        // The level is set on the character and not on the spawner, so when two spawners share a
        // character the later one decides.
        table.SetCharacterLevel(EntryName(sp.m_uCharacter), level);
    }
    const float now = game.GetGameTime();
    s.m_fStartTime = s.m_fIntroTime = now;
    s.m_iMarkedMoveCount = 0;
    // Empty combat nodes get an empty entry too, which keeps each marked move at the same index as
    // its node.
    if (s.m_uExecuteLimit || s.m_uConnectLimit)
        for (int32_t i = 0; i < s.m_iCombatNodeCount; ++i)
            s.m_aMarkedMoves[s.m_iMarkedMoveCount++] =
                s.m_aCombatNodes[i].empty() ? handle_str<3>() : handle_str<3>(s.m_aCombatNodes[i].c_str());

    // The heroes: their count, their average maximum health and starting experience.
    CSimulatorWorld world;
    world.GatherHeroes();
    float sum = 0.0f;
    s.m_uHeroCount = uint32_t(world.HeroCount());
    for (int32_t i = 0; i < world.HeroCount(); ++i)
    {
        CActor* hero = world.Hero(i);
        sum += hero->GetMaxHealth();
        if (course && (course->m_uSpecialFlags & 1)) GiveNamedPowerup(hero, "shared_gorrumsmash");
    }
    if (sum != 0.0f && s.m_uHeroCount)
    {
        // The objective lists below are given this average, so it must be worked out before they
        // are built.
        s.m_fAverageHeroHealth = sum / float(s.m_uHeroCount);
        for (int32_t i = 0; i < world.HeroCount(); ++i)
            if (const SCharacterRecord* r = world.Hero(i)->GetStatRecord())
                s.m_startExperience.insert(short(r->m_uTableIndex), long(r->GetExperience()));
    }
    world.FadeInZoneEntities();
    world.CollectSpawnPoints(s.m_spawnPoints);
    SortSpawners();

    const SSimulatorArena* arena = GetCourseArena();
    const bool noSpawner = s.m_iSpawnerCount == 0;
    if (arena)
    {
        world.BuildObjectiveList(arena->m_dangerEnt.c_str(), s.m_danger, kFlagTeamNone,
                                 s.m_fDangerLimit > 0.0f, true, false, s.m_fAverageHeroHealth);
        world.BuildObjectiveList(arena->m_protectEnt.c_str(), s.m_protect, kFlagTeamHero,
                                 s.m_uProtectLimit != 0, true, true, s.m_fAverageHeroHealth);
        // An execute limit also brings in the destroy entities when the course has no spawners, as
        // there is then nobody spawned to count.
        world.BuildObjectiveList(arena->m_destroyEnt.c_str(), s.m_destroy, kFlagTeamEnemy,
                                 s.m_uDestroyLimit != 0 || (s.m_uExecuteLimit != 0 && noSpawner),
                                 s.m_uDestroyLimit != 0, false, s.m_fAverageHeroHealth);
    }
    if (!(s.m_uRunFlags & SSimulatorCourseState::kRunWeapons)) world.DisableWeaponPickups();
    // A limit of 65535 means all of them and is replaced by the size of the list just built, so
    // three protected entities give a limit of 3. This must follow the list building, which only
    // needs to know that the limit is not zero.
    if (s.m_uProtectLimit == 65535) s.m_uProtectLimit = uint16_t(s.m_protect.m_iCount);
    if (s.m_uDestroyLimit == 65535) s.m_uDestroyLimit = uint16_t(s.m_destroy.m_iCount);
    // Either the run flag or the course record can switch this on. EndCourse switches it off.
    if ((s.m_uRunFlags & SSimulatorCourseState::kRunInfiniteEnergy) ||
        (course && (course->m_uFlags & SSimulatorCourse::kInfiniteEnergy)))
        m_bInfiniteEnergy = true;

    game.ResetCameraTracking();
    if (s.m_fTimeLimit != 0.0f || s.m_fTimeDuration != 0.0f)
    {
        bool timerStart = false;
        for (uint16_t t : s.m_auTimerStarts)
            timerStart = timerStart || t != 0;
        // The time limit wins when both times are set. The timer's second value is 15 percent of
        // the total, so 200 gives 30.
        const float total = s.m_fTimeLimit != 0.0f ? s.m_fTimeLimit : s.m_fTimeDuration;
        // If any timer start is set, no mission timer is started here and the start time is zeroed
        // instead.
        if (!timerStart)
            game.StartMissionTimer(total, 0.15f * total, nullptr);
        else
            s.m_fStartTime = 0.0f;
    }
    GetHud().SetAutoMapMode(1);
    m_uHudFramesMode = 1;

    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
    {
        SSimulatorSpawner& sp = s.m_aSpawners[i];
        // Slot 255 and spawners that are not enabled take no part in the opening spawns.
        if (sp.m_uSlot == 255 || !(sp.m_uFlags & SSimulatorSpawner::kEnabled)) continue;
        // A villain gets 0 whatever its other flags say, while a neutral spawner gets it only when
        // kSmart is clear.
        const bool anywhere =
            (sp.m_uFlags & SSimulatorSpawner::kVillain) ||
            ((sp.m_uFlags & SSimulatorSpawner::kNeutral) && !(sp.m_uFlags & SSimulatorSpawner::kSmart));
        Spawn(sp, anywhere ? 0.0f : 1440000.0f);
    }
}

bool CSimulator::FindStartPosition(float& x, float& y, float& z) const
{
    // The outputs are zeroed first, so a caller that gets false still has defined coordinates.
    x = y = z = 0.0f;
    if (!IsCourseActive()) return false;
    SVec3 at;
    if (!CSimulatorWorld::FindHeroStart(at)) return false;
    x = at.x;
    y = at.y;
    z = at.z;
    return true;
}

// The flags are set before the checks, so any call ends the wait for a hero choice, even one that
// hands over nothing. ReadyToRun relies on this by passing player -1.
void CSimulator::GiveHeroToPlayer(int32_t player)
{
    SetFlag(kBegun, true);
    SetFlag(kHeroChoiceOffered, false);
    const SSimulatorCourse* course = GetCurrentCourse();
    if (!course || !course->m_uHero || player < 0 || player >= GetInput().GetControllerCount()) return;
    if (CActor* hero = CSimulatorWorld::FindHeroByCharacter(course->m_uHero))
        SetPlayerActor(player, hero->GetHandle());
}

// Meant to be asked repeatedly: it answers false until kBegun is set, which GiveHeroToPlayer does.
bool CSimulator::ReadyToRun()
{
    if (m_uFlags & kBegun) return true;
    const SSimulatorCourse* course = GetCurrentCourse();
    // A choice is needed only when the course has its own hero and more than one player is active.
    if (!course || !course->m_uHero || GetMultiplayer().GetActivePlayerCount() <= 1)
    {
        GiveHeroToPlayer(-1);
        return true;
    }
    // The offer waits one unit of game time after the start: a course started at 40.0 is held
    // until 41.0.
    if (GetGameObject().GetGameTime() < m_state.m_fStartTime + 1.0f) return false;
    // The hero is found by the course's hero character, also for a hero course that is
    // not a comic mission (its hero name answers null for other callers).
    if (IsHeroChoiceOffered() || !CSimulatorWorld::FindHeroByCharacter(course->m_uHero)) return false;
    // Setting the flag after the offer keeps later calls from offering again. If the hero was not
    // found, the flag stays clear and the next call retries.
    CSimulatorWorld::OfferHeroChoice(EntryName(course->m_uHero));
    SetFlag(kHeroChoiceOffered, true);
    return false;
}

void CSimulator::RestartCourse()
{
    // Marked before SetupCourse runs, because IssueMapLoad checks for a restart when deciding
    // whether to save the automap mode.
    SetFlag(kRestart, true);
    GetHud().EndCutScene();
    SetFlag(kBegun, false);
    SetFlag(kHeroChoiceOffered, false);
    if (IsCourseActive()) SetupCourse(m_state.m_uCourse, 1, GetSetupFlag());
}

bool CSimulator::EndCourse()
{
    if (IsMapLoadIssued())
    {
        CCharacters& table = GetCharacters();
        // BeginCourse may have changed these characters' levels, so their derived stats are
        // refreshed. The spawner list is walked before ResetState is called on the state that
        // holds it.
        for (int32_t i = 0; i < m_state.m_iSpawnerCount; ++i)
        {
            const int16_t c = int16_t(m_state.m_aSpawners[i].m_uCharacter);
            if (c > 0 && table.HasRecord(c))
                if (SCharacterRecord* r = table.GetRecord(c)) r->RefreshDerivedStats(nullptr);
        }
    }
    ResetState();
    m_bInfiniteEnergy = false;
    GetGameObject().ResetPlayerSlots();
    GetHud().SetAutoMapMode(uint32_t(m_state.m_uSavedFramesMode));
    GetHud().EndCutScene();
    m_uHudFramesMode = m_state.m_uSavedFramesMode;
    SetFlag(kMapLoadIssued, false);
    SetFlag(kSummaryResponse, false);
    // The result tells whether a network session is still active, not whether ending the course
    // succeeded.
    return GetNetPlayManager().IsSessionActive();
}

// Picks a random loading picture for the featured character or, failing that, for one of the
// heroes present. With no candidate, the current picture stays.
void CSimulator::GetLoadingImage()
{
    struct SCandidate
    {
        uint16_t m_uIcon;
        int32_t m_aVariants[4];
        int32_t m_iCount;
    };
    SCandidate candidates[20];
    int32_t count = 0;
    CCharacters& table = GetCharacters();
    // The entry is filled in place but counted only if at least one variant exists; otherwise the
    // next character overwrites it.
    const auto add = [&](const char* name)
    {
        if (!name || !name[0] || count >= 20) return;
        const int16_t index = table.FindCharacter(name, -1);
        if (index <= 0) return;
        SCandidate& c = candidates[count];
        c.m_uIcon = table.GetTextureIcon(index);
        c.m_iCount = 0;
        for (int32_t v = 0; v < 4; ++v)
        {
            char path[64];
            // The name joins the icon's last two digits and the variant: icon 1234 with variant 2
            // gives 3402.
            snprintf(path, sizeof(path), "textures/loading/%02d%02d.igb", int(c.m_uIcon % 100), int(v));
            if (GetFileMgr().FileExists(path)) c.m_aVariants[c.m_iCount++] = v;
        }
        if (c.m_iCount) ++count;
    };
    const char* featured = GetHeroName();
    if (!featured || !featured[0]) featured = GetVillainName();
    add(featured);
    // The heroes are considered only when the featured character is missing, unknown or has no
    // picture.
    if (count == 0)
    {
        CSimulatorWorld world;
        world.GatherHeroes();
        for (int32_t i = 0; i < world.HeroCount(); ++i)
            if (const SCharacterRecord* r = world.Hero(i)->GetStatRecord()) add(r->m_name.c_str());
    }
    if (count == 0) return;
    // The character is drawn first and its variant second, so having more pictures does not make a
    // character more likely. Both ranges are valid because count is not zero here and a counted
    // candidate has at least one variant.
    const SCandidate& c = candidates[RandomInt(0, count - 1, true)];
    const int32_t variant = c.m_aVariants[RandomInt(0, c.m_iCount - 1, true)];
    snprintf(m_szLoadingImage, sizeof(m_szLoadingImage), "textures/loading/%02d%02d.png",
             int(c.m_uIcon % 100), int(variant));
    const float rect[4] = {0.0f, 0.0f, 512.0f, 384.0f};
    GetMenuMgr().SetViewImage(m_szLoadingImage, "", rect);
}
