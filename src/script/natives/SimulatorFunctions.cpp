// Script functions of the training room and the simulator courses: starting and ending
// courses and comic missions, the course's result, score and spawn slots, and the comic
// mission's hero and villain.
#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "core/Command.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "online/net/NetMessage.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "script/ScriptSystem.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "script/natives/SimulatorFunctions.h"
#include "simulator/Simulator.h"
#include "characters/Characters.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Binds script names to the simulator: each row of the table at the end pairs a script name with a
// small function that reads its arguments, calls the simulator, the popup or the command system,
// and hands back a value or null. Unlocking a comic mission leads to a popup whose option runs
// another function of this table, which then sets the course up by index. The two mission-ending
// functions first send a notice to the other players and then ask for the summary; the last notice
// sent stays in g_notice, which GetSimulatorNetNotice exposes.
constexpr uint16_t kTextCourses = 664;
constexpr uint16_t kTextNotNow = 649;
constexpr uint16_t kTextPlayNow = 659;
constexpr uint16_t kTextEndScenario = 790;
constexpr uint16_t kTextYes = 2026;
constexpr uint16_t kTextNo = 2027;
// The session state SendCourseNotice requires; without it no message goes out and g_notice stays
// as it was.
constexpr uint32_t kNetworkMenuFlow = 4;
constexpr uint8_t kMsgEndMission = 80;
constexpr uint8_t kMsgEndComicMission = 81;
// The course's enabled-slot mask holds slots 5 to 36.
constexpr int32_t kFirstSpawnSlot = 5;
// Both ends belong to the range, so 36 - 5 + 1 = 32 slots can be switched.
constexpr int32_t kLastSpawnSlot = 36;

// Written by SendCourseNotice after a send and read through GetSimulatorNetNotice; nothing here
// clears it, so the count runs on from course to course.
SSimulatorNetNotice g_notice;

const char* Text(uint16_t id)
{
    // A missing text becomes an empty one, so the callers can format or show the result without a
    // null test.
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// The course of a key the simulator knows, or null: an unknown key is no course (the
// simulator answers index 0 for it, which is a course of its own).
SSimulatorCourse* FindCourseByKey(const char* key, uint8_t& index)
{
    // The key is looked up with Find among the known names, and an empty handle ends the search
    // before the simulator is asked.
    if (!key || !key[0]) return nullptr;
    const handle_str<0> name = handle_str<0>::Find(key);
    if (name.empty()) return nullptr;
    ISimulator& simulator = GetSimulator();
    index = simulator.FindCourseByName(name);
    SSimulatorCourse* course = simulator.GetCourse(index);
    // The name is compared again because index 0 is both a real course and the answer for an
    // unknown key; index means something to the caller only when the result is not null.
    return course && course->m_name == name ? course : nullptr;
}

// The course's display text up to its first "_".
void CourseDisplayText(const SSimulatorCourse& course, char (&out)[512])
{
    // The title is cut in the caller's copy, so the course keeps its full text: "Alpha_2" is shown
    // as "Alpha".
    strcpy_Safe(out, course.m_title.c_str(), int32_t(sizeof(out)));
    if (char* cut = std::strchr(out, '_')) *cut = 0;
}

// Message 80 or 81 with no payload to every player while the network menu flow runs.
void SendCourseNotice(uint8_t id)
{
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.HasState(kNetworkMenuFlow)) return;
    CNetMessage message;
    message.m_uId = id;
    message.m_uReliable = 1;
    session.SendToPlayers(message, -1, false, 2, false);
    // Recorded only after the send, so m_iCount counts the notices sent and not the calls that
    // returned early.
    g_notice.m_uId = id;
    g_notice.m_uFlag = message.m_uReliable;
    ++g_notice.m_iCount;
}

