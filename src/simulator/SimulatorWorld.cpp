// The simulator's entity queries over the world: heroes, enemies, markers, objective
// entities, weapon pick-ups and the hero-choice popup.
#include "simulator/SimulatorWorld.h"

#include <cstdio>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/PlayerStart.h"
#include "game/camera/Camera.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Bit 2 of the second flag word: the protected flag of protect entities.
constexpr int kProtectedFlag = 32 + 2;

// Walks the world's used slots in ascending index order, which is the order the gather functions
// below return. There is no way to stop early, so a visitor that has what it needs must ignore the
// remaining calls itself. Without a world nothing is visited.
template <class F> void ForEachEntity(F&& visit)
{
    IWorld* world = GetWorld();
    if (!world) return;
    for (int32_t i = world->NextInUse(0); i < CWorld::kSlots; i = world->NextInUse(i + 1))
        if (CEntity* e = world->GetEntityByIndex(i)) visit(e);
}

// Left squared because callers only compare distances with each other, and the order is the same
// without the root.
float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
} // namespace

// Refills the list that HeroCount and Hero read. It holds plain pointers, so it must be gathered
// again once the heroes may have changed. Slots at or past the count keep old pointers, and heroes
// beyond kMaxActors are dropped.
void CSimulatorWorld::GatherHeroes()
{
    m_iHeroes = 0;
    ForEachEntity(
        [&](CEntity* e)
        {
            CActor* a = AsActor(e);
            if (a && a->GetTeam() == kFlagTeamHero && m_iHeroes < kMaxActors) m_apHeroes[m_iHeroes++] = a;
        });
}

// Team is the only test here. The caller's array is filled from the front, and entries past the
// returned count are not written.
int32_t CSimulatorWorld::GatherEnemies(CActor* (&out)[kMaxActors]) const
{
    int32_t n = 0;
    ForEachEntity(
        [&](CEntity* e)
        {
            CActor* a = AsActor(e);
            if (a && a->GetTeam() == kFlagTeamEnemy && n < kMaxActors) out[n++] = a;
        });
    return n;
}

// Collects first and sorts afterwards, so when more than kMaxActors actors qualify, the ones kept
// are the first in world order. A zero handle, or one that resolves to no entity, gives 0.
int32_t CSimulatorWorld::GatherAttackersOf(uint32_t handle, CActor* (&out)[kMaxActors])
{
    int32_t n = 0;
    CEntity* target = GetEntity(handle);
    if (!target || !handle) return 0;
    ForEachEntity(
        [&](CEntity* e)
        {
            CActor* a = AsActor(e);
            if (a && a->GetTarget() == handle && n < kMaxActors) out[n++] = a;
        });
    // Insertion sort by neighbour swaps. Squared distances 9, 4, 1 become 4, 9, 1, then 4, 1, 9,
    // then 1, 4, 9. The strict comparison leaves equal distances in world order.
    const SVec3 at = target->GetOrigin();
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i;
             j > 0 && DistanceSquared(out[j]->GetOrigin(), at) < DistanceSquared(out[j - 1]->GetOrigin(), at);
             --j)
        {
            CActor* t = out[j];
            out[j] = out[j - 1];
            out[j - 1] = t;
        }
    return n;
}

