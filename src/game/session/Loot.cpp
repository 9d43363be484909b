// The game object's drops: items, money and orbs from dying enemies, opened containers,
// combat rewards and scripts, drawn from the synchronised random stream within the
// loose-drop limit; and the loot host over the running world.
#include "game/session/Loot.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatSystem.h"
#include "characters/items/InventorySystem.h"
#include "core/Command.h"
#include "core/Random.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/EntityGrid.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/ScriptTriggerEnt.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "simulator/Simulator.h"

namespace
{
// Turns deaths, rewards and script requests into pickups and orbs lying in the world. The CGame
// methods choose an item or an orb count, ask GetInventoryLimit how crowded the spot is, and
// finish in DropItemEntity or SpawnEntityBurst, which spawn through the loot host and launch the
// result. The rolls come from the shared random stream, so the number and order of draws are part
// of the behaviour: adding, skipping or moving one changes every later result. World access goes
// through ILootHost, which SetLootHost can replace.
constexpr int32_t kLooseDropLimit = 25;
constexpr float kNearRadius = 150.0f;
constexpr int32_t kHeroTeam = 29;
constexpr int32_t kCoursePickupLimit = 15;
constexpr float kSpawnRaise = 12.0f;
constexpr float kYawRange = 6.284f;
// Indexed by drop class 0 to 5. OnActorDeath drops an item when its roll is at most the entry, so
// class 2 succeeds on rolls up to 0.30.
constexpr float kDropChance[6] = {0.0f, 0.15f, 0.30f, 0.45f, 0.65f, 1.0f};

bool IsThundrelCourse(ILootHost& host)
{
    const char* comic = host.IsCourseActive() ? host.GetComicCharacterName() : nullptr;
    return comic && strcasecmp(comic, "Thundrel") == 0;
}

// The two marked items are the health and energy potion templates.
bool InFixedLists(CInventorySystem& inventory, const SItemHandle& item)
{
    // OnActorDeath, DropPartyBonus and CombatReward turn these two into orbs; passed straight to
    // DropItemEntity they become glowing pickups.
    return inventory.IsHealthTemplate(item) || inventory.IsEnergyTemplate(item);
}

IInventoryItem* TypeOf(const SItemHandle& item)
{
    IItemInstance* instance = item.Get();
    return instance ? instance->GetItemType() : nullptr;
}

// The inventory still holds an item of kind 1, and one of kind 0 in its list.
bool IsHeldByInventory(CInventorySystem& inventory, const SItemHandle& item)
{
    const IInventoryItem* type = TypeOf(item);
    if (!type) return false;
    // A potion counts as held without a look at the list, so ReleaseLoose does not destroy a
    // shared potion template.
    return type->GetKind() == kItemKindPotion ||
           (type->GetKind() == kItemKindItem && inventory.IsInInventory(item));
}

// Lets go of an item the inventory does not keep: shared templates and pack items stay.
void ReleaseLoose(CInventorySystem& inventory, SItemHandle item)
{
    // The handle is taken by value, so the caller's variable is left as it was; after this call it
    // must not be used to reach the item.
    if (!IsHeldByInventory(inventory, item) && !inventory.IsInInventory(item)) inventory.DestroyInstance(item);
}

// The drop sound of an item at a point.
void PlayDropSound(CInventorySystem& inventory, const SItemHandle& item, const SVec3& point)
{
    inventory.PlayItemSound(item, 0, point, false);
}

SVec3 Raised(const SVec3& p)
{
    return {p.x, p.y, p.z + kSpawnRaise};
}

// A launch velocity: (0, 0.6, h) normalised, turned about the vertical by a random angle
// and scaled by a random speed; h, the angle and the speed are drawn in that order.
SVec3 LaunchVelocity(float hLow, float hHigh, float speedLow, float speedHigh)
{
    // Each draw has its own statement because C++ does not fix the order in which the arguments of
    // one call are evaluated.
    const float h = RandomFloatRange(hLow, hHigh, true);
    // 0.36 is 0.6 squared. With h = 0.8 the length is 1, so a speed of 140 gives 112 upward and 84
    // sideways, whatever the angle.
    const float scale = 1.0f / std::sqrt(h * h + 0.36f);
    const float angle = RandomFloatRange(0.0f, kTwoPi, true);
    const float speed = RandomFloatRange(speedLow, speedHigh, true);
    const float y = 0.6f * scale;
    return {-std::sin(angle) * y * speed, std::cos(angle) * y * speed, h * scale * speed};
}

// The running world: entities from the world and its grid, actors and the party's heroes
// from the game object, pickups spawned from their definitions.
class CWorldLootHost final : public ILootHost
{
  public:
    bool GetEntityOrigin(uint32_t handle, SVec3& out) override
    {
        CEntity* entity = ::GetEntity(handle);
        if (!entity) return false;
        out = entity->GetOrigin();
        return true;
    }
    bool GetVictim(uint32_t handle, SLootVictim& out) override
    {
        CEntity* entity = ::GetEntity(handle);
        IEntityGrid* grid = GetEntityGrid();
        // An entity that exists but is not filed in the grid is no victim, and nothing drops for
        // it.
        if (!entity || !grid || !grid->IsFiled(&handle)) return false;
        // Reset first, so that an entity that is no actor reports the default values and not those
        // of an earlier call.
        out = SLootVictim();
        out.m_vOrigin = entity->GetOrigin();
        out.m_iTeam = entity->GetTeam();
        if (const CActor* actor = AsActor(entity))
        {
            out.m_bActor = true;
            out.m_bLeader = actor->IsLeader();
            out.m_bUndying = actor->IsUndying();
            out.m_fHealth = actor->GetHealth();
            const SCharacterRecord* record = actor->GetStatRecord();
            // Without a record the rating is 0, which puts the victim in the low orb bracket of
            // OnActorDeath.
            out.m_fDangerRating = record ? record->m_fDangerRating : 0.0f;
        }
        return true;
    }
    int32_t CountEntitiesNear(const SVec3& p, float radius) override
    {
        IEntityGrid* grid = GetEntityGrid();
        SEntitySet set;
        // The box query is the coarse pass, and each hit is then measured against the sphere. With
        // radius 150 an entity at offset (140, 140, 0) lies in the box but about 198 away, so it
        // counts only if its bounds reach closer.
        if (!grid || !grid->QueryBox({p.x - radius, p.y - radius, p.z - radius},
                                     {p.x + radius, p.y + radius, p.z + radius}, set))
            return 0;
        int32_t count = 0;
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        {
            if (!set.Test(i)) continue;
            CEntity* entity = GetWorld()->GetEntityByIndex(i);
            const SBox* box = entity ? entity->GetBounds() : nullptr;
            // Entities without bounds are left out of the count.
            if (box && BoxTouchesSphere(*box, p, radius)) ++count;
        }
        return count;
    }
    // The party's hero actors in seat order, their drop factors from their stat caches
    // (rebuilt when dirty).
    int32_t GetHeroes(SLootHero* out, int32_t max) override
    {
        uint32_t handles[CGame::kPlayers];
        const int32_t count = GetGameObject().GetHeroes(handles, -1);
        int32_t n = 0;
        for (int32_t i = 0; i < count && n < max; ++i)
        {
            CActor* actor = GetActor(handles[i]);
            // Handles without an actor are skipped and the output stays packed, so the returned
            // number can be below the party count.
            if (!actor) continue;
            SLootHero& hero = out[n++];
            hero = SLootHero();
            hero.m_fHealth = actor->GetHealth();
            hero.m_fMaxHealth = actor->GetMaxHealth();
            hero.m_fEnergy = actor->GetEnergy();
            hero.m_fMaxEnergy = actor->GetMaxEnergy();
            hero.m_bUndying = actor->IsUndying();
            hero.m_bSpecialEnabled = actor->TestState(CActor::kSSpecialAllowed);
            // Without a cache the hero keeps the default drop factors of SLootHero.
            if (const StatCache* cache = actor->GetStatCache())
            {
                hero.m_fItemDropFactor = cache->extraPotionsScale;
                hero.m_fMoneyDropFactor = cache->extraMoneyScale;
            }
        }
        return n;
    }
    bool IsCourseActive() override { return GetSimulator().IsCourseActive(); }
    const char* GetComicCharacterName() override { return GetSimulator().GetHeroName(); }
    int32_t CountPickups() override
    {
        const IEntityFactory* pickup = FindEntityFactory("inventoryent");
        if (!pickup) return 0;
        int32_t count = 0;
        // Scans every entity index, so the total covers the whole world and not just the area
        // around a drop.
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        {
            CEntity* entity = GetWorld()->GetEntityByIndex(i);
            if (entity && IsEntityOfClass(entity, *pickup)) ++count;
        }
        return count;
    }
    uint32_t SpawnFromDefinition(const char* definition, const SVec3& origin, float yaw,
                                 uint32_t& kinds) override
    {
        // Cleared before the spawn, so a failed spawn leaves no kind bits behind.
        kinds = 0;
        CEntity* entity = SpawnEntity(definition, "", origin, {0.0f, 0.0f, yaw}, 0);
        if (!entity) return 0;
        const IEntityFactory* physical = FindEntityFactory("physent");
        const IEntityFactory* pickup = FindEntityFactory("inventoryent");
        // The two tests are independent and can both set their bit. SpawnEntityBurst asks for
        // kPhysical, DropItemEntity for kInventoryPickup.
        if (physical && IsEntityOfClass(entity, *physical)) kinds |= kPhysical;
        if (pickup && IsEntityOfClass(entity, *pickup)) kinds |= kInventoryPickup;
        return entity->GetHandle();
    }
    bool BindItem(uint32_t pickup, const SItemHandle& item, int32_t count) override
    {
        CInventoryEntity* entity = AsPickup(pickup);
        // False both when the handle is no pickup and when the pickup refuses the item;
        // DropItemEntity then clears the pickup away through ActivateEmpty.
        return entity && entity->SetItem(item, count);
    }
    void SetGlow(uint32_t pickup, int32_t glow) override
    {
        if (CInventoryEntity* entity = AsPickup(pickup)) entity->SetGlow(glow);
    }
    // An empty pickup refuses the activation and goes.
    void ActivateEmpty(uint32_t pickup) override
    {
        if (CInventoryEntity* entity = AsPickup(pickup)) entity->Act(nullptr, false, nullptr);
        // The handle is tested again after Act, so a pickup that went during that call is not
        // removed a second time.
        if (IWorld* world = GetWorld(); world && world->IsValid(pickup)) world->RemoveEntity(pickup);
    }
    // The halved factor is the physical entity's gravity factor: a burst's orbs float down.
    void Launch(uint32_t handle, const SVec3& velocity, bool halveScale) override
    {
        CGameEntity* entity = ToGameEntity(::GetEntity(handle));
        if (!entity) return;
        // A treasure container's drops start inside its body, which would stop them dead
        // there: the container owns them, so that their moves pass it.
        SVec3 centre;
        entity->GetCenter(centre);
        // Has to come before the entity starts to move.
        if (const uint32_t container = ContainerAround(centre)) entity->SetOwner(container);
        entity->SetVelocity(velocity);
        if (halveScale)
            if (CPhysicalEntity* physical = AsPhysicalEntity(entity)) physical->SetGravityFactor(0.5f);
        // The change is made in a local copy and takes effect when SetFlagWords stores it;
        // PublishFlags follows so that it announces the new words.
        SEntityFlags flags = entity->GetFlags();
        flags.Clear(2);
        entity->SetFlagWords(flags);
        entity->PublishFlags();
        entity->TimedUpdate(-1.0f, false);
    }

