// The mission manager: scanning the mission files, loading an act's objectives, the
// objective commands with their rewards and messages, and the side-mission stack.
#include "game/missions/MissionMgr.h"

#include <cstdlib>
#include <cstring>

#include "actors/ActorTeam.h"
#include "characters/Characters.h"
#include "characters/PartyRewards.h"
#include "core/Report.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/PrecacheMgr.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "script/ScriptSystem.h"

namespace
{
constexpr const char* kListFile = "data/missions/missions.xmlb";
constexpr uint32_t kDataPool = 4;
constexpr const char* kPackage = "generated/maps/package/missions";

bool SameText(const char* a, const char* b)
{
    // Null compares as an empty string, so null and "" are equal. The huge limit makes the
    // comparison cover the whole strings.
    return StrNCmpNoCase(a ? a : "", b ? b : "", 0x7FFFFFFF) == 0;
}

bool MakeMissionPath(char (&out)[160], const char* name)
{
    // A reported length of 159 or more is a failure, so a path that fills the buffer is never
    // opened in a cut form.
    return FormatToStringBuffer(out, int32_t(sizeof(out)), "data/missions/%s.xmlb", name) <
           int32_t(sizeof(out)) - 1;
}

// The attribute of an element whose key equals the name case-insensitively.
const char* Attribute(const XmlbNode* node, const char* key)
{
    // The first match wins. Null means that the key is absent or has no value, and the text
    // belongs to the document, so it must be copied before the document goes.
    const XmlbAttribute* attributes = node->GetAttributes();
    for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
        if (attributes[i].m_pszName && SameText(attributes[i].m_pszName, key))
            return attributes[i].m_pszValue;
    return nullptr;
}

bool IsTrue(const char* value)
{
    // Only the word "true" in any case counts; "1", "yes" and a missing attribute are false.
    return value && SameText(value, "true");
}

int32_t Decimal(const char* value)
{
    // Reads the leading number and ignores what follows: "12abc" gives 12, and text without a
    // number gives 0.
    return value ? int32_t(std::strtol(value, nullptr, 10)) : 0;
}

const XmlbNode* NextNamed(const XmlbNode* parent, const XmlbNode* after, const char* name)
{
    // A null "after" starts at the first child, so a loop passes null once and then the last match
    // until null comes back.
    for (const XmlbNode* child = after ? parent->NextChild(after) : parent->GetFirstChild(); child;
         child = parent->NextChild(child))
        if (child->GetName() && SameText(child->GetName(), name)) return child;
    return nullptr;
}

} // namespace

CMissionMgr::CMissionMgr()
{
    // Brings the tables, the message ring and the side-mission stack to their empty state before
    // the first Load.
    ResetObjectiveStates();
}

CMissionMgr& GetMissionMgr()
{
    static CMissionMgr s_manager;
    return s_manager;
}

// ---------------------------------------------------------------------------------------
// Scanning and loading

void CMissionMgr::Load()
{
    // This wipes all progress, so saved states have to be restored after Load, not before it.
    std::memset(m_auStates, 0, sizeof(m_auStates));
    m_iMissions = 0;
    GetPrecacheMgr().LoadPackage(kPackage, kDataPool);
    XmlbDocument document;
    if (!document.Load(kListFile, true, kDataPool, true)) return;
    const XmlbNode* root = document.GetRoot("MISSIONS");
    if (!root)
    {
        ReportError("CMissionMgr::Load(): %s has no MISSIONS root\n", kListFile);
        return;
    }
    // The running objective number across all missions. If the first file has three objectives
    // they take 0 to 2, and the second file starts at 3.
    int32_t number = 0;
    for (const XmlbNode* child = NextNamed(root, nullptr, "MISSION"); child;
         child = NextNamed(root, child, "MISSION"))
    {
        const char* name = Attribute(child, "name");
        if (!name) continue;
        if (m_iMissions >= kMaxMissions)
        {
            ReportError("CMissionMgr::Load(): more than %d missions; the rest are ignored\n", kMaxMissions);
            break;
        }
        strcpy_Safe(m_aacNames[m_iMissions], name, 32);
        // ScanMission also raises m_iMissions, so the name must be stored at that index before the
        // call.
        number = ScanMission(name, number);
    }
}

