// The inventory pickup: its item binding, the pick-up with its receiver choice, the
// special-meter pip, the equipment limit, money, and the countdown of the money think.
#include "entities/kinds/InventoryEnt.h"

#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/StatSystem.h"
#include "characters/items/InventorySystem.h"
#include "combat/CombatActors.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityState.h"
#include "game/session/Game.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

// A pickup refers to its item through one byte, a slot of the inventory's world-item table, and
// the table keeps the item while the entity is saved, deleted and loaded again. SetItem binds
// slot, count, description and model, whether the item comes from the definition or from a saved
// state. Act checks the receiver and the room first, then lets the base class activate, and only
// then hands over the money or item. A repeating think calls Act for a hero who has stayed near
// long enough. ReleaseWorldItem is the common way to give an item back, from a live pickup or from
// a stored record alone.
CEntityFactory<CInventoryEntity, CPhysicalEntity> CInventoryEntity::s_factory("inventoryent", "physent");

namespace
{
// The floating text shown when a hero can carry no more gear.
constexpr uint16_t kInventoryFullText = 160;
constexpr int32_t kHeroes = 4;

SVec3 CenterOf(const CEntity* entity)
{
    SVec3 c;
    entity->GetCenter(c);
    return c;
}
// The floating text of the last refused pick-up, replaced by the next one.
int32_t g_iFullText = 0;

CActor* Hero(int32_t index)
{
    return GetActor(GetGame()->GetPlayerHeroName(index));
}

int32_t PlayerOf(const CActor* actor)
{
    // A player's hero belongs to that player; any other receiver to the player who drives
    // its character (player 0 without a record).
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    const int32_t player = actor && actor->GetPlayerIndex() >= 0 ? actor->GetPlayerIndex()
                           : record                              ? record->GetControllingPlayer(false)
                                                                 : 0;
    // An index outside the player range becomes 0, because callers use the result as a money index
    // and add it to kOwnerPack.
    return player >= 0 && player < CInventorySystem::kPlayers ? player : 0;
}

// Gives back the item of a pickup that exists only as a stored record. It reads one byte, which
// works because SaveState writes the slot first in its block; a new field must go behind it.
void ReleaseRecord(EntityStateRecord& record)
{
    // SaveState sets this bit only when the pickup held a slot, so a record without it has nothing
    // to give back.
    if (!(record.m_uClassFlags & 1u)) return;
    uint8_t slot = CInventoryEntity::kNoSlot;
    EntityStateStore::BeginBlock(record);
    const bool read = EntityStateStore::ReadBytes(record, &slot, 1);
    EntityStateStore::EndBlock();
    if (read) CInventoryEntity::ReleaseWorldItem(slot);
}
} // namespace

void InstallInventoryRelease()
{
    SetInventoryRelease(&ReleaseRecord);
}

namespace
{
// The kind installs its release with its factory.
const struct SInstallRelease
{
    SInstallRelease() { InstallInventoryRelease(); }
} g_installRelease;
} // namespace

CInventoryEntity::CInventoryEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                   const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_fCountdown(0.0f), m_fLastUpdate(0.0f),
      m_uSlot(kNoSlot), m_iCount(1), m_iGlow(-1), m_moneyThink()
{
    SetFlagBit(kFlagNoPickup, true);
    SetFlagBit(kFlagNoPush, true);
    PublishFlags();
    SetOption(kOptIgnoreTelekinesis, true);
    if (def) ReadDefinition(def);
    // A pickup goes away after its first successful activation.
    if (m_uRemoveAfter == 0) m_uRemoveAfter = 1;
    m_uStructure = 2;
}

// The item is not given back here. A saved record may still name the slot, and LoadState looks the
// item up there; Detach or ReleaseRecord does the giving back.
CInventoryEntity::~CInventoryEntity()
{
    m_moneyThink.Cancel();
}

