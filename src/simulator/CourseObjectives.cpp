// What a running course counts and decides: the objective text and lines, the course
// events with their progress messages, the success and end tests, the tiers and rewards
// of a won course, the results text and the course statistics.
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "input/Controller.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "Engine/Sound/GameSound.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using Text512 = quib::string_vs<512>;

// Keeps the low 16 bits of the id and turns a missing text into an empty one, so the result can go
// straight into Append and the format calls.
const char* Text(uint32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id & 0xFFFFu));
    return text ? text : "";
}

// Appends a piece only while the text stays within its buffer.
template <int N> void Append(quib::string_vs<N>& out, const char* piece)
{
    const size_t have = std::strlen(out.c_str());
    const size_t add = piece ? std::strlen(piece) : 0;
    // A piece is added whole or not at all. With N = 512 and 500 characters present, 11 more fit
    // with the terminator, while 12 more are dropped.
    if (have + add >= size_t(N) || add == 0) return;
    char buffer[N];
    std::memcpy(buffer, out.c_str(), have);
    std::memcpy(buffer + have, piece, add);
    buffer[have + add] = '\0';
    out.assign(buffer);
}

// A localized text filled with the values the call gives, when its placeholders are those;
// otherwise the text as it stands.
template <class... A> void AppendText(Text512& out, uint32_t id, const char* expected, A... args)
{
    char buffer[512];
    FormatDataText(buffer, int32_t(sizeof(buffer)), Text(id), expected, args...);
    Append(out, buffer);
}

// The name a player reads for a character: its display name, or its entry name when its
// stats give none.
const char* CharacterName(uint16_t character)
{
    // Character 0 stands for no character and gives an empty name.
    if (!character) return "";
    const handle_str<0>* shown = GetCharacters().GetEntryCharacterName(int16_t(character));
    if (shown && shown->c_str()[0]) return shown->c_str();
    const handle_str<0>* name = GetCharacters().GetEntryName(int16_t(character));
    return name ? name->c_str() : "";
}

// A null handle is in no list, even when the list holds a zero entry.
bool InList(const SSimulatorCourseState::SHandles& list, uint32_t handle)
{
    for (int32_t i = 0; i < list.m_iCount; ++i)
        if (handle && list.m_auItems[i] == handle) return true;
    return false;
}

// Counts the listed handles whose entity the world still has; destroyed ones stay in the list.
int32_t ExistingCount(const SSimulatorCourseState::SHandles& list)
{
    int32_t n = 0;
    for (int32_t i = 0; i < list.m_iCount; ++i)
        if (GetEntity(list.m_auItems[i])) ++n;
    return n;
}

// Minutes and seconds of a span, as the texts show them.
void MinutesSeconds(float seconds, int32_t& minutes, int32_t& rest)
{
    // Both parts are cut to whole numbers: 135.5 seconds give 2 minutes and 135.5 - 120 = 15
    // seconds.
    minutes = int32_t(seconds * 0.016666668f);
    rest = int32_t(seconds - 60.0f * float(int32_t(seconds / 60.0f)));
}

// A name cut to a length, its last kept character a "." unless it is one or a blank.
void CutName(char* out, int32_t size, const char* name, int32_t limit)
{
    strcpy_Safe(out, name, size);
    // Short names stay whole, and so does any name when the limit does not lie inside the buffer,
    // since the cut below writes at out[limit].
    if (int32_t(std::strlen(out)) <= limit || limit <= 0 || limit >= size) return;
    // With a limit of 14, a name of 20 letters keeps its first 13 and ends in a "."; if the 14th
    // character is a "." or a blank, it stays.
    out[limit] = '\0';
    if (out[limit - 1] != '.' && out[limit - 1] != ' ') out[limit - 1] = '.';
}

bool AnyHeroAlive()
{
    // Gathers the heroes afresh at each call. An undying hero counts as alive whatever its health
    // is.
    CSimulatorWorld world;
    world.GatherHeroes();
    for (int32_t i = 0; i < world.HeroCount(); ++i)
        if (world.Hero(i)->IsUndying() || world.Hero(i)->GetHealth() > 0.0f) return true;
    return false;
}

// Shared by the points popups and the progress messages.
constexpr float kPopupColour[3] = {0.9f, 0.9f, 0.9f};

// The attack record's attacker is a player's own actor: the mark a player's marked move set
// is for that player's blows only, never for a foe's attack (many share the move's name).
bool IsPlayersAttack(const void* attack)
{
    // No record, no attacker or an attacker run by the AI all give false.
    const SAttackInfo* record = static_cast<const SAttackInfo*>(attack);
    const CActor* attacker = record ? GetActor(record->hAttacker) : nullptr;
    return attacker && !attacker->IsAiControlled();
}

} // namespace

// Objectives --------------------------------------------------------------------------