CVariable* SetSparhallSuccessFn(SScriptArgs*)
{
    GetSimulator().SetSucceeded();
    return nullptr;
}
CVariable* SetSparhallFailedFn(SScriptArgs*)
{
    GetSimulator().SetFailed();
    return nullptr;
}
CVariable* SetSimulatorEntDestroyedFn(SScriptArgs* args)
{
    const uint32_t handle = FindScriptEntity(GetScriptArgText(args, 0));
    // The name must give a handle, and the handle an entity that still exists, before the
    // simulator may count the destruction.
    if (handle && GetEntity(handle)) GetSimulator().OnEntityDestroyed(handle);
    return nullptr;
}
CVariable* IncrementSimulatorObjectivesScoreFn(SScriptArgs* args)
{
    ISimulator& simulator = GetSimulator();
    const int32_t points = GetScriptArgInt(args, 0);
    // Score is added only while a course runs, unlike the points of addSimulatorScore.
    if (simulator.IsCourseActive()) simulator.AddScore(uint32_t(points));
    return nullptr;
}
// The course's points change with or without a course; the row declares an integer
// result but none is given.
CVariable* AddSimulatorScoreFn(SScriptArgs* args)
{
    ISimulator& simulator = GetSimulator();
    // A negative argument lowers the points through unsigned wrap-around: 100 plus uint32_t(-5)
    // gives 95.
    simulator.SetPoints(simulator.GetPoints() + uint32_t(GetScriptArgInt(args, 0)));
    return nullptr;
}

// Unlocks the course and its cover image, then asks whether to play it now. The answer comes back
// through the script text of the second option, so this function returns before any course is set
// up.
CVariable* LoadSimulatorComicMissionFn(SScriptArgs* args)
{
    uint8_t index = 0;
    SSimulatorCourse* course = FindCourseByKey(GetScriptArgText(args, 0), index);
    if (!course) return nullptr;
    course->m_uState |= SSimulatorCourse::kStateUnlocked;
    // The cover is named after the course's hero, so a course without a hero, or a hero without an
    // entry name, unlocks no image.
    if (course->m_uHero)
        if (const handle_str<0>* hero = GetCharacters().GetEntryName(int16_t(course->m_uHero)))
        {
            char image[128];
            std::snprintf(image, sizeof(image), "textures/comic/%s_cov", hero->c_str());
            GetReviewPaths().UnlockByName(2, image);
        }
    char display[512];
    CourseDisplayText(*course, display);
    const size_t length = std::strlen(display);
    // The line break is added only when it and the terminator both fit: a text of 510 characters
    // takes it, one of 511 stays as it is.
    if (length + 1 < sizeof(display))
    {
        display[length] = '\n';
        display[length + 1] = 0;
    }
    char message[512];
    FormatDataText(message, Text(kTextCourses), "s", display);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(message);
    char script[64];
    // The option carries the course's index, not its key; for index 7 the script is
    // "loadComicMissionNow(7)", which reaches LoadComicMissionNowFn.
    std::snprintf(script, sizeof(script), "loadComicMissionNow(%d)", int32_t(index));
    popup.AddOption(Text(kTextNotNow), "", "", true, true, false);
    popup.AddOption(Text(kTextPlayNow), script, "", true, true, false);
    popup.SetFlag7(true);
    popup.SetCanCancel(false);
    popup.SetDebounce(0.75f);
    popup.Show();
    if (ISoundSystem* sound = GetSoundSystem()) sound->FadeOutAll(0.0f);
    GetGameObject().SetRuntimeFlag5(true);
    return nullptr;
}

// Unlocks each known course of a list of keys and shows their names in one timed popup. Unknown
// keys are passed over.
CVariable* LoadSparhallCourseFn(SScriptArgs* args)
{
    char keys[256];
    // strtok writes into the text it splits, so it works on a copy of the argument; keys beyond
    // 255 characters are cut off.
    strcpy_Safe(keys, GetScriptArgText(args, 0), int32_t(sizeof(keys)));
    char list[512] = {};
    size_t used = 0;
    for (char* word = std::strtok(keys, " ,\t"); word; word = std::strtok(nullptr, " ,\t"))
    {
        uint8_t index = 0;
        SSimulatorCourse* course = FindCourseByKey(word, index);
        if (!course) continue;
        course->m_uState |= SSimulatorCourse::kStateUnlocked;
        char display[512];
        CourseDisplayText(*course, display);
        const size_t length = std::strlen(display);
        // A name that does not fit whole is left out of the list, but its course has been unlocked
        // by then. The copy takes length + 1 bytes to bring the terminator along.
        if (used + length < sizeof(list))
        {
            std::memcpy(list + used, display, length + 1);
            used += length;
        }
        if (used + 1 < sizeof(list))
        {
            list[used++] = '\n';
            list[used] = 0;
        }
    }
    char format[64];
    FormatDataText(format, Text(kTextCourses), "");
    // Room for the heading, the three characters ":\n\n" and the full list: at most 63 + 3 + 511
    // characters and the terminator.
    char message[sizeof(format) + 3 + sizeof(list)];
    std::snprintf(message, sizeof(message), "%s:\n\n%s", format, list);
    GetPopupDialog().ShowTimed(message, -1.0f, 0, true);
    return nullptr;
}

