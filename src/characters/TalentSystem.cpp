// The talent pool, its talent files and the talents read from them.
#include "characters/TalentSystem.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/Requirements.h"
#include "characters/TalentValues.h"
#include "core/NumberClamp.h"
#include "core/Text.h"
#include "core/data/Values.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"

namespace
{
// One price step of a talent. The defaults stand in for absent attributes, so a bare tier element
// adds ten levels at one point each.
struct STier
{
    uint8_t m_uCount = 10;
    uint8_t m_uCost = 1;
    uint8_t m_uDifficulty = 0;
};
// The tiers of all level elements of one talent, in document order. Counts are relative, so a
// level's tier is found by adding them up from the first.
struct STierTable
{
    STier m_aTiers[6];
    uint32_t m_uUsed = 0;
    int32_t m_iCount = 0;
};
constexpr int32_t kMaxTiers = 6;
// Limits three things in TreeDepth: the nested calls, the depth reached through requirements and
// the chain of parents.
constexpr int32_t kDepthLimit = 10;

using TierPool = CHandlePool<STierTable, CTalentSystem::kMaxTierTables>;
// Tier tables live apart from the talents because there are only half as many of them. A talent
// takes one when its first tier is read.
TierPool& GetTierPool()
{
    static TierPool s_pool;
    return s_pool;
}
STierTable* FindTiers(uint32_t handle)
{
    return GetTierPool().Find(handle);
}

// The position in this list is the stored type, so the order must match CTalent::EType.
const char* const kTypeNames[] = {"team_vorkan", "vorkan", "attack", "boost", "passive", "ability"};

// The number of TreeDepth calls now nested, shared by all talents on the path. It must be back at
// zero when the outermost call returns.
int32_t g_iDepthRecursion = 0;

bool IsTrue(const char* text)
{
    // The match is exact and case-sensitive: "True", "1" and a missing attribute all count as
    // false.
    return text && strcmp(text, "true") == 0;
}

// A "number" key: a literal or a named tuning value, truncated toward zero.
int32_t ReadNumber(const char* text)
{
    return ClampToInt<int32_t>(GetValues().GetByName(text, nullptr));
}

// The sum of the explicit tier counts and the level's own count: the levels an element
// spans when the level elements are walked.
int32_t ExplicitSpan(const XmlbNode* level)
{
    // Only written counts add up: tiers with counts 3 and 2 and a level count of 1 span 6 levels,
    // and a level element without any count spans 0.
    int32_t span = 0;
    for (const XmlbNode* tier = level->FindChild("tier"); tier; tier = level->FindNextChild("tier", tier))
        if (const char* count = tier->FindAttribute("count")) span += ReadNumber(count);
    if (const char* count = level->FindAttribute("count")) span += ReadNumber(count);
    return span;
}

// Stored names and searched names both pass through this function, so both meet the same length
// limit before they are compared. Null becomes the empty name.
void CutName(quib::string_vs<32>& out, const char* name)
{
    out.assign(name ? name : "");
}
} // namespace

// AddTalent fills these when it registers a new talent under one of the known names.
STalentIds& GetWellKnownTalentIds()
{
    static STalentIds s_ids;
    return s_ids;
}