void CSimulator::BuildObjectiveText(bool longHeading)
{
    // Rebuilds the long objective text and the short progress lines together from the limits in
    // the run state. A limit of zero means the course has no such objective. Each objective first
    // writes its sentence into m_message through message(), then objective() copies it into the
    // text as a bullet, so the two calls must stay in that order.
    SSimulatorCourseState& s = m_state;
    const SSimulatorCourse* course = GetCurrentCourse();
    const SSimulatorArena* arena = GetCourseArena();
    s.m_uRunFlags |= SSimulatorCourseState::kRunPending;
    s.m_objective.assign("");
    // The lines are built anew from here on; without the reset a second call would add to the
    // earlier ones and soon reach the cap of six.
    m_iLineCount = 0;
    if (longHeading)
    {
        Append(s.m_objective, "~11   ");
        Append(s.m_objective, Text(635));
    }
    else
    {
        Append(s.m_objective, "~11");
        Append(s.m_objective, Text(793));
    }
    Append(s.m_objective, "~~\n\n");
    auto objective =
        [&](const char* label, const uint16_t* current, const uint16_t* required, uint16_t value, bool counts)
    {
        Append(s.m_objective, "~11   \xC2 ~~");
        Append(s.m_objective, s.m_message.c_str());
        Append(s.m_objective, "\n");
        // An objective without a label, such as a time limit, appears in the text only. From the
        // seventh labelled objective on, the text still grows but no line is stored.
        if (!label || m_iLineCount >= 6) return;
        SObjectiveLine& line = m_aLines[m_iLineCount++];
        strcpy_Safe(line.m_szLabel, label, int32_t(sizeof(line.m_szLabel)));
        // The line keeps the addresses of the counter and the limit, not their values, so
        // GetObjectiveLine shows current counts without a rebuild. What is passed here must
        // therefore outlive the line: members of m_state, not locals.
        line.m_pCurrent = current;
        line.m_pRequired = required;
        // Used when there is no limit to point at, as for the character pairs, which pass their
        // count as a plain value.
        line.m_uRequiredValue = value;
        line.m_bCounts = counts;
    };
    auto message = [&](uint32_t id, const char* expected, auto... args)
    {
        // m_message is shared scratch space, so it is emptied before each sentence.
        s.m_message.assign("");
        AppendText(s.m_message, id, expected, args...);
    };
    if (s.m_uKillLimit > 0)
    {
        message(671, "d", int(s.m_uKillLimit));
        objective(Text(672), &s.m_uKills, &s.m_uKillLimit, 0, true);
    }
    for (int32_t i = 0; i < s.m_mustDie.m_iCount; ++i)
    {
        const SSimulatorSpawner::SPair& pair = s.m_mustDie.m_aItems[i];
        const char* name = CharacterName(pair.m_uCharacter);
        // A single target has a sentence without a number, and its line below shows the name
        // alone; larger counts show progress such as "2/5".
        if (pair.m_uCount == 1)
            message(673, "s", name);
        else
            message(674, "sd", name, int(pair.m_uCount));
        char cut[64];
        CutName(cut, int32_t(sizeof(cut)), name, pair.m_uCount == 1 ? 14 : 15);
        // The remainder keeps the index inside m_auDefeats whatever character number the pair
        // holds. The same counter is compared in CheckCourseWon.
        objective(cut, &s.m_auDefeats[pair.m_uCharacter % SSimulatorCourseState::kMaxCharacters], nullptr,
                  pair.m_uCount, pair.m_uCount != 1);
    }
    for (int32_t i = 0; i < s.m_mustSurvive.m_iCount; ++i)
    {
        // These lines read the defeat counter too, but here a defeat is a loss: CheckCourseOver
        // ends the course once the counter reaches the pair's count.
        const SSimulatorSpawner::SPair& pair = s.m_mustSurvive.m_aItems[i];
        const char* name = CharacterName(pair.m_uCharacter);
        if (pair.m_uCount == 1)
            message(676, "s", name);
        else
            message(677, "ds", int(pair.m_uCount), name);
        char cut[64];
        CutName(cut, int32_t(sizeof(cut)), name, pair.m_uCount == 1 ? 14 : 17);
        objective(cut, &s.m_auDefeats[pair.m_uCharacter % SSimulatorCourseState::kMaxCharacters], nullptr,
                  pair.m_uCount, pair.m_uCount >= 2);
    }
    const char* title = arena ? arena->m_entTitle.c_str() : "";
    // The entity objectives need both a limit and an arena that names the entity; with either
    // missing, the text does not mention them.
    if (s.m_fDangerLimit != 0.0f && arena && !arena->m_dangerEnt.empty())
    {
        message(678, "f", double(s.m_fDangerLimit));
        objective(nullptr, nullptr, nullptr, 0, false);
    }
    if (s.m_uProtectLimit != 0 && arena && !arena->m_protectEnt.empty())
    {
        // The largest 16-bit value gets a sentence without a number, since 65535 is not a count to
        // show to a player; a limit of 1 has its own wording as well.
        if (s.m_uProtectLimit >= 65535)
            message(679, "s", title);
        else if (s.m_uProtectLimit == 1)
        {
            s.m_message.assign(Text(681));
            Append(s.m_message, " ");
            Append(s.m_message, title);
        }
        else
            message(680, "ds", int(s.m_uProtectLimit), title);
        objective(Text(681), &s.m_uProtectLost, &s.m_uProtectLimit, 0, true);
    }
    if (s.m_uDestroyLimit != 0 && arena && !arena->m_destroyEnt.empty())
    {
        // Bit 4 of the arena flags picks another set of sentences for the same destroy counter;
        // the short line and the counting do not change.
        const bool disarm = (arena->m_uFlags & 4) != 0;
        if (s.m_uDestroyLimit >= 65535)
            disarm ? message(798, "") : message(682, "s", title);
        else if (s.m_uDestroyLimit == 1)
            disarm ? message(719, "") : message(795, "s", title);
        else
            disarm ? message(799, "") : message(683, "ds", int(s.m_uDestroyLimit), title);
        objective(Text(684), &s.m_uDestroyed, &s.m_uDestroyLimit, 0, true);
    }
    if (s.m_uComboLimit != 0)
    {
        message(685, "d", int(s.m_uComboLimit));
        objective(Text(686), &s.m_uCombos, &s.m_uComboLimit, 0, true);
    }
    if (s.m_uPanicLimit != 0)
    {
        message(687, "d", int(s.m_uPanicLimit));
        objective(Text(688), &s.m_uPanics, &s.m_uPanicLimit, 0, true);
    }
    // Executions take precedence: when both move limits are set, only the execution objective is
    // written, and the connect limit is left out of the text.
    if (s.m_uExecuteLimit != 0)
    {
        message(689, "sd", s.m_moveName.c_str(), int(s.m_uExecuteLimit));
        objective(Text(784), &s.m_uExecutions, &s.m_uExecuteLimit, 0, true);
    }
    else if (s.m_uConnectLimit != 0)
    {
        message(690, "sd", s.m_moveName.c_str(), int(s.m_uConnectLimit));
        objective(Text(784), &s.m_uConnects, &s.m_uConnectLimit, 0, true);
    }
    int32_t minutes = 0, seconds = 0;
    // A time limit hides a time duration in the text. The limit is the time after which the course
    // is lost, the duration the time that must pass before it can be won.
    if (s.m_fTimeLimit != 0.0f)
    {
        MinutesSeconds(s.m_fTimeLimit, minutes, seconds);
        message(691, "dd", minutes, seconds);
        objective(nullptr, nullptr, nullptr, 0, false);
    }
    else if (s.m_fTimeDuration != 0.0f)
    {
        MinutesSeconds(s.m_fTimeDuration, minutes, seconds);
        message(692, "dd", minutes, seconds);
        objective(nullptr, nullptr, nullptr, 0, false);
    }
    if (s.m_bDestruction)
    {
        s.m_message.assign(Text(645));
        objective(nullptr, nullptr, nullptr, 0, false);
    }
    // A locked course gets its objectives only; the hint and the reward summary below are for
    // unlocked ones.
    if (!course || !(course->m_uState & SSimulatorCourse::kStateUnlocked)) return;
    if (longHeading)
    {
        Append(s.m_objective, s.m_hint.c_str());
        Append(s.m_objective, "\n");
    }
    // The reward summary: the three tiers in their colours.
    s.m_rewardSummary.assign("");
    Append(s.m_rewardSummary, "~11");
    Append(s.m_rewardSummary, Text(730));
    Append(s.m_rewardSummary, "~~\n\n");
    static const char* const kColours[3] = {"~91", "~92", "~93"};
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        const SSimulatorReward& reward = course->m_aRewards[tier];
        Text512 line;
        // The tier names are three consecutive texts: tier 0 takes 731, tier 2 takes 733.
        line.assign(Text(731 + uint32_t(tier)));
        Append(line, " ");
        // Shows the first requirement that is set, in the order combos, kills, time, score.
        // GrantRewards tests all of them, so a tier with two requirements shows one here but needs
        // both.
        if (reward.m_uRequiredCombos)
            AppendText(line, 739, "d", int(reward.m_uRequiredCombos));
        else if (reward.m_uRequiredKills)
            AppendText(line, 735, "d", int(reward.m_uRequiredKills));
        else if (reward.m_uRequiredTime)
        {
            MinutesSeconds(float(reward.m_uRequiredTime), minutes, seconds);
            AppendText(line, 736, "dd", minutes, seconds);
        }
        else if (reward.m_uRequiredScore)
        {
            char number[20];
            std::snprintf(number, sizeof(number), "%u ", unsigned(reward.m_uRequiredScore));
            Append(line, number);
            Append(line, Text(734));
        }
        // An earned tier is marked and still listed with its reward.
        if (reward.m_uFlags & SSimulatorReward::kEarned)
        {
            Append(line, "   ");
            Append(line, Text(639));
        }
        Append(line, "\n         ");
        AppendRewardDescription(line, reward);
        Append(line, "\n");
        Append(s.m_rewardSummary, kColours[tier]);
        Append(s.m_rewardSummary, line.c_str());
    }
}