// Without an item name the pickup stays in the world with no slot, and Act then returns false. A
// name that yields no valid item, or an item the table refuses, removes the pickup instead.
void CInventoryEntity::ReadDefinition(IEntityDef* def)
{
    int32_t count = 1;
    def->GetInt("count", count);
    const char* typeName = def->GetString("inventoryitem", "");
    if (!typeName || !*typeName) return;
    CInventorySystem& inventory = GetInventorySystem();
    const uint8_t type = inventory.FindItemTypeIndex(typeName);
    CInventoryItem* itemType = inventory.GetValidItemType(type);
    SItemHandle item;
    // Equipment gets an instance of its own for this pickup, while other kinds share the template
    // of their type. ReleaseWorldItem has to tell the two apart later.
    if (itemType)
        item = itemType->GetKind() == kItemKindEquipment ? inventory.CreateInstance(itemType, 1, 0, 0, 0, 0)
                                                        : inventory.GetTemplateInstance(type);
    if (!item.IsValid() || !SetItem(item, count))
    {
        m_uSlot = kNoSlot;
        Remove(nullptr, 0.0f, false);
    }
}

SItemHandle CInventoryEntity::GetItem() const
{
    SItemHandle item;
    GetInventorySystem().GetWorldItem(m_uSlot, item);
    return item;
}

// Also restarts the 15 s countdown and the think, even when the item was already bound. On false
// the pickup has no slot, and both callers then remove it.
bool CInventoryEntity::SetItem(const SItemHandle& item, int32_t count)
{
    CInventorySystem& inventory = GetInventorySystem();
    // Binding the same valid item again keeps its slot and skips the table, so only count, timer
    // and texts are renewed.
    if (!(GetItem() == item) || !item.IsValid())
    {
        int32_t slot = kNoSlot;
        if (!inventory.PlaceInWorld(item, slot))
        {
            m_uSlot = kNoSlot;
            // A shared template or an item of the players' list is kept; a loose one goes.
            if (!inventory.IsInInventory(item))
            {
                SItemHandle doomed = item;
                inventory.DestroyInstance(doomed);
            }
            return false;
        }
        m_uSlot = uint8_t(slot);
    }
    m_fCountdown = kCountdown;
    m_fLastUpdate = GetGameTime();
    m_moneyThink.Cancel();
    ScheduleEntityEvent(this, &m_moneyThink, 0.0f);
    // The count is stored and saved as 16 bits and is at least 1: 0 becomes 1, and 40000 becomes
    // 32767. LoadState relies on this when it takes a count below 1 as damage.
    m_iCount = static_cast<int16_t>(count < 1 ? 1 : (count > 32767 ? 32767 : count));
    char name[128] = {};
    IItemInstance* instance = item.Get();
    if (instance && instance->FormatName(name, int32_t(sizeof(name))) && name[0])
    {
        // Category 2 and the name "Sword" give "~2Sword". The name has at most 127 characters, so
        // 160 bytes also hold the tilde, the number and the terminator.
        char text[160];
        std::snprintf(text, sizeof(text), "~%d%s", instance->GetCategory(), name);
        m_description.Assign(text);
    }
    // A pickup without a model of its own shows the model its item type names.
    const IInventoryItem* type = instance ? instance->GetItemType() : nullptr;
    if (!GetModel() && type && !type->GetModel().empty()) LoadModel(type->GetModel().c_str(), 3);
    return true;
}

// Static, so that ReleaseRecord can call it without an entity. The item leaves the world table
// first; it is destroyed only if it has a type, is not marked kOwnerEquipped, is in no list and is
// of one of the three kinds below. Any other item is merely taken out of the table.
void CInventoryEntity::ReleaseWorldItem(uint8_t slot)
{
    CInventorySystem& inventory = GetInventorySystem();
    SItemHandle item;
    if (!inventory.GetWorldItem(slot, item)) return;
    inventory.RemoveFromWorld(item);
    // Shared templates (potions, money, pips, keys) and worn or held items stay.
    IItemInstance* instance = item.Get();
    IInventoryItem* type = instance->GetItemType();
    if (!type || instance->GetByteField() == kOwnerEquipped || inventory.IsInInventory(item)) return;
    const uint32_t kind = type->GetKind();
    if (kind == kItemKindMoney || kind == kItemKindItem || kind == kItemKindEquipment) inventory.DestroyInstance(item);
}

// The slot is forgotten after the release, since the table may give it to another item that this
// pickup must not release.
void CInventoryEntity::Detach()
{
    ReleaseWorldItem(m_uSlot);
    m_uSlot = kNoSlot;
}

