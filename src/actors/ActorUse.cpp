// The use search: a scheduled search for the usable entity nearest to the actor, kept as
// its use target, with a second search for power triggers within reach; for a player's
// hero the HUD prompt that names the target, and the use of it.
#include "actors/ActorUse.h"

#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/ItemInstance.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/GameEntity.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/RopeEnt.h"
#include "entities/kinds/PowerTriggerEnt.h"
#include "game/session/Game.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "online/session/NetPlayManager.h"

namespace
{
// ScheduleUseSearch posts this event for an actor, and kSUseSearchPending is set with it so that
// the same actor cannot have a second one waiting.
CEvent<CActor, EUseSearch> g_useSearch;
// The rows are shared by all actors. A row keeps its last target and message number until another
// prompt is written to it, so a filled row does not prove that its prompt is still on screen.
SUsePromptRow g_promptRows[kUsePromptRows];

// UseSearch and CanUseEntity both measure with this radius; give them different reaches and an
// entity could be found by one and refused by the other.
constexpr float kUseRadius = 72.0f;
constexpr float kPowerTriggerRadius = 120.0f;
// A pickup this near (squared) keeps its place against any other usable entity.
constexpr float kPickupKeepSquared = 225.0f;
// Longer than the 0.1 delay between a player's searches, so a prompt that each search renews does
// not lapse between two of them.
constexpr float kPromptLifetime = 0.5f;
constexpr uint8_t kPowerTriggerHint = 7;
constexpr int32_t kPromptLength = 256;
// The size counts the terminator and any colour prefix: of 64, a three-character prefix leaves 60
// for the name.
constexpr int32_t kItemNameLength = 64;

bool IsInventory(const CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CInventoryEntity::s_factory);
}

// Quick-use entities get two exceptions: they can be used in the air, and their prompt is built
// without a localized text.
bool IsQuickUse(CEntity* entity)
{
    const CGameEntity* game = static_cast<const CGameEntity*>(AsGameEntity(entity));
    return game && (game->GetState2() & CGameEntity::kS2QuickUse);
}

bool IsAliveOrUndying(CEntity* entity)
{
    // An entity that is not physical has no health to test and passes. An undying one passes even
    // at zero health.
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    return !physical || physical->IsUndying() || physical->GetHealth() > 0.0f;
}

// The use search's test of one candidate: ready to act, alive (when physical) and willing.
CActionEntity* QualifiesForUse(CActor& actor, CEntity* entity)
{
    // The search and the single check in CanUseEntity share these conditions. Reach, the
    // act-on-use flag and the actor's own life are left to the callers.
    CActionEntity* usable = AsActionEntity(entity);
    if (!usable || !usable->IsReadyToAct(0.0f) || !IsAliveOrUndying(entity) || !usable->CanBeUsedBy(&actor))
        return nullptr;
    return usable;
}

float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Appends as much of the text as fits.
int32_t Append(char* out, int32_t size, int32_t length, const char* text)
{
    // Needs a size of at least 1 and a length of at most size - 1, because the terminator is
    // written in any case. With size 64 and length 3, up to 60 characters are copied and the
    // terminator goes to index 63 at the latest.
    while (*text && length < size - 1)
        out[length++] = *text++;
    out[length] = '\0';
    return length;
}

// The item's name for the prompt, with the colour of a rare or magic weapon.
void FormatItemName(char (&name)[kItemNameLength], CInventoryEntity* pickup)
{
    // Emptied first so that a name left blank can be told apart: without an item, or with a failed
    // or blank format, the entity's own name is used.
    name[0] = '\0';
    IItemInstance* item = pickup->GetItem().Get();
    if (!item || !item->FormatName(name, kItemNameLength) || !name[0])
        SafeStrNCopy(name, pickup->GetName().c_str(), kItemNameLength);
    IInventoryItem* type = item ? item->GetItemType() : nullptr;
    if (!type || type->GetKind() != 2) return;
    // Unique and rare are tested before magic, so an item that is both takes the first colour. One
    // that is none of these keeps its plain name.
    const char* colour = item->IsUnique() || item->HasRareName() ? "~12" : item->IsMagic() ? "~11" : nullptr;
    if (!colour) return;
    // The prefix has to stand before the name, so the result is built in a second buffer; a long
    // name loses its tail, not the prefix.
    char coloured[kItemNameLength];
    int32_t length = Append(coloured, kItemNameLength, 0, colour);
    Append(coloured, kItemNameLength, length, name);
    SafeStrNCopy(name, coloured, kItemNameLength);
}
} // namespace