// Gives null for an index without a line, an empty text for a finished one and otherwise the
// line's text. The text lives in one member buffer, so the next call overwrites it.
const char* CSimulator::GetObjectiveLine(int32_t i) const
{
    if (i < 0 || i >= m_iLineCount) return nullptr;
    const SObjectiveLine& line = m_aLines[i];
    // A line without a counter stands at 0. Without a limit pointer, the value stored when the
    // line was built is the target.
    const int32_t current = line.m_pCurrent ? *line.m_pCurrent : 0;
    const int32_t required = line.m_pRequired ? *line.m_pRequired : line.m_uRequiredValue;
    // Finished lines disappear.
    if (current >= required) return "";
    // A counting line with 3 of 10 done reads as its label followed by "3/10"; the others show the
    // label alone until they are finished.
    if (line.m_bCounts)
        std::snprintf(m_szLineText, sizeof(m_szLineText), "%s %d/%d", line.m_szLabel, int(current),
                      int(required));
    else
        strcpy_Safe(m_szLineText, line.m_szLabel, int32_t(sizeof(m_szLineText)));
    return m_szLineText;
}

// Counting ----------------------------------------------------------------------------

void CSimulator::ShowPopup(const char* text, float height, float seconds) const
{
    // The popup hangs over the simulator's reference position, raised by height.
    const SVec3 at = CSimulatorWorld::ReferencePosition();
    const float position[3] = {at.x, at.y, at.z + height};
    GetHud().AddScorePopup(text, position, kPopupColour, seconds, false);
}

void CSimulator::ShowRemainder(int32_t remainder) const
{
    // A count past its limit shows nothing. At exactly 0 the completion text 713 appears, above 0
    // the text 607 with the number left.
    if (remainder < 0) return;
    char text[256];
    if (remainder == 0)
        strcpy_Safe(text, Text(713), int32_t(sizeof(text)));
    else
        FormatDataText(text, int32_t(sizeof(text)), Text(607), "d", int(remainder));
    m_szLastMessage[0] = '\0';
    strcpy_Safe(m_szLastMessage, text, int32_t(sizeof(m_szLastMessage)));
    ShowPopup(text, 0.0f, 2.5f);
}

// The common path of the counted objectives: count if asked, test for the win, then tell the
// player what remains. Callers that have already raised the counter pass add as false, or the
// event would count twice.
void CSimulator::CountWithMessage(uint16_t& counter, uint16_t limit, bool add, bool show)
{
    // Without a limit the counter is not raised here, so counts needed in every course are raised
    // by the caller.
    if (limit == 0) return;
    if (add) ++counter;
    const float now = GetGameObject().GetGameTime();
    // The counter has changed by now, so only the message and the win test depend on the
    // one-second gap. CheckCourseWon also ends the course when it succeeds, and then no remainder
    // is shown.
    if (now <= m_state.m_fNextMessageTime || CheckCourseWon()) return;
    m_state.m_fNextMessageTime = now + 1.0f;
    // With a limit of 10 and a counter of 7, the message speaks of 3.
    if (show) ShowRemainder(int32_t(limit) - int32_t(counter));
}

// Makes the attackers of an entity turn away from it once it is lost. With activate set and the
// protect actor found, each attacker activates that actor; otherwise its AI is put on hold.
void CSimulator::HoldAttackersOf(uint32_t handle, bool activate)
{
    CActor* attackers[CSimulatorWorld::kMaxActors];
    const int32_t n = CSimulatorWorld::GatherAttackersOf(handle, attackers);
    CEntity* activator = nullptr;
    // The actor is looked up by name at each call. If it is not in the world, activator stays null
    // and the attackers are held instead.
    if (activate && !m_state.m_protectActor.empty())
        if (IWorld* world = GetWorld()) activator = world->FindEntityByName(m_state.m_protectActor.c_str());
    for (int32_t i = 0; i < n; ++i)
    {
        if (activator)
            activator->OnActivate(attackers[i], false, nullptr);
        else
            GetAi().SetHoldAI(attackers[i]->GetBrain(), true, 0.0f);
    }
}

// Takes a defeat of any side: it raises the character's counter, frees its spawner, gives points
// for an enemy felled by a player and then updates the kill objectives. A defeat with neither a
// player nor a scoring finisher stops halfway and does not count as a kill.
void CSimulator::OnCharacterDefeated(int32_t character, int32_t player, uint32_t handle, int32_t finisher)
{
    if (!IsCourseActive()) return;
    // Unknown characters and players outside the four slots (or none) are not counted.
    if (character <= 0 || character >= SSimulatorCourseState::kMaxCharacters) return;
    if (player < -1 || player > 3) return;
    SSimulatorCourseState& s = m_state;
    // Raised for friends and foes alike, because both the must-die and the must-survive pairs read
    // this array.
    ++s.m_auDefeats[character];
    // The spawner forgets the defeated entity, so it no longer points at it as its live one.
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
        if (handle && s.m_aSpawners[i].m_uLiveEntity == handle) s.m_aSpawners[i].m_uLiveEntity = 0;
    CActor* actor = GetActor(handle);
    int32_t credited = player;
    // Points need a finisher from 0 to 3 and an actor that still exists and is on the enemy team.
    if (finisher >= 0 && finisher <= 3 && actor && actor->GetTeam() == kFlagTeamEnemy)
    {
        // Stops at 255, where the 8-bit counter would otherwise wrap to 0.
        if (s.m_auPlayerKills[finisher] < 255) ++s.m_auPlayerKills[finisher];
        // An enemy of level 12 against heroes averaging level 10 gives (12 + 25 - 10) * 10 = 270
        // points. One more than 25 levels below the average would come out negative and gives 0.
        int32_t points = (actor->GetStatLevel() + 25 - s.m_iAverageHeroLevel) * 10;
        if (points < 0) points = 0;
        s.m_uPoints += uint32_t(points);
        char text[32];
        std::snprintf(text, sizeof(text), points > 0 ? "+%d pts" : "%d pts", points);
        const SVec3& at = actor->GetOrigin();
        const float position[3] = {at.x, at.y, at.z + 45.0f};
        GetHud().AddScorePopup(text, position, kPopupColour, 0.5f, false);
        GetHud().ShowPoints(points, 0);
        // A kill with a finisher but no player is booked on player 0, since -1 cannot index the
        // array below.
        if (credited == -1) credited = 0;
    }
    else if (player == -1)
    {
        // A lost must-survive character releases its attackers. The defeat was counted above, and
        // CheckCourseOver reads it from there.
        for (int32_t i = 0; i < s.m_mustSurvive.m_iCount; ++i)
            if (s.m_mustSurvive.m_aItems[i].m_uCharacter == character) HoldAttackersOf(handle, false);
        return;
    }
    // From here credited lies between 0 and 3: a player of -1 has either been set to 0 or has
    // returned.
    ++s.m_auPlayerDefeats[credited];
    ++s.m_uKills;
    // m_uKills was raised just above, in every course, because GrantRewards needs it without a
    // kill limit too.
    if (s.m_uKillLimit) CountWithMessage(s.m_uKills, s.m_uKillLimit, false, true);
    // The loop asks again whether the course is active, because CountWithMessage can win and stop
    // it in the middle of the list.
    for (int32_t i = 0; i < s.m_mustDie.m_iCount && IsCourseActive(); ++i)
    {
        const SSimulatorSpawner::SPair& pair = s.m_mustDie.m_aItems[i];
        if (pair.m_uCharacter == character && pair.m_uCount)
            CountWithMessage(s.m_auDefeats[character], pair.m_uCount, false, true);
    }
}