  private:
    // The treasure container whose bounds hold the point, 0 when none.
    static uint32_t ContainerAround(const SVec3& p)
    {
        const IEntityFactory* treasure = FindEntityFactory("treasureent");
        IWorld* world = GetWorld();
        // A missing factory or world ends the loop at once. Where containers overlap, the one with
        // the lowest index wins.
        for (int32_t i = 0; treasure && world && i < SEntitySet::kBits; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            const SBox* box = entity && IsEntityOfClass(entity, *treasure) ? entity->GetBounds() : nullptr;
            if (box && WithinBox(p, *box)) return entity->GetHandle();
        }
        return 0;
    }
    static CInventoryEntity* AsPickup(uint32_t handle)
    {
        CEntity* entity = ::GetEntity(handle);
        const IEntityFactory* pickup = FindEntityFactory("inventoryent");
        // The class test must come before the cast, since a handle can name any kind of entity.
        return entity && pickup && IsEntityOfClass(entity, *pickup) ? static_cast<CInventoryEntity*>(entity) : nullptr;
    }
    static bool BoxTouchesSphere(const SBox& box, const SVec3& p, float radius)
    {
        const float c[3] = {p.x, p.y, p.z};
        const float lo[3] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z};
        const float hi[3] = {box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // The distance from the point to the box along one axis, 0 inside it. For a box from
            // 10 to 20, a point at 7 gives 3, at 15 gives 0 and at 26 gives 6. Squares are summed
            // and compared, which needs no root.
            const float d = c[i] < lo[i] ? lo[i] - c[i] : (c[i] > hi[i] ? c[i] - hi[i] : 0.0f);
            d2 += d * d;
        }
        return d2 <= radius * radius;
    }
};