bool CInventoryEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CPhysicalEntity::SaveState(record);
    EntityStateStore::BeginBlock(record);
    const uint8_t slot = m_uSlot;
    const int16_t count = m_iCount;
    // Slot, then count: LoadState reads in this order, and ReleaseRecord depends on the slot being
    // the first byte.
    const bool written = EntityStateStore::WriteBytes(record, &slot, 1) &&
                         EntityStateStore::WriteBytes(record, &count, 2);
    EntityStateStore::EndBlock();
    // The record holds an item: clearing it gives the item back.
    if (slot != kNoSlot)
    {
        record.m_uClassFlags |= 1u;
        record.m_uStateFlags |= EntityStateRecord::kToggled;
    }
    return result && written;
}

// The result is that of the base class alone: true does not mean that the pickup still holds an
// item, since one without a valid item is removed on the way.
bool CInventoryEntity::LoadState(const EntityStateRecord& record)
{
    uint8_t slot = kNoSlot;
    int16_t count = 0;
    EntityStateStore::BeginBlock(record);
    const bool read = EntityStateStore::ReadBytes(record, &slot, 1) && EntityStateStore::ReadBytes(record, &count, 2);
    EntityStateStore::EndBlock();
    // A damaged block (a slot past the table that is not "none", or no count) gives no
    // item: the pickup goes.
    SItemHandle item;
    if (read && slot < CInventorySystem::kWorldSlots && count >= 1) GetInventorySystem().GetWorldItem(slot, item);
    const bool result = CPhysicalEntity::LoadState(record);
    // Set after the base class has loaded, so a pickup stands unrotated whatever angles the record
    // restored.
    m_vAngles = {0.0f, 0.0f, 0.0f};
    if (!item.IsValid() || !SetItem(item, count))
    {
        m_uSlot = kNoSlot;
        Remove(nullptr, 0.0f, false);
        return result;
    }
    m_fCountdown = kCountdown;
    return result;
}

// An actor driven by a player receives the item itself, dead or not; Act tests for death
// afterwards. For an AI actor, a non-actor or null, a living hero is chosen, and the result is
// null if there is none.
CActor* CInventoryEntity::ChooseReceiver(CEntity* activator) const
{
    CActor* actor = AsActor(activator);
    if (actor && !actor->IsAiControlled()) return actor;
    CActor* chosen = nullptr;
    CActor* lastAi = nullptr;
    float divisor = 1.0f;
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        CActor* hero = Hero(i);
        if (!hero || hero->IsDead()) continue;
        const float r = RandomFloatRange(0.0f, 1.0f, true);
        if (hero->IsAiControlled())
            lastAi = hero;
        else if (r <= 1.0f / divisor)
        {
            chosen = hero;
            divisor += 1.0f;
        }
    }
    return chosen ? chosen : lastAi;
}

// Fills the receiver's meter, or that of another living hero if the receiver's is ready. False
// means no meter could take the pip, and Act then leaves the pickup where it is.
bool CInventoryEntity::RaiseSpecialMeter(CActor* receiver)
{
    CActor* meterHero = receiver;
    if (meterHero->IsSpecialMeterReady())
    {
        meterHero = nullptr;
        for (int32_t i = 0; i < kHeroes; ++i)
        {
            CActor* hero = Hero(i);
            if (!hero || hero == receiver || hero->IsDead() || hero->IsSpecialMeterReady() ||
                !hero->TestState(CActor::kSSpecialAllowed))
                continue;
            meterHero = hero;
            // A player-driven hero ends the search. An AI hero is only remembered, so a later
            // candidate can still replace it.
            if (!hero->IsAiControlled()) break;
        }
        if (!meterHero) return false;
    }
    if (meterHero->GetSpecialMeter() >= 1.0f) return false;
    meterHero->SetSpecialMeter(meterHero->GetSpecialMeter() + 1.0f);
    return true;
}