void CSimulator::OnTeamCombo(int32_t)
{
    if (!IsCourseActive()) return;
    SSimulatorCourseState& s = m_state;
    // Counted with or without a combo limit, since the reward tiers read it, and held at 65535
    // instead of wrapping to 0.
    if (s.m_uCombos < UINT16_MAX) ++s.m_uCombos;
    CountWithMessage(s.m_uCombos, s.m_uComboLimit, false, true);
}

// Handles the destroy list first and the protect list second. Either can end the course, so each
// step tests for that before it goes on to messages.
void CSimulator::OnEntityDestroyed(uint32_t handle)
{
    if (!IsCourseActive() || !handle) return;
    SSimulatorCourseState& s = m_state;
    // Taken before the counting below, which may win and stop the course.
    const int32_t existing = ExistingCount(s.m_destroy);
    if (InList(s.m_destroy, handle))
    {
        CountWithMessage(s.m_uDestroyed, s.m_uDestroyLimit, true, true);
        // The executions still missing can no longer all be made.
        if (s.m_uExecuteLimit && int32_t(s.m_uExecuteLimit) - int32_t(s.m_uExecutions) > existing)
        {
            // If 5 executions are needed, 2 are made and 2 listed entities exist, the 3 still
            // missing exceed the 2 left, so the course is lost at once with this reason.
            CheckCourseOver(true, Text(714));
            return;
        }
    }
    if (s.m_uProtectLimit && InList(s.m_protect, handle))
    {
        ++s.m_uProtectLost;
        // The loss is tested right after the count; once the course is over there is no message
        // and no attacker to redirect.
        if (CheckCourseOver()) return;
        const int32_t remainder = int32_t(s.m_uProtectLimit) - int32_t(s.m_uProtectLost);
        if (remainder > 0)
        {
            char text[256];
            FormatDataText(text, int32_t(sizeof(text)), Text(607), "d", int(remainder));
            strcpy_Safe(m_szLastMessage, text, int32_t(sizeof(m_szLastMessage)));
            ShowPopup(text, 0.0f, 2.5f);
        }
        HoldAttackersOf(handle, true);
    }
}

// True for an entity in any of the three lists of the running course: danger, protect or destroy.
// Without a running course nothing belongs to it.
bool CSimulator::IsCourseEntity(const CEntity* entity) const
{
    if (!IsCourseActive() || !entity) return false;
    const uint32_t handle = entity->GetHandle();
    return InList(m_state.m_danger, handle) || InList(m_state.m_protect, handle) ||
           InList(m_state.m_destroy, handle);
}

// Compares the node's name with the course's marked moves. Empty entries are skipped, so a blank
// entry cannot match.
bool CSimulator::IsMarkedMove(const void* node) const
{
    const CCombatNode* n = static_cast<const CCombatNode*>(node);
    if (!n || !n->GetName()) return false;
    for (int32_t i = 0; i < m_state.m_iMarkedMoveCount; ++i)
        if (!m_state.m_aMarkedMoves[i].empty() && m_state.m_aMarkedMoves[i] == *n->GetName()) return true;
    return false;
}

// The first step of counting a marked move. It either counts an execution at once or sets
// m_bHitPending, which the attack or hit callback then uses up.
void CSimulator::OnCombatNodeStarted(const void* node)
{
    SSimulatorCourseState& s = m_state;
    if (!IsCourseActive() || (!s.m_uExecuteLimit && !s.m_uConnectLimit) || !IsMarkedMove(node)) return;
    const CCombatNode* n = static_cast<const CCombatNode*>(node);
    // A node with bit 2 of its A flags counts as executed when it starts. Any other marked move
    // waits for its blow.
    if ((n->GetFlagsA() & 2u) && s.m_uExecuteLimit)
        CountWithMessage(s.m_uExecutions, s.m_uExecuteLimit, true, true);
    else
        m_bHitPending = true;
}

void CSimulator::OnCombatNodeAttack(const void*, const void* attack)
{
    SSimulatorCourseState& s = m_state;
    // A foe's attack leaves the pending mark in place, so the player's own blow can still use it.
    if (!IsCourseActive() || !m_bHitPending || !s.m_uExecuteLimit || !IsPlayersAttack(attack)) return;
    // Cleared before counting, so one started move gives one execution even if it makes several
    // attacks.
    m_bHitPending = false;
    CountWithMessage(s.m_uExecutions, s.m_uExecuteLimit, true, true);
}

// Counts a marked move that connects with a living victim and then turns that blow into an
// overwhelming one by rewriting the attack record.
void CSimulator::OnCombatNodeHit(const void* node, void* attack, CActor* victim)
{
    SSimulatorCourseState& s = m_state;
    if (!IsCourseActive() || !m_bHitPending || !s.m_uConnectLimit || !IsPlayersAttack(attack)) return;
    // The mark is used up before the victim is tested, so a blow on a dead target spends it
    // without counting.
    m_bHitPending = false;
    if (!victim || !(victim->IsAlive() || victim->IsUndying()) || !IsMarkedMove(node)) return;
    CountWithMessage(s.m_uConnects, s.m_uConnectLimit, true, true);
    // The undying flag is taken off before the damage is raised, as the victim would otherwise
    // keep its protection against the blow.
    victim->SetUndyingFlag(false);
    if (SAttackInfo* record = static_cast<SAttackInfo*>(attack))
    {
        record->uDamageMods |= 1u << 22;
        record->fDamage = 1000000.0f;
    }
}

void CSimulator::OnPanicEvent()
{
    if (!IsCourseActive()) return;
    const float now = GetGameObject().GetGameTime();
    // Panic events within two seconds of the last counted one are taken as the same event: after
    // one at 10.0, another at 11.5 is ignored and one at 12.1 counts.
    if (now <= m_fNextPanicTime) return;
    m_fNextPanicTime = now + 2.0f;
    CountWithMessage(m_state.m_uPanics, m_state.m_uPanicLimit, true, true);
}

void CSimulator::StartEntityTimer(const char* name)
{
    const int16_t character = name ? GetCharacters().FindCharacter(name, -1) : 0;
    // A null name gives 0 and an unknown one -1; both leave the timers alone.
    if (character <= 0) return;
    const float now = GetGameObject().GetGameTime();
    for (int32_t i = 0; i < m_iTimerCount; ++i)
        if (m_aTimers[i].m_uCharacter == uint16_t(character))
        {
            // A known character's timer starts again from now but keeps the total of its earlier
            // spans.
            m_aTimers[i].m_fStart = now;
            return;
        }
    // There is room for five characters; a sixth gets no timer, and its total reads as 0.
    if (m_iTimerCount < 5) m_aTimers[m_iTimerCount++] = {uint16_t(character), now, 0.0f};
}

void CSimulator::StopEntityTimer(const char* name)
{
    const int16_t character = name ? GetCharacters().FindCharacter(name, -1) : 0;
    if (character <= 0) return;
    const float now = GetGameObject().GetGameTime();
    for (int32_t i = 0; i < m_iTimerCount; ++i)
        if (m_aTimers[i].m_uCharacter == uint16_t(character))
        {
            // Adds the span since the start: begun at 100 and stopped at 130, the total grows by
            // 30.
            m_aTimers[i].m_fTotal += now - m_aTimers[i].m_fStart;
            m_aTimers[i].m_fStart = 0.0f;
        }
}

