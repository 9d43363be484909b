// Automatic point spending: the class file, level bonuses, attribute and talent spending,
// filling the power slots with new powers, and equipping the heroes' best items.
#include "characters/AutoSpend.h"

#include <algorithm>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Requirements.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/ItemInstance.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuInventoryList.h"

namespace
{
// Spends a character's attribute and talent points by the shares and bonus rules of its class, and
// equips living heroes from the inventory list. Load fills the class table, and the spending calls
// look up the record's build name there and give up when it is not found. SpendAll drives a pass:
// attribute points go in as pending values first, talents are then chosen with those values
// counted, and only at the end are the pending values committed. New powers found on the way are
// handed to FillPowerSlots.
constexpr uint16_t kOwnTalentsFrom = 100;
// Size of the list of newly learned powers in one pass; further ones are still learned but not
// offered to the slots.
constexpr int32_t kMaxNewPowers = 32;
// Taken off a power's level cap when the caller asks for powers to be held back.
constexpr int32_t kReservedPowerLevels = 12;

float AttributeWeight(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    // A missing attribute counts as 0, and so does text that is no number.
    return value ? float(atof(value)) : 0.0f;
}

int32_t IntAttribute(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? atoi(value) : 0;
}

bool IsPower(uint16_t id, const ITalent& talent)
{
    return id >= kOwnTalentsFrom && !talent.IsTypeFourOrFive();
}

bool HasParent(const ITalent& talent)
{
    char parent[64] = {};
    // Both tests are needed: a successful call with an empty name still means no parent.
    return talent.GetParent(parent, int32_t(sizeof(parent))) && parent[0];
}

// The held talent with a level whose power has the name; 65535 when none.
uint16_t FindLearnedTalent(const SCharacterRecord& record, const char* power)
{
    const CAttributes& attributes = record.m_attributes;
    for (uint32_t t = 0; power && power[0] && t < attributes.GetTalentCount(); ++t)
    {
        const STalentEntry& entry = attributes.GetTalentEntry(t);
        // Unlike the method of the same name in CAttributes, this one needs at least one granted
        // or bought level, and it compares with regard to case.
        if (int32_t(entry.m_uBaseLevel) + int32_t(entry.m_uLearned) < 1) continue;
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        if (talent && strcmp(talent->GetName(), power) == 0) return entry.m_uId;
    }
    return CTalentSystem::kNoTalent;
}

bool IsAlive(const CActor* actor)
{
    // An undying actor counts as alive whatever its health.
    return actor && (actor->IsUndying() || actor->GetHealth() > 0.0f);
}
} // namespace

bool CAutoSpendClass::Matches(const SBonus& bonus, uint32_t level)
{
    if (bonus.uStart == level) return true;
    // With start 5 and rate 3 the rule fires at levels 5, 8, 11 and so on; with rate 0 only at 5.
    // Testing the rate first avoids dividing by zero, and testing the start keeps the unsigned
    // difference from wrapping.
    return bonus.uRate > 0 && bonus.uStart < level && (level - bonus.uStart) % bonus.uRate == 0;
}

void CAutoSpend::Load()
{
    XmlbDocument document;
    if (!document.Load("data/autospend.xmlb", false, 4, false)) return;
    const XmlbNode* root = document.GetRoot("AutoSpend");
    if (!root) return;
    for (const XmlbNode* child = root->FindChild("CharacterClass"); child;
         child = root->FindNextChild("CharacterClass", child))
    {
        // A fifth class is skipped, and so is a class named again once four are held.
        if (m_classes.size() >= kMaxClasses) continue;
        const handle_str<0> name(child->FindAttribute("name"));
        uint32_t at = m_classes.find(name);
        // A class named twice while there is room shares one entry: later weights replace the
        // earlier ones, and its bonus rules are added behind those already held.
        if (at == quib::null_index) at = m_classes.insert(name, CAutoSpendClass{});
        if (at == quib::null_index) continue;
        CAutoSpendClass& spendClass = m_classes.value(at);
        const float s = AttributeWeight(child, "strength");
        const float b = AttributeWeight(child, "body");
        const float m = AttributeWeight(child, "mind");
        const float sum = s + b + m;
        // Weights are relative: 2, 1 and 1 become 0.5, 0.25 and 0.25. If they add up to 0 the
        // division is skipped and the shares stay as they were.
        if (sum > 0.0f)
        {
            spendClass.afShares[0] = s / sum;
            spendClass.afShares[1] = b / sum;
            spendClass.afShares[2] = m / sum;
        }
        for (const XmlbNode* bonus = child->FindChild("bonus"); bonus;
             bonus = child->FindNextChild("bonus", bonus))
        {
            // Rules beyond the fixed array are ignored.
            if (spendClass.iBonusCount >= CAutoSpendClass::kMaxBonuses) break;
            CAutoSpendClass::SBonus& rule = spendClass.aBonuses[spendClass.iBonusCount++];
            rule.uStart = uint8_t(IntAttribute(bonus, "start"));
            rule.uRate = uint8_t(IntAttribute(bonus, "rate"));
            rule.aiAmounts[0] = int8_t(IntAttribute(bonus, "strength"));
            rule.aiAmounts[1] = int8_t(IntAttribute(bonus, "body"));
            rule.aiAmounts[2] = int8_t(IntAttribute(bonus, "mind"));
        }
    }
}