int32_t InsertPromptName(char* out, int32_t size, const char* text, const char* name)
{
    // Without room for even a terminator the buffer is not touched.
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    if (!text) return 0;
    // The text is never handed to a format function: only a lone "%s" is replaced.
    if (!FormatHasPlaceholders(text, "s")) return Append(out, size, 0, text);
    int32_t length = 0;
    // One place stays free for the terminator. For example "100%% %s" with the name "Key" becomes
    // "100% Key".
    for (const char* at = text; *at && length < size - 1; ++at)
    {
        // Tested before the conversion, or the second sign of a "%%" would be read as the start of
        // one.
        if (at[0] == '%' && at[1] == '%')
        {
            out[length++] = '%';
            ++at;
        }
        else if (at[0] == '%' && at[1] != '\0')
        {
            // The one conversion: its flags and width are dropped with it.
            while (at[1] && at[1] != 's')
                ++at;
            length = Append(out, size, length, name ? name : "");
            // Moves onto the 's'; the loop's own step then passes it.
            ++at;
        }
        else
            out[length++] = *at;
    }
    out[length] = '\0';
    return length;
}

// The kinds are tested in order and the first match returns. An actor is named by its description,
// then by its record; an item always by its item name; a door with a description is treated like
// any other object.
int32_t FormatUsePrompt(char* out, int32_t size, CActor*, CEntity* target)
{
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    CGameEntity* game = static_cast<CGameEntity*>(AsGameEntity(target));
    if (!game) return 0;
    // Held in a local so that it outlives the name pointers taken from it below.
    const handle_str<3> description = game->GetDescription();
    if (CActor* other = AsActor(target))
    {
        const SCharacterRecord* record = other->GetStatRecord();
        const char* name = !description.empty() ? description.c_str() : record ? record->m_displayName.c_str() : "";
        return InsertPromptName(out, size, GetStrings().Get(kUseActorText), name);
    }
    if (IsEntityOfClass(target, CDoorEntity::s_factory) && description.empty())
        return InsertPromptName(out, size, GetStrings().Get(kUseDoorText), "");
    if (IsInventory(target))
    {
        char name[kItemNameLength];
        FormatItemName(name, static_cast<CInventoryEntity*>(target));
        return InsertPromptName(out, size, GetStrings().Get(kPickUpText), name);
    }
    const char* name = !description.empty() ? description.c_str() : game->GetName().c_str();
    // These take a fixed prefix instead of a localized text. The inner call runs first and returns
    // 8, the prefix's length, which is where the name starts if the buffer is large enough.
    if (IsEntityOfClass(target, CPowerTriggerEntity::s_factory) || IsQuickUse(target))
        return Append(out, size, Append(out, size, 0, " $GUARD "), name);
    return InsertPromptName(out, size, GetStrings().Get(kUseObjectText), name);
}

const SUsePromptRow* GetUsePromptRow(int32_t row)
{
    return row >= 0 && row < kUsePromptRows ? &g_promptRows[row] : nullptr;
}

bool CActor::ScheduleUseSearch(float delay)
{
    // False tells the caller that a search is already waiting; its delay is not changed by the new
    // request.
    if (TestState(kSUseSearchPending)) return false;
    SetState(kSUseSearchPending, true);
    ScheduleEvent(&g_useSearch, delay);
    return true;
}