int32_t CMissionMgr::ScanMission(const char* name, int32_t first)
{
    // A mission that cannot be read keeps its entry (the lists stay aligned with the
    // names), takes no numbers and lets the next missions number on from here.
    const int32_t index = m_iMissions;
    if (index >= kMaxMissions) return first;
    // -1 marks a mission without numbers; LoadAct and LoadMissionObjectives skip it. It is
    // replaced only after the file has been read.
    m_aiFirst[index] = -1;
    m_auActs[index] = 0;
    ++m_iMissions;
    char path[160];
    XmlbDocument document;
    const XmlbNode* root = nullptr;
    if (MakeMissionPath(path, name) && document.Load(path, true, kDataPool, true))
        root = document.GetRoot("MISSION");
    if (!root)
    {
        ReportError("CMissionMgr::ScanMission(): mission \"%s\" cannot be read; it has no objectives\n",
                    name);
        return first;
    }
    m_aiFirst[index] = first;
    const char* act = Attribute(root, "act");
    // A mission without an act attribute belongs to act 1, while one with unreadable text gets act
    // 0.
    m_auActs[index] = uint8_t(act ? Decimal(act) : 1);
    return ScanObjectives(root, first);
}

// Gives each named objective of the file the next number, which is its index in m_auStates, and
// returns the first number still free. No records are made here; only the initial hidden bits are
// set.
int32_t CMissionMgr::ScanObjectives(const void* rootNode, int32_t first)
{
    const XmlbNode* root = static_cast<const XmlbNode*>(rootNode);
    int32_t n = first;
    for (const XmlbNode* child = NextNamed(root, nullptr, "OBJECTIVE"); child;
         child = NextNamed(root, child, "OBJECTIVE"))
    {
        if (!Attribute(child, "name")) continue;
        if (n >= kMaxNumbers)
        {
            // Past the table: these objectives get no number and are never loaded.
            ReportError("CMissionMgr::ScanObjectives(): more than %d objectives; the rest are refused\n",
                        kMaxNumbers);
            return kMaxNumbers;
        }
        const char* enabled = Attribute(child, "enabled");
        // An objective starts visible unless it has an "enabled" attribute with a value other than
        // "true". Load has zeroed the table, so setting the bit is enough.
        if (enabled && !IsTrue(enabled)) m_auStates[n] |= kStateHidden;
        ++n;
    }
    return n;
}

void CMissionMgr::LoadAct(int32_t act)
{
    GetPrecacheMgr().LoadPackage(kPackage, kDataPool);
    // Only the records are dropped; m_auStates keeps the progress of every act. Pointers from
    // FindObjective must not be held across this call.
    m_iObjectives = 0;
    for (int32_t i = 0; i < m_iMissions; ++i)
        if (m_aiFirst[i] >= 0 && m_auActs[i] == act) LoadMissionObjectives(i);
}

bool CMissionMgr::LoadMissionObjectives(int32_t mission)
{
    // The new records are added to those already loaded, so a single mission can join the current
    // act. A mission that fails these checks or cannot be read leaves the records unchanged.
    if (mission < 0 || mission >= m_iMissions || m_aiFirst[mission] < 0) return false;
    char path[160];
    XmlbDocument document;
    if (!MakeMissionPath(path, m_aacNames[mission]) || !document.Load(path, true, kDataPool, true))
        return false;
    const XmlbNode* root = document.GetRoot("MISSION");
    if (!root) return false;
    BuildRecords(&document, root, m_aiFirst[mission], StripExtension(GetFileNamePart(path)));
    return true;
}