const CAutoSpendClass* CAutoSpend::FindClass(const char* name) const
{
    // A record without stats passes an empty name and so ends here with no class.
    if (!name || !name[0]) return nullptr;
    const uint32_t at = m_classes.find(handle_str<0>::Find(name));
    return at == quib::null_index ? nullptr : &m_classes.value(at);
}

bool CAutoSpend::ApplyLevelBonus(SCharacterRecord* record, uint32_t level, bool remove)
{
    if (!record) return true;
    const CAutoSpendClass* spendClass =
        FindClass(record->m_pStats ? record->m_pStats->GetAutoSpendBuild() : "");
    // False means only that the build has no class. A level no rule matches, or a refused amount,
    // still gives true.
    if (!spendClass) return false;
    CAttributes& attributes = record->m_attributes;
    for (int32_t r = 0; r < spendClass->iBonusCount; ++r)
    {
        const CAutoSpendClass::SBonus& rule = spendClass->aBonuses[r];
        // Several rules may match the same level, and then their amounts add up.
        if (!CAutoSpendClass::Matches(rule, level)) continue;
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Removal negates the same amounts, so it has to be called with the level the bonus
            // was given for.
            const int32_t amount = remove ? -rule.aiAmounts[i] : rule.aiAmounts[i];
            // Refused past the 250 limit.
            attributes.SetAttributeBonusPart(i, uint8_t(attributes.GetAttributeBonusPart(i) + amount));
        }
    }
    return true;
}

// Each point goes to the attribute furthest below its share of the total. When none is
// below, the first attribute under the 250 limit takes it; when every attribute is at the
// limit the points are kept and the spending reports that it could not finish.
bool CAutoSpend::SpendAttributePoints(SCharacterRecord& record, const CAutoSpendClass& spendClass)
{
    CAttributes& attributes = record.m_attributes;
    // Each turn either spends one point or returns, so the loop ends. The totals are read again
    // every time because the last point may have changed which attribute is furthest behind.
    while (attributes.GetStatPoints() > 0)
    {
        int32_t totals[3] = {};
        float sum = 0.0f;
        for (int32_t i = 0; i < 3; ++i)
        {
            totals[i] = record.GetAttributeTotal(i, nullptr, true, nullptr);
            sum += float(totals[i]);
        }
        int32_t chosen = -1;
        float best = 0.0f;
        for (int32_t i = 0; i < 3; ++i)
        {
            if (uint32_t(totals[i]) >= kAttributeCap) continue;
            // The floor of 1 keeps the division below from dividing by zero when a share or the
            // sum is 0.
            const float target = std::max(sum * spendClass.afShares[i], 1.0f);
            // Shares 0.5, 0.25 and 0.25 with totals of 10 each give targets 15, 7.5 and 7.5. The
            // first attribute needs about 0.33 and the others are negative, so the first gets the
            // point.
            const float need = 1.0f - float(totals[i]) / target;
            // Best starts at 0, so only attributes below their target qualify; on a tie the
            // earlier one stays.
            if (need > best)
            {
                best = need;
                chosen = i;
            }
        }
        for (int32_t i = 0; i < 3 && chosen < 0; ++i)
            if (uint32_t(totals[i]) < kAttributeCap) chosen = i;
        if (chosen < 0) return false;
        const uint32_t i = uint32_t(chosen);
        // The point is taken off only after the pending value was accepted; a refusal ends the
        // spending with the point kept.
        if (!attributes.SetAttributePending(i, uint32_t(attributes.GetAttributePending(i)) + 1u))
            return false;
        attributes.SetStatPoints(uint16_t(attributes.GetStatPoints() - 1));
    }
    return true;
}