bool IsSafeCharacterPathName(const char* name, const char* format, int32_t room)
{
    if (!name || !name[0] || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return false;
    // The format holds one "%s" (its other conversions are filled by the caller the same
    // way): the formatted length is the format's without "%s" plus the name's.
    const size_t length = strlen(format) - 2 + strlen(name);
    // The strict comparison leaves space for the terminator. With "data/talents/%s.xmlb" the fixed
    // part is 18 characters, so a room of 64 admits names of up to 45.
    return int32_t(length) < room;
}

// ---- CTalent ----

CTalent::~CTalent()
{
    ReleaseTiers();
    // This walks the talent's element, so the document must still be loaded when a talent is
    // destroyed. Release and UnloadCategory therefore let the talents go before the files.
    UnregisterValueNames();
}

// Clearing the handle makes the next Read take a new table, and makes a second call harmless.
void CTalent::ReleaseTiers()
{
    TierPool& pool = GetTierPool();
    const int32_t index = pool.IndexOfHandle(m_uTierTable);
    if (index >= 0) pool.Release(index);
    m_uTierTable = 0;
}

// An absent attribute leaves its field as it was: the default word for a new talent (type attack,
// skin -1, cap -1, the rest 0), or the earlier element's setting for a talent read again. Levels,
// tiers and cap are always rebuilt.
void CTalent::Read(const XmlbNode* element, uint32_t category)
{
    if (!element) return;
    if (const char* v = element->FindAttribute("fightstyle")) SetBits(30, 1, IsTrue(v) ? 1u : 0u);
    if (const char* v = element->FindAttribute("power")) m_power.assign(v);
    if (const char* v = element->FindAttribute("hidden")) SetBits(31, 1, IsTrue(v) ? 1u : 0u);
    // Five bits are kept and GetValuePriority reads them as signed, so the usable range is -16 to
    // 15; a stored 31 comes back as -1.
    if (const char* v = element->FindAttribute("value_priority")) SetBits(16, 5, uint32_t(atoi(v)) & 31u);
    // A talent without a power is passive unless its "type" says otherwise, so this has to come
    // before the type is read.
    if (m_power.empty()) SetBits(26, 4, kPassive);
    if (const char* v = element->FindAttribute("type"))
    {
        // Text that matches no type name falls back to attack, even for a talent just made passive
        // above.
        int32_t type = kAttack;
        for (int32_t i = 0; i < int32_t(sizeof(kTypeNames) / sizeof(kTypeNames[0])); ++i)
            if (strcasecmp(v, kTypeNames[i]) == 0) type = i;
        SetBits(26, 4, uint32_t(type));
    }
    // A skin of -1 is masked to 31, which GetSkin turns back into -1, the mark for any skin.
    if (const char* v = element->FindAttribute("skin")) SetBits(21, 5, uint32_t(atoi(v)) & 31u);

    // A talent read again (its name known from another file) starts its levels afresh,
    // so its costs and cap are those of the element read last.
    ReleaseTiers();
    SetBits(8, 8, 0xFFu);
    // A running total over all level elements. While tiers are read it is also the 0-based index
    // of the next tier's first level.
    uint8_t maxLevel = 0;
    int8_t cap = -1;
    for (const XmlbNode* level = element->FindChild("level"); level;
         level = element->FindNextChild("level", level))
    {
        const XmlbNode* firstTier = level->FindChild("tier");
        for (const XmlbNode* tier = firstTier; tier; tier = level->FindNextChild("tier", tier))
        {
            if (!FindTiers(m_uTierTable))
            {
                TierPool& pool = GetTierPool();
                const int32_t index = pool.Take();
                // With the table pool exhausted the tier is skipped entirely: it adds no levels,
                // and GetLevelCost answers 1 for the talent.
                if (index < 0) continue;
                new (pool.Slot(index)) STierTable();
                m_uTierTable = pool.HandleAt(index);
            }
            STierTable* table = FindTiers(m_uTierTable);
            if (!table) continue;
            // The six slots are shared by all level elements of the talent. Further tiers are left
            // out of both the costs and the maximum level.
            if (table->m_iCount >= kMaxTiers) break;
            STier& t = table->m_aTiers[table->m_iCount];
            t = STier();
            table->m_uUsed |= 1u << table->m_iCount;
            ++table->m_iCount;
            const char* difficulty = tier->FindAttribute("difficulty");
            if (difficulty && strcasecmp(difficulty, "hard") == 0) t.m_uDifficulty = 2;
            if (const char* count = tier->FindAttribute("count")) t.m_uCount = uint8_t(ReadNumber(count));
            // This must run before the tier's own count is added, so the cap is the number of
            // levels ahead of the first hard tier. A tier of 5 followed by a hard tier of 5 gives
            // a cap of 5 and a maximum of 10. Later hard tiers leave the cap alone.
            if (cap == -1 && t.m_uDifficulty == 2) cap = int8_t(maxLevel);
            maxLevel = uint8_t(maxLevel + t.m_uCount);
            if (const char* cost = tier->FindAttribute("cost")) t.m_uCost = uint8_t(ReadNumber(cost));
        }
        // The level's own count is added on top of its tiers. A talent whose one level element has
        // neither count nor tiers gets a single level.
        if (const char* count = level->FindAttribute("count"))
            maxLevel = uint8_t(maxLevel + ReadNumber(count));
        else if (!firstTier)
            maxLevel = 1;
    }
    SetBits(0, 8, maxLevel);
    // A cap of -1 is stored as 255, and GetHardLevelStart restores the sign through its int8_t
    // cast.
    SetBits(8, 8, uint8_t(cap));
    m_uCategory = category;
    // The element is borrowed from the document held in the system's file list and is read again
    // for texts, requirements, powerups and values. The talent must not outlive that document.
    m_pElement = element;
}

uint8_t CTalent::GetMaxLevel() const
{
    const int32_t cap = GetHardLevelStart();
    const IGame* game = GetGame();
    // A cap of 0 is a real cap and leaves no level to learn below difficulty 2; only a negative
    // one means none. Without a game the full maximum applies.
    if (game && game->GetDifficulty() < 2 && cap >= 0) return uint8_t(cap);
    return uint8_t(m_uWord & 0xFFu);
}

// Finds the tier by adding up the counts. With tiers of 3 levels at cost 1 and 2 levels at cost 4,
// levels 0 to 2 cost 1 and levels 3 and 4 cost 4. Levels past the last tier, and talents without
// tiers, cost 1.
int32_t CTalent::GetLevelCost(uint8_t level) const
{
    const STierTable* table = FindTiers(m_uTierTable);
    if (!table) return 1;
    int32_t sum = 0;
    for (int32_t i = 0; i < table->m_iCount; ++i)
    {
        sum += table->m_aTiers[i].m_uCount;
        if (level < sum) return table->m_aTiers[i].m_uCost;
    }
    return 1;
}

// Answers 2 from the first hard level on and 0 below it, whatever the game's difficulty is. With a
// cap of 5, level 4 gives 0 and level 5 gives 2.
int32_t CTalent::GetLevelState(uint8_t level) const
{
    const int32_t cap = GetHardLevelStart();
    return cap >= 0 && level >= cap ? 2 : 0;
}

// When this returns false, out has not been written, so callers must test the result before
// reading the buffer.
bool CTalent::CopyKey(const char* key, char* out, int32_t size) const
{
    if (!out || !m_pElement) return false;
    const char* value = m_pElement->FindAttribute(key);
    if (!value) return false;
    strcpy_Safe(out, value, size);
    return true;
}

// The result is true in every case; a missing icon shows as 65535 in out.
bool CTalent::GetIcon(uint16_t* out) const
{
    if (!out) return true;
    const char* value = m_pElement ? m_pElement->FindAttribute("icon") : nullptr;
    *out = value ? uint16_t(atoi(value)) : uint16_t(65535);
    return true;
}

// Each level element covers as many levels as its counts add up to. With spans of 3 and 2, levels
// 0 to 2 give the first element, 3 and 4 the second, and 5 gives null. Level 0 never enters the
// loop, so it gets the first element even when that spans nothing.
const XmlbNode* CTalent::FindLevelElement(uint8_t level) const
{
    if (!m_pElement) return nullptr;
    const XmlbNode* node = m_pElement->FindChild("level");
    int32_t passed = 0;
    while (node && passed < level)
    {
        const int32_t reach = passed + ExplicitSpan(node);
        // Stopping at the wanted level ends the loop on the element that contains it. The node
        // moves on only when its span ends at or before that level.
        passed = reach < level ? reach : level;
        if (reach <= level) node = m_pElement->FindNextChild("level", node);
    }
    return node;
}

int32_t CTalent::GetTreeDepth() const
{
    return TreeDepth(0);
}

// Depth through requirements and depth through parents are added together. A talent with neither
// is 0, one whose parent has neither is 1, and one that also requires such a talent is 2.
int32_t CTalent::TreeDepth(int32_t parents) const
{
    ++g_iDepthRecursion;
    int32_t depth = 0;
    CRequirements set;
    if (LoadRequirements(0, &set))
    {
        int32_t cursor = 0;
        for (;;)
        {
            // Talents that require each other would recurse without end; the count of nested calls
            // stops them.
            if (depth >= kDepthLimit || g_iDepthRecursion >= kDepthLimit) break;
            const uint16_t id = set.FindPlainRequirement(cursor);
            if (id == CTalentSystem::kNoTalent) break;
            if (const ITalent* required = GetTalentSystem().GetTalentById(id))
                depth = static_cast<const CTalent*>(required)->TreeDepth(parents) + 1;
        }
    }
    // Parents count against the same limit, so a cycle of "parent" names ends.
    char parent[32];
    // An empty "parent" attribute counts as no parent.
    if (parents < kDepthLimit && g_iDepthRecursion < kDepthLimit && GetParent(parent, sizeof(parent)) &&
        parent[0])
    {
        CTalentSystem& system = GetTalentSystem();
        // A parent name that is not loaded resolves to no talent and adds nothing to the depth.
        if (const ITalent* p = system.GetTalentById(system.FindTalentByName(parent)))
            depth += 1 + static_cast<const CTalent*>(p)->TreeDepth(parents + 1);
    }
    // This is the only way out of the function. An early return above would leave the counter
    // raised and shorten every later depth calculation.
    --g_iDepthRecursion;
    return depth;
}

// False means the level has no element, and the set has then not been loaded.
bool CTalent::LoadRequirements(uint8_t level, CRequirements* set) const
{
    if (!set) return false;
    const XmlbNode* element = FindLevelElement(level);
    if (!element) return false;
    set->Load(element);
    return true;
}

// Only the requirements of the first level are consulted.
bool CTalent::GetRequirementValueName(char* out, int32_t size) const
{
    CRequirements set;
    if (!LoadRequirements(0, &set)) return false;
    return set.GetLevelValueName(out, size);
}

// Reads the level element's own text, unlike GetDescription, which reads the talent element's. On
// false, out is untouched.
bool CTalent::GetLevelDescription(uint8_t level, char* out, int32_t size) const
{
    if (!out) return false;
    const XmlbNode* element = FindLevelElement(level);
    const char* value = element ? element->FindAttribute("description") : nullptr;
    if (!value) return false;
    strcpy_Safe(out, value, size);
    return true;
}

// Blocks are numbered from 0, so a caller can count them by raising n with create off until the
// result is false.
bool CTalent::AttachPowerups(uint8_t level, int32_t n, TPowerupRef* out, bool create) const
{
    const XmlbNode* element = FindLevelElement(level);
    if (!element) return false;
    const XmlbNode* block = element->FindChild("powerup");
    for (int32_t i = 0; block && i < n; ++i)
        block = element->FindNextChild("powerup", block);
    if (!block) return false;
    if (create && out)
    {
        // A block that names no class is built from the "default" definition.
        const char* className = block->FindAttribute("class");
        handle_str<0> keyword;
        keyword.Assign(className ? className : "default");
        *out = GetPowerupAllocation().CreatePowerupDef(keyword);
        if (out->IsValid()) out->Get()->ParseBlock(block, "talent", 0);
    }
    // True says only that the block exists. With create on, the reference in out can still be
    // invalid, so it needs its own check.
    return true;
}

// ---- CTalentSystem ----

CTalentSystem& GetTalentSystem()
{
    static CTalentSystem s_talents;
    return s_talents;
}

void DestroyTalentSystem()
{
    GetTalentSystem().Release();
}

CTalentSystem::~CTalentSystem()
{
    Release();
}

void CTalentSystem::Release()
{
    // The ids go first, then the talents, and the documents last because the talents point into
    // them. The names stay; Reset clears those as well.
    m_iIds = 0;
    m_pool.FreeAll();
    for (SFile& file : m_aFiles)
    {
        file.m_document.Release();
        file.m_bUsed = false;
    }
}

int32_t CTalentSystem::GetFileCount() const
{
    int32_t count = 0;
    for (const SFile& file : m_aFiles)
        count += file.m_bUsed ? 1 : 0;
    return count;
}

bool CTalentSystem::LoadShared()
{
    // Shared talents take ids 0 to 98, below the first character block at 100. No character is
    // passed, so no record is given these talents.
    LoadFile("data/shared_talents.xmlb", 0, 99, nullptr, kCategoryPermanent);
    return true;
}

bool CTalentSystem::Reset()
{
    Release();
    // Names left behind would keep ids that no longer have a talent, so those talents
    // could never be loaded again.
    m_iNames = 0;
    return true;
}

bool CTalentSystem::LoadForCharacter(const char* name, uint32_t category)
{
    // Accepted are the permanent category 3 and the range 8 to 12, which holds the hero slots and
    // the zone.
    if (category != kCategoryPermanent && (category < 8 || category > kCategoryZone)) return false;
    // The name comes from saves, peers and package lists: one that would leave the talents
    // folder or not fit the path is refused rather than loaded cut.
    static const char kFormat[] = "data/talents/%s.xmlb";
    if (!IsSafeCharacterPathName(name, kFormat, 64)) return false;
    char path[64];
    snprintf(path, sizeof(path), kFormat, name);
    const uint16_t base = GetCharacterTalentBase(name);
    // A character owns a block of 100 ids starting at its base, for instance 500 to 599.
    if (!LoadFile(path, base, uint32_t(base) + 100, name, category)) return false;
    // The record's values are computed once the whole file is in. This also happens when the file
    // was already listed and nothing was read.
    if (SCharacterRecord* record = GetCharacters().GetRecordByName(name, -1))
        record->RecomputeTalentValues(nullptr);
    return true;
}

bool CTalentSystem::LoadFile(const char* path, uint16_t firstId, uint32_t limit, const char* character,
                             uint32_t category)
{
    SFile* free = nullptr;
    for (SFile& file : m_aFiles)
    {
        // A file already listed counts as loaded and keeps the category it was first loaded under.
        // To read it again its category must be unloaded first.
        if (file.m_bUsed && strcasecmp(file.m_path.c_str(), path) == 0) return true;
        if (!file.m_bUsed && !free) free = &file;
    }
    if (!free) return false;
    // The entry is claimed before the load, so a failed load has to give it back.
    free->m_bUsed = true;
    free->m_uCategory = category;
    free->m_path.assign(path);
    // Read from the files, not borrowed from the data-file cache: the talents point into
    // the document for as long as it is listed, and the cache may release its copy first.
    if (!free->m_document.Load(path, false, category, false))
    {
        free->m_document.Release();
        free->m_bUsed = false;
        return false;
    }
    const XmlbNode* root = free->m_document.GetRootNode();
    // A document without a root stays listed and counts as loaded, with no talents.
    if (!root) return true;
    // Kept in 32 bits because a high base plus 100 can pass the 16-bit range, and the comparison
    // with limit must not wrap.
    uint32_t id = firstId;
    // The id follows the element's position in the file. It advances even for an element that
    // AddTalent turns down, so one bad entry does not shift the ids after it.
    for (const XmlbNode* talent = root->FindChild("talent"); talent && id < limit;
         talent = root->FindNextChild("talent", talent), ++id)
        AddTalent(talent, id, character, category);
    return true;
}

// A new name gets a pool slot, a name entry and an id entry. A known name keeps its talent and id,
// and only its contents and category are replaced.
void CTalentSystem::AddTalent(const XmlbNode* element, uint32_t id, const char* character, uint32_t category)
{
    const char* nameText = element->FindAttribute("name");
    if (!nameText) return;
    quib::string_vs<32> name;
    CutName(name, nameText);
    int32_t at = FindName(name.c_str());
    if (at < 0)
    {
        // All limits are checked before a slot is taken, so a refused talent leaves no half-made
        // entry behind.
        if (m_iNames >= kMaxTalents || m_pool.IsFull() || m_iIds >= kMaxTalents || id > 65536) return;
        // An id already in use stays with its first owner.
        if (FindId(uint16_t(id)) >= 0) return;
        const int32_t slot = m_pool.Take();
        if (slot < 0) return;
        new (m_pool.Slot(slot)) CTalent();
        m_aNames[m_iNames].m_name = name;
        m_aNames[m_iNames].m_uId = uint16_t(id);
        at = m_iNames++;
        // Inserts in id order: with 100 and 300 present, adding 101 moves 300 up one place and
        // puts 101 between them.
        int32_t insert = m_iIds;
        while (insert > 0 && m_aIds[insert - 1].m_uId > id)
        {
            m_aIds[insert] = m_aIds[insert - 1];
            --insert;
        }
        m_aIds[insert].m_uId = uint16_t(id);
        m_aIds[insert].m_uHandle = m_pool.HandleAt(slot);
        ++m_iIds;

        STalentIds& known = GetWellKnownTalentIds();
        const struct
        {
            const char* m_pszName;
            uint16_t* m_pId;
        } wellKnown[] = {{"flight", &known.m_uFlight},
                         {"vaskel_faith", &known.m_uVaskelFaith},
                         {"monst_dmg_high", &known.m_uMonstDmgHigh},
                         {"monst_dmg_low", &known.m_uMonstDmgLow},
                         {"monst_health", &known.m_uMonstHealth}};
        for (const auto& entry : wellKnown)
            if (strcasecmp(name.c_str(), entry.m_pszName) == 0) *entry.m_pId = uint16_t(id);
    }
    // The id the name was first registered with counts here, not the one passed in. A talent known
    // as 12 stays 12 when it turns up again at position 503.
    const uint16_t knownId = m_aNames[at].m_uId;
    CTalent* talent = static_cast<CTalent*>(GetTalentById(knownId));
    // A name can outlive its talent after Release, and then there is nothing to read into.
    if (!talent) return;
    talent->Read(element, category);
    // Registration needs the element set by Read and the id entry made above, because the talent
    // looks up its own id through its handle.
    talent->RegisterValueNames();
    if (character && character[0])
        if (SCharacterRecord* record = GetCharacters().GetRecordByName(character, -1))
            record->m_attributes.AddTalentByName(character, m_aNames[at].m_name.c_str(), -1, -1, nullptr,
                                                 255);
}

bool CTalentSystem::UnloadCategory(uint32_t category)
{
    // The index advances only past entries that stay, since erasing one moves the next into its
    // place.
    for (int32_t i = 0; i < m_iIds;)
    {
        const int32_t slot = m_pool.IndexOfHandle(m_aIds[i].m_uHandle);
        if (slot < 0 || m_pool.Object(slot)->GetCategory() != category)
        {
            ++i;
            continue;
        }
        // Taken before EraseIdAt, which overwrites this entry.
        const uint16_t id = m_aIds[i].m_uId;
        for (int32_t n = 0; n < m_iNames;)
        {
            // Names are unsorted, so the last one can fill the gap. The moved entry is then tested
            // too, because n does not advance.
            if (m_aNames[n].m_uId == id)
                m_aNames[n] = m_aNames[--m_iNames];
            else
                ++n;
        }
        EraseIdAt(i);
        m_pool.Release(slot);
    }
    // The documents go only now, after the talents that point into them.
    for (SFile& file : m_aFiles)
        if (file.m_bUsed && file.m_uCategory == category)
        {
            file.m_document.Release();
            file.m_bUsed = false;
        }
    return false;
}

void CTalentSystem::EraseIdAt(int32_t at)
{
    // Shifting keeps the list sorted by id, which filling the gap with the last entry would not.
    for (int32_t i = at; i + 1 < m_iIds; ++i)
        m_aIds[i] = m_aIds[i + 1];
    --m_iIds;
}

int32_t CTalentSystem::CountCategoryTalents(uint32_t category) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_iIds; ++i)
    {
        const CTalent* talent = m_pool.Find(m_aIds[i].m_uHandle);
        if (talent && talent->GetCategory() == category) ++count;
    }
    return count;
}