CWorldLootHost s_worldHost;
ILootHost* s_pHost = nullptr;
} // namespace

ILootHost& GetLootHost()
{
    // Asked for on each use, so a host installed later takes effect at the next call.
    return s_pHost ? *s_pHost : s_worldHost;
}

void SetLootHost(ILootHost* host)
{
    s_pHost = host;
}

// ---------------------------------------------------------------------------------------
// Drops

int32_t CGame::GetInventoryLimit(const SVec3& point)
{
    // The result is a crowding count that callers test as near + 1 + i >= 25. A full world reports
    // 25 and so stops them at the first drop. With 22 entities near, drops 0 and 1 pass and drop 2
    // is refused.
    if (GetInventorySystem().IsWorldFull()) return kLooseDropLimit;
    return GetLootHost().CountEntitiesNear(point, kNearRadius);
}

int32_t CGame::ComputeMoneyValue(uint32_t victim)
{
    const int32_t level = GetInventorySystem().GetDropLevel(victim);
    // Level 10 gives 10 plus 75 to 150, so 85 to 160, and 42 to 80 on a course. Each call draws
    // once from the random stream, so callers keep the result instead of asking twice.
    int32_t value = level + int32_t(RandomFloatRange(0.5f, 1.0f, true) * float(level) * 15.0f);
    if (GetLootHost().IsCourseActive()) value /= 2;
    return value;
}