CVariable* EndSparhallScenarioFn(SScriptArgs*)
{
    // Outside a running course there is nothing to end, so no question is asked.
    if (!GetSimulator().IsCourseActive()) return nullptr;
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextEndScenario));
    popup.AddOption(Text(kTextNo), "", "", true, false, false);
    // Only the yes option carries a script, which opens the course menu; the no option has an
    // empty one.
    popup.AddOption(Text(kTextYes), "openmenu('sparhall')", "", true, false, false);
    popup.Show();
    return nullptr;
}

CVariable* CloseSparhallFn(SScriptArgs* args)
{
    // The training room's course list, when live, is left (a running course ended, a
    // pushed side mission popped with 1).
    if (CMenuSparhall* room = GetLiveSparhall()) room->LeaveSparhall(GetScriptArgInt(args, 0));
    return nullptr;
}

CVariable* SparhallEndMissionFn(SScriptArgs*)
{
    // The notice goes out before the summary command is run on this machine.
    SendCourseNotice(kMsgEndMission);
    GetCommand().Execute("simsummaryresponse 1");
    return nullptr;
}

CVariable* EndComicMissionAfterAsyncFn(SScriptArgs*)
{
    SendCourseNotice(kMsgEndComicMission);
    // Only the host checks the loaded players and marks the pause menu; the summary request below
    // is made on every machine that runs this function.
    if (GetNetPlayManager().IsHost())
    {
        GetNetMenuManager().CheckPlayersLoaded(true);
        if (CMenuPDA* pda = GetLivePauseMenu()) pda->MarkEndMission();
    }
    GetSimulator().RequestSummaryResponse();
    return nullptr;
}

// A truth argument: the text "TRUE" in any case, as scripts write it ("true", "false"), or
// a non-zero number, as the menus' command lines pass it.
bool TruthArg(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    if (!v) return false;
    return v->GetType() == kScriptString ? v->IsTrue() : v->AsInt() != 0;
}

uint8_t CourseIndex(int32_t value)
{
    // Values outside 0 to 254 become 255. A bare cast would turn 256 into 0, which is the index of
    // a real course.
    return uint8_t(value < 0 || value > 254 ? 255 : value);
}