bool CTalentSystem::ApplyForSlot(uint32_t slot)
{
    if (slot < kCategoryFirstHero || slot >= kCategoryFirstHero + uint32_t(CGame::kPlayers)) return false;
    const handle_str<0> character = GetGameObject().GetPlayerCharacter(int32_t(slot - kCategoryFirstHero));
    if (character.empty()) return false;
    // Without this, LoadFile would find the same path still listed and keep the old talents. If
    // the load then fails, the slot is left without talents.
    UnloadCategory(slot);
    return LoadForCharacter(character.c_str(), slot);
}

int32_t CTalentSystem::ReleaseSlot(uint32_t slot)
{
    if (slot < kCategoryFirstHero || slot >= kCategoryFirstHero + uint32_t(CGame::kPlayers)) return 0;
    const SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(int32_t(slot - kCategoryFirstHero));
    // A player without a record counts as not using the talents.
    if (!record || record->GetUseCount() == 0) UnloadCategory(slot);
    return CountCategoryTalents(slot);
}

bool CTalentSystem::ReleaseChangedHeroes()
{
    // A hero category stays loaded only while the package the game remembers for its
    // player is the model package of the player's current character and skin.
    CGame& game = GetGameObject();
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        // The path stays empty when the player has no character, no record or no model path, and
        // the comparison below then runs against that empty path.
        char path[64] = "";
        const handle_str<0> character = game.GetPlayerCharacter(player);
        if (!character.empty())
            if (const SCharacterRecord* record = GetCharacters().GetRecordByName(character.c_str(), -1))
                if (!record->BuildModelPath(path, int32_t(sizeof(path)), 2)) path[0] = 0;
        if (game.IsPlayerCharacterNot(player, path)) UnloadCategory(kCategoryFirstHero + uint32_t(player));
    }
    return true;
}

