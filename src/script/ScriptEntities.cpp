// What native functions share: entity arguments resolved to one entity or a list, named
// constants, and the small text, pointer and waypoint helpers.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "script/ScriptSystem.h"

// Turns the text arguments of native functions into entities. FindScriptEntity gives one handle
// and leaves this list alone, while FindScriptEntities fills the list from the front and returns
// how many entries count. Both try a numeric handle first, then the aliases, then an instance
// name. The list is shared, so the next FindScriptEntities call overwrites it and entries past the
// returned count are left over from earlier calls; FindScriptEntityHandles copies the result out
// for callers that resolve again while walking.
CEntity* ScriptEntityList[kScriptEntityListSize];

const SScriptConstant kBehaviourTeamConstants[4] = {{28, "BEHAVED_TEAM_NONE"},
                                                    {29, "BEHAVED_TEAM_HERO"},
                                                    {30, "BEHAVED_TEAM_ENEMY"},
                                                    {31, "BEHAVED_TEAM_ALT_ENEMY"}};
const SScriptConstant kPlayModeConstants[3] = {{1, "STOP"}, {2, "LOOP"}, {3, "LOOP_WAKE"}};
// Value 0 is a real entry here, so a LookupScriptConstant result of 0 means either "ANY" or a name
// that is not in the table.
const SScriptConstant kAttackKindConstants[7] = {{0, "ANY"},         {1, "ATTACK"},     {2, "SMASH"},
                                                 {3, "POWERATTACK"}, {4, "POWERSMASH"}, {5, "POWERJUMP"},
                                                 {6, "POWERUSE"}};
const SScriptConstant kObjectiveCommandConstants[7] = {
    {0, "EOBJCMD_SHOW"},      {1, "EOBJCMD_HIDE"},      {2, "EOBJCMD_COMPLETE"}, {3, "EOBJCMD_INCOMPLETE"},
    {4, "EOBJCMD_INCREMENT"}, {5, "EOBJCMD_DECREMENT"}, {6, "EOBJCMD_UNKNOWN"}};

int32_t LookupScriptConstant(int32_t count, const SScriptConstant* table, const char* name)
{
    if (count < 1 || !table || !name) return 0;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].m_pName && strcasecmp(table[i].m_pName, name) == 0) return table[i].m_iValue;
    return 0;
}

// The text buffer must hold 512 bytes.
void AppendText512(char* text, const char* addition)
{
    if (!text || !addition) return;
    const size_t length = strlen(text), more = strlen(addition);
    // The terminator takes the last byte: 500 + 11 characters make 511 and fit with it, 500 + 12
    // do not. Copying more + 1 bytes brings the terminator along.
    if (length + more < 512) memcpy(text + length, addition, more + 1);
}

namespace
{
bool IsWaypoint(const CEntity* entity)
{
    static IEntityFactory* s_waypoint = nullptr;
    // A factory that is not registered yet is looked up again on the next call; once found it is
    // kept.
    if (!s_waypoint) s_waypoint = FindRegisteredFactory("waypointent");
    return entity && s_waypoint && IsEntityOfClass(entity, *s_waypoint);
}

// A non-zero decimal number that is a valid entity handle; 0 otherwise.
uint32_t HandleFromText(const char* text)
{
    // The first character must be a digit because strtoull also accepts blanks and a sign, and
    // would wrap "-1" to a huge value.
    if (!text || !(*text >= '0' && *text <= '9')) return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = strtoull(text, &end, 10);
    // The number must fill the whole text, so "12abc" gives 0 and goes on to be tried as an alias
    // or a name.
    if (errno || !end || *end || value == 0 || value > 0xFFFFFFFFull) return 0;
    return IsEntityHandleValid(uint32_t(value)) ? uint32_t(value) : 0u;
}

int32_t Heroes(uint32_t (&heroes)[CGame::kPlayers])
{
    return GetGameObject().GetHeroes(heroes, -1);
}

// The actor the primary controller's player drives (after a hero switch, the hero it
// switched to), else the hero that holds its player slot; 0 for an index outside 0 to 3.
uint32_t ActiveSlotActor()
{
    const int32_t primary = GetInput().GetPrimaryController();
    if (primary < 0 || primary >= 4) return 0u;
    if (const uint32_t driven = GetPlayerActor(primary); driven && GetActor(driven)) return driven;
    return GetActorPlayerSlots()->GetSlotCharacter(primary);
}

// Walks the entities of a query in entity slot order (the base sort order keys every
// entity 0); false when no result order can be had.
template <class F> bool WalkQuery(CStaticQuery* query, F&& visit)
{
    // The walk takes over the query and releases it on both ways out, so a caller must not use it
    // afterwards. A null query is accepted and visits nothing.
    if (!query) return false;
    CSortOrder order;
    CStaticOrder* results = CreateOrder(*query, order);
    if (!results)
    {
        ReleaseQuery(query);
        return false;
    }
    for (int32_t i = 0; i < results->GetCount(); ++i)
        if (CEntity* entity = results->GetEntity(i))
            if (!visit(entity)) break;
    ReleaseOrder(results);
    ReleaseQuery(query);
    return true;
}

CStaticQuery* EnemyQuery()
{
    IEntityFactory* actor = FindRegisteredFactory("actor");
    // Null is a valid result for the callers, since WalkQuery takes it as nothing to visit.
    if (!actor) return nullptr;
    CStaticQuery* query = CreateQueryOfType(actor, 0);
    if (query) query->CombineTypeBits(2, 30);
    return query;
}

// The alias number less one: "_HERO3_" gives 2, and text that is no hero alias gives -1.
int32_t HeroAliasIndex(const char* text)
{
    static const char* const kAliases[] = {"_HERO1_", "_HERO2_", "_HERO3_", "_HERO4_"};
    for (int32_t i = 0; i < 4; ++i)
        if (strcasecmp(text, kAliases[i]) == 0) return i;
    return -1;
}

int32_t Store(int32_t count, CEntity* entity)
{
    // A null entity or a full list leaves the count as it was, so the list has no gaps and callers
    // can assign the result straight back.
    if (entity && count < kScriptEntityListSize) ScriptEntityList[count++] = entity;
    return count;
}
} // namespace