void CGame::OnActorDeath(int32_t dropClass, uint32_t victim, bool fewPiles)
{
    ILootHost& host = GetLootHost();
    CInventorySystem& inventory = GetInventorySystem();
    SLootVictim v;
    // A drop class outside the chance table is refused rather than read past it.
    if (dropClass < 0 || dropClass > 5 || !victim || !host.GetVictim(victim, v)) return;
    const bool leader = v.m_bActor && v.m_bLeader && dropClass > 0;
    // Runs before the main roll and whatever its outcome, so a death whose own drop fails can
    // still yield the party's extra drops.
    if (dropClass > 0) DropPartyBonus(victim);

    if (v.m_bActor && !v.m_bUndying && v.m_fHealth <= 0.0f && v.m_iTeam != kHeroTeam)
    {
        const float d = v.m_fDangerRating;
        const float r = RandomFloat(true);
        // A rating under 10 gives 0 to 2 orbs for rolls below 1. A rating of 20 gives 3 plus up to
        // 3 more, and from 25 on the factor stays at 5. A result of 0 is still passed on, because
        // SpawnOrbs can raise it to one for a hero in need.
        const int32_t orbs = d < 10.0f ? int32_t(r * 3.0f) : 3 + int32_t(r * std::fmin(d * 0.2f, 5.0f));
        SpawnOrbs(orbs, v.m_vOrigin);
    }

    // The inventory's flag forces every drop.
    if (!leader && !inventory.GetFlag() && RandomFloat(true) > kDropChance[dropClass])
    {
        if (dropClass == 0) return;
        // A failed roll in classes 1 to 5 still pays a tenth of the usual money: a value of 120
        // becomes 12. The random number is a lower bound for that sum, not a pile count; DropMoney
        // splits the sum itself.
        const int32_t value = ComputeMoneyValue(victim) / 10;
        const int32_t piles = RandomInt(1, 4, true);
        DropMoney(piles > value ? piles : value, victim);
        return;
    }

    const int32_t level = inventory.GetDropLevel(victim);
    int32_t quality = 6;
    if (leader)
    {
        // Both rolls are drawn although the level picks just one, so the stream advances equally
        // at any level. Above level 10 the quality is 2, or 1 on a roll under 0.1; otherwise it is
        // 3, or 2 on a roll under 0.25.
        const float r1 = RandomFloat(true);
        const float r2 = RandomFloat(true);
        if (level > 10)
            quality = r1 >= 0.1f ? 2 : 1;
        else
            quality = r2 >= 0.25f ? 3 : 2;
    }
    SItemHandle item;
    inventory.GenerateDrop(item, level, false, false, quality, 3, fewPiles, nullptr);
    if (!item.IsValid()) return;

    const bool money = item.Get()->IsMoney();
    int32_t drops = 1;
    int32_t stack = 1;
    if (money && IsThundrelCourse(host))
    {
        // No money falls on this course, so the generated item is let go here; DropMoney makes the
        // same test for the other money drops.
        ReleaseLoose(inventory, item);
        return;
    }
    if (money)
    {
        const int32_t value = ComputeMoneyValue(victim);
        int32_t piles = 1;
        if (!fewPiles)
        {
            piles = RandomInt(2, 4, true);
            // No more piles than units of money, and at least one so that the division below is
            // defined. A value of 100 in 3 piles gives 33 each, the remainder being left out.
            if (piles > value) piles = value;
            if (piles < 1) piles = 1;
        }
        drops = piles;
        stack = value / piles;
    }
    else if (leader)
        drops = RandomInt(2, 5, true);

    const int32_t near = GetInventoryLimit(v.m_vOrigin);
    // An item that is neither money nor one of the two potion templates gets its first drop even
    // in a crowded spot; later ones obey the limit.
    const bool firstFree = !money && !InFixedLists(inventory, item);
    for (int32_t i = 0; i < drops; ++i)
    {
        if (!(firstFree && i == 0) && near + 1 + i >= kLooseDropLimit) break;
        // A leader's first drop is the generated item. Each later one is replaced by a potion, or
        // on a roll under 0.025 by the Vorkan pip when at least one hero has m_bSpecialEnabled.
        if (leader && i >= 1)
        {
            const float r = RandomFloat(true);
            bool special = false;
            SLootHero heroes[kPlayers];
            const int32_t count = host.GetHeroes(heroes, kPlayers);
            for (int32_t h = 0; h < count; ++h)
                special = special || heroes[h].m_bSpecialEnabled;
            item = special && r < 0.025f ? inventory.GetVorkanPipTemplate() : inventory.PickPotionTemplate();
            // The count may still be the size of a money pile from the first drop.
            stack = 1;
        }
        // Counted again on each pass, so pickups made by this same loop are included. With 15 in
        // the world another may still fall; with 16 the loop ends.
        if (host.IsCourseActive() && host.CountPickups() > kCoursePickupLimit)
        {
            ReleaseLoose(inventory, item);
            break;
        }
        PlayDropSound(inventory, item, v.m_vOrigin);
        if (!InFixedLists(inventory, item))
            DropItemEntity(item, stack, v.m_vOrigin);
        else
            SpawnOrbs(RandomInt(1, 4, true), v.m_vOrigin);
    }
}

