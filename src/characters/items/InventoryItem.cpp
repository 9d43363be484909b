// Item types and treasure items: their keys, stack counts and activation.
#include "characters/items/InventoryItem.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "characters/items/InventorySystem.h"
#include "core/NumberClamp.h"
#include "core/data/Strings.h"
#include "core/data/Values.h"
#include "entities/Entity.h"
#include "script/ScriptSystem.h"

namespace
{
// Turns attribute strings into item type and treasure fields, keeps stack counts within capacity
// and runs an item's activation. Enhancements are held as slot numbers, with 65535 for none, and
// are looked up in the inventory system whenever they are needed, so an index may name a slot that
// is not loaded. The two item classes share the index helpers here. Activate runs the script first
// and then decides whether one unit of the stack is used up.
bool IsHiddenHere(const char* platforms)
{
    return GetStrings().IsForThisPlatform(platforms, false) >= 1;
}

// Gives -1 both for a k outside 0 to 3 and for an unset entry, so callers need one test only.
int32_t IndexOf(const uint16_t (&indices)[4], int32_t k)
{
    return k < 0 || k > 3 || indices[k] == 65535 ? -1 : int32_t(indices[k]);
}

bool AnyLoaded(const uint16_t (&indices)[4])
{
    for (uint16_t index : indices)
        if (index < 65535 && GetInventorySystem().GetEnhancementSlot(index)) return true;
    return false;
}
} // namespace

CInventoryItem::CInventoryItem()
{
    // The array has no initializer of its own, and a zero would name enhancement slot 0 instead of
    // none.
    for (uint16_t& index : m_auEnhancements)
        index = 65535;
}

// Keys and keywords are compared without case, and a null value counts as empty. False means an
// unknown key, or an unknown keyword for type or quality.
bool CInventoryItem::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    auto is = [key](const char* name) { return strcasecmp(key, name) == 0; };
    const bool isTrue = strcasecmp(value, "true") == 0;
    if (is("displayname")) m_display.Assign(value);
    else if (is("name")) m_name.Assign(value);
    else if (is("model")) m_model.Assign(value);
    else if (is("set")) m_set.Assign(value);
    else if (is("spawned_from")) m_spawnedFrom.Assign(value);
    else if (is("onactivate")) m_onActivate.Assign(value);
    else if (is("type"))
    {
        // The position in this list is stored as the kind, so it must keep the order of the
        // kItemKind values. An unknown word leaves the kind unchanged.
        static const char* const kKinds[] = {"item", "potion", "equipment", "money"};
        for (uint32_t kind = 0; kind < 4; ++kind)
            if (strcasecmp(value, kKinds[kind]) == 0)
            {
                m_uKind = kind;
                return true;
            }
        return false;
    }
    else if (is("enemy_level")) m_uEnemyLevel = uint8_t(std::atoi(value));
    else if (is("capacity")) m_uCapacity = uint8_t(ClampToInt<int32_t>(GetValues().GetByName(value, nullptr)));
    else if (is("quality"))
    {
        // Cleared first, so an unknown word ends as 0; standard, advanced and legend give 1, 2 and
        // 3.
        m_uQuality = 0;
        static const char* const kQualities[] = {"standard", "advanced", "legend"};
        for (uint32_t q = 0; q < 3; ++q)
            if (strcasecmp(value, kQualities[q]) == 0)
            {
                m_uQuality = q + 1;
                return true;
            }
        return false;
    }
    else if (is("activateOnPickup")) SetFlag(kActivateOnPickup, isTrue);
    else if (is("grabbag")) SetFlag(kGrabBag, isTrue);
    else if (is("unique")) SetFlag(kUnique, isTrue);
    else if (is("platform_hidden")) SetFlag(kPlatformHidden, IsHiddenHere(value));
    else if (is("class")) m_uClass = 1;
    else if (is("cost") || is("ondeactivate") || is("description") || is("image")) return true;
    else return false;
    return true;
}

int32_t CInventoryItem::GetEnhancementIndex(int32_t k) const
{
    return IndexOf(m_auEnhancements, k);
}

void CInventoryItem::SetEnhancementIndex(int32_t k, int32_t index)
{
    // A fifth enhancement (k = 4) is dropped here. An index of -1 is stored as 65535 and so clears
    // the entry.
    if (k >= 0 && k < 4) m_auEnhancements[k] = uint16_t(index);
}

bool CInventoryItem::SetCount(int16_t n)
{
    // With capacity 99, a count of 120 is stored as 99 and -3 as 0; the result is true even when
    // the count was cut.
    m_uCount = n < 0 ? 0 : uint8_t(n < m_uCapacity ? n : m_uCapacity);
    return true;
}

bool CInventoryItem::HasValidEnhancement() const
{
    return AnyLoaded(m_auEnhancements);
}

bool CInventoryItem::Activate(CEntity* target)
{
    if (!target || m_uCount == 0) return false;
    if (!m_onActivate.empty())
    {
        CPythonGameInterface& script = GetPythonGameInterface();
        const uint32_t id = target->GetHandle();
        // The target is both owner and activator. Both are cleared after the run so that a later
        // script does not inherit them.
        script.SetOwner(&id);
        script.SetActivator(&id);
        script.RunScript(m_onActivate.c_str(), true);
        script.ClearOwner();
        script.ClearActivator();
    }
    // Equipment and money are not used up by activation. Neither is an item that has no script and
    // no loaded enhancement.
    if (m_uKind > kItemKindPotion) return true;
    if (m_onActivate.empty() && !HasValidEnhancement()) return true;
    // The count is read again after the script, which may have changed it; if it is 0 by then,
    // SetCount turns the -1 into 0.
    SetCount(int16_t(m_uCount - 1));
    return true;
}

CTreasureChestItem::CTreasureChestItem()
{
    for (uint16_t& index : m_auEnhancements)
        index = 65535;
}

bool CTreasureChestItem::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (strcasecmp(key, "displayname") == 0)
        m_display.Assign(value);
    else if (strcasecmp(key, "platform_hidden") == 0)
        m_uFlags = uint8_t(IsHiddenHere(value) ? m_uFlags | 1u : m_uFlags & ~1u);
    else
        return false;
    return true;
}

int32_t CTreasureChestItem::GetEnhancementIndex(int32_t k) const
{
    return IndexOf(m_auEnhancements, k);
}

void CTreasureChestItem::SetEnhancementIndex(int32_t k, int32_t index)
{
    if (k >= 0 && k < 4) m_auEnhancements[k] = uint16_t(index);
}

// Takes the highest enemy level among the loaded enhancements; with none loaded the level is 0.
int32_t CTreasureChestItem::GetLevel() const
{
    int32_t level = 0;
    for (uint16_t index : m_auEnhancements)
        if (const CEnhancements* definition = index < 65535 ? GetInventorySystem().GetEnhancementSlot(index) : nullptr)
            if (definition->GetEnemyLevel() > level) level = definition->GetEnemyLevel();
    return level;
}

bool CTreasureChestItem::HasEnhancement() const
{
    return AnyLoaded(m_auEnhancements);
}
