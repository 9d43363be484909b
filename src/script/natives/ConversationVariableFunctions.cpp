// Script functions of conversations, script variables, zones and the mission timer. The
// game and zone variable rows are here; the family's other rows join them.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "core/HandleStr.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"

namespace
{
// The game variable's value; 0 when there is none.
CVariable* GetGameVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetGameVar(GetScriptArgText(args, 0));
    // A script can't tell a missing variable from one that holds 0.
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetGameVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetGameVar(GetScriptArgText(args, 0), GetScriptArgInt(args, 1));
    return nullptr;
}
CVariable* GetZoneVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetZoneVar(GetScriptArgText(args, 0));
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetZoneVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetZoneVar(GetScriptArgText(args, 0), GetScriptArgInt(args, 1));
    return nullptr;
}

// ---- Conversations ----

// The speaker: the running script's activator when it is an entity, else the primary
// player's hero; the owner: the script's owner when it is an entity.
CEntity* ConversationSpeaker()
{
    if (CEntity* e = ScriptActivatorEntity()) return e;
    return ScriptActivatorOrPrimaryHero();
}
CEntity* ConversationOwner()
{
    return ScriptOwnerEntity();
}
CVariable* StartConversationFn(SScriptArgs* args)
{
    GetConversationSystem().StartConversation(GetScriptArgText(args, 0), ConversationSpeaker(),
                                              ConversationOwner());
    return nullptr;
}
// Takes the default conversation, an actor and the hero conversation. The hero conversation starts
// when a living hero has the same display name as the actor; in every other case the default one
// does. Speaker and owner are the same either way.
CVariable* StartCharConversationFn(SScriptArgs* args)
{
    const char* defaultName = GetScriptArgText(args, 0);
    const char* heroName = GetScriptArgText(args, 2);
    CActor* character = AsActor(ScriptEntityArg(args, 1, EScriptKind::Actor));
    CEntity* speaker = ConversationSpeaker();
    CEntity* owner = ConversationOwner();
    const SCharacterRecord* record = character ? character->GetStatRecord() : nullptr;
    // An entity that is no actor, or an actor without a record, has no display name to compare and
    // goes straight to the default conversation.
    if (record)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t count = GetGameObject().GetHeroes(heroes, -1);
        for (int32_t i = 0; i < count; ++i)
        {
            CActor* hero = GetActor(heroes[i]);
            // The null test must come before CountsAsLiving. A dead hero gets no record here and
            // so can't match.
            const SCharacterRecord* heroRecord =
                hero && CountsAsLiving(hero) ? hero->GetStatRecord() : nullptr;
            if (heroRecord &&
                strcasecmp(heroRecord->GetDisplayName(nullptr), record->GetDisplayName(nullptr)) == 0)
            {
                GetConversationSystem().StartConversation(heroName, speaker, owner);
                return nullptr;
            }
        }
    }
    GetConversationSystem().StartConversation(defaultName, speaker, owner);
    return nullptr;
}
CVariable* DisallowResponseFn(SScriptArgs*)
{
    GetConversationSystem().DisallowCurrentResponse();
    return nullptr;
}
CVariable* DisallowResponseOnVarFn(SScriptArgs* args)
{
    // Bits are numbered from 1 to 32, and a number outside that range leaves the response allowed.
    // The response stays when the bit is set and is disallowed when it is clear or the variable is
    // missing. For bit 3, a value of 4 gives (4 >> 2) & 1 = 1 and keeps it, while a value of 3
    // gives 0 and disallows it.
    const int32_t bit = GetScriptArgInt(args, 1);
    if (bit < 1 || bit > 32) return nullptr;
    CScriptSystem* system = GetScriptSystem();
    const char* name = GetScriptArgText(args, 0);
    const CVariable* var = system->GetGameVar(name);
    // A zone variable is looked at only when no game variable has the name; a game variable whose
    // bit is clear still hides a zone variable of the same name.
    if (!var) var = system->GetZoneVar(name);
    // The unsigned cast makes bit 32, the sign bit, shift down like the others.
    if (var && ((uint32_t(var->AsInt()) >> (bit - 1)) & 1u)) return nullptr;
    GetConversationSystem().DisallowCurrentResponse();
    return nullptr;
}
CVariable* DisallowResponseOnObjectiveFn(SScriptArgs* args)
{
    CMissionMgr& missions = GetMissionMgr();
    const SObjective* objective = missions.FindObjective(GetScriptArgText(args, 0));
    // The switch names the state that disallows the response: on, a completed objective does it;
    // off, one not yet complete does. An unknown objective leaves the response alone.
    if (objective && missions.IsObjectiveComplete(*objective) == ScriptArgSwitch(args, 1))
        GetConversationSystem().DisallowCurrentResponse();
    return nullptr;
}
CVariable* AllowResponseOnGameVarCountFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    // A missing variable is not treated as a count of 0: the response is left as it is.
    if (!GetScriptSystem()->GetGameVar(name)) return nullptr;
    // The second argument is the lowest count that keeps the response. With 3 asked for, a count
    // of 2 disallows it and a count of 3 does not.
    if (GetPythonGameInterface().CountVariableBits(name) < GetScriptArgInt(args, 1))
        GetConversationSystem().DisallowCurrentResponse();
    return nullptr;
}
CVariable* AllowConversationFn(SScriptArgs* args)
{
    GetConversationSystem().SetStartAllowed(ScriptArgSwitch(args, 0));
    return nullptr;
}
CVariable* GetConversationActiveFn(SScriptArgs*)
{
    return GetScriptSystem()->MakeInt(GetConversationSystem().IsActive() ? 1 : 0);
}