uint32_t FindScriptEntity(const char* text)
{
    if (!text) return 0;
    if (const uint32_t handle = HandleFromText(text)) return handle;
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t heroCount = Heroes(heroes);
    const int32_t heroIndex = HeroAliasIndex(text);
    // With no heroes present, both aliases fall through to the name search at the end.
    if ((strcasecmp(text, "_ALL_HEROES_") == 0 || heroIndex == 0) && heroCount > 0) return heroes[0];
    if (strcasecmp(text, "_ALL_ENEMIES_") == 0)
    {
        uint32_t first = 0;
        WalkQuery(EnemyQuery(),
                  [&](CEntity* entity)
                  {
                      first = entity->GetHandle();
                      // Returning false ends the walk at the first enemy.
                      return false;
                  });
        if (first) return first;
    }
    if (strcasecmp(text, "_ACTIVE_HERO_") == 0)
    {
        if (const uint32_t actor = ActiveSlotActor()) return actor;
    }
    // With two heroes, "_HERO2_" has index 1 and gives heroes[1], while "_HERO3_" has index 2 and
    // is searched for as an entity name.
    if (heroIndex > 0 && heroIndex < heroCount) return heroes[heroIndex];
    IWorld* world = GetWorld();
    CEntity* named = world && text[0] ? world->FindEntityByName(text) : nullptr;
    return named ? named->GetHandle() : 0u;
}

int32_t FindScriptEntities(const char* text)
{
    if (!text) return 0;
    int32_t count = 0;
    if (const uint32_t handle = HandleFromText(text)) return Store(0, GetEntity(handle));
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t heroCount = Heroes(heroes);
    if (strcasecmp(text, "_ACTIVE_HERO_") == 0)
    {
        // Without heroes the actor the player drives stands in. Otherwise each hero not under AI
        // control is listed, so this alias can give several entities here but one in
        // FindScriptEntity.
        if (heroCount == 0) return Store(0, GetEntity(ActiveSlotActor()));
        for (int32_t i = 0; i < heroCount; ++i)
        {
            CActor* actor = GetActor(heroes[i]);
            if (actor && !actor->IsAiControlled()) count = Store(count, GetEntity(heroes[i]));
        }
        return count;
    }
    if (strcasecmp(text, "_ALL_HEROES_") == 0)
    {
        for (int32_t i = 0; i < heroCount; ++i)
            count = Store(count, GetEntity(heroes[i]));
        return count;
    }
    if (strcasecmp(text, "_ALL_ENEMIES_") == 0)
    {
        WalkQuery(EnemyQuery(),
                  [&](CEntity* entity)
                  {
                      count = Store(count, entity);
                      return count < kScriptEntityListSize;
                  });
        return count;
    }
    // A hero alias beyond the hero count gives an empty result here and is not tried as a name.
    if (const int32_t heroIndex = HeroAliasIndex(text); heroIndex >= 0)
        return heroIndex < heroCount ? Store(0, GetEntity(heroes[heroIndex])) : 0;
    // Every entity carrying the name; a name never interned names no entity.
    const handle_str<3> name = handle_str<3>::Find(text);
    if (name.empty()) return 0;
    CStaticQuery* query = CreateQueryAll(0);
    if (query) query->CombineNamed(2, name, 0);
    WalkQuery(query,
              [&](CEntity* entity)
              {
                  count = Store(count, entity);
                  // Ends the walk once the list is full, as Store would drop the rest.
                  return count < kScriptEntityListSize;
              });
    return count;
}

int32_t FindScriptEntityHandles(const char* text, uint32_t (&handles)[kScriptEntityListSize])
{
    const int32_t count = FindScriptEntities(text);
    // Only the first count handles are written; the caller's remaining elements keep their values.
    for (int32_t i = 0; i < count; ++i)
        handles[i] = ScriptEntityList[i] ? ScriptEntityList[i]->GetHandle() : 0u;
    return count;
}

CEntity* EntityFromHandleIfKind(const uint32_t* handle)
{
    return handle ? EntityIfKind(GetEntity(*handle)) : nullptr;
}

CEntity* EntityIfKind(CEntity* entity)
{
    return IsWaypoint(entity) ? entity : nullptr;
}