void CGame::DropPartyBonus(uint32_t victim)
{
    ILootHost& host = GetLootHost();
    CInventorySystem& inventory = GetInventorySystem();
    SLootVictim v;
    if (!host.GetVictim(victim, v)) return;
    int32_t near = GetInventoryLimit(v.m_vOrigin);
    float fItem = 1.0f, fMoney = 1.0f;
    SLootHero heroes[kPlayers];
    const int32_t count = host.GetHeroes(heroes, kPlayers);
    for (int32_t h = 0; h < count && h < kPlayers; ++h)
    {
        // The heroes' factors multiply: 1.5 and 1.2 make 1.8. The floor of 1 below means that low
        // factors cannot take drops away.
        fItem *= heroes[h].m_fItemDropFactor;
        fMoney *= heroes[h].m_fMoneyDropFactor;
    }
    if (fItem < 1.0f) fItem = 1.0f;
    if (fMoney < 1.0f) fMoney = 1.0f;
    // Whole extra drops, and one more by the chance of the remaining fraction.
    auto extra = [](float factor)
    {
        // A factor of 2.5 gives one sure extra drop and a 0.5 chance of a second. The roll is
        // drawn even when no fraction is left, so each call uses exactly one number.
        int32_t n = int32_t(factor - 1.0f);
        if (n < 0) n = 0;
        const float r = RandomFloat(true);
        const float fraction = factor - 1.0f - float(n);
        if (fraction > 0.001f && r < fraction) ++n;
        return n;
    };
    const int32_t nItem = extra(fItem);
    const int32_t nMoney = extra(fMoney);

    for (int32_t i = 0; i < nItem; ++i)
    {
        if (near + 1 + i >= kLooseDropLimit) break;
        const SItemHandle potion = inventory.PickPotionTemplate();
        if (!potion.IsValid()) continue;
        PlayDropSound(inventory, potion, v.m_vOrigin);
        if (!InFixedLists(inventory, potion))
            DropItemEntity(potion, 1, v.m_vOrigin);
        else
            SpawnOrbs(1, v.m_vOrigin);
        ++near;
    }
    // Money falls once, however large nMoney is; the number is just added to the sum.
    if (nMoney > 0)
    {
        const int32_t level = inventory.GetDropLevel(victim);
        int32_t money = level + int32_t(RandomFloatRange(0.5f, 1.0f, true) * float(level) * 15.0f);
        if (host.IsCourseActive()) money /= 2;
        DropMoney(money + nMoney, victim);
    }
}