// ---- Variable bits ----

CVariable* GetGameFlagFn(SScriptArgs* args)
{
    // The bit number is passed on as given; GetZoneFlagFn, by contrast, checks the range itself.
    return GetScriptSystem()->MakeInt(
        GetPythonGameInterface().TestVariableBit(GetScriptArgText(args, 0), GetScriptArgInt(args, 1)));
}
CVariable* SetGameFlagFn(SScriptArgs* args)
{
    GetPythonGameInterface().SetVariableBit(GetScriptArgText(args, 0), GetScriptArgInt(args, 1),
                                            GetScriptArgInt(args, 2) != 0);
    return nullptr;
}
CVariable* GetGameVarBitCountFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    const int32_t count =
        GetScriptSystem()->GetGameVar(name) ? GetPythonGameInterface().CountVariableBits(name) : 0;
    return GetScriptSystem()->MakeInt(count);
}
CVariable* GetZoneFlagFn(SScriptArgs* args)
{
    const int32_t bit = GetScriptArgInt(args, 1);
    const CVariable* var = GetScriptSystem()->GetZoneVar(GetScriptArgText(args, 0));
    // Bits count from 1: a value of 5 gives 1 for bit 1, 0 for bit 2 and 1 for bit 3. A missing
    // variable or a bit outside 1 to 32 reads as 0, and testing the range first keeps the shift
    // between 0 and 31.
    const int32_t value =
        bit < 1 || bit > 32 || !var ? 0 : int32_t((uint32_t(var->AsInt()) >> (bit - 1)) & 1u);
    return GetScriptSystem()->MakeInt(value);
}
CVariable* SetZoneFlagFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const char* name = GetScriptArgText(args, 0);
    const CVariable* var = system->GetZoneVar(name);
    // A missing variable starts from 0, so turning bit 1 on stores 1.
    uint32_t value = var ? uint32_t(var->AsInt()) : 0u;
    // Any bit number: 0 is bit 31, 33 is bit 0.
    const uint32_t bit = uint32_t(GetScriptArgInt(args, 1) - 1) & 31u;
    // The whole value is written back with one bit changed, so the other 31 flags survive. From 5,
    // bit 2 on gives 7 and bit 1 off gives 4. Numbers wrap here but not in getZoneFlag: a flag set
    // as bit 33 is read back as bit 1.
    value = GetScriptArgInt(args, 2) != 0 ? value | (1u << bit) : value & ~(1u << bit);
    system->SetZoneVar(name, int32_t(value));
    return nullptr;
}

// ---- Campaign, zone and timer ----