ITalent* CTalentSystem::GetTalentByHandle(uint32_t handle) const
{
    return m_pool.Find(handle);
}

// Searches the slots by address. 0 stands for a pointer that is null or not in this pool.
uint32_t CTalentSystem::GetTalentHandle(const ITalent* talent) const
{
    if (!talent) return 0;
    for (int32_t i = 0; i < kMaxTalents; ++i)
        if (m_pool.IsInUse(i) && m_pool.Object(i) == talent) return m_pool.HandleAt(i);
    return 0;
}

int32_t CTalentSystem::FindName(const char* name) const
{
    if (!name) return -1;
    quib::string_vs<32> key;
    CutName(key, name);
    for (int32_t i = 0; i < m_iNames; ++i)
        if (strcasecmp(m_aNames[i].m_name.c_str(), key.c_str()) == 0) return i;
    return -1;
}

int32_t CTalentSystem::FindId(uint16_t id) const
{
    for (int32_t i = 0; i < m_iIds; ++i)
        if (m_aIds[i].m_uId == id) return i;
    return -1;
}

uint16_t CTalentSystem::FindTalentByName(const char* name) const
{
    const int32_t at = FindName(name);
    return at < 0 ? kNoTalent : m_aNames[at].m_uId;
}

uint16_t CTalentSystem::GetTalentIdForHandle(uint32_t handle) const
{
    for (int32_t i = 0; i < m_iIds; ++i)
        if (m_aIds[i].m_uHandle == handle) return m_aIds[i].m_uId;
    return kNoTalent;
}

