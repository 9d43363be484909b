// The simulator's questions and small operations: texts, course and boss values, team
// lists, points and scores, and the test seams.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

// Answers questions about the running course from three places: the state in m_state, the course
// and arena tables, and outside systems such as the clock, the HUD and the character table. Most
// queries first check that a course is active or fetch the current one, and give a neutral value
// when there is none. The setters make small changes to the state, to unlock and award bits or to
// the two team lists. The test functions at the end put the state in place without reading any
// course content.
const char* CSimulator::GetText(uint32_t id)
{
    if (id == 0) return "\n";
    // String ids have 16 bits; higher bits are dropped, so 0x10005 looks up string 5.
    return GetStrings().Get(uint16_t(id & 0xFFFFu));
}

// The zero check also prevents a division by zero. The result is not capped: with a limit of 20, a
// danger time of 5 gives 0.25 and one of 30 gives 1.5.
float CSimulator::GetDangerFraction() const
{
    if (!IsCourseActive() || m_state.m_fDangerLimit == 0.0f) return 0.0f;
    return m_state.m_fDangerTime / m_state.m_fDangerLimit;
}

bool CSimulator::AreAllCoursesCompleted() const
{
    // Online, single-player courses and hero courses that are not comic missions are not
    // required.
    const bool online = GetNetPlayManager().IsSessionActive();
    for (int32_t i = 0; i < m_iOrderCount; ++i)
    {
        const SSimulatorCourse* c = GetCourse(m_auOrder[i]);
        if (!c || (c->m_uState & SSimulatorCourse::kStateCompleted)) continue;
        if (online && ((c->m_uFlags & SSimulatorCourse::kSinglePlayer) ||
                       (c->m_uHero && !(c->m_uFlags & SSimulatorCourse::kComicMission))))
            continue;
        return false;
    }
    // Also reached with an empty order list, so no courses counts as all completed.
    return true;
}

// Falls back to level 1 for a null actor or one without a record.
int32_t CSimulator::GetCharacterLevel(const CActor* actor) const
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? record->GetEffectiveLevel() : 1;
}

// Each second left is worth 10: a score of 120, 15 seconds left and 300 points give 570.
uint32_t CSimulator::GetTotalScore() const
{
    return uint32_t(m_state.m_uScore) + uint32_t(10 * GetTimeBonus()) + m_state.m_uPoints;
}

void CSimulator::SetPoints(uint32_t points)
{
    // Shows the change, not the total, so it must run before the new value is stored: going from
    // 100 to 150 shows 50.
    GetHud().ShowPoints(int32_t(points) - int32_t(m_state.m_uPoints), 0);
    m_state.m_uPoints = points;
}

int32_t CSimulator::CountAwards(int32_t tier) const
{
    // Selector 0 gold, 1 silver, 2 bronze; any other counts gold. The rewards are kept
    // bronze first.
    const int32_t index = tier == 1 ? 1 : (tier == 2 ? 0 : 2);
    int32_t n = 0;
    for (int32_t i = 0; i < m_iCourseCount; ++i)
        if (m_aCourses[i].m_aRewards[index].m_uFlags & SSimulatorReward::kEarned) ++n;
    return n;
}

// A comic mission can have a hero too but does not count here; HasCourseHero accepts both.
bool CSimulator::IsHeroCourse() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c && c->m_uHero != 0 && !(c->m_uFlags & SSimulatorCourse::kComicMission);
}

bool CSimulator::HasCourseHero() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c && c->m_uHero != 0;
}

const SSimulatorArena* CSimulator::GetCourseArena() const
{
    return IsCourseActive() ? GetArena(m_state.m_uArena) : nullptr;
}

// Takes back what was unlocked, completed and earned. kNoReward stays, because ReadReward derived
// it from the file and not from play.
void CSimulator::ResetProgress()
{
    SetFlag(kRestart, false);
    for (int32_t i = 0; i < m_iCourseCount; ++i)
    {
        SSimulatorCourse& c = m_aCourses[i];
        if (!(c.m_uState & SSimulatorCourse::kStateAlwaysUnlocked))
            c.m_uState = uint8_t(c.m_uState & ~SSimulatorCourse::kStateUnlocked);
        c.m_uState = uint8_t(c.m_uState & ~SSimulatorCourse::kStateCompleted);
        for (SSimulatorReward& r : c.m_aRewards)
            r.m_uFlags = uint8_t(r.m_uFlags & ~SSimulatorReward::kEarned);
    }
}

void CSimulator::UnlockAll(bool characters, bool courses)
{
    if (characters)
    {
        CCharacters& table = GetCharacters();
        // Starts at 1, since index 0 stands for no character.
        for (int16_t i = 1; i < table.GetCharacterCount(); ++i)
            if (table.IsPlayable(i)) table.UnlockCharacter(i);
    }
    if (courses)
        for (int32_t i = 0; i < m_iCourseCount; ++i)
            m_aCourses[i].m_uState |= SSimulatorCourse::kStateUnlocked;
}