// Scores each talent that could be raised now and returns the best one's id, with its price in
// cost. When nothing qualifies it returns kNoTalent and leaves cost alone.
uint16_t CAutoSpend::ChooseTalent(const SCharacterRecord& record, bool reservePowers, int32_t& cost) const
{
    const CAttributes& attributes = record.m_attributes;
    ITalentSystem& talents = GetTalentSystem();
    const bool normalDifficulty = GetGameObject().GetDifficulty() < 2;
    uint16_t chosen = CTalentSystem::kNoTalent;
    float bestScore = 0.0f;
    bool any = false;
    for (uint32_t t = 0; t < attributes.GetTalentCount(); ++t)
    {
        const STalentEntry& entry = attributes.GetTalentEntry(t);
        const ITalent* talent = talents.GetTalentById(entry.m_uId);
        if (!talent) continue;
        int32_t cap = attributes.GetTalentRank(entry.m_uId);
        const int32_t current = int32_t(entry.m_uBaseLevel) + int32_t(entry.m_uLearned);
        const bool power = IsPower(entry.m_uId, *talent);
        // A power of rank 20 is held to 8 here; one of rank 10 is held to 1, so it can still be
        // learned.
        if (reservePowers && power) cap = std::max(cap - kReservedPowerLevels, 1);
        // On difficulties below 2 a start level of 0 or more takes the place of the cap worked out
        // so far; a negative one leaves it.
        if (normalDifficulty && talent->GetHardLevelStart() >= 0) cap = talent->GetHardLevelStart();
        const int32_t type = talent->GetType();
        // Types 0 and 1 are bought for their first level only and never raised here.
        if ((current > 0 && (type == 0 || type == 1)) || talent->IsTypeFourOrFive() || HasParent(*talent) ||
            current >= cap)
            continue;

        // Levels count from 0, so the current level is also the index of the next one to buy: a
        // talent at 3 loads the values, requirements and cost of its fourth level.
        talent->LoadValues(uint8_t(current), &record, nullptr, false);
        CRequirements requirements;
        talent->LoadRequirements(uint8_t(current), &requirements);
        // The attribute points spent in this pass count before they are committed.
        if (!requirements.Evaluate(&record, 0, true)) continue;
        const int32_t levelCost = talent->GetLevelCost(uint8_t(current));
        // A talent too dear for the points left is passed over, so a cheaper one can still be
        // found.
        if (levelCost > int32_t(attributes.GetTalentPoints())) continue;

        const float required = requirements.GetRequiredLevel(&record);
        const float ratio = 1.0f - float(current) / float(cap);
        const int32_t fresh = current == 0 ? 1 : 0;
        const int32_t own = entry.m_uId >= kOwnTalentsFrom ? 1 : 0;
        const int32_t weight = 6 - type;
        int32_t base = int32_t(float(weight + 1) * required / 6.0f);
        // For powers the room left replaces the required level: 5 of 10 levels gives 50, and an
        // unlearned power gives 100.
        if (power && cap > 0) base = int32_t(ratio * 100.0f);
        // The leading factor puts unlearned talents before raised ones and, within each, ids from
        // 100 up first: 7, 6, 5, 4. The largest, 7 × 4096 × 2 × 32768, still fits in 31 bits, and
        // base can't outweigh a step while it is below 4096.
        const int32_t key = int32_t(uint32_t((((fresh + 2) * 2 + own) * 4096 + base) * 2) * 32768u);
        const float score = float(key) + 5.0f * float(weight) * ratio;
        // The flag lets the first candidate in whatever its score. Later ones have to beat it, so
        // on a tie the lower id stays.
        if (!any || score > bestScore)
        {
            any = true;
            bestScore = score;
            chosen = entry.m_uId;
            cost = levelCost;
        }
    }
    return chosen;
}