void CGame::DropMoney(int32_t total, uint32_t victim)
{
    ILootHost& host = GetLootHost();
    CInventorySystem& inventory = GetInventorySystem();
    // Leaves before the random draws below.
    if (IsThundrelCourse(host)) return;
    SItemHandle item;
    inventory.PickMoneyDrop(item, true);
    SLootVictim v;
    if (!host.GetVictim(victim, v) || !item.IsValid()) return;
    const int32_t near = GetInventoryLimit(v.m_vOrigin);
    int32_t piles = RandomInt(1, 2, true);
    // Keeps piles between 1 and the total, and each pile at 1 or more: 7 in two piles gives 3
    // each, and a total of 0 still drops a single pile of 1.
    if (piles > total) piles = total;
    if (piles < 1) piles = 1;
    int32_t each = total / piles;
    if (each < 1) each = 1;
    PlayDropSound(inventory, item, v.m_vOrigin);
    for (int32_t i = 0; i < piles; ++i)
    {
        if (near + 1 + i >= kLooseDropLimit) break;
        // The piles share one item handle, each pickup being bound with its own count.
        DropItemEntity(item, each, v.m_vOrigin);
    }
}

void CGame::SpawnOrbs(int32_t count, const SVec3& point)
{
    ILootHost& host = GetLootHost();
    const int32_t near = GetInventoryLimit(point);
    // Start at full, so without a living hero the share stays 0.5.
    float hMin = 1.0f, eMin = 1.0f;
    SLootHero heroes[kPlayers];
    const int32_t heroCount = host.GetHeroes(heroes, kPlayers);
    for (int32_t h = 0; h < heroCount && h < kPlayers; ++h)
    {
        const SLootHero& hero = heroes[h];
        // Dead heroes are left out, as their zero health would pull the minimum down; undying
        // heroes count at any health.
        if (!hero.m_bUndying && !(hero.m_fHealth > 0.0f)) continue;
        if (hero.m_fMaxHealth > 0.0f) hMin = std::fmin(hMin, hero.m_fHealth / hero.m_fMaxHealth);
        if (hero.m_fMaxEnergy > 0.0f) eMin = std::fmin(eMin, hero.m_fEnergy / hero.m_fMaxEnergy);
    }
    float share = 0.5f;
    // The share is the chance of a health orb. Lowest health at 0.5 gives 0.75, and at 0.25 or
    // below every orb is health. Energy matters only when health is at least 0.75: lowest energy
    // at 0.5 gives 0.25. Health therefore wins when both are low.
    if (hMin < 0.75f)
        share = 0.75f - hMin + 0.5f;
    else if (eMin < 0.75f)
        share = 0.5f - (0.75f - eMin);
    // A hero at 15 percent or less gets one orb even from a call with a count of 0.
    if (count < 1 && (hMin <= 0.15f || eMin <= 0.15f)) count = 1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (near + 1 + i >= kLooseDropLimit) break;
        // Each orb is a burst of one, so each has its own yaw.
        SpawnEntityBurst(RandomFloat(true) < share ? "instanthealthorb" : "instantenergyorb", 1, point);
    }
}