// Gives the total of the stopped spans; a span still running is not part of it. A character
// without a timer gives 0.
float CSimulator::GetEntityTimerTotal(uint16_t character) const
{
    for (int32_t i = 0; i < m_iTimerCount; ++i)
        if (m_aTimers[i].m_uCharacter == character) return m_aTimers[i].m_fTotal;
    return 0.0f;
}

// Success and end ------------------------------------------------------------------------

bool CSimulator::CheckCourseWon()
{
    // Tests each objective and, when all are met, wins the course on the spot. It is a test with
    // consequences: the call that succeeds stops the course, grants the rewards and stops the
    // music.
    if (!IsCourseActive()) return false;
    SSimulatorCourseState& s = m_state;
    // A decided course keeps its result, so the rewards are not granted a second time.
    if (s.m_uRunFlags & (SSimulatorCourseState::kRunWon | SSimulatorCourseState::kRunEnded))
        return (s.m_uRunFlags & SSimulatorCourseState::kRunWon) != 0;
    for (int32_t i = 0; i < s.m_mustDie.m_iCount; ++i)
    {
        const SSimulatorSpawner::SPair& pair = s.m_mustDie.m_aItems[i];
        if (s.m_auDefeats[pair.m_uCharacter % SSimulatorCourseState::kMaxCharacters] < pair.m_uCount)
            return false;
    }
    const float now = GetGameObject().GetGameTime();
    // For a course that has to last, the clock must have started and the full duration must have
    // passed; a start time of 0 means not started.
    if (s.m_fTimeDuration != 0.0f && (s.m_fStartTime == 0.0f || now <= s.m_fStartTime + s.m_fTimeDuration))
        return false;
    // Unset limits are 0, and no unsigned counter is below 0, so they pass without a test of their
    // own.
    if (s.m_uExecutions < s.m_uExecuteLimit || s.m_uConnects < s.m_uConnectLimit ||
        s.m_uDestroyed < s.m_uDestroyLimit || s.m_uCombos < s.m_uComboLimit ||
        s.m_uPanics < s.m_uPanicLimit || s.m_uKills < s.m_uKillLimit)
        return false;
    // Even with all counts reached, bit 1 of the objective flags has to be set.
    if (!(s.m_uObjectiveFlags & 1)) return false;
    // The flag is set before the calls below, so a nested call takes the early return above
    // instead of winning again.
    s.m_uRunFlags |= SSimulatorCourseState::kRunWon;
    StopCourse();
    CourseWon();
    GetGameSound().StopMusic();
    return true;
}

// Tests the ways to lose and ends the course when one applies. Several can hold at once, and each
// adds its own line to the awards text. With forced set the course ends whatever the tests say,
// and reason is the line shown for it.
bool CSimulator::CheckCourseOver(bool forced, const char* reason)
{
    if (!IsCourseActive()) return false;
    SSimulatorCourseState& s = m_state;
    if (s.m_uRunFlags & SSimulatorCourseState::kRunEnded) return true;
    // A course already won cannot be lost afterwards, not even by force.
    if (s.m_uRunFlags & SSimulatorCourseState::kRunWon) return false;
    // A value of 0 or more in the test member replaces the look at the real heroes: 0 means all
    // are down, anything higher that one lives.
    const bool alive = m_iHeroesAliveForTest >= 0 ? m_iHeroesAliveForTest != 0 : AnyHeroAlive();
    bool survivorLost = false;
    for (int32_t i = 0; i < s.m_mustSurvive.m_iCount; ++i)
    {
        const SSimulatorSpawner::SPair& pair = s.m_mustSurvive.m_aItems[i];
        // One such pair is enough: with a count of 2, the second defeat of that character loses
        // the course.
        if (s.m_auDefeats[pair.m_uCharacter % SSimulatorCourseState::kMaxCharacters] >= pair.m_uCount)
            survivorLost = true;
    }
    const float now = GetGameObject().GetGameTime();
    const bool danger = s.m_fDangerLimit != 0.0f && s.m_fDangerLimit < s.m_fDangerTime;
    const bool protect = s.m_uProtectLimit != 0 &&
                         int32_t(s.m_uProtectLost) > s.m_protect.m_iCount - int32_t(s.m_uProtectLimit);
    // The limit runs from the start time, so it cannot expire before the clock has started. With a
    // start at 50 and a limit of 120, time is up after 170.
    const bool timeUp =
        s.m_fTimeLimit != 0.0f && s.m_fStartTime != 0.0f && now > s.m_fStartTime + s.m_fTimeLimit;
    const bool failed = (s.m_uObjectiveFlags & 2) != 0;
    if (!forced && alive && !survivorLost && !danger && !protect && !timeUp && !failed) return false;
    // Set before StopCourse and the text, so that a nested call sees the course as ended.
    s.m_uRunFlags |= SSimulatorCourseState::kRunEnded;
    StopCourse();
    // Replaces the earlier awards text. An end caused by the failed flag alone leaves just the
    // heading, as no line below covers it.
    s.m_awards.assign("");
    Append(s.m_awards, "~45");
    Append(s.m_awards, Text(613));
    Append(s.m_awards, "~~\n");
    auto line = [&](const char* text)
    {
        Append(s.m_awards, text);
        Append(s.m_awards, "\n");
    };
    if (!alive)
    {
        // A course with its own hero names that hero in the defeat text; the others use a general
        // one.
        const SSimulatorCourse* course = GetCurrentCourse();
        if (course && course->m_uHero)
        {
            char name[80];
            strcpy_Safe(name, CharacterName(course->m_uHero), int32_t(sizeof(name)));
            char text[512];
            FormatDataText(text, int32_t(sizeof(text)), Text(720), "s", name);
            line(text);
        }
        else
            line(Text(693));
    }
    if (survivorLost) line(Text(694));
    if (danger) line(Text(695));
    if (protect) line(Text(696));
    if (timeUp) line(Text(697));
    if (forced && reason) line(reason);
    GetGameSound().StopMusic();
    return true;
}

// The course won ---------------------------------------------------------------------

void CSimulator::CourseWon()
{
    // Called by CheckCourseWon once the win is flagged. It marks the course as completed, grants
    // the tiers, measures the experience gained and writes the awards text, in that order, because
    // the text reports the tiers that GrantRewards has just marked as new.
    SSimulatorCourseState& s = m_state;
    SSimulatorCourse* course = GetCourse(s.m_uCourse);
    s.m_awards.assign("");
    Append(s.m_awards, "~45");
    Append(s.m_awards, Text(612));
    Append(s.m_awards, "~~\n");
    if (course) course->m_uState |= SSimulatorCourse::kStateCompleted;
    // A run that was taken over still completes the course but earns no tier; a text takes the
    // place of the rewards.
    if (s.m_uRunFlags & SSimulatorCourseState::kRunTakeOver)
        Append(s.m_awards, Text(775));
    else
        GrantRewards();
    // The experience gain: the largest of the living heroes' gains since the start.
    CSimulatorWorld world;
    // Measured after GrantRewards, so the records are read once the rewards have been given.
    world.GatherHeroes();
    for (int32_t i = 0; i < world.HeroCount(); ++i)
    {
        CActor* hero = world.Hero(i);
        const SCharacterRecord* record = hero->GetStatRecord();
        if (!record || hero->IsDead()) continue;
        const uint32_t found = s.m_startExperience.find(short(record->m_uTableIndex));
        // A hero without a start value, such as one who was not there at the beginning, has
        // nothing to compare with.
        if (found == quib::null_index) continue;
        const int32_t gain = int32_t(record->GetExperience()) - int32_t(s.m_startExperience.value(found));
        // The 0 stands for no value yet, so the first gain is taken as it is and later ones must
        // be larger: gains of 40, 90 and 60 leave 90.
        if (s.m_iExperienceGain == 0 || gain > s.m_iExperienceGain) s.m_iExperienceGain = gain;
    }
    if (!course) return;
    // The reward text.
    static const char* const kColours[3] = {"~91", "~92", "~93"};
    s.m_message.assign("");
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        SSimulatorReward& reward = course->m_aRewards[tier];
        Append(s.m_message, kColours[tier]);
        if ((reward.m_uFlags & SSimulatorReward::kEarned) && (reward.m_uFlags & SSimulatorReward::kNew))
        {
            // The mark is removed as the tier is announced, so the next win does not present the
            // same reward as new; the earned flag stays.
            reward.m_uFlags = uint8_t(reward.m_uFlags & ~SSimulatorReward::kNew);
            Append(s.m_message, Text(731 + uint32_t(tier)));
            Append(s.m_message, " ");
            Append(s.m_message, Text(748));
            Append(s.m_message, "~~\n   ");
            Append(s.m_message, Text(740));
            Append(s.m_message, " ");
            AppendRewardDescription(s.m_message, reward);
        }
        else
            Append(s.m_message, "~~");
    }
    // The tier text was built in m_message first. Append takes it as one piece, so it goes in
    // whole or, if the awards text has no room, not at all.
    Append(s.m_awards, s.m_message.c_str());
}