CVariable* GetEpilogueFn(SScriptArgs* args)
{
    return GetScriptSystem()->MakeInt(GetGameObject().GetEpilogue(GetScriptArgInt(args, 0)) ? 1 : 0);
}
CVariable* SetEpilogueFn(SScriptArgs* args)
{
    GetGameObject().SetEpilogue(GetScriptArgInt(args, 0), GetScriptArgInt(args, 1) != 0);
    return nullptr;
}
CVariable* SaveEpilogueFn(SScriptArgs*)
{
    GetOptions().StoreEpilogue(GetGameObject().GetSpecialValueAddress());
    return nullptr;
}
// Follows a zone link with the start point and zone the game interface holds (empty until
// something stores them: the current zone is entered again).
CVariable* ZoneLinkFn(SScriptArgs*)
{
    IPythonGameInterface& game = GetPythonGameInterface();
    GetMap().LinkToZone(game.GetFirstName(), game.GetSecondName(), nullptr);
    return nullptr;
}
CVariable* GetZoneResetFn(SScriptArgs*)
{
    char zone[65];
    snprintf(zone, sizeof(zone), "%s", GetMap().GetZoneName());
    // The answer is 1 when the map holds no state for the current zone. An empty zone name also
    // gives 1, and is tested first so that no state is looked up for it.
    return GetScriptSystem()->MakeInt(!zone[0] || !GetMap().HasZoneState(zone) ? 1 : 0);
}
// Registered under two script names below, so scripts that call either one find a function and
// carry on with no effect.
CVariable* NothingFn(SScriptArgs*)
{
    return nullptr;
}
CVariable* TimerStartFn(SScriptArgs* args)
{
    // A total of zero or less stops the timer, and the other two arguments are then not read. So
    // timerStart serves as the stop call too.
    const float total = GetScriptArgFloat(args, 0);
    if (total > 0.0f)
        GetGameObject().StartMissionTimer(total, GetScriptArgFloat(args, 1), GetScriptArgText(args, 2));
    else
        GetGameObject().StopMissionTimer();
    return nullptr;
}
CVariable* TimerAddFn(SScriptArgs* args)
{
    GetGameObject().AddMissionTimer(GetScriptArgFloat(args, 0));
    return nullptr;
}
CVariable* GetTimeRemainingFn(SScriptArgs*)
{
    // Set to 0 beforehand, so the script gets 0 if the call writes no time. The two null pointers
    // are for values this function doesn't need.
    float remaining = 0.0f;
    GetGameObject().GetMissionTimer(&remaining, nullptr, nullptr);
    return GetScriptSystem()->MakeFloat(remaining);
}

// The result letter follows what the function returns: "i" for MakeInt, "f" for MakeFloat and "n"
// for a null result. Change it together with the function.
const TFunctionLookup kRows[] = {
    {StartConversationFn, "startConversation", "n", "s"},
    {StartCharConversationFn, "startCharConversation", "n", "sas"},
    {DisallowResponseFn, "disallowResponse", "n", ""},
    {DisallowResponseOnVarFn, "disallowResponseOnVar", "n", "si"},
    {DisallowResponseOnObjectiveFn, "disallowResponseOnObjective", "n", "ss"},
    {AllowResponseOnGameVarCountFn, "allowResponseOnGameVarCount", "n", "si"},
    {AllowConversationFn, "allowConversation", "n", "s"},
    {GetConversationActiveFn, "getConversationActive", "i", ""},
    {GetGameFlagFn, "getGameFlag", "i", "si"},
    {SetGameFlagFn, "setGameFlag", "n", "sii"},
    {GetGameVarBitCountFn, "getGameVarBitCount", "i", "s"},
    {GetZoneFlagFn, "getZoneFlag", "i", "si"},
    {SetZoneFlagFn, "setZoneFlag", "n", "sii"},
    {GetEpilogueFn, "getEpilogue", "i", "i"},
    {SetEpilogueFn, "setEpilogue", "n", "ii"},
    {SaveEpilogueFn, "saveEpilogue", "n", ""},
    {ZoneLinkFn, "zoneLink", "n", ""},
    {GetZoneResetFn, "getZoneReset", "i", ""},
    {NothingFn, "wanderNextZoneLink", "n", ""},
    {NothingFn, "causeTroubleForAutotest", "n", ""},
    {TimerStartFn, "timerStart", "n", "ffs"},
    {TimerAddFn, "timerAdd", "n", "f"},
    {GetTimeRemainingFn, "getTimeRemaining", "f", ""},
    {GetGameVarFn, "getGameVar", "i", "s"},
    {SetGameVarFn, "setGameVar", "n", "si"},
    {GetZoneVarFn, "getZoneVar", "i", "s"},
    {SetZoneVarFn, "setZoneVar", "n", "si"},
};
} // namespace

// The row count comes from the array, so rows can be added or removed above without touching this.
SNativeTable GetConversationVariableNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