void CMissionMgr::BuildRecords(const void*, const void* rootNode, int32_t first, const char* category)
{
    const XmlbNode* root = static_cast<const XmlbNode*>(rootNode);
    int32_t n = first;
    for (const XmlbNode* child = NextNamed(root, nullptr, "OBJECTIVE"); child;
         child = NextNamed(root, child, "OBJECTIVE"))
    {
        const char* name = Attribute(child, "name");
        if (!name) continue;
        // Stored names hold at most 31 characters. The name is cut the same way before the search,
        // or a longer one would never match its own stored record.
        char cut[32];
        strcpy_Safe(cut, name, int32_t(sizeof(cut)));
        if (FindObjective(cut)) continue;
        if (m_iObjectives >= kMaxObjectives) return;
        if (n >= kMaxNumbers) break; // the scan gave no number past the table
        SObjective& o = m_aObjectives[m_iObjectives++];
        // The slot may still hold a record of an earlier act, so it is set to defaults before the
        // attributes are applied.
        o = SObjective();
        o.uNumber = uint8_t(n++);
        // Held back until all attributes are read, because "parentname" and "optional" may stand
        // after "major" and both overrule it.
        bool major = false;
        const XmlbAttribute* attributes = child->GetAttributes();
        for (uint32_t a = 0; a < child->GetAttributeCount(); ++a)
        {
            const char* key = attributes[a].m_pszName ? attributes[a].m_pszName : "";
            const char* value = attributes[a].m_pszValue ? attributes[a].m_pszValue : "";
            if (SameText(key, "name"))
                strcpy_Safe(o.acName, value, 32);
            else if (SameText(key, "parentname"))
                strcpy_Safe(o.acParentName, value, 32);
            else if (SameText(key, "descname"))
                strcpy_Safe(o.acDescName, value, 160);
            else if (SameText(key, "description"))
                strcpy_Safe(o.acDescription, value, 160);
            else if (SameText(key, "count"))
                o.uFlags =
                    uint8_t((o.uFlags & ~SObjective::kGoalMask) | (Decimal(value) & SObjective::kGoalMask));
            else if (SameText(key, "major"))
                major = IsTrue(value);
            else if (SameText(key, "optional"))
                o.uFlags = IsTrue(value) ? uint8_t(o.uFlags | SObjective::kOptional)
                                         : uint8_t(o.uFlags & ~SObjective::kOptional);
            else if (SameText(key, "xp"))
                o.iXp = Decimal(value);
            else if (SameText(key, "rep"))
                o.iRep = Decimal(value);
            else if (SameText(key, "order"))
                o.iOrder = int8_t(uint8_t(Decimal(value)));
            else if (SameText(key, "type"))
                o.uType = SameText(value, "normal")   ? 0u
                          : SameText(value, "object") ? 1u
                          : SameText(value, "person") ? 2u
                                                      : o.uType;
            else if (SameText(key, "zone"))
            {
                strcpy_Safe(o.acZone, value, 32);
                // GetObjectiveText looks for the lower-case zone name with a case-sensitive
                // search, so this text must be lower case too.
                StrLower(o.acZone);
            }
        }
        // A child objective or an optional one is never major.
        if (major && !o.acParentName[0] && !(o.uFlags & SObjective::kOptional))
            o.uFlags |= SObjective::kMajor;
        // The first category is the mission's file name. A second one comes from the first
        // "category" child; further children are not read.
        o.aCategories[0].Assign(category);
        o.iCategoryCount = 1;
        if (const XmlbNode* cat = NextNamed(child, nullptr, "category"))
        {
            const char* catName = Attribute(cat, "name");
            o.aCategories[1].Assign(catName ? catName : "");
            o.iCategoryCount = 2;
        }
    }
    // Sorts all loaded records, not just the new ones, so record pointers taken earlier may now
    // show another objective.
    SortByOrder();
}