// A null activator marks the automatic pick-up. MoneyThink passes the nearest hero instead, so its
// attempts count as that hero's own, with keepIfFull suppressing the message.
bool CInventoryEntity::Act(CEntity* activator, bool keepIfFull, CEntity* cause)
{
    const bool automatic = activator == nullptr;
    CActor* receiver = ChooseReceiver(activator);
    if (!receiver) return false;
    const int32_t player = PlayerOf(receiver);
    if (!automatic && !combat::IsPlayerSide(activator)) return false;
    if (receiver->IsDead()) return false;

    CInventorySystem& inventory = GetInventorySystem();
    const SItemHandle item = GetItem();
    IItemInstance* instance = item.Get();
    IInventoryItem* type = instance ? instance->GetItemType() : nullptr;
    if (!type) return false;

    // Equipment beyond what the save block keeps is refused like a full pack: it stays
    // where it lies, so that nothing the players hold is lost at the next load.
    const bool gear = type->GetKind() == kItemKindEquipment;
    // The name is matched anywhere in the type name, and a match skips the equipment limit below.
    if (std::strstr(type->GetName().c_str(), "VORKAN_PIP"))
    {
        if (!RaiseSpecialMeter(receiver)) return false;
    }
    else if (gear && (inventory.CountPackClassItems(player) >= kItemLimit || !inventory.HasRoomForSavedItem()))
    {
        if (!keepIfFull)
        {
            float colour[4];
            UnpackColor(0xFFCCCCCCu, colour);
            g_iFullText =
                GetHud().SetMessage(g_iFullText, GetStrings().Get(kInventoryFullText), 0.75f, colour, 0);
            receiver->SayNoWork();
            GetMenuMgr().PlayUISound(7);
        }
        // A refused automatic pick-up gives its item up. After a hero's refusal the item keeps its
        // slot, so the hero can try again.
        if (automatic) ReleaseWorldItem(m_uSlot);
        return false;
    }

    // Money and items change hands only after the base class has accepted the activation; a
    // refusal here must not pay out.
    if (!CPhysicalEntity::Act(activator, keepIfFull, cause))
    {
        if (automatic) ReleaseWorldItem(m_uSlot);
        return false;
    }

    if (type->GetKind() == kItemKindMoney)
    {
        inventory.SetMoney(uint32_t(player), inventory.GetMoney(uint32_t(player)) + uint32_t(m_iCount));
        GetHud().ShowMoneyPickup(m_iCount, activator ? activator->GetHandle() : 0);
        inventory.PlayItemSound(item, 1, CenterOf(this), true);
        // This receiver hides the outer one: it is the activator itself, so the statistic counts
        // only for a player-driven actor and not for a hero drawn by ChooseReceiver.
        if (CActor* receiver = AsActor(activator); receiver && !receiver->IsAiControlled())
            if (const SCharacterRecord* record = GetCharacterRecordOf(receiver))
                GetStatSystem().ReportItemCollected(record->m_uTableIndex, receiver->GetPlayerIndex());
        if (instance->GetByteField() != kOwnerEquipped)
        {
            // The release may destroy the instance, hence the return before the use step at the
            // end, which would still read it.
            ReleaseWorldItem(m_uSlot);
            return true;
        }
    }
    else
    {
        inventory.PlayItemSound(item, 1, CenterOf(this), false);
        inventory.AddToInventory(item, uint16_t(m_iCount), uint8_t(kOwnerPack + player));
        // New equipment may be better than what the heroes wear.
        if (gear) GetAutoSpend().AutoEquipHeroes();
    }
    if (type->IsActivateOnPickup()) instance->Use(receiver, false);
    return true;
}

// Runs again every 0.25 to 0.5 s, with or without an item. The countdown moves only while a hero
// is within 120 units horizontally (120 squared is 14400); height, death and AI control play no
// part in that test.
void CInventoryEntity::MoneyThink()
{
    const float now = GetGameTime();
    if (m_uSlot < CInventorySystem::kWorldSlots && GetItem().IsValid())
    {
        CActor* nearest = nullptr;
        float best = kNearSquared;
        for (int32_t i = 0; i < kHeroes; ++i)
        {
            CActor* hero = Hero(i);
            if (!hero) continue;
            const SVec3& p = hero->GetOrigin();
            const float dx = p.x - m_vOrigin.x, dy = p.y - m_vOrigin.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 < best)
            {
                best = d2;
                nearest = hero;
            }
        }
        if (nearest)
        {
            m_fCountdown -= now - m_fLastUpdate;
            // After a refusal the countdown stays at or below zero, so each later think with a
            // hero near tries again.
            if (m_fCountdown <= 0.0f) Act(nearest, true, nullptr);
        }
    }
    // Updated even with nobody near, so absence pauses the countdown: 10 s near, a minute away and
    // about 5 s near again complete the 15 s.
    m_fLastUpdate = now;
    ScheduleEntityEvent(this, &m_moneyThink, 0.25f + RandomFloatRange(0.0f, 0.25f, true));
}