// The result is a pool handle rather than a position, and GetTalentById passes it straight to
// GetTalentByHandle. 0 means the id is unknown.
uint32_t CTalentSystem::GetTalentIndex(uint16_t id) const
{
    const int32_t at = FindId(id);
    return at < 0 ? 0 : m_aIds[at].m_uHandle;
}

// If several names carry the id, the last in case-insensitive alphabetical order wins. The pointer
// leads into the name table, where unloading moves entries, so it should not be kept.
const char* CTalentSystem::GetTalentNameId(uint16_t id) const
{
    const char* found = nullptr;
    for (int32_t i = 0; i < m_iNames; ++i)
        if (m_aNames[i].m_uId == id)
            if (!found || strcasecmp(m_aNames[i].m_name.c_str(), found) > 0)
                found = m_aNames[i].m_name.c_str();
    return found;
}

bool CTalentSystem::IsKnownTalentName(const char* name) const
{
    return name && name[0] && FindName(name) >= 0;
}

uint16_t CTalentSystem::GetCharacterTalentBase(const char* name) const
{
    // Index 0 starts at 100 and index 2 at 300, which leaves the ids below 100 to the shared file.
    return uint16_t((GetCharacters().FindCharacter(name, -1) + 1) * 100);
}

// ---- talent values ----