void CSimulator::GrantRewards()
{
    SSimulatorCourseState& s = m_state;
    SSimulatorCourse* course = GetCourse(s.m_uCourse);
    if (!course) return;
    const float now = GetGameObject().GetGameTime();
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        SSimulatorReward& reward = course->m_aRewards[tier];
        // Each tier pays once; replaying a course can only earn what is still open.
        if (reward.m_uFlags & SSimulatorReward::kEarned) continue;
        // A requirement of 0 is no requirement. The ones that are set must all be met, and a tier
        // that fails does not keep the next one from being tested.
        if (reward.m_uRequiredScore && reward.m_uRequiredScore > GetTotalScore()) continue;
        if (reward.m_uRequiredKills && reward.m_uRequiredKills > s.m_uKills) continue;
        // The elapsed time is cut to whole seconds before the comparison: with 120 required, a run
        // of 120.9 seconds still earns the tier and one of 121 does not.
        if (reward.m_uRequiredTime && float(reward.m_uRequiredTime) < float(int32_t(now - s.m_fStartTime)))
            continue;
        if (reward.m_uRequiredCombos && reward.m_uRequiredCombos > s.m_uCombos) continue;
        // Set before the award counts below, so that the tier just earned is already marked when
        // they are taken.
        reward.m_uFlags |= SSimulatorReward::kEarned | SSimulatorReward::kNew;
        if (tier == 2 && CountAwards(0) == m_iCourseCount) GetAchievements().AwardAll("comic_missions_all");
        if (CountAwards(2) == m_iCourseCount)
        {
            GetAchievements().AwardAll("unlocked_tavrin");
            const int16_t tavrin = GetCharacters().FindCharacter("tavrin", -1);
            if (tavrin > 0)
            {
                // The popup is skipped for a character the options already hold as unlocked,
                // unless the session is in state 2; the unlock below is made either way.
                if (!GetOptions().IsCharacterUnlocked(tavrin, false) || GetNetPlayManager().HasState(2))
                {
                    char text[256];
                    FormatDataText(text, int32_t(sizeof(text)), Text(3650), "s",
                                   CharacterName(uint16_t(tavrin)));
                    GetPopupDialog().ShowTimed(text, 0.75f, 0, false);
                }
                GetCharacters().UnlockCharacter(tavrin);
            }
        }
        // Given after the tier is marked as earned, whatever the reward turns out to be.
        GiveReward(reward);
    }
}

// Gives one kind of reward: the first that is set, in the order below, and then returns. A reward
// with both experience and an item therefore pays the experience only. AppendRewardDescription
// checks the first kinds in the same order, so a change here has to be made there too.
void CSimulator::GiveReward(const SSimulatorReward& reward)
{
    const SSimulatorCourse* course = GetCurrentCourse();
    const uint16_t hero = course ? course->m_uHero : 0;
    if (reward.m_uRewardXp)
    {
        GetCharacters().AwardHeroExperience(int32_t(reward.m_uRewardXp), true);
        return;
    }
    // An item type of 255 means no item.
    if (reward.m_uRewardItem < 255)
    {
        CInventorySystem& inventory = GetInventorySystem();
        SItemHandle item;
        inventory.CreateItemOfType(item, reward.m_uRewardItem);
        inventory.AddToInventory(item, 1, uint8_t(kOwnerPack));
        return;
    }
    // The course hero's record, else every hero record of the team.
    CCharacters& roster = GetCharacters();
    SCharacterRecord* heroRecord = hero ? roster.GetRecord(int16_t(hero)) : nullptr;
    auto eachRecord = [&](auto&& apply)
    {
        // With a course hero the reward goes to that record alone; if the record is missing,
        // nobody gets it, as the code does not fall back to the team.
        if (hero)
        {
            if (heroRecord) apply(*heroRecord);
            return;
        }
        for (int32_t h = 0; h < roster.GetHeroCount(); ++h)
            if (SCharacterRecord* record = roster.GetRecord(roster.GetHero(h)))
                if (record->m_uTeam == uint32_t(kFlagTeamHero)) apply(*record);
    };
    // Values 0 to 2 name one of three attributes; anything higher means this is not an attribute
    // reward.
    if (reward.m_uRewardTrait <= 2)
    {
        eachRecord([&](SCharacterRecord& record) { record.RaiseAttribute(reward.m_uRewardTrait); });
        return;
    }
    if (reward.m_uFlags & SSimulatorReward::kRewardLevel)
    {
        eachRecord([&](SCharacterRecord& record) { roster.GrantLevels(&record, 1, false, -1.0f, 0); });
        return;
    }
    if (reward.m_uFlags & SSimulatorReward::kRewardTalent)
    {
        eachRecord(
            [&](SCharacterRecord& record)
            { record.m_attributes.SetTalentPoints(uint16_t(record.m_attributes.GetTalentPoints() + 1)); });
        return;
    }
    if (reward.m_uRewardCharacter)
    {
        GetCharacters().UnlockCharacter(int16_t(reward.m_uRewardCharacter));
        return;
    }
    if (reward.m_uFlags & SSimulatorReward::kRewardSkin)
    {
        // A skin belongs to a particular hero, so a course without one gives nothing here.
        if (SCharacterRecord* record = hero ? GetCharacters().GetRecord(int16_t(hero)) : nullptr)
            record->UnlockSkin(3);
        return;
    }
    // Money needs a course hero as well, whose player receives it. Without a hero the code runs on
    // to the attribute loop.
    if (reward.m_uRewardMoney && hero)
    {
        const CActor* actor = CSimulatorWorld::FindHeroByCharacter(hero);
        // If the hero is not in the world or has no player, the index is -1 and the money goes to
        // player 0.
        int32_t player = actor ? actor->GetPlayerIndex() : -1;
        // Only the four players have money.
        if (player < 0 || player > 3) player = 0;
        CInventorySystem& inventory = GetInventorySystem();
        inventory.SetMoney(uint32_t(player), inventory.GetMoney(uint32_t(player)) + reward.m_uRewardMoney);
        return;
    }
    // Each round raises all three attributes by one call: a value of 2 makes six calls for each
    // record.
    for (uint32_t n = 0; n < reward.m_uRewardTraits; ++n)
        for (uint32_t trait = 0; trait < 3; ++trait)
            eachRecord([&](SCharacterRecord& record) { record.RaiseAttribute(trait); });
}