bool CGame::SpawnEntityBurst(const char* definition, int32_t count, const SVec3& point)
{
    if (!definition || !definition[0]) return false;
    // A count of 0 is a success and draws nothing from the stream.
    if (count < 1) return true;
    ILootHost& host = GetLootHost();
    const SVec3 origin = Raised(point);
    // Drawn once and shared by the whole burst; the launch velocity differs for each entity.
    const float yaw = RandomFloat(true) * kYawRange;
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t kinds = 0;
        const uint32_t entity = host.SpawnFromDefinition(definition, origin, yaw, kinds);
        // The first failed or non-physical spawn ends the burst, and the entities launched before
        // it stay.
        if (!entity || !(kinds & ILootHost::kPhysical)) return false;
        host.Launch(entity, LaunchVelocity(1.2f, 2.0f, 200.0f, 220.0f), true);
    }
    return true;
}

void CGame::OnInventoryPickup(int32_t player, const SItemHandle& item, bool quiet)
{
    IItemInstance* instance = item.Get();
    IInventoryItem* type = instance ? instance->GetItemType() : nullptr;
    const SCharacterRecord* hero = GetPlayerCharacterRecord(player);
    if (!type || !hero) return;
    // Quiet silences the sound alone; the collected item is still reported to the statistics.
    if (!quiet)
    {
        const char* sound = "inventory_pickup";
        // Tested from the most special case down, so money ignores the other marks and a unique
        // item that also has a rare name plays the unique sound.
        if (type->GetKind() == kItemKindMoney)
            sound = "inventory_money";
        else if (instance->IsUnique())
            sound = "inventory_pickup_unique";
        else if (instance->HasRareName())
            sound = "inventory_pickup_rare";
        const int32_t id = GetSoundSystem()->GetSoundId(sound, 0, 0);
        if (id >= 0) GetSoundSystem()->PlaySfx2D(id);
    }
    GetStatSystem().ReportItemCollected(int32_t(hero->m_uTableIndex), player);
}

bool CGame::DropItemEntity(const SItemHandle& item, int32_t count, const SVec3& point)
{
    CInventorySystem& inventory = GetInventorySystem();
    ILootHost& host = GetLootHost();
    IItemInstance* instance = item.Get();
    if (!instance) return false;
    IInventoryItem* type = instance->GetItemType();
    if (!type)
    {
        // The parameter is const, so the destroying call works on a copy of the handle.
        SItemHandle doomed = item;
        inventory.DestroyInstance(doomed);
        return false;
    }
    const SVec3 origin = Raised(point);
    // Drawn before the spawn is tried, so the stream advances even if no entity results.
    const float yaw = RandomFloat(true) * kYawRange;
    const char* definition = "gen_inventory_touch";
    // Negative means that SetGlow is not called.
    int32_t glow = -1;
    const uint32_t kind = type->GetKind();
    if (kind == kItemKindEquipment)
    {
        const bool rare = instance->HasRareName();
        definition = instance->IsUnique() ? "inventory_pickup_unique" : rare ? "inventory_pickup_rare" : "inventory_pickup";
        // The glow marks magic equipment that has no definition of its own; unique and rare items
        // are told apart by their definitions.
        if (!instance->IsUnique() && !rare && instance->IsMagic()) glow = 8;
    }
    else if (kind == kItemKindPotion)
    {
        if (inventory.IsEnergyTemplate(item))
            glow = 2;
        else if (inventory.IsHealthTemplate(item))
            glow = 1;
    }
    else if (kind == kItemKindMoney)
        definition = "inventory_money";

    uint32_t kinds = 0;
    const uint32_t pickup = host.SpawnFromDefinition(definition, origin, yaw, kinds);
    if (pickup && (kinds & ILootHost::kInventoryPickup))
    {
        // Binding comes before the launch, so a refused item leaves no empty pickup flying about.
        if (!host.BindItem(pickup, item, count))
        {
            host.ActivateEmpty(pickup);
            return false;
        }
        // The mark is set on the item type, not on this one instance.
        type->SetDropped(true);
        if (glow >= 0) host.SetGlow(pickup, glow);
        host.Launch(pickup, LaunchVelocity(0.8f, 1.2f, 130.0f, 150.0f), false);
        return true;
    }
    // No pickup: an item the inventory still holds stays; any other is let go.
    if (kind != kItemKindItem && kind != kItemKindEquipment) return false;
    if (kind == kItemKindItem && inventory.IsInInventory(item)) return false;
    SItemHandle doomed = item;
    inventory.DestroyInstance(doomed);
    return false;
}