bool CAutoSpend::SpendTalents(SCharacterRecord& record, bool reservePowers)
{
    CAttributes& attributes = record.m_attributes;
    ITalentSystem& talents = GetTalentSystem();
    uint16_t fresh[kMaxNewPowers] = {};
    int32_t freshCount = 0;
    while (attributes.GetTalentPoints() > 0)
    {
        int32_t cost = 1;
        const uint16_t id = ChooseTalent(record, reservePowers, cost);
        // Points are left but nothing can be bought with them, which is reported as unfinished.
        if (id == CTalentSystem::kNoTalent) return false;
        attributes.SetTalentLevel(id, uint8_t(attributes.GetTalentLevel(id) + 1));
        const int32_t left = int32_t(attributes.GetTalentPoints()) - cost;
        attributes.SetTalentPoints(uint16_t(left < 0 ? 0 : left));
        GetGameObject().OnTalentLearned(&record);
        const ITalent* talent = talents.GetTalentById(id);
        // A level of 1 right after buying marks a newly learned power. The null actor keeps
        // powerups out of that number.
        if (id > kOwnTalentsFrom && talent && !talent->IsTypeFourOrFive() &&
            attributes.GetEffectiveTalentLevel(id, nullptr, nullptr) == 1 && freshCount < kMaxNewPowers)
            fresh[freshCount++] = id;
    }
    if (freshCount > 0)
    {
        // FillPowerSlots looks ids up with a binary search and needs them in rising order.
        std::sort(fresh, fresh + freshCount);
        FillPowerSlots(record, fresh, freshCount);
    }
    record.ScaleTalentBonusRanks();
    return true;
}

// Puts newly learned powers into the slots: the power needing the highest level goes
// first. A power already in a slot stays where it is; slot 3 takes only what it holds.
void CAutoSpend::FillPowerSlots(SCharacterRecord& record, const uint16_t* fresh, int32_t count)
{
    // An empty slot, or a name with no learned talent, gives -1 from TalentRequiredLevel. The
    // level is read anew on each call, so it follows names set earlier in the loop.
    auto slotLevel = [&](int32_t slot)
    { return TalentRequiredLevel(&record, FindLearnedTalent(record, record.GetPowerName(slot))); };
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        SPowerList list;
        record.ListAssignablePowers(list, i);
        int32_t target = i;
        // The first two slots act as a pair, and the new power goes to the one with the lower
        // level. With level 10 in slot 0 and slot 1 empty, the target is slot 1; on equal levels
        // it is the slot itself.
        if (i < 2 && slotLevel(1 - i) < slotLevel(i)) target = 1 - i;
        const char* pick = nullptr;
        float pickLevel = 0.0f;
        for (int32_t n = 0; n < list.m_iCount; ++n)
        {
            const uint16_t id = FindLearnedTalent(record, list.m_aNames[n].c_str());
            // A name without a learned talent gives kNoTalent, which SpendTalents never puts in
            // the list, so it drops out here.
            if (!std::binary_search(fresh, fresh + count, id)) continue;
            const float level = TalentRequiredLevel(&record, id);
            if (!pick || level > pickLevel)
            {
                // Points into the list, which lives until the end of this turn and so outlasts the
                // call that sets the name.
                pick = list.m_aNames[n].c_str();
                pickLevel = level;
            }
        }
        if (!pick) continue;
        const uint32_t slot = record.FindPowerSlot(pick);
        // For the first three slots the power has to be in no slot yet or already in the target;
        // for later ones it has to be in the target.
        const bool place =
            i < 3 ? (slot == 0xFFFFFFFFu || slot == uint32_t(target)) : slot == uint32_t(target);
        if (!place) continue;
        record.SetPowerName(target, pick);
        GetGameObject().SetRuntimeFlag6(true);
    }
}

bool CAutoSpend::SpendTalentPoints(SCharacterRecord* record, bool doAttributes, bool doTalents,
                                   bool reservePowers)
{
    if (!record) return true;
    const CAutoSpendClass* spendClass =
        FindClass(record->m_pStats ? record->m_pStats->GetAutoSpendBuild() : "");
    if (!spendClass) return false;
    bool done = true;
    if (doAttributes) done = SpendAttributePoints(*record, *spendClass);
    // Talents wait until the attribute points are all spent; if those could not be finished, no
    // talent is bought in this call.
    if (doTalents && done) done = SpendTalents(*record, reservePowers);
    return done;
}

int32_t CAutoSpend::SpendAll(SCharacterRecord* record)
{
    // Without a record every hero is handled by a call with its own record. The result is the
    // number of heroes, including those that have no record.
    if (!record)
    {
        CGame& game = GetGameObject();
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = game.GetHeroes(heroes, -1);
        for (int32_t i = 0; i < n; ++i)
            if (SCharacterRecord* heroRecord = GetCharacterRecordOf(GetActor(heroes[i])))
                SpendAll(heroRecord);
        return n;
    }
    record->ProcessLevelUps();
    IStatsData* stats = record->m_pStats;
    // The result is not needed: whatever was spent, even in part, is committed below.
    SpendTalentPoints(record, stats && stats->IsAutoSpendEnabled(), stats && stats->GetAutoSpendMode() >= 1,
                      false);
    // Commits any pending value, including one set before this call. The derived stats are
    // refreshed only when there was something to commit.
    if (record->m_attributes.CommitPending()) record->RefreshDerivedStats(nullptr);
    return 1;
}