void CMissionMgr::SortByOrder()
{
    // Heap sort in place, ascending by the signed order.
    auto less = [this](int32_t a, int32_t b) { return m_aObjectives[a].iOrder < m_aObjectives[b].iOrder; };
    // Moves the record at start down until neither child has a higher order, which keeps the
    // largest on top of the range before end. Records with equal order may change places.
    auto sift = [&](int32_t start, int32_t end)
    {
        int32_t root = start;
        while (2 * root + 1 < end)
        {
            int32_t child = 2 * root + 1;
            if (child + 1 < end && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            SObjective swap = m_aObjectives[root];
            m_aObjectives[root] = m_aObjectives[child];
            m_aObjectives[child] = swap;
            root = child;
        }
    };
    // Builds the heap from the last parent up to the top: with five records it sifts index 1, then
    // 0.
    for (int32_t start = m_iObjectives / 2 - 1; start >= 0; --start)
        sift(start, m_iObjectives);
    // The largest remaining record goes to the end and the heap shrinks by one. Orders 3, 1, 2
    // become 2, 1, 3 and then 1, 2, 3.
    for (int32_t end = m_iObjectives - 1; end > 0; --end)
    {
        SObjective swap = m_aObjectives[0];
        m_aObjectives[0] = m_aObjectives[end];
        m_aObjectives[end] = swap;
        sift(0, end);
    }
}

// ---------------------------------------------------------------------------------------
// Objective commands

SObjective* CMissionMgr::FindObjective(const char* name)
{
    // The first match in the sorted list is returned. The pointer leads into m_aObjectives and
    // holds only until the records are next loaded or sorted.
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_iObjectives; ++i)
        if (SameText(m_aObjectives[i].acName, name)) return &m_aObjectives[i];
    return nullptr;
}

int32_t CMissionMgr::ApplyObjectiveCommand(SObjective& record, int32_t command)
{
    // One byte per objective number holds the hidden bit, the complete bit and the count. The
    // result tells the caller what to announce: 0 shown or reopened, 2 completed, 4 counted up, 5
    // counted down, 6 nothing.
    uint8_t& s = m_auStates[record.uNumber];
    const bool wasComplete = (s & kStateComplete) != 0;
    const int32_t goal = record.GetGoal();
    int32_t result = 6;
    switch (command)
    {
    case kObjShow:
        result = (s & kStateHidden) ? 0 : 6;
        s = uint8_t(s & ~kStateHidden);
        break;
    case kObjHide:
        s |= kStateHidden;
        break;
    case kObjComplete:
        result = wasComplete ? 6 : 2;
        s |= kStateComplete;
        break;
    case kObjIncomplete:
        result = wasComplete ? 0 : 6;
        s = uint8_t(s & ~kStateComplete);
        break;
    case kObjIncrement:
    {
        // The count stays within 0 to 63 and stops at the goal. With a goal of 3, a count of 2
        // becomes 3, sets the complete bit and gives 2. A goal of 0 completes on the first
        // increment.
        int32_t count = ((s & kStateCount) + 1) % 64;
        if (goal != 0 && count > goal) count = goal;
        s = uint8_t((s & ~kStateCount) | count);
        if (count >= goal) s |= kStateComplete;
        result = (s & kStateComplete) ? 2 : 4;
        break;
    }
    case kObjDecrement:
        // The count sits in the lowest bits, so subtracting one from the byte is sound only while
        // the count is not zero; otherwise it would borrow from the flags.
        if (s & kStateCount)
        {
            s = uint8_t(s - 1);
            result = 5;
        }
        break;
    default:
        break;
    }
    // Rewards are paid on the change from incomplete to complete, so repeating the command pays
    // nothing. After the incomplete command, a new completion pays again.
    if (!wasComplete && (s & kStateComplete)) PayRewards(record);
    return result;
}