// Names the reward in the same order of precedence as GiveReward, adding to the text it is given.
// The kinds after the attribute reward are named only for spawn type 6; the other spawn types have
// a fixed text each.
void CSimulator::AppendRewardDescription(Text512& text, const SSimulatorReward& reward)
{
    const SSimulatorCourse* course = GetCurrentCourse();
    const char* hero = course && course->m_uHero ? CharacterName(course->m_uHero) : nullptr;
    static const uint32_t kTraitNames[3] = {1200, 1204, 1206};
    if (reward.m_uRewardXp)
        AppendText(text, 741, "d", int(reward.m_uRewardXp));
    else if (reward.m_uRewardItem < 255)
    {
        const CInventoryItem* type = GetInventorySystem().GetValidItemType(reward.m_uRewardItem);
        // A type the inventory does not know adds an empty name, which Append ignores.
        Append(text, type ? type->GetDisplayName().c_str() : "");
    }
    else if (reward.m_uRewardTrait <= 2)
    {
        // The hero's name comes before the attribute only when the course has a hero, since the
        // reward otherwise goes to the whole team.
        if (hero)
        {
            AppendText(text, 743, "s", hero);
            Append(text, " ");
        }
        AppendText(text, 742, "s", Text(kTraitNames[reward.m_uRewardTrait]));
    }
    else if (reward.m_uItemSpawnType == 6)
    {
        if (reward.m_uFlags & SSimulatorReward::kRewardLevel)
        {
            if (hero)
            {
                AppendText(text, 743, "s", hero);
                Append(text, " ");
            }
            Append(text, Text(744));
        }
        else if (reward.m_uFlags & SSimulatorReward::kRewardTalent)
            Append(text, Text(747));
        else if (reward.m_uRewardCharacter)
            Append(text, CharacterName(reward.m_uRewardCharacter));
        else if (reward.m_uFlags & SSimulatorReward::kRewardSkin)
            Append(text, Text(738));
        else if (reward.m_uRewardMoney)
            AppendText(text, 787, "d", int(reward.m_uRewardMoney));
        else if (reward.m_uRewardTraits)
            for (int32_t i = 0; i < 3; ++i)
            {
                // The separator goes before the second and third names, so the list has no comma
                // at its end.
                if (i) Append(text, ", ");
                AppendText(text, 742, "s", Text(kTraitNames[i]));
            }
        else if (reward.m_uFlags & SSimulatorReward::kNoReward)
            Append(text, Text(781));
    }
    else if (reward.m_uItemSpawnType == 3)
        Append(text, Text(726));
    else if (reward.m_uItemSpawnType == 2)
        Append(text, Text(745));
    else
        Append(text, Text(746));
}

// Results ------------------------------------------------------------------------------

void CSimulator::BuildResultsText()
{
    // Adds the score sheet after whatever m_results already holds: enemies, time left, the extra
    // score if there is one, and the total. Each row shows its factors and then their product.
    SSimulatorCourseState& s = m_state;
    Text512& t = s.m_results;
    char number[20];
    auto piece = [&](const char* format, int value)
    {
        std::snprintf(number, sizeof(number), format, value);
        Append(t, number);
    };
    Append(t, "\n~45");
    Append(t, Text(773));
    Append(t, "~~\n\n~03");
    Append(t, Text(767));
    Append(t, "~~ ");
    const int32_t defeated = GetPlayerKillTotal();
    piece("%d", defeated);
    // The average is a whole number and may not multiply back to the total: 250 points from 3
    // enemies show 83. With nobody defeated it is 0, which avoids a division by zero.
    piece(" X %d(avg) = ", defeated ? int(s.m_uPoints / uint32_t(defeated)) : 0);
    piece("%d", int(s.m_uPoints));
    Append(t, "\n~03");
    Append(t, Text(771));
    Append(t, "~~ ");
    // Limit less elapsed time: a limit of 120, a start at 50 and a current time of 100 leave 70
    // seconds, worth 700 points below.
    int32_t left = int32_t(s.m_fTimeLimit - GetGameObject().GetGameTime() + s.m_fStartTime);
    // Courses without a limit, and runs past it, have no time left to reward.
    if (s.m_fTimeLimit == 0.0f || left < 0) left = 0;
    piece("%d", left);
    piece(" X %d = ", 10);
    piece("%d", 10 * left);
    Append(t, "\n");
    // The row appears only if something was scored, which also keeps the average below from
    // dividing by zero.
    if (s.m_uScoreCount)
    {
        Append(t, "~03");
        Append(t, Text(774));
        Append(t, "~~ ");
        piece("%d", int(s.m_uScoreCount));
        piece(" X %d = ", int(s.m_uScore / s.m_uScoreCount));
        piece("%d", int(s.m_uScore));
        Append(t, "\n");
    }
    Append(t, "~03");
    Append(t, Text(772));
    Append(t, "~~ ");
    piece("%d", int(GetTotalScore()));
    Append(t, "\n");
}

// Course statistics -------------------------------------------------------------------

float SSimulatorResult::GetStat(uint32_t stat) const
{
    // The numbers mean the same as in CComicMissionStats::GetStat, so a stored result can be set
    // beside the running one. Numbers that are not kept in the record give 0.
    switch (stat)
    {
    case 0:
        return float(m_uEnemiesDefeated);
    case 14:
        return float(m_uTimeBonus);
    case 16:
        return float(m_uPoints);
    case 17:
        return m_fDamageDealt;
    case 18:
        return float(m_uTeamEvents);
    case 19:
        return float(m_uScore);
    case 20:
        return float(m_uTotalScore);
    default:
        return 0.0f;
    }
}

bool SSimulatorResult::Load(int32_t course, SSimulatorResult& out)
{
    const uint8_t* record =
        course >= 0 && course < CSimulator::kMaxCourses ? GetOptions().GetCourseRecord(course) : nullptr;
    // On failure out is left as the caller set it up, so its result must be tested before it is
    // used.
    if (!record) return false;
    // The stored record is the raw image of this struct. A change to its fields or their order
    // changes how records already stored are read, and Store must stay its exact counterpart.
    std::memcpy(&out, record, sizeof(out));
    return true;
}

bool SSimulatorResult::Store(int32_t course, const SSimulatorResult& result)
{
    uint8_t* record =
        course >= 0 && course < CSimulator::kMaxCourses ? GetOptions().GetCourseRecord(course) : nullptr;
    if (!record) return false;
    // Writes into the options' own record; no saving is started here.
    std::memcpy(record, &result, sizeof(result));
    return true;
}

// Starts all counters from their defaults and ties them to a course; CommitResults calls it with
// 255 when it is done.
void CComicMissionStats::Reset(uint8_t course)
{
    *this = CComicMissionStats();
    m_uCourse = course;
}