namespace
{
// The "talentvalue" entries of a talent, in document order.
template <class F> void ForEachValueEntry(const XmlbNode* talent, F&& f)
{
    if (!talent) return;
    for (const XmlbNode* values = talent->FindChild("talentvalues"); values;
         values = talent->FindNextChild("talentvalues", values))
        for (const XmlbNode* entry = values->FindChild("talentvalue"); entry;
             entry = values->FindNextChild("talentvalue", entry))
            f(entry);
}

// The size of both tables that LoadValues keeps during a pass.
constexpr int32_t kPassPairs = 64;
// The latest entry read for one value: its level and the two numbers computed there. It is the
// starting point for interpolating towards the next entry.
struct SSeen
{
    uint16_t m_uId;
    int32_t m_iLevel;
    float m_fValue, m_fSecond;
};
} // namespace

// The talent finds its id through its own handle, so it must already be in the pool and in the id
// list.
void CTalent::RegisterValueNames()
{
    CTalentSystem& system = GetTalentSystem();
    const uint16_t id = system.GetTalentIdForHandle(system.GetTalentHandle(this));
    ForEachValueEntry(m_pElement,
                      [id](const XmlbNode* entry)
                      {
                          // An entry without a name has nothing to register.
                          if (const char* name = entry->FindAttribute("name"))
                              if (name[0]) GetTalentValues().RegisterValue(id, name);
                      });
}