// Slots 0 to 3 place the character there. Slot -1 removes it and shortens the list; slot 4 empties
// its entry but keeps the others in place.
void CSimulator::SetTeamMember(uint16_t character, int32_t slot)
{
    if (character == 0) return;
    // Slots outside -1..4 would write outside the list: they are ignored.
    if (slot < -1 || slot > 4) return;
    if (slot != -1 && slot != 4)
    {
        // Fills the list with empty entries so that the slot lies inside the count: character 7 in
        // slot 2 of an empty list gives 0, 0, 7, 0.
        while (m_iTeamCount < 4)
            m_auTeam[m_iTeamCount++] = 0;
        m_auTeam[slot] = character;
        return;
    }
    for (int32_t i = 0; i < m_iTeamCount; ++i)
    {
        if (m_auTeam[i] != character) continue;
        if (slot == 4)
            m_auTeam[i] = 0;
        else
            m_auTeam[i] = m_auTeam[--m_iTeamCount];
        return;
    }
}

// Looks at no more entries than there are controllers: with two, the third and fourth members are
// not found.
bool CSimulator::IsTeamMember(uint16_t character) const
{
    const int32_t controllers = GetInput().GetControllerCount();
    for (int32_t i = 0; i < m_iTeamCount && i < controllers; ++i)
        if (m_auTeam[i] == character) return true;
    return false;
}

// Removes the character if it is listed and adds it otherwise. With four entries a new one is
// ignored.
void CSimulator::ToggleExtraMember(uint16_t character)
{
    if (character == 0) return;
    for (int32_t i = 0; i < m_iExtraCount; ++i)
        if (m_auExtra[i] == character)
        {
            m_auExtra[i] = m_auExtra[--m_iExtraCount];
            return;
        }
    if (m_iExtraCount < 4) m_auExtra[m_iExtraCount++] = character;
}

// Extra members raise the rating and team members lower it. A team at levels 10 and 12 with one
// extra at level 8 gives 100 - 22 + 40 = 118. Entries with flag 6 count a flat 20 either way, and
// without extras the result is 0.
int32_t CSimulator::GetTeamRating() const
{
    CCharacters& table = GetCharacters();
    int32_t rating = m_iExtraCount ? 100 : 0;
    for (int32_t i = 0; i < m_iTeamCount; ++i)
    {
        const int16_t c = int16_t(m_auTeam[i]);
        rating -= table.GetEntryFlag6(c) ? 20 : int32_t(table.GetLevel(c) & 0xFF);
    }
    for (int32_t i = 0; i < m_iExtraCount; ++i)
    {
        const int16_t c = int16_t(m_auExtra[i]);
        rating += table.GetEntryFlag6(c) ? 20 : 5 * int32_t(table.GetLevel(c) & 0xFF);
    }
    return rating < 0 ? 0 : rating;
}

// The index refers to the order after SortSpawners, not to the file. An index out of range is
// ignored.
void CSimulator::AttachSpawnerEntity(int32_t spawner, uint32_t handle)
{
    if (spawner < 0 || spawner >= m_state.m_iSpawnerCount) return;
    SSimulatorSpawner& s = m_state.m_aSpawners[spawner];
    s.m_uLiveEntity = handle;
    s.m_uFlags |= SSimulatorSpawner::kSetupPending;
    s.m_fNextCheckTime = GetGameObject().GetGameTime() + 0.0001f;
}

// Undoes XpScaleCode: 253 is the code for exactly 1.0, and other codes are multiplied by 1/254, so
// 127 gives 0.5.
float CSimulator::GetXPScale() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    if (!c) return 0.0f;
    if (c->m_uXpScale == 253) return 1.0f;
    if (c->m_uXpScale == 0) return 0.0f;
    return float(c->m_uXpScale) * 0.003937008f;
}

// Bit 1 means met. It is set from the start unless the course has an external objective, so this
// call matters for those.
void CSimulator::SetSucceeded()
{
    if (IsCourseActive()) m_state.m_uObjectiveFlags |= 1;
}

// Sets its own bit and leaves the met bit as it is, so both can be set together.
void CSimulator::SetFailed()
{
    if (IsCourseActive()) m_state.m_uObjectiveFlags |= 2;
}

// Matches part of the text, case-sensitively: "crate" accepts "crate_03". The empty check is
// needed because strstr finds an empty string in any text.
bool CSimulator::IsDestroyEntityName(const char* text) const
{
    const SSimulatorArena* arena = GetCourseArena();
    if (!arena || arena->m_destroyEnt.empty() || !text) return false;
    return strstr(text, arena->m_destroyEnt.c_str()) != nullptr;
}

handle_str<0> CSimulator::GetBossName() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c ? c->m_bossName : handle_str<0>();
}

int32_t CSimulator::GetBossLevelBoost() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c ? c->m_iBossLevelBoost : 1;
}

float CSimulator::GetBossHealthScale() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c ? c->m_fBossHealthScale : 1.0f;
}

float CSimulator::GetBossDamageScale() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c ? c->m_fBossDamageScale : 1.0f;
}