int32_t CSimulatorWorld::GatherEnemiesByDistance(const SVec3& from, CActor* (&out)[kMaxActors]) const
{
    const int32_t n = GatherEnemies(out);
    // Insertion sort: nearest first, equal distances in the world's order.
    for (int32_t i = 1; i < n; ++i)
    {
        CActor* a = out[i];
        // Taken once, since the actor being placed stays the same while farther ones shift up.
        // With squared distances 25, 4, 9, the last step holds 9, moves 25 up one place and stops
        // at 4.
        const float d = DistanceSquared(a->GetOrigin(), from);
        int32_t j = i;
        while (j > 0 && DistanceSquared(out[j - 1]->GetOrigin(), from) > d)
        {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = a;
    }
    return n;
}

void CSimulatorWorld::FadeInZoneEntities()
{
    // The zone's entities that wait for the course to fade in: the course's own markers
    // carry none in the demo; the actors placed by the zone fade in with the course.
    ForEachEntity(
        [](CEntity* e)
        {
            CActor* a = AsActor(e);
            if (a && a->GetTeam() == kFlagTeamEnemy) a->FadeIn(1.0f, 0.0f);
        });
}

// Callers tell the two kinds of marker apart by this number: CollectSpawnPoints takes slots above
// 4, FindHeroStart those up to 4.
int32_t CSimulatorWorld::MarkerId(uint32_t handle)
{
    CPlayerStartEntity* start = AsPlayerStart(GetEntity(handle));
    return start ? start->GetSlot() : -1;
}

// Stores handles rather than pointers, so each entry can be resolved again later, as MarkerId
// does.
void CSimulatorWorld::CollectSpawnPoints(SSimulatorCourseState::SHandles& out)
{
    out.m_iCount = 0;
    ForEachEntity(
        [&](CEntity* e)
        {
            CPlayerStartEntity* start = AsPlayerStart(e);
            if (start && start->GetSlot() > 4 && out.m_iCount < SSimulatorCourseState::kMaxHandles)
                out.m_auItems[out.m_iCount++] = start->GetHandle();
        });
}

// Works in two passes: first every matching handle is collected, then each entity is treated,
// because the health share depends on the final count. A null or empty base, or no world, leaves
// the list empty.
void CSimulatorWorld::BuildObjectiveList(const char* base, SSimulatorCourseState::SHandles& out, int32_t team,
                                         bool enabled, bool hint, bool protect, float averageHealth)
{
    out.m_iCount = 0;
    IWorld* world = GetWorld();
    if (!base || !base[0] || !world) return;
    const auto gather = [&](const char* name)
    {
        SEntitySet set;
        set.Reset();
        if (!world->FindAllByName(name, set)) return;
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        {
            if (!set.Test(i)) continue;
            // Stays 0 if the index yields no handle, and such an entry is left out.
            uint32_t handle = 0;
            world->HandleOfIndex(handle, i);
            if (handle && out.m_iCount < SSimulatorCourseState::kMaxHandles)
                out.m_auItems[out.m_iCount++] = handle;
        }
    };
    char name[128];
    // The bare name goes first, then two spellings for each number, 41 different names in all.
    // This order decides which entities get in when the list fills up.
    gather(base);
    for (int32_t i = 0; i < 20; ++i)
    {
        snprintf(name, sizeof(name), "%s%d", base, int(i));
        gather(name);
        snprintf(name, sizeof(name), "%s0%d", base, int(i));
        gather(name);
    }
    for (int32_t i = 0; i < out.m_iCount; ++i)
    {
        CEntity* e = world->GetEntity(out.m_auItems[i]);
        if (!e) continue;
        if (!enabled)
        {
            e->OnActivate(nullptr, false, nullptr);
            continue;
        }
        JoinCourseTeam(e, team, protect);
        if (CGameEntity* g = ToGameEntity(e); g && hint) g->SetHintType(2);
        if (CPhysicalEntity* p = AsPhysicalEntity(e))
        {
            // Protected entities each get three times the average, while the others share that
            // amount. With an average of 100 and four entities, that is 300 each or 75 each. The
            // count cannot be zero inside this loop.
            const float health = protect ? 3.0f * averageHealth : 3.0f * averageHealth / float(out.m_iCount);
            p->SetMaxHealth(health);
            p->SetHealth(health, false);
        }
        if (CActor* a = AsActor(e)) a->SetForm(CActor::kFormCourseActor, true);
    }
    // Cleared only after the loop, which uses the count as its bound. The caller of a disabled
    // list therefore gets no handles back.
    if (!enabled) out.m_iCount = 0;
}

// Acts on the pick-ups present at the time of the call; one that appears later is not affected.
void CSimulatorWorld::DisableWeaponPickups()
{
    ForEachEntity(
        [](CEntity* e)
        {
            if (CPickupWeaponEntity* w = AsPickupWeapon(e)) w->Disable();
        });
}

// The first start in world order with a slot of 4 or less wins. The found flag makes the remaining
// visits do nothing, and out is untouched when the result is false.
bool CSimulatorWorld::FindHeroStart(SVec3& out)
{
    bool found = false;
    ForEachEntity(
        [&](CEntity* e)
        {
            CPlayerStartEntity* start = AsPlayerStart(e);
            if (found || !start || start->GetSlot() > 4) return;
            out = start->GetOrigin();
            found = true;
        });
    return found;
}

// Heroes whose handle gives no actor, or whose actor has no stat record, are passed over. The
// first match in GetHeroes order is returned.
CActor* CSimulatorWorld::FindHeroByCharacter(uint16_t character)
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* a = GetActor(heroes[i]))
            if (const SCharacterRecord* r = a->GetStatRecord(); r && r->m_uTableIndex == character) return a;
    return nullptr;
}