float CComicMissionStats::GetStat(uint32_t stat, int32_t player) const
{
    // Checked first because the cases below index the arrays by player.
    if (player < 0 || player > 3) return 0.0f;
    CSimulator& sim = GetSimulator();
    switch (stat)
    {
    case 0:
        return float(m_auDefeated[player]);
    case 1:
    case 17:
        return m_afDealt[player];
    case 2:
    {
        // Damage per second since the course began: 600 damage in 120 seconds give 5. A span of
        // zero gives 0 instead of a division by zero.
        const float span = GetGameObject().GetGameTime() - sim.GetStartTime();
        return span > 0.0f && sim.GetStartTime() < GetGameObject().GetGameTime() ? m_afDealt[player] / span
                                                                                 : 0.0f;
    }
    case 4:
        // Weighs damage dealt against damage taken: 100 dealt and 99 taken give 100 / (100 / 100 +
        // 1) = 50. The added ones keep both divisors above zero.
        return m_afDealt[player] / (m_afDealt[player] / (m_afTaken[player] + 1.0f) + 1.0f);
    case 14:
        return float(sim.GetTimeBonus());
    case 15:
        // Ten points for each unit of the time bonus, the rate the results text uses for seconds
        // left.
        return 10.0f * float(sim.GetTimeBonus());
    case 16:
        return float(sim.GetPoints());
    case 18:
        return float(m_auTeamEvents[player]);
    case 19:
        return float(int16_t(sim.GetScore()));
    case 20:
        return float(sim.GetTotalScore());
    default:
        return 0.0f;
    }
}

void CComicMissionStats::AddDamageDealt(uint16_t, uint32_t player, float amount)
{
    // Written as a negated comparison, so that an amount that is not a number is refused along
    // with zero and negative ones.
    if (!Takes(player) || !(amount > 0.0f)) return;
    const IController* controller = GetInput().GetController(int32_t(player));
    // The damage is booked under the index of the player's controller, which can differ from the
    // player number; a player without a controller books nothing.
    const int32_t slot = controller ? controller->GetIndex() : -1;
    if (slot < 0 || slot > 3) return;
    m_afLastDealt[slot] = amount;
    m_afDealt[slot] += amount;
}

void CComicMissionStats::AddDamageTaken(uint16_t, uint32_t player, float amount)
{
    // Unlike the damage dealt, this is booked directly under the player number.
    if (Takes(player) && amount > 0.0f) m_afTaken[player] += amount;
}

void CComicMissionStats::AddEnemyDefeated(uint16_t, uint32_t player)
{
    if (Takes(player)) ++m_auDefeated[player];
}

void CComicMissionStats::AddEnemyTeamEvent(uint16_t character, uint32_t player)
{
    // Only characters whose entry has team 30 count for this event.
    if (Takes(player) && GetCharacters().GetEntryTeam(int16_t(character)) == 30) ++m_auTeamEvents[player];
}

void CComicMissionStats::CommitResults()
{
    // Merges the finished run into the stored best result, provided the course is won and rewarded
    // and its total beats the stored one. The counters are reset in every case, so the results
    // must be read before this call.
    CSimulator& sim = GetSimulator();
    SSimulatorResult best;
    // The conditions run from left to right, and the order counts: Load fills best before its
    // total is compared. CheckCourseWon may itself complete the win, with its rewards, at this
    // point.
    if (m_uCourse < CSimulator::kMaxCourses && sim.CheckCourseWon() &&
        SSimulatorResult::Load(m_uCourse, best) && sim.IsCourseRewarded() &&
        sim.GetTotalScore() > best.m_uTotalScore)
    {
        const SSimulatorCourse* course = sim.GetCurrentCourse();
        const CActor* hero =
            course && course->m_uHero ? CSimulatorWorld::FindHeroByCharacter(course->m_uHero) : nullptr;
        // For a course with its own hero, only the kills of that hero's player count; if that
        // player cannot be found, the kills of all players are added up.
        uint32_t defeated = 0;
        if (hero && hero->GetPlayerIndex() >= 0 && hero->GetPlayerIndex() <= 3)
            defeated = m_auDefeated[hero->GetPlayerIndex()];
        else
            for (uint16_t n : m_auDefeated)
                defeated += n;
        // Each field keeps its own best, so the stored record can combine values from several
        // runs. Sums above 65535 are held at the field's largest value.
        if (defeated > best.m_uEnemiesDefeated)
            best.m_uEnemiesDefeated = uint16_t(defeated > 65535 ? 65535 : defeated);
        const uint32_t points = sim.GetPoints() > 65535 ? 65535 : sim.GetPoints();
        if (points > best.m_uPoints) best.m_uPoints = uint16_t(points);
        const int32_t bonus = sim.GetTimeBonus();
        if (bonus > int32_t(best.m_uTimeBonus)) best.m_uTimeBonus = uint16_t(bonus > 65535 ? 65535 : bonus);
        if (sim.GetScore() > best.m_uScore) best.m_uScore = sim.GetScore();
        // Taken without a comparison, as the condition above has already shown it to be higher.
        best.m_uTotalScore = sim.GetTotalScore();
        // Damage and team events are stored only when more than one player takes part and the
        // course has a hero.
        if (GetMultiplayer().GetActivePlayerCount() > 1 && sim.HasCourseHero())
            for (int32_t p = 0; p < 4; ++p)
            {
                if (!GetMultiplayer().IsControllerActive(p)) continue;
                const CActor* actor = GetActor(GetGameObject().GetPlayerHeroName(p));
                // Players whose hero is on the enemy team are passed over; one whose actor is not
                // found still counts.
                if (actor && actor->GetTeam() != kFlagTeamEnemy) continue;
                if (best.m_fDamageDealt < m_afDealt[p]) best.m_fDamageDealt = m_afDealt[p];
                if (best.m_uTeamEvents < m_auTeamEvents[p]) best.m_uTeamEvents = m_auTeamEvents[p];
            }
        SSimulatorResult::Store(m_uCourse, best);
    }
    // Reached on every path, so a lost or weaker run does not leak into the next one.
    Reset(255);
}

const char* CSimulator::DescribeBestResults(const SSimulatorCourse& course)
{
    // A course not yet completed has no best result to describe.
    if (!(course.m_uState & SSimulatorCourse::kStateCompleted)) return GetEmptyText();
    // The text is built in the shared m_message, so the returned pointer holds it only until the
    // next text is written there.
    SSimulatorCourseState& s = m_state;
    s.m_message.assign("");
    Append(s.m_message, "~11");
    Append(s.m_message, Text(749));
    Append(s.m_message, "~~\n");
    SSimulatorResult best;
    // Without a stored record, the heading alone is returned.
    if (!SSimulatorResult::Load(s.m_uCourse, best)) return s.m_message.c_str();
    char number[20];
    auto entry = [&](uint32_t label, int value)
    {
        Append(s.m_message, "~03");
        Append(s.m_message, Text(label));
        Append(s.m_message, "~~\n");
        std::snprintf(number, sizeof(number), "%d", value);
        Append(s.m_message, number);
        Append(s.m_message, "\n");
    };
    entry(772, int(best.m_uTotalScore));
    entry(776, int(best.m_uEnemiesDefeated));
    entry(767, int(best.m_uPoints));
    // The extra score is listed only when there is one, while the other values appear even as 0.
    if (best.m_uScore) entry(774, int(best.m_uScore));
    Append(s.m_message, "~03");
    Append(s.m_message, Text(750));
    Append(s.m_message, "~~\n");
    // The bonus is the time that was left, so limit less bonus is the time used: 300 - 90 = 210
    // seconds, shown as 3 and 30.
    const int32_t used = int32_t(s.m_fTimeLimit - float(best.m_uTimeBonus));
    AppendText(s.m_message, 751, "dd", int(used / 60), int(used % 60));
    return s.m_message.c_str();
}