void CActor::RunUseSearch()
{
    // Must run before UseSearch, because it also clears the use target. In the other order the
    // entity just found would be lost.
    UpdatePowerTriggerHint();
    UseSearch(false);
    // Cleared before the next search is scheduled, since ScheduleUseSearch refuses while the state
    // is set and the repetition would end here.
    SetState(kSUseSearchPending, false);
    if (!IsAiControlled())
        ScheduleUseSearch(0.1f);
    else
        SetUseTarget(0);
    // Read again from the handle after the search. An AI-controlled actor has just had its target
    // cleared, so it gets no prompt and its search does not repeat.
    CActionEntity* target = AsActionEntity(GetEntityChecked(GetUseTarget()));
    if (target && target->TestFlag(kFlagActOnUse) && target->IsReadyToAct(0.0f))
        ShowUsePrompt(target->GetHandle());
}

void CActor::UpdatePowerTriggerHint()
{
    CStaticQuery* query = CreateQueryOfType(&CPowerTriggerEntity::s_factory, m_uHandle);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagEnabled);
    query->FilterSphere(m_vOrigin, kPowerTriggerRadius, 0, false);
    // Sorted by distance, so the first trigger that passes the tests below is the nearest and the
    // loop can stop there.
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(m_vOrigin, 7u));
    const int32_t count = order ? order->GetCount() : 0;
    SetUseTarget(0);
    if (IsAlive() || IsUndying())
        for (int32_t i = 0; i < count; ++i)
        {
            CEntity* e = order->GetEntity(i);
            CPowerTriggerEntity* trigger =
                IsEntityOfClass(e, CPowerTriggerEntity::s_factory) ? static_cast<CPowerTriggerEntity*>(e) : nullptr;
            if (!trigger || !trigger->IsReadyToAct(0.0f) || !IsAliveOrUndying(trigger) || !trigger->CanUse(this, true))
                continue;
            SetHintType(kPowerTriggerHint);
            break;
        }
    // Only this search's own hint type is taken back; a hint of another type stays.
    if (GetHintType() == kPowerTriggerHint && count == 0) SetHintType(0);
    // The order was made from the query, so it is released first.
    ReleaseOrder(order);
    ReleaseQuery(query);
}

bool CActor::CanUseEntity(CEntity* entity)
{
    if (!entity || entity == this || !entity->TestFlag(kFlagActOnUse) || !(IsAlive() || IsUndying())) return false;
    if (!QualifiesForUse(*this, entity)) return false;
    // Within the search's reach: the entity's bounds touch the box of its sphere.
    const SBox& box = entity->GetSecondBox();
    const SVec3& o = m_vOrigin;
    if (box.m_vMin.x > o.x + kUseRadius || box.m_vMax.x < o.x - kUseRadius || box.m_vMin.y > o.y + kUseRadius ||
        box.m_vMax.y < o.y - kUseRadius || box.m_vMin.z > o.z + kUseRadius || box.m_vMax.z < o.z - kUseRadius)
        return false;
    // In the air only pickups and quick-use entities can be used.
    const bool grounded = !m_bFlying && (GetSupport() != 0 || TestFlag(2));
    return grounded || IsInventory(entity) || IsQuickUse(entity);
}