bool CGame::CombatReward(int32_t kind, const SVec3& point)
{
    CInventorySystem& inventory = GetInventorySystem();
    SItemHandle item;
    if (kind == 1)
        item = inventory.PickPotionTemplate();
    else if (kind == 4)
        item = inventory.GetVorkanPipTemplate();
    // Kinds other than 1 and 4 leave the handle empty and end here.
    if (!item.IsValid()) return false;
    PlayDropSound(inventory, item, point);
    if (!InFixedLists(inventory, item)) return DropItemEntity(item, 1, point);
    SpawnOrbs(1, point);
    // False although orbs may have appeared: the result tells whether an item pickup was placed.
    return false;
}

void CGame::SpawnInventoryItem(int32_t typeIndex, uint32_t entity)
{
    CInventorySystem& inventory = GetInventorySystem();
    // Must precede the narrowing cast below, which would turn -1 into 255.
    if (typeIndex < 0 || typeIndex >= CInventorySystem::kNoType) return;
    SItemHandle item;
    inventory.CreateItemOfType(item, uint8_t(typeIndex));
    if (!item.IsValid()) return;
    SVec3 origin;
    if (!GetLootHost().GetEntityOrigin(entity, origin))
    {
        // Not dropped anywhere: the new item is not kept.
        ReleaseLoose(inventory, item);
        return;
    }
    PlayDropSound(inventory, item, origin);
    DropItemEntity(item, 1, origin);
}

bool CGame::DropTreasure(uint32_t entity)
{
    if (GetBuildKind() == 4) return false;
    CInventorySystem& inventory = GetInventorySystem();
    SVec3 origin;
    // Resolved before the item is generated, so a missing entity leaves no item to let go.
    if (!GetLootHost().GetEntityOrigin(entity, origin)) return false;
    SItemHandle item;
    inventory.GenerateTreasureDrop(item, inventory.GetDropLevel(entity), nullptr);
    if (!item.IsValid()) return false;
    PlayDropSound(inventory, item, origin);
    return DropItemEntity(item, 1, origin);
}

bool CGame::DropLoot(const char* itemName, uint32_t entity)
{
    CInventorySystem& inventory = GetInventorySystem();
    SItemHandle item;
    inventory.CreateItemOfType(item, inventory.FindItemTypeIndex(itemName));
    if (!item.IsValid())
    {
        // An unknown name falls back to a class 5 death drop with fewPiles set. The result is
        // false even if that drops something.
        OnActorDeath(5, entity, true);
        return false;
    }
    SVec3 origin;
    if (!GetLootHost().GetEntityOrigin(entity, origin))
    {
        // The item was created before the entity was looked up, so it has to be let go here.
        ReleaseLoose(inventory, item);
        return false;
    }
    PlayDropSound(inventory, item, origin);
    return DropItemEntity(item, 1, origin);
}

// ---------------------------------------------------------------------------------------
// Script functions

uint32_t ParseEntityArgument(const char* text)
{
    if (!text || !text[0]) return 0;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x and leading-zero octal forms: "0x10" is 16 and "010" is 8.
    const unsigned long value = std::strtoul(text, &end, 0);
    // The number counts only if it uses up the whole text, so "12door" is looked up as a name. A
    // name made of digits alone is taken as a handle, and that handle is not checked here.
    if (end && end != text && *end == 0) return uint32_t(value);
    IWorld* world = GetWorld();
    CEntity* entity = world ? world->FindEntityByName(text) : nullptr;
    return entity ? entity->GetHandle() : 0;
}