int32_t CSimulator::GetTimeBonus() const
{
    // The seconds left when the course ended; none without a time limit, and never below
    // 0, so an overrun cannot wrap the total score.
    if (m_state.m_fTimeLimit == 0.0f) return 0;
    // This is the limit less the time used, plus 1: with a limit of 120, a start at 30 and an end
    // at 100, it is 120 - 99 + 30 = 51.
    const int32_t left = int32_t(m_state.m_fTimeLimit - (m_state.m_fEndTime - 1.0f) + m_state.m_fStartTime);
    return left > 0 ? left : 0;
}

// Not held at 0 like GetTimeBonus: it turns negative once the limit has passed, and also counts
// down below 0 when the limit is 0.
int32_t CSimulator::GetTimeLeft() const
{
    if (!IsCourseActive()) return 0;
    return int32_t(m_state.m_fTimeLimit - GetGameObject().GetGameTime() + m_state.m_fStartTime);
}

namespace
{
const char* EntryName(uint16_t character)
{
    const handle_str<0>* name = character ? GetCharacters().GetEntryName(int16_t(character)) : nullptr;
    return name ? name->c_str() : nullptr;
}
} // namespace

const char* CSimulator::GetVillainName() const
{
    if (!IsComicMission() || !m_state.m_pVillain || !m_state.m_pVillain->m_uCharacter) return nullptr;
    return EntryName(m_state.m_pVillain->m_uCharacter);
}

// Null means there is no comic mission hero; an empty string means there is one but its name was
// not found.
const char* CSimulator::GetHeroName() const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    if (!c || !(c->m_uFlags & SSimulatorCourse::kComicMission) || !c->m_uHero) return nullptr;
    const char* name = EntryName(c->m_uHero);
    return name ? name : "";
}

// Returns the handle's place in the state, so the caller can write it. The first spawner with the
// slot wins.
uint32_t* CSimulator::GetSpawnerEntityBySlot(uint32_t slot)
{
    if (!IsCourseActive()) return nullptr;
    for (int32_t i = 0; i < m_state.m_iSpawnerCount; ++i)
        if (m_state.m_aSpawners[i].m_uSlot == slot) return &m_state.m_aSpawners[i].m_uLiveEntity;
    return nullptr;
}

// Kept apart from m_uPoints, which SetPoints replaces; GetTotalScore adds the two.
void CSimulator::AddScore(uint32_t points)
{
    GetHud().ShowPoints(int32_t(points), 0);
    m_state.m_uScore = uint16_t(m_state.m_uScore + points);
    ++m_state.m_uScoreCount;
}

int32_t CSimulator::GetPlayerKillTotal() const
{
    int32_t n = 0;
    for (uint8_t k : m_state.m_auPlayerKills)
        n += k;
    return n;
}

bool CSimulator::IsCourseRewarded()
{
    // CheckCourseWon stands first, so it runs during a take-over as well.
    return CheckCourseWon() && !(m_state.m_uRunFlags & SSimulatorCourseState::kRunTakeOver);
}

void CSimulator::SetZoneNameFlag(bool on)
{
    m_state.m_uRunFlags = on ? uint8_t(m_state.m_uRunFlags | SSimulatorCourseState::kRunZoneName)
                             : uint8_t(m_state.m_uRunFlags & ~SSimulatorCourseState::kRunZoneName);
}

// The text is the name from "protectactent". It points into the state and lasts until the next
// ResetState.
const char* CSimulator::GetCourseText() const
{
    if (!IsCourseActive() || m_state.m_protectActor.empty()) return nullptr;
    return m_state.m_protectActor.c_str();
}

// Compares the whole name and ignores case, unlike IsDestroyEntityName.
bool CSimulator::IsCourseBoss(const char* name) const
{
    const SSimulatorCourse* c = GetCurrentCourse();
    return c && !c->m_bossName.empty() && name && strcasecmp(c->m_bossName.c_str(), name) == 0;
}

bool CSimulator::IsFreePowerCourse() const
{
    return IsCourseActive() && (CourseFlag(SSimulatorCourse::kInfiniteEnergy) ||
                                (m_state.m_uRunFlags & SSimulatorCourseState::kRunInfiniteEnergy));
}

bool CSimulator::CheckTimeStamp() const
{
    return IsCourseActive() && GetGameObject().GetGameTime() >= m_state.m_fNextMessageTime;
}

// The reset must come first, as it puts the course back to 255. The stats object is kept by
// pointer and has to live until DeactivateForTest; null selects the simulator's own.
void CSimulator::ActivateCourseForTest(uint8_t course, ISimulatorStats* stats, bool pending)
{
    ResetState();
    m_state.m_uCourse = course;
    m_pStats = stats ? stats : &m_ownStats;
    if (pending) m_state.m_uRunFlags |= SSimulatorCourseState::kRunPending;
}

void CSimulator::DeactivateForTest()
{
    ResetState();
    m_pStats = &m_ownStats;
    m_bInfiniteEnergy = false;
    m_iHeroesAliveForTest = -1;
}
