// Small helpers the team menu's files share: the menu actions it tests, item lookups by
// kind, the team character, the network menu flow test and the bought-levels counter.
#pragma once
#include <cstdint>

class CMenu;
class CMenuItem;
class CMenuItemList;
class CMenuItemOutfits;
class CMenuItemSkills;
class CMenuTeam;
class ITalent;
struct SCharacterRecord;

namespace TeamMenu
{
// The accept action's number (as the input queues a press) and its bit.
constexpr int32_t kActAcceptIndex = 4;
constexpr uint32_t kActAccept = 1u << kActAcceptIndex;
constexpr uint32_t kActSmash = 1u << 5;
constexpr uint32_t kActDrop = 1u << 7;
constexpr uint32_t kActSubtract = 1u << 8;
constexpr uint32_t kActDetails = 1u << 13;
constexpr uint32_t kActMenuOk = 1u << 20;
constexpr uint32_t kActBack = 1u << 21;
constexpr uint32_t kActNext = 1u << 22;
constexpr uint32_t kActPrev = 1u << 23;
constexpr uint32_t kActOther = 1u << 24;

CMenuItemList* FindList(const CMenu* menu, const char* name);
CMenuItemSkills* AsSkills(CMenuItem* item);
CMenuItemOutfits* AsOutfits(CMenuItem* item);
// Kinds 0 and 1 have a single level.
bool IsSingleLevel(const ITalent* talent);
// The record of "team_character", null when none.
SCharacterRecord* TeamCharacter();
// A talent the hero's skill panels list: it exists, is neither a fighting style nor
// hidden, and some mode of the menu shows it.
bool IsPanelTalent(const CMenuTeam& menu, const ITalent* talent, const SCharacterRecord* hero);
// The network menu flow keeps the menus of a session's machines in step.
bool NetFlowRuns();
// Some session player has finished loading (carries the menu-pause flag).
bool AnyPlayerLoaded();
// Skill levels bought with money are counted by the hero stats' training offer counter.
int32_t GetBoughtLevels(const SCharacterRecord* hero);
void SetBoughtLevels(SCharacterRecord* hero, int32_t count);
// The shown hero is the team character in a running online game: its sheet goes out again.
void ResendTeamCharacter();
} // namespace TeamMenu