int32_t CAutoSpend::AutoEquipHeroes()
{
    CGame& game = GetGameObject();
    uint32_t handles[CGame::kPlayers] = {};
    const int32_t n = game.GetHeroes(handles, -1);
    CActor* heroes[CGame::kPlayers] = {};
    SCharacterRecord* records[CGame::kPlayers] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        CActor* actor = GetActor(handles[i]);
        // A dead or missing hero leaves null entries, which the loops below skip, so it keeps what
        // it wears.
        if (!IsAlive(actor)) continue;
        heroes[i] = actor;
        records[i] = GetCharacterRecordOf(actor);
    }
    auto autoEquip = [](const SCharacterRecord* record)
    { return record && record->m_pStats && record->m_pStats->IsAutoEquipEnabled(); };
    // All heroes are stripped before anyone is equipped, so what one takes off can be offered to
    // the next.
    for (int32_t i = 0; i < n; ++i)
    {
        if (!autoEquip(records[i])) continue;
        records[i]->m_pStats->SetItemListDirty(true);
        records[i]->DetachPowerups(heroes[i]);
        records[i]->m_pStats->UnequipValidItems(records[i]->GetControllingPlayer(true));
    }
    for (int32_t i = 0; i < n; ++i)
    {
        if (!records[i]) continue;
        // The menu list is shared, so it is emptied and rebuilt for each hero.
        ClearMenuInventoryList();
        // Sorted dearest first within each class, so that the first wearable entry of a
        // class is the best the hero may wear; one item is equipped per class listed. A hero
        // no player drives draws from the primary player's pack: owner code 1 (no player
        // plus 2) would list the items the other heroes wear, and one item would be worn,
        // and lend its powers, several times over.
        const int32_t player = records[i]->GetControllingPlayer(true);
        BuildMenuInventoryList((player < 0 ? records[i]->GetControllingPlayer(false) : player) + 2, 1);
        if (!autoEquip(records[i])) continue;
        uint32_t lastClass = kAnyItemClass;
        for (int32_t e = 0; e < GetMenuInventoryList().iCount; ++e)
        {
            const SItemHandle item = GetMenuInventoryEntry(e).m_item;
            const IInventoryItem* type = item.IsValid() ? item.Get()->GetItemType() : nullptr;
            // Skips the rest of a class already handled, which works only because the list keeps
            // each class together.
            if (!type || type->GetClass() == lastClass) continue;
            lastClass = type->GetClass();
            const SItemHandle best = FindBestMenuInventoryEntry(records[i], lastClass);
            if (best.IsValid()) records[i]->m_pStats->EquipItem(best);
        }
    }
    // Runs after all equipping, and only for heroes whose powerups were detached above. The dirty
    // mark set there is taken off once the refresh is done.
    for (int32_t i = 0; i < n; ++i)
    {
        if (!autoEquip(records[i])) continue;
        records[i]->RefreshEquipment(heroes[i]);
        records[i]->m_pStats->SetItemListDirty(false);
    }
    return 0;
}

// Gives the level needed for the talent's first level, whatever level it has now. Without a
// record, a known talent or any levels in it the result is -1.
float TalentRequiredLevel(const SCharacterRecord* record, uint16_t id)
{
    if (!record || id == CTalentSystem::kNoTalent) return -1.0f;
    const CAttributes& attributes = record->m_attributes;
    if (attributes.GetTalentBase(id) + attributes.GetTalentLevel(id) == 0) return -1.0f;
    const ITalent* talent = GetTalentSystem().GetTalentById(id);
    if (!talent) return -1.0f;
    talent->LoadValues(0, record, nullptr, false);
    CRequirements requirements;
    talent->LoadRequirements(0, &requirements);
    return requirements.GetRequiredLevel(record);
}

CAutoSpend& GetAutoSpend()
{
    // One shared object, created on first use; finding a class in it takes a call to Load first.
    static CAutoSpend s_autoSpend;
    return s_autoSpend;
}