CVariable* GetSparhallActiveFn(SScriptArgs*)
{
    return GetScriptSystem()->MakeInt(GetSimulator().IsCourseActive() ? 1 : 0);
}
// Every player's activating hero is cleared, the default team is built and the course
// is set up.
CVariable* LoadSimFn(SScriptArgs* args)
{
    // The order matters: the heroes are cleared first, so that the default team is built without
    // earlier choices, and the course is set up last.
    CGame& game = GetGameObject();
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        game.ChangeActivatingHero(p, handle_str<0>());
    GetCommand().Execute("builddefaultteam");
    GetSimulator().SetupCourse(CourseIndex(GetScriptArgInt(args, 0)), uint8_t(TruthArg(args, 1)), TruthArg(args, 2));
    return nullptr;
}
// The current zone is kept on the side-mission stack, then the course is set up.
CVariable* LoadComicMissionNowFn(SScriptArgs* args)
{
    // The zone has to be pushed before SetupCourse, while it is still the current one.
    GetCommand().Execute("pushsidemission");
    GetSimulator().SetupCourse(CourseIndex(GetScriptArgInt(args, 0)), 1, true);
    return nullptr;
}
CVariable* SetComicMissionHeroPlayerFn(SScriptArgs* args)
{
    GetSimulator().SetComicMissionHeroPlayer(GetScriptArgInt(args, 0));
    return nullptr;
}
CVariable* SetSimulatorSpawnSlotEnabledFn(SScriptArgs* args)
{
    const int32_t slot = GetScriptArgInt(args, 0);
    if (slot < kFirstSpawnSlot || slot > kLastSpawnSlot) return nullptr;
    // The simulator takes the two truth values in the reverse order of the script: the script's
    // third argument goes first, its second one last.
    GetSimulator().SetSpawnSlotEnabled(uint32_t(slot), TruthArg(args, 2), TruthArg(args, 1));
    return nullptr;
}
CVariable* GetEntityIdFromSpawnSlotFn(SScriptArgs* args)
{
    const int32_t slot = GetScriptArgInt(args, 0);
    // A negative slot is refused before the cast, which would make it a huge slot number; it gives
    // -1, as does a slot without an entity.
    const uint32_t* entity = slot >= 0 ? GetSimulator().GetSpawnerEntityBySlot(uint32_t(slot)) : nullptr;
    return GetScriptSystem()->MakeInt(entity ? int32_t(*entity) : -1);
}
CVariable* GetComicMissionVillainFn(SScriptArgs*)
{
    const char* name = GetSimulator().GetComicMissionVillain();
    // Scripts get the word "none" instead of an empty result, and can compare against it.
    return GetScriptSystem()->MakeString(name ? name : "none");
}
CVariable* GetComicMissionHeroFn(SScriptArgs*)
{
    const char* name = GetSimulator().GetHeroName();
    return GetScriptSystem()->MakeString(name ? name : "none");
}

// Each row holds the function, its script name, the result letter and one letter for each
// argument. The letters must match what the function reads: "iaa" for loadSim stands for the index
// and the two truth values.
const TFunctionLookup kRows[] = {
    {GetSparhallActiveFn, "getSparhallActive", "i", ""},
    {LoadSimFn, "loadSim", "n", "iaa"},
    {LoadComicMissionNowFn, "loadComicMissionNow", "n", "i"},
    {SetComicMissionHeroPlayerFn, "setComicMissionHeroPlayer", "n", "i"},
    {SetSimulatorSpawnSlotEnabledFn, "setSimulatorSpawnSlotEnabled", "n", "iaa"},
    {GetEntityIdFromSpawnSlotFn, "getEntityIDFromSpawnSlot", "i", "i"},
    {GetComicMissionVillainFn, "getComicMissionVillain", "s", ""},
    {GetComicMissionHeroFn, "getComicMissionHero", "s", ""},
    {SetSparhallSuccessFn, "setSparhallSuccess", "n", ""},
    {SetSparhallFailedFn, "setSparhallFailed", "n", ""},
    {SetSimulatorEntDestroyedFn, "setSimulatorEntDestroyed", "n", "a"},
    {IncrementSimulatorObjectivesScoreFn, "incrementSimulatorObjectivesScore", "n", "i"},
    {AddSimulatorScoreFn, "addSimulatorScore", "i", "i"},
    {LoadSimulatorComicMissionFn, "loadSimulatorComicMission", "n", "s"},
    {LoadSparhallCourseFn, "loadSparhallCourse", "n", "s"},
    {EndSparhallScenarioFn, "endSparhallScenario", "n", ""},
    {CloseSparhallFn, "closeSparhall", "n", "i"},
    {SparhallEndMissionFn, "sparhallEndMission", "n", ""},
    {EndComicMissionAfterAsyncFn, "endComicMissionAfterAsync", "n", ""},
};
} // namespace

const SSimulatorNetNotice& GetSimulatorNetNotice()
{
    // A reference to the live record, so a caller that keeps it sees later notices too.
    return g_notice;
}

SNativeTable GetSimulatorNatives()
{
    // The table points at kRows, which lives as long as the program, and the count follows when
    // rows are added.
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
