// The simulator's tables: reading the arenas and courses of "data/simulator.xmlb" once at
// start-up, and the course content read again into the running state each time a course
// is prepared.
#include <cstdlib>
#include <cstring>

#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "core/ConfigSystem.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "simulator/Simulator.h"

namespace
{
// Turns the element tree of the data file into the simulator's tables and its running state. Small
// helpers read an attribute with a fallback or clamp a number to its field, and the reward and
// spawner readers build on them. LoadData comes first: it takes the config switches, loads the
// document, has LoadTables fill arenas and then courses, and releases the document. For one
// course, FindCourseElement finds its element by title and ReadCourseContent adds the content to
// m_state, which must come fresh from ResetState because lists and run flags are added to, not
// replaced.
bool Same(const char* a, const char* b)
{
    return a && b && xmlb::CompareNames(a, b) == 0;
}

// A missing attribute reads as an empty string, so callers can test v[0] without a null check.
// Code that must tell missing from empty, such as ReadReward, calls FindAttribute itself.
const char* Attr(const XmlbNode* e, const char* name)
{
    const char* v = e->FindAttribute(name);
    return v ? v : "";
}

handle_str<0> Intern(const XmlbNode* e, const char* name)
{
    const char* v = Attr(e, name);
    return v[0] ? handle_str<0>(v) : handle_str<0>();
}

// Missing or empty text gives def, but text that is no number gives 0, as strtol does. Decimals
// are cut: "12.7" reads as 12.
int32_t Int(const XmlbNode* e, const char* name, int32_t def)
{
    const char* v = e->FindAttribute(name);
    return v && v[0] ? int32_t(strtol(v, nullptr, 10)) : def;
}

float Float(const XmlbNode* e, const char* name, float def)
{
    const char* v = e->FindAttribute(name);
    return v && v[0] ? strtof(v, nullptr) : def;
}

// Text other than the three accepted words is false even when def is true; def covers just a
// missing or empty attribute.
bool Bool(const XmlbNode* e, const char* name, bool def)
{
    const char* v = e->FindAttribute(name);
    if (!v || !v[0]) return def;
    return Same(v, "true") || Same(v, "1") || Same(v, "yes");
}

// Clamps instead of wrapping: 300 becomes 255 and -5 becomes 0, where a plain cast would give 44
// and 251.
uint8_t U8(int32_t v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

uint16_t U16(int32_t v)
{
    return uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// Character 0 stands for none in these records, so an empty name and an unknown name both come
// back as 0.
uint16_t Character(const XmlbNode* e, const char* name)
{
    const char* v = Attr(e, name);
    if (!v[0]) return 0;
    const int16_t index = GetCharacters().FindCharacter(v, -1);
    return index > 0 ? uint16_t(index) : 0;
}

// An unknown name gives 6, the value a fresh reward starts with. No name maps to 4.
uint8_t ItemSpawnType(const char* name)
{
    static const struct
    {
        const char* m_pName;
        uint8_t m_uType;
    } kTypes[] = {{"unique", 0}, {"rare", 1}, {"enhanced", 2}, {"common", 3}, {"money", 5}};
    for (const auto& t : kTypes)
        if (Same(name, t.m_pName)) return t.m_uType;
    return 6;
}

// Packs a scale into one byte in steps of 1/254, for CSimulator::GetXPScale to unpack. 1.0 gets
// the reserved code 253, which reads back as exactly 1.0. Other values are cut to a whole step:
// 0.5 gives 127 and reads back as 0.5, while 0.25 gives 63.5, is stored as 63 and reads back as
// about 0.248.
uint8_t XpScaleCode(float v)
{
    if (v == 1.0f) return 253;
    if (v == 0.0f) return 0;
    const float scaled = v * 254.0f;
    // A value from the file out of any int's range (or not a number) is bounded first.
    if (!(scaled > 0.0f)) return 0;
    return U8(scaled >= 255.0f ? 255 : int32_t(scaled));
}

// Lays the attributes that are present over r and keeps the rest, since the current values serve
// as defaults. Two REWARD elements of one tier therefore merge: rewardmoney 500 in the first and
// rewardxp 200 in the second leave both set.
void ReadReward(const XmlbNode* e, SSimulatorReward& r)
{
    if (const char* trait = e->FindAttribute("rewardtrait"))
    {
        if (Same(trait, "strike"))
            r.m_uRewardTrait = 0;
        else if (Same(trait, "body"))
            r.m_uRewardTrait = 1;
        else if (Same(trait, "focus"))
            r.m_uRewardTrait = 2;
    }
    if (const char* type = e->FindAttribute("itemSpawnType")) r.m_uItemSpawnType = ItemSpawnType(type);
    r.m_uRewardXp = uint32_t(Int(e, "rewardxp", int32_t(r.m_uRewardXp)));
    r.m_uRewardMoney = uint32_t(Int(e, "rewardmoney", int32_t(r.m_uRewardMoney)));
    // Present but empty sets 255, the value for no item; a missing attribute keeps the earlier
    // item.
    if (const char* item = e->FindAttribute("rewarditem"))
        r.m_uRewardItem = item[0] ? GetInventorySystem().FindItemTypeIndex(item) : 255;
    if (e->FindAttribute("rewardcharacter")) r.m_uRewardCharacter = Character(e, "rewardcharacter");
    r.m_uRewardTraits = U8(Int(e, "rewardtraits", r.m_uRewardTraits));
    r.m_uRequiredScore = uint32_t(Int(e, "requiredscore", int32_t(r.m_uRequiredScore)));
    r.m_uRequiredKills = U8(Int(e, "requiredkills", r.m_uRequiredKills));
    r.m_uRequiredTime = U16(Int(e, "requiredtime", r.m_uRequiredTime));
    r.m_uRequiredCombos = U8(Int(e, "requiredcombos", r.m_uRequiredCombos));
    // Touches the bit only when the attribute exists, so a later element clears a flag by saying
    // "false", not by leaving it out.
    const auto flag = [&](const char* name, uint8_t bit)
    {
        if (!e->FindAttribute(name)) return;
        r.m_uFlags = Bool(e, name, false) ? uint8_t(r.m_uFlags | bit) : uint8_t(r.m_uFlags & ~bit);
    };
    flag("rewardlevel", SSimulatorReward::kRewardLevel);
    flag("rewardtalent", SSimulatorReward::kRewardTalent);
    flag("rewardskin", SSimulatorReward::kRewardSkin);
    // Worked out from the merged values, so it must follow the reads above. XP and the item spawn
    // type are not part of the test: a reward of XP alone still gets kNoReward.
    const bool none = r.m_uRewardCharacter == 0 && r.m_uRewardItem == 255 &&
                      !(r.m_uFlags & (SSimulatorReward::kRewardLevel | SSimulatorReward::kRewardSkin |
                                      SSimulatorReward::kRewardTalent)) &&
                      r.m_uRewardMoney == 0 && r.m_uRewardTraits == 0 && r.m_uRewardTrait == 3;
    r.m_uFlags = none ? uint8_t(r.m_uFlags | SSimulatorReward::kNoReward)
                      : uint8_t(r.m_uFlags & ~SSimulatorReward::kNoReward);
}

// Acts on set operations alone. An integer sets the mode directly; a value of another kind flips
// it, so a nonzero mode becomes 0 and 0 becomes 1.
void SparhallModeSetter(uint32_t operation, SUIVarValue& value)
{
    CSimulator& sim = GetSimulator();
    if (!(operation & kUIVarSet)) return;
    if (value.m_uFlags & SUIVarValue::kInteger)
        sim.SetSparhallMode(uint32_t(value.m_iValue));
    else
        sim.SetSparhallMode(sim.GetSparhallMode() ? 0u : 1u);
}

void SparhallModeGetter(SUIVarValue& value)
{
    value.m_iValue = int32_t(GetSimulator().GetSparhallMode());
    value.m_uFlags = SUIVarValue::kInteger;
}

// Setter for "simawards" that drops the value, which makes the variable read-only.
void IgnoreSet(uint32_t, SUIVarValue&) {}

void SimAwardsGetter(SUIVarValue& value)
{
    char text[256];
    strcpy_Safe(text, GetSimulator().GetCourseState().m_awards.c_str(), int32_t(sizeof(text)));
    value.m_text.assign(text);
    value.m_uFlags = SUIVarValue::kText;
}

// Reads a list of (character, count) children into at most four pairs.
void ReadPairs(const XmlbNode* parent, const char* name, SSimulatorCourseState::SPairs& out)
{
    for (const XmlbNode* c = parent->FindChild(name); c; c = c->FindNextSibling(name))
    {
        // Appends at m_iCount, so the list must have been emptied before; for the running state
        // ResetState does that.
        if (out.m_iCount >= 4) break;
        out.m_aItems[out.m_iCount++] = {Character(c, "character"), U16(Int(c, "count", 0))};
    }
}

void ReadSpawner(const XmlbNode* e, SSimulatorSpawner& s)
{
    // Clears the runtime fields too, such as m_uLiveEntity and m_uSpawned, not just those read
    // below.
    s = SSimulatorSpawner();
    for (const XmlbNode* t = e->FindChild("DEATHTRIGGER"); t && s.m_iDeathTriggerCount < 4;
         t = t->FindNextSibling("DEATHTRIGGER"))
        s.m_aDeathTriggers[s.m_iDeathTriggerCount++] = {Character(t, "character"), U16(Int(t, "count", 0))};
    s.m_uCharacter = Character(e, "character");
    s.m_uCount = U16(Int(e, "count", 0));
    s.m_fDangerLevel = Float(e, "dangerlevel", 0.0f);
    s.m_uSpecialDescription = U16(Int(e, "specialdescription", 0));
    s.m_uDelayMin = U8(Int(e, "delaymin", 0));
    // 0 counts as not given, so a file cannot ask for a delay of 0: the lower bound becomes 1 and
    // the upper one 4.
    if (s.m_uDelayMin == 0) s.m_uDelayMin = 1;
    s.m_uDelayMax = U8(Int(e, "delaymax", 0));
    if (s.m_uDelayMax == 0) s.m_uDelayMax = 4;
    s.m_uProtectCount = U8(Int(e, "protectcount", 0));
    s.m_uDestroyCount = U8(Int(e, "destroycount", 0));
    s.m_uKillCount = U8(Int(e, "killcount", 0));
    s.m_uSlot = U8(Int(e, "slot", 255));
    // The position in this list is the bit number in m_uResistances, so the order must stay:
    // "nograb" and "undying" together give 0x81. "fxaura" is bit 8, which is why the field needs
    // 16 bits.
    static const char* const kResistances[] = {"nograb",
                                               "damageresistance75",
                                               "damageresistance50",
                                               "damageresistance25",
                                               "damagereduction75",
                                               "damagereduction50",
                                               "damagereduction25",
                                               "undying",
                                               "fxaura"};
    for (int i = 0; i < 9; ++i)
        if (Bool(e, kResistances[i], false)) s.m_uResistances = uint16_t(s.m_uResistances | (1u << i));
    s.m_uLevel = U16(Int(e, "level", 0));
    s.m_uAggression = U8(Int(e, "aggressionlevel", 3));
    // canhavemultiple and disabled are stored inverted. A spawner with none of these attributes
    // gets kEnabled and kSmart, 0xA0. kSetupPending does not come from the file;
    // AttachSpawnerEntity sets it.
    uint8_t f = 0;
    if (!Bool(e, "canhavemultiple", true)) f |= SSimulatorSpawner::kSingle;
    if (Bool(e, "neutral", false)) f |= SSimulatorSpawner::kNeutral;
    if (Bool(e, "villain", false)) f |= SSimulatorSpawner::kVillain;
    if (Bool(e, "script", false)) f |= SSimulatorSpawner::kScript;
    if (!Bool(e, "disabled", false)) f |= SSimulatorSpawner::kEnabled;
    if (Bool(e, "attackprotectent", false)) f |= SSimulatorSpawner::kAttackProtect;
    if (Bool(e, "smart", true)) f |= SSimulatorSpawner::kSmart;
    s.m_uFlags = f;
    uint8_t m = 0;
    if (Bool(e, "noaidisable", false)) m |= SSimulatorSpawner::kNoAiDisable;
    if (Bool(e, "removewhensmart", false)) m |= SSimulatorSpawner::kRemoveWhenSmart;
    if (Bool(e, "levelset", false)) m |= SSimulatorSpawner::kLevelSet;
    s.m_uMoreFlags = m;
}
} // namespace

// Built on the first call, so other globals can use it whatever order they are constructed in.
CSimulator& GetSimulator()
{
    static CSimulator s_simulator;
    return s_simulator;
}

CSimulator::CSimulator() = default;

// True means a document is ready to read, not that this call loaded it. A test document takes
// priority and the file is left alone. After a failed load the flag stays clear, so the next call
// tries again.
bool CSimulator::LoadDocument()
{
    if (m_pTestDocument) return true;
    if (m_uFlags & kDocumentLoaded) return true;
    if (!m_document.Load(kDataFile, false, 4, false)) return false;
    SetFlag(kDocumentLoaded, true);
    return true;
}

// Releases just what LoadDocument loaded; a test document is not touched, and a repeated call does
// nothing.
void CSimulator::UnloadData()
{
    if (m_uFlags & kDocumentLoaded) m_document.Release();
    SetFlag(kDocumentLoaded, false);
}

void CSimulator::LoadData()
{
    uint8_t loadAll = 0, infinite = 0;
    GetConfigSystem().GetBool("SIMULATOR", "loadAllCourses", loadAll, 0);
    GetConfigSystem().GetBool("SIMULATOR", "infiniteEnergy", infinite, 0);
    // Registered ahead of the load, so both variables exist even when the file cannot be read.
    GetUIHandler().Register("sparhallmode", SparhallModeSetter, SparhallModeGetter);
    GetUIHandler().Register("simawards", IgnoreSet, SimAwardsGetter);
    // Both switches must be stored before LoadTables, which uses them for unlocking and for
    // infinite energy.
    m_bLoadAll = loadAll != 0;
    m_bConfigInfiniteEnergy = infinite != 0;
    if (!LoadDocument())
    {
        ReportError("simulator: no courses: \"%s\" could not be read\n", kDataFile);
        return;
    }
    const XmlbDocument& document = m_pTestDocument ? *m_pTestDocument : m_document;
    // Reported but not fatal: LoadTables still runs and leaves the tables empty.
    if (!document.GetRoot("SIMULATOR"))
        ReportError("simulator: no courses: \"%s\" has no SIMULATOR root\n", kDataFile);
    LoadTables(document);
    UnloadData();
}

// Starts from empty tables, so it can run again with another document. Arenas are read before
// courses because FindArenaByTitle searches the arenas already stored.
void CSimulator::LoadTables(const XmlbDocument& document)
{
    SetFlag(kRestart, false);
    // Flag bits 0 and 7 outlive a reload; the others start clear.
    m_uFlags = uint8_t(m_uFlags & 0x81u);
    m_uSparhallMode = 0;
    m_iCourseCount = m_iArenaCount = m_iOrderCount = 0;
    m_courseNames.clear();
    ResetState();
    ClearTeamLists();
    const bool infinite = m_bConfigInfiniteEnergy;
    // Must come after ResetState, which carries over no run flag but kRunTakeOver and would lose
    // this one.
    if (infinite) m_state.m_uRunFlags |= SSimulatorCourseState::kRunInfiniteEnergy;
    m_bInfiniteEnergy = infinite;
    m_fFloatSetting = 0.5f;

    const XmlbNode* root = document.GetRoot("SIMULATOR");
    if (!root) return;
    for (const XmlbNode* e = root->FindChild("ARENA"); e && m_iArenaCount < kMaxArenas;
         e = e->FindNextSibling("ARENA"))
    {
        const char* platform = e->FindAttribute("platform");
        // Skipped before a slot is taken, so arena indices count just the arenas kept for this
        // platform.
        if (platform && !GetStrings().IsForThisPlatform(platform, false)) continue;
        SSimulatorArena& a = m_aArenas[m_iArenaCount++];
        a = SSimulatorArena();
        a.m_zone = Intern(e, "zone");
        a.m_info = Intern(e, "info");
        a.m_title = Intern(e, "title");
        a.m_dangerEnt = Intern(e, "dangerent");
        a.m_destroyEnt = Intern(e, "destroyent");
        a.m_protectEnt = Intern(e, "protectent");
        a.m_entTitle = Intern(e, "enttitle");
        a.m_platform = Intern(e, "platform");
        a.m_uMaxHeroes = U8(Int(e, "maxHeros", 0));
        if (!a.m_uMaxHeroes) a.m_uMaxHeroes = 4;
        a.m_uMaxVillains = U8(Int(e, "maxVillains", 0));
        if (!a.m_uMaxVillains) a.m_uMaxVillains = 10;
        a.m_uFlags = uint8_t((Bool(e, "trainingonly", false) ? 1 : 0) |
                             (Bool(e, "onlineonly", false) ? 2 : 0) | (Bool(e, "disarment", false) ? 4 : 0));
    }
    for (const XmlbNode* e = root->FindChild("COURSE"); e && m_iCourseCount < kMaxCourses;
         e = e->FindNextSibling("COURSE"))
    {
        const char* hidden = e->FindAttribute("platform_hidden");
        // The reverse of the arena test: platform_hidden names the platforms that do not get the
        // course.
        if (hidden && GetStrings().IsForThisPlatform(hidden, false)) continue;
        const uint8_t index = uint8_t(m_iCourseCount++);
        SSimulatorCourse& c = m_aCourses[index];
        c = SSimulatorCourse();
        for (SSimulatorReward& r : c.m_aRewards)
        {
            // Reset keeps flag bits 6 and 7, so they are cleared by hand first.
            r.m_uFlags = 0;
            r.Reset();
        }
        c.m_title = Intern(e, "title");
        c.m_name = Intern(e, "name");
        c.m_bossName = Intern(e, "bossname");
        c.m_uArena = FindArenaByTitle(Intern(e, "arena"));
        c.m_uHero = Character(e, "hero");
        c.m_uFlags = uint8_t((Bool(e, "singleplayer", false) ? SSimulatorCourse::kSinglePlayer : 0) |
                             (Bool(e, "canthrow", false) ? SSimulatorCourse::kCanThrow : 0) |
                             (Bool(e, "comicmission", false) ? SSimulatorCourse::kComicMission : 0) |
                             (Bool(e, "infiniteenergy", false) ? SSimulatorCourse::kInfiniteEnergy : 0));
        if (Bool(e, "gorrumsmash", false)) c.m_uSpecialFlags |= 1;
        c.m_iBossLevelBoost = Int(e, "boss_level_boost", 0);
        c.m_fBossHealthScale = Float(e, "boss_health_scale", 1.0f);
        c.m_fBossDamageScale = Float(e, "boss_damage_scale", 1.0f);
        c.m_uXpScale = XpScaleCode(Float(e, "xpscale", 0.5f));
        for (const XmlbNode* r = e->FindChild("REWARD"); r; r = r->FindNextSibling("REWARD"))
        {
            const char* type = Attr(r, "type");
            // A missing or unknown type counts as bronze, entry 0.
            const int tier = Same(type, "Silver") ? 1 : (Same(type, "Gold") ? 2 : 0);
            ReadReward(r, c.m_aRewards[tier]);
        }
        // The second bit keeps the course open through ResetProgress, which locks courses that
        // lack it.
        if (m_bLoadAll || Bool(e, "startloaded", false))
            c.m_uState |= SSimulatorCourse::kStateUnlocked | SSimulatorCourse::kStateAlwaysUnlocked;
        // An unnamed course cannot be found by name but keeps its index and its place in the
        // order.
        if (!c.m_name.empty()) m_courseNames.insert(c.m_name, index);
        m_auOrder[m_iOrderCount++] = index;
    }
}

// An unknown name gives 0, which is also the first course's index, so the result alone does not
// show whether the name was found.
uint8_t CSimulator::FindCourseByName(handle_str<0> name) const
{
    const uint32_t at = m_courseNames.find(name);
    return at == quib::null_index ? 0 : m_courseNames.value(at);
}

// Falls back to 0, the first arena, when no title matches. Of equal titles the first wins.
uint8_t CSimulator::FindArenaByTitle(handle_str<0> title) const
{
    for (int32_t i = 0; i < m_iArenaCount; ++i)
        if (m_aArenas[i].m_title == title) return uint8_t(i);
    return 0;
}

// Searches by title, not by index, because courses hidden on this platform are left out of the
// table but still stand in the document. A document must be loaded, and the result points into it,
// so use it before UnloadData.
const XmlbNode* CSimulator::FindCourseElement(const SSimulatorCourse& course)
{
    const XmlbDocument& document = m_pTestDocument ? *m_pTestDocument : m_document;
    const XmlbNode* root = document.GetRoot("SIMULATOR");
    if (!root) return nullptr;
    for (const XmlbNode* e = root->FindChild("COURSE"); e; e = e->FindNextSibling("COURSE"))
        if (Same(Attr(e, "title"), course.m_title.c_str())) return e;
    return nullptr;
}

// Missing limits read as 0, which GetDangerFraction and GetTimeBonus take as no limit.
void CSimulator::ReadCourseContent(uint8_t course, const XmlbNode* e)
{
    SSimulatorCourseState& s = m_state;
    const SSimulatorCourse* record = GetCourse(course);
    s.m_uCourse = course;
    s.m_uArena = record ? record->m_uArena : 0;
    m_ownStats.Reset(course);
    s.m_hint.assign(Attr(e, "hint"));
    s.m_intro.assign(Attr(e, "intro"));
    s.m_outro.assign(Attr(e, "outro"));
    s.m_moveName.assign(Attr(e, "movename"));
    s.m_uKillLimit = U16(Int(e, "killlimit", 0));
    // Read as a whole number of seconds, so "90.5" becomes 90.
    s.m_fTimeLimit = float(Int(e, "timelimit", 0));
    s.m_fTimeDuration = float(Int(e, "timeduration", 0));
    s.m_uExecuteLimit = U16(Int(e, "executelimit", 0));
    s.m_uConnectLimit = U16(Int(e, "connectlimit", 0));
    s.m_fDangerLimit = Float(e, "dangerlimit", 0.0f);
    s.m_uProtectLimit = U16(Int(e, "protectlimit", 0));
    s.m_protectActor.assign(Attr(e, "protectactent"));
    s.m_uDestroyLimit = U16(Int(e, "destroylimit", 0));
    s.m_uComboLimit = U16(Int(e, "combolimit", 0));
    s.m_uPanicLimit = U16(Int(e, "paniclimit", 0));
    if (Bool(e, "weapons", false)) s.m_uRunFlags |= SSimulatorCourseState::kRunWeapons;
    s.m_bDestruction = Bool(e, "destruction", false);
    s.m_bExternalObjective = Bool(e, "useExternalObjective", false);
    // An external objective is met only when a script says so.
    s.m_uObjectiveFlags = s.m_bExternalObjective ? 0 : 1;
    s.m_auTimerStarts[0] = U16(Int(e, "killlimittimerstart", 0));
    s.m_auTimerStarts[1] = U16(Int(e, "protectlimittimerstart", 0));
    s.m_auTimerStarts[2] = U16(Int(e, "destroylimittimerstart", 0));
    // Parsed as a float and then cut, so "12.7" is stored as 12. The four entries are kill,
    // protect, destroy and danger, in that order.
    const float danger = Float(e, "dangerlimittimerstart", 0.0f);
    s.m_auTimerStarts[3] = U16(int32_t(danger));
    ReadPairs(e, "MUSTDIE", s.m_mustDie);
    ReadPairs(e, "MUSTSURVIVE", s.m_mustSurvive);
    static const char* const kNodes[] = {"combatnode", "combatnode2", "combatnode3", "combatnode4"};
    for (const char* name : kNodes)
    {
        // Empty nodes are passed over and the rest close up: with just combatnode and combatnode3
        // given, they land in entries 0 and 1.
        const char* v = Attr(e, name);
        if (v[0] && s.m_iCombatNodeCount < 4) s.m_aCombatNodes[s.m_iCombatNodeCount++].assign(v);
    }
    for (const XmlbNode* c = e->FindChild("SPAWNER");
         c && s.m_iSpawnerCount < SSimulatorCourseState::kMaxSpawners; c = c->FindNextSibling("SPAWNER"))
        ReadSpawner(c, s.m_aSpawners[s.m_iSpawnerCount++]);
    // ResetState carries this bit over, so it is dropped here.
    s.m_uRunFlags = uint8_t(s.m_uRunFlags & ~SSimulatorCourseState::kRunTakeOver);
    // Must follow the last ReadSpawner, as it moves the spawners and then points m_pVillain at one
    // of them.
    SortSpawners();
    // Other names are ignored; of two with the same name, the later wins.
    for (const XmlbNode* c = e->FindChild("CONVERSATION"); c; c = c->FindNextSibling("CONVERSATION"))
    {
        const char* name = Attr(c, "name");
        const char* file = Attr(c, "file");
        if (Same(name, "intro"))
            s.m_introConversation.assign(file);
        else if (Same(name, "villain"))
            s.m_villainConversation.assign(file);
        else if (Same(name, "epilogue"))
            s.m_epilogueConversation.assign(file);
    }
    if (const XmlbNode* sound = e->FindChild("SOUNDFILE")) s.m_soundBank.assign(Attr(sound, "file"));
}

// Equal characters may change places, so their file order is not kept. Characters 5, 2, 9 first
// become the heap 9, 2, 5; moving the largest to the end each round then gives 2, 5, 9.
void CSimulator::SortSpawners()
{
    SSimulatorCourseState& s = m_state;
    SSimulatorSpawner* a = s.m_aSpawners;
    const int32_t n = s.m_iSpawnerCount;
    // Heap sort by character index, ascending.
    const auto sift = [a](int32_t root, int32_t end)
    {
        while (2 * root + 1 < end)
        {
            int32_t child = 2 * root + 1;
            // Picks the larger child, so that after the swap the parent is not smaller than
            // either.
            if (child + 1 < end && a[child].m_uCharacter < a[child + 1].m_uCharacter) ++child;
            if (!(a[root].m_uCharacter < a[child].m_uCharacter)) return;
            const SSimulatorSpawner t = a[root];
            a[root] = a[child];
            a[child] = t;
            root = child;
        }
    };
    // Starts at the last element that has a child. With 0 or 1 spawners that is -1 and neither
    // loop runs.
    for (int32_t i = n / 2 - 1; i >= 0; --i)
        sift(i, n);
    for (int32_t end = n - 1; end > 0; --end)
    {
        const SSimulatorSpawner t = a[0];
        a[0] = a[end];
        a[end] = t;
        sift(0, end);
    }
    // Set after the sort, since sorting moves spawners between slots. Of several villains the one
    // with the lowest character index is taken; with none the pointer stays null.
    s.m_pVillain = nullptr;
    for (int32_t i = 0; i < n; ++i)
        if (a[i].m_uFlags & SSimulatorSpawner::kVillain)
        {
            s.m_pVillain = &a[i];
            break;
        }
}

// Destroys the state and builds it again in the same memory, so members return to the defaults
// written in the record and a new member needs no line here. Pointers into the state, such as
// those from GetSpawnerEntityBySlot, must not be kept across this call.
void CSimulator::ResetState()
{
    SSimulatorCourseState& s = m_state;
    // This and the take-over bit must be saved before the destructor runs.
    const uint64_t savedFrames = s.m_uSavedFramesMode;
    const uint8_t takeOver = uint8_t(s.m_uRunFlags & SSimulatorCourseState::kRunTakeOver);
    s.~SSimulatorCourseState();
    new (&s) SSimulatorCourseState();
    s.m_uSavedFramesMode = savedFrames;
    // The assignment replaces the constructor's value, so kRunFirstUpdate is added again.
    s.m_uRunFlags = uint8_t(takeOver | SSimulatorCourseState::kRunFirstUpdate);
    m_iLineCount = 0;
    m_bHitPending = false;
    m_fNextPanicTime = 0.0f;
    m_iTimerCount = 0;
    m_szLastMessage[0] = '\0';
}