void CActor::UseSearch(bool doorsOnly)
{
    CStaticQuery* query = CreateQueryOfType(&CActionEntity::s_factory, m_uHandle);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagActOnUse);
    query->FilterSphere(m_vOrigin, kUseRadius, 0, false);
    if (doorsOnly) query->CombineType(kQueryKeep, &CDoorEntity::s_factory);
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(m_vOrigin, 7u));
    const int32_t count = order ? order->GetCount() : 0;
    // Cleared before the loop, so a search without a result, or by a dead actor, leaves no old
    // target behind.
    SetUseTarget(0);
    if (IsAlive() || IsUndying())
    {
        const bool grounded = !m_bFlying && (GetSupport() != 0 || TestFlag(2));
        float nearest = -1.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            CEntity* e = order->GetEntity(i);
            if (!QualifiesForUse(*this, e)) continue;
            // Set once, from the first candidate that qualifies in sorted order; later candidates
            // do not change it.
            if (nearest < 0.0f) nearest = DistanceSquared(e->GetOrigin(), m_vOrigin);
            // A chosen target gives way only when it is a pickup that is not this near.
            CEntity* chosen = GetEntityChecked(GetUseTarget());
            // A pickup 20 units away (400 squared) gives way to a lever at 30, but at 10 units
            // (100) it stays. Once something other than a pickup is chosen nothing replaces it,
            // and a pickup never replaces another pickup.
            if (chosen && !(IsInventory(chosen) && !IsInventory(e) && nearest > kPickupKeepSquared)) continue;
            // In the air only pickups and quick-use entities are taken.
            if (grounded || IsInventory(e) || IsQuickUse(e)) SetUseTarget(e->GetHandle());
        }
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
}

void CActor::ShowUsePrompt(uint32_t target)
{
    IGame* game = GetGame();
    // Input blocked for everyone (a popup, a blocking menu, the global lock).
    if (!game || game->LogEntities(-1)) return;
    CCombatNode* guard = GetChainedNode(kChainGuard);
    if (!guard || !guard->GetHandler() || !guard->GetHandler()->IsGuardDecision()) return;
    if (!IsPlayerSlotActor(this) || GetTeam() != kFlagTeamHero) return;
    CEntity* entity = GetEntityChecked(target);
    if (!AsGameEntity(entity) || target == m_uHeld) return;
    char text[kPromptLength];
    FormatUsePrompt(text, kPromptLength, this, entity);
    int32_t row = m_iPlayerSlot;
    // A row already naming this target is reused, so two players at one entity share a message
    // instead of showing it twice. Otherwise the player's own row is taken.
    for (int32_t i = 0; i < kUsePromptRows; ++i)
        if (g_promptRows[i].m_uTarget == target) row = i;
    if (row < 0 || row >= kUsePromptRows) return;
    // In an online game only this machine's player sees its hero's prompts.
    CNetPlayManager& session = GetNetPlayManager();
    if (session.HasState(2))
    {
        const CNetPlayer* local = session.GetLocalPlayer(true);
        if (!local || local->GetId() != m_iPlayerSlot) return;
    }
    // The colour is the player's (CMenuMgr::GetColor of the slot), which the HUD looks up.
    SUsePromptRow& r = g_promptRows[row];
    // The row's last message number is passed in and the returned one kept, so the next renewal
    // can refer to the same message.
    r.m_iMessage = GetHud().SetMessage(r.m_iMessage, text, kPromptLifetime,
                                       GetMenuMgr().GetColor(uint32_t(m_iPlayerSlot), 1.0f, 1.0f), 0);
    r.m_uTarget = target;
}

void CActor::UseObject()
{
    // The target was chosen by an earlier search, so its flag and readiness are tested again
    // before the use.
    CActionEntity* target = AsActionEntity(GetEntityChecked(GetUseTarget()));
    if (!target) return;
    const bool usable = target->TestFlag(kFlagActOnUse);
    if (usable && target->IsReadyToAct(0.0f))
        target->OnUse(this);
    else if (usable && !AsActor(target))
        SayNoWork();
    // Cleared whatever the outcome, so a second use needs a new search to choose a target first.
    SetUseTarget(0);
}

void CActor::EndInteraction()
{
    CEntity* held = GetEntity(m_uHeld);
    // Ropes and pickup weapons stay held, as does anything that is not an interact entity; other
    // code has to let go of them.
    if (!held || !AsInteractEntity(held) || IsEntityOfClass(held, CRopeEntity::s_factory) ||
        IsEntityOfClass(held, CPickupWeaponEntity::s_factory))
        return;
    m_uHeld = 0;
}