void CMissionMgr::PayRewards(const SObjective& record)
{
    CGame& game = GetGameObject();
    CPartyRewards& rewards = GetPartyRewards();
    if (record.iXp > 0)
    {
        // Experience is multiplied by 2.5 from difficulty 2 upwards and cut to a whole number: 100
        // becomes 250, and 25 becomes 62.
        const float multiplier = game.GetDifficulty() >= 2 ? 2.5f : 1.0f;
        // Every hero of the roster gains it, those with a living actor too.
        GetCharacters().AwardHeroExperience(int32_t(float(record.iXp) * multiplier), true);
        ShowHudReward(record.iXp, 0, 0);
    }
    // Reputation needs the team's reputation bit and the party in the team roster.
    const SGameState* state = game.GetSavedState();
    if (record.iRep > 0 && (state->uTeamFlags & STeamRecord::kTeamPlayed) && state->CountPartyInRoster())
        rewards.AwardReputation(record.iRep);
}

void CMissionMgr::GetObjectiveText(const char* name, int32_t command)
{
    // Despite its name this runs the command, queues the message and may complete the parent. A
    // name that is not among the loaded records does nothing.
    SObjective* record = FindObjective(name);
    if (!record) return;
    const int32_t result = ApplyObjectiveCommand(*record, command);
    // Major objectives change state and pay rewards without a message.
    if (result != 6 && !record->IsMajor())
    {
        char progress[160];
        FormatDataText(progress, record->acDescName, "dd", GetObjectiveCount(*record), record->GetGoal());
        int32_t colour = 41;
        if (IsObjectiveComplete(*record))
            colour = 0;
        else
        {
            char zone[256];
            strcpy_Safe(zone, GetFileNamePart(GetMap().GetZoneName()), int32_t(sizeof(zone)));
            StrLower(zone);
            // The search accepts the zone anywhere in the record's text, so that text can list
            // several zones. The empty name is excluded because strstr would find it in every
            // record.
            if (zone[0] && std::strstr(record->acZone, zone)) colour = 90;
        }
        const char icon = char(record->uType == 1 ? 195 : record->uType == 2 ? 196 : 194);
        // An exact fit: a tilde, two colour digits, the icon, two tildes and the terminator make 7
        // bytes. A colour of three digits would not fit.
        char prefix[7];
        FormatToStringBuffer(prefix, int32_t(sizeof(prefix)), "~%02d%c~~", colour, icon);
        const char* status = result == 2   ? GetStrings().Get(kTextCompleted)
                             : result == 0 ? ""
                                           : GetStrings().Get(kTextProgress);
        char message[kMessageChars];
        if (result == 2)
            FormatToStringBuffer(message, kMessageChars, "%s ~%02d%s %s", prefix, 45, progress, status);
        else if (result == 0)
            FormatToStringBuffer(message, kMessageChars, "%s %s", prefix, progress);
        else
            FormatToStringBuffer(message, kMessageChars, "%s %s %s", prefix, progress, status);
        QueueMessage(message);
    }
    // A major parent completes with its last child (and may complete its own parent).
    if (!record->acParentName[0]) return;
    SObjective* parent = FindObjective(record->acParentName);
    // Stopping at a completed parent keeps it from being completed again each time one of its
    // children gets a command.
    if (!parent || !parent->IsMajor() || IsObjectiveComplete(*parent)) return;
    // All loaded children of the parent count, hidden ones and this record included, so one that
    // is still incomplete ends the check.
    for (int32_t i = 0; i < m_iObjectives; ++i)
        if (SameText(m_aObjectives[i].acParentName, record->acParentName) &&
            !IsObjectiveComplete(m_aObjectives[i]))
            return;
    char parentName[33];
    strcpy_Safe(parentName, record->acParentName, int32_t(sizeof(parentName)));
    GetObjectiveText(parentName, kObjComplete);
}