void CTalent::UnregisterValueNames()
{
    ForEachValueEntry(m_pElement,
                      [](const XmlbNode* entry)
                      {
                          if (const char* name = entry->FindAttribute("name"))
                              if (name[0]) GetTalentValues().UnregisterName(name);
                      });
}

// Entries give a value at certain levels, and levels in between are interpolated. This relies on
// the entries of one name standing in rising level order.
bool CTalent::LoadValues(uint8_t level, const SCharacterRecord* record, const char* filter,
                         bool withParent) const
{
    char parent[32];
    if (withParent && GetParent(parent, sizeof(parent)) && parent[0])
    {
        CTalentSystem& system = GetTalentSystem();
        const ITalent* p = system.GetTalentById(system.FindTalentByName(parent));
        // The parent is loaded without its own parent, so exactly one generation is followed and a
        // cycle cannot recurse. A talent naming itself is skipped.
        if (p && p != this) p->LoadValues(level, record, filter, false);
    }
    CTalentValues& values = GetTalentValues();
    static const char* const kKeys[3] = {"value", "value_charged", "value_charged_scale"};
    // Each pass handles one key and writes its own pair of value slots: 0 and 1, 2 and 3, 4 and 5.
    // The tables start empty each time, so the keys do not affect each other.
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        const uint8_t a = uint8_t(pass * 2), b = uint8_t(pass * 2 + 1);
        uint16_t finished[kPassPairs];
        int32_t finishedCount = 0;
        SSeen seen[kPassPairs];
        int32_t seenCount = 0;
        ForEachValueEntry(m_pElement,
                          [&](const XmlbNode* entry)
                          {
                              const char* name = entry->FindAttribute("name");
                              if (!name || !name[0]) return;
                              if (filter && strcasecmp(filter, name) != 0) return;
                              const char* number = entry->FindAttribute(kKeys[pass]);
                              // An entry without this pass's key is ignored, so interpolation runs
                              // straight across it.
                              if (!number || !number[0]) return;
                              float x2 = 0.0f;
                              const float x = GetValues().GetByName(number, &x2);
                              // A single number stands for both.
                              if (!strchr(number, ' ')) x2 = x;
                              const char* interpolateText = entry->FindAttribute("interpolate");
                              const bool interpolate =
                                  !interpolateText || strcasecmp(interpolateText, "false") != 0;
                              const char* levelText = entry->FindAttribute("level");
                              const int32_t l = levelText ? atoi(levelText) : 0;
                              const uint16_t id = values.FindValueId(name);
                              if (!id) return;
                              for (int32_t i = 0; i < finishedCount; ++i)
                                  if (finished[i] == id) return;
                              // For a talent not learned, the value is set to zero and no levels
                              // are compared.
                              if (level == 255)
                              {
                                  values.SetValue(record, &id, 0.0f, a);
                                  return;
                              }
                              // The index passed in starts at 0 while the "level" attributes start
                              // at 1.
                              const int32_t t = level + 1;
                              SSeen* prior = nullptr;
                              for (int32_t i = 0; i < seenCount; ++i)
                                  if (seen[i].m_uId == id) prior = &seen[i];
                              // Without an earlier entry the ramp starts from 0 at level 0: a
                              // single entry of 30 at level 5 gives 18 at level 3.
                              const int32_t pl = prior ? prior->m_iLevel : 0;
                              const float pv = prior ? prior->m_fValue : 0.0f,
                                          ps = prior ? prior->m_fSecond : 0.0f;
                              float v, s;
                              // An entry at or below the wanted level supplies its number
                              // directly, and an exact match ends the search for that name. An
                              // entry without a level counts as level 0 and so always lands here.
                              if (l <= t)
                              {
                                  v = x;
                                  s = x2;
                                  // The two tables stop at their bound: a value past it is simply not
                                  // marked finished, and a later entry may still be read.
                                  if (l == t && finishedCount < kPassPairs) finished[finishedCount++] = id;
                              }
                              else
                              {
                                  v = pv;
                                  s = ps;
                                  // With 10 at level 1 and 30 at level 5, level 3 gives f = 2 / 4
                                  // and a value of 20. Once an entry above the wanted level has
                                  // been used, pl is no longer below t and later entries keep that
                                  // result. With "interpolate" set to false the earlier value
                                  // holds until the entry's level is reached.
                                  if (pl < t && l >= 1 && interpolate)
                                  {
                                      const float f = float(t - pl) / float(l - pl);
                                      v = pv + (x - pv) * f;
                                      s = ps + (x2 - ps) * f;
                                  }
                              }
                              // Every entry writes its interim result, so the last one processed
                              // for a name decides.
                              values.SetValue(record, &id, v, a);
                              if (s != v) values.SetValue(record, &id, s, b);
                              if (l == t) return;
                              // When the table is full the entry is not remembered, and the next
                              // one for that name starts from zero again.
                              if (!prior && seenCount < kPassPairs) prior = &seen[seenCount++];
                              if (prior) *prior = {id, l, v, s};
                          });
    }
    return true;
}