// Builds the popup with one option per active controller, each carrying a script line that names
// its slot. A null hero name is shown as empty text.
void CSimulatorWorld::OfferHeroChoice(const char* heroName)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    char text[512];
    FormatDataText(text, GetStrings().Get(637), "s", heroName ? heroName : "");
    popup.SetText(text);
    CMultiplayer& players = GetMultiplayer();
    for (int32_t p = 0; p < CMultiplayer::kSlots; ++p)
    {
        if (!players.IsControllerActive(p)) continue;
        char label[32], line[64];
        // The label counts from 1 and the script argument from 0. With controllers 0 and 2 active,
        // the options read "1" and "3" and pass 0 and 2.
        snprintf(label, sizeof(label), "%d", int(p + 1));
        snprintf(line, sizeof(line), "setComicMissionHeroPlayer(%d)", int(p));
        popup.AddOption(label, line, "", true, false, false);
    }
    popup.SetCanCancel(false);
    popup.SetDebounce(0.75f);
    popup.Show();
}

// AI-controlled heroes and handles without an actor are skipped.
uint32_t CSimulatorWorld::FirstPlayerHero()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* a = GetActor(heroes[i]); a && !a->IsAiControlled()) return heroes[i];
    return 0;
}

// Uses the same scan as FirstPlayerHero. The fallback is also a possible position, so a caller
// that must know whether a player hero exists should ask FirstPlayerHero.
SVec3 CSimulatorWorld::ReferencePosition()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* a = GetActor(heroes[i]); a && !a->IsAiControlled()) return a->GetOrigin();
    return SVec3{0.0f, 0.0f, 0.0f};
}

bool CSimulatorWorld::InView(const SVec3& at, float margin)
{
    SVec3 screen;
    // The projected point is discarded; only the yes or no is used.
    return GetCamera().ProjectPoint(at, margin, &screen);
}

// The entity must not be null.
void JoinCourseTeam(CEntity* entity, int32_t team, bool protect)
{
    entity->SetTeam(team);
    entity->SetTeamSwitched(false);
    // The whole flag set is read, changed and written back, so the other flags survive. Reading
    // after the two setters keeps any change they make. Without protect, a protected flag that is
    // already set stays set.
    SEntityFlags flags = entity->GetFlags();
    if (protect) flags.Set(kProtectedFlag);
    entity->SetFlagWords(flags);
}

// A null entity or name and an unknown powerup give false before anything is added; otherwise the
// answer is AddPowerup's own.
bool GiveNamedPowerup(CGameEntity* entity, const char* name)
{
    if (!entity || !name) return false;
    const TPowerupRef def = GetPowerupAllocation().FindPowerupDef(name);
    if (!def.IsValid()) return false;
    uint32_t source = 0;
    return AddPowerup(entity, def, nullptr, source, 0, false, false, 0.0f);
}