// ---------------------------------------------------------------------------------------
// Messages, states, side missions

void CMissionMgr::QueueMessage(const char* text)
{
    // When the ring is full the oldest message is given up for the new one. The head is the oldest
    // entry, and the next free slot is head plus count, wrapped at kMessages.
    if (m_iMessageCount == kMessages)
    {
        m_iMessageHead = (m_iMessageHead + 1) % kMessages;
        --m_iMessageCount;
    }
    strcpy_Safe(m_aacMessages[(m_iMessageHead + m_iMessageCount) % kMessages], text, kMessageChars);
    ++m_iMessageCount;
}

void CMissionMgr::ClearMessages()
{
    m_iMessageHead = 0;
    m_iMessageCount = 0;
}

bool CMissionMgr::PopMessage(char* buffer, int32_t size)
{
    if (m_iMessageCount == 0) return false;
    // Without a usable buffer the message is still removed, which lets a caller discard it.
    if (buffer && size > 0) strcpy_Safe(buffer, m_aacMessages[m_iMessageHead], size);
    m_iMessageHead = (m_iMessageHead + 1) % kMessages;
    --m_iMessageCount;
    return true;
}

bool CMissionMgr::SaveObjectiveStates(SZoneHeroState& record)
{
    // The whole table is copied by objective number, without names, so a saved state fits only
    // while the mission files give the same numbers.
    std::memcpy(record.auObjectiveStates, m_auStates, sizeof(m_auStates));
    return true;
}

bool CMissionMgr::RestoreObjectiveStates(const SZoneHeroState& record)
{
    // Only the states change: no reward is paid and no message is queued for objectives that come
    // back complete.
    std::memcpy(m_auStates, record.auObjectiveStates, sizeof(m_auStates));
    return true;
}

void CMissionMgr::ResetObjectiveStates()
{
    std::memset(m_auStates, 0, sizeof(m_auStates));
    // The mission list goes as well, so LoadAct finds nothing until Load has run again.
    m_iMissions = 0;
    m_iObjectives = 0;
    ClearMessages();
    m_stack.aEntries[0].Reset();
    m_stack.aEntries[1].Reset();
    m_stack.iCount = 0;
}

int32_t CMissionMgr::FindMission(const char* name) const
{
    for (int32_t i = 0; i < m_iMissions; ++i)
        if (SameText(m_aacNames[i], name)) return i;
    // No match is 255, not -1, so callers must test for it before using the result as an index.
    return 255;
}

void CMissionMgr::ClearSideMissions()
{
    // Pop does the work and returns false once the stack is empty, so the body has nothing to do.
    while (m_stack.Pop())
    {
    }
}

// ---------------------------------------------------------------------------------------
// Script functions

int32_t ParseObjectiveCommand(const char* text)
{
    // An unknown name gives 0, the show command.
    return LookupScriptConstant(kObjectiveCommandConstants, text);
}

void ScriptObjective(const char* name, const char* command)
{
    // An unknown objective name has no effect, but a mistyped command still acts, as show.
    GetMissionMgr().GetObjectiveText(name, ParseObjectiveCommand(command));
}

int32_t ScriptGetObjective(const char* name, const char* query)
{
    CMissionMgr& manager = GetMissionMgr();
    const SObjective* o = manager.FindObjective(name);
    // An unknown objective gives 0 just like an incomplete one or a zero count, so a script cannot
    // tell them apart. Objectives of acts that are not loaded count as unknown.
    if (!o || !query) return 0;
    if (SameText(query, "COMPLETE")) return manager.IsObjectiveComplete(*o) ? 1 : 0;
    if (SameText(query, "COUNT")) return manager.GetObjectiveCount(*o);
    if (SameText(query, "COUNT_GOAL")) return o->GetGoal();
    if (SameText(query, "HIDDEN")) return manager.IsObjectiveHidden(*o) ? 1 : 0;
    return 0;
}
