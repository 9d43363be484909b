// The events that bring up actors and items without attacking: a character beside the
// acting actor (up to a limit of live ones), the acting actor's one minion, and a potion
// or a team special-attack pip dropped by the actor.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "combat/Surfaces.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

using combat::LengthSquared;

namespace
{
// "CCESpawnActor_" (14 characters), a character name of up to 63 and the terminator.
char g_spawnDefName[14 + CCESpawnActor::kMaxCharacterName + 1];

// The caller checks for null first. An undying actor counts as live even at zero health, so it
// still takes up a place under a spawn limit.
bool IsLive(const CActor* actor)
{
    return actor->IsUndying() || actor->GetHealth() > 0.0f;
}

// The live actors whose character (or, with byEntityName, whose entity name) is the name,
// ignoring case, into out (at most capacity); their count.
int32_t FindLiveActors(const char* name, bool byEntityName, CActor** out, int32_t capacity)
{
    // The query is by type only and its set holds one bit per world slot, so the loop tests the
    // bit before fetching the entity and then filters by life and name.
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    if (!query || !GetWorld()) return 0;
    int32_t count = 0;
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
    {
        if (!query->GetSet().Test(slot)) continue;
        CActor* actor = AsActor(GetWorld()->GetEntityByIndex(slot));
        if (!actor || !IsLive(actor)) continue;
        const SCharacterRecord* record = actor->GetStatRecord();
        // By character, an actor without a stat record compares as the empty name, so it can match
        // only an empty search name.
        const char* own = byEntityName ? actor->GetName().c_str() : record ? record->m_name.c_str() : "";
        if (!EqualsNoCase(own, name)) continue;
        // Counting goes on after the array is full, so the result may exceed the number of
        // pointers written and a caller has to bound its loop by the capacity too. With a null
        // array the function only counts.
        if (out && count < capacity) out[count] = actor;
        ++count;
    }
    ReleaseQuery(query);
    return count;
}

// The owner link of a spawned actor lasts 2 seconds.
void OwnFor2Seconds(CActor* spawned, CActor* owner)
{
    spawned->SetOwner(owner->GetHandle());
    spawned->CancelClearOwner();
    spawned->ClearOwnerAfter(2.0f);
}

// An empty skin name or an actor without an animated model leaves the look as spawned. Pool 12
// stands in when the event has no node or its node has no style, the same fallback as PoolIdOf.
void ApplyEventSkin(CActor* actor, handle_str<3> skin, const CCombatNodeEvent* event)
{
    if (skin.empty() || !actor->HasAnimatedModel()) return;
    const CCombatNode* node = event->GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    actor->ApplySkin(skin.c_str(), style ? style->GetPoolId() : 12u);
}

uint32_t PoolIdOf(const CCombatNodeEvent* event)
{
    const CCombatNode* node = event->GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    return style ? style->GetPoolId() : 12u;
}

// The spawner's side as hostility sees it: a switched hero fights for the alternative
// enemies, a switched enemy for the heroes.
int32_t SideOf(const CEntity* spawner)
{
    const int32_t team = spawner->GetTeam();
    if (!spawner->TestFlag(kFlagTeamSwitched)) return team;
    if (team == kFlagTeamHero) return kFlagTeamAltEnemy;
    if (team == kFlagTeamEnemy || team == kFlagTeamAltEnemy) return kFlagTeamHero;
    // Teams other than the three above stay as they are even when the switch flag is set.
    return team;
}
} // namespace

// Returns one shared buffer that the next call overwrites, so use or copy the name before asking
// for another. The name depends on the character alone: "firedemon" gives
// "CCESpawnActor_firedemon" for each event that names it, whatever its team or style.
const char* GetSpawnActorDefName(const CCESpawnActor* event)
{
    std::snprintf(g_spawnDefName, sizeof(g_spawnDefName), "CCESpawnActor_%s",
                  event ? event->GetCharacterName().c_str() : "");
    return g_spawnDefName;
}

// Data without a "startnode" key therefore starts the actor in "idle"; an empty value in the data
// is what makes Execute skip the node change.
CCESpawnActor::CCESpawnActor() : CCombatNodeEvent(kKind), m_startNode("idle") {}

bool CCESpawnActor::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    // The flag keys work both ways: a true text sets the bit, other text clears it, and the
    // remaining bits are kept.
    const auto flag = [&](uint8_t bit) { m_uFlags = IsTrueText(value) ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit); };
    if (is("character"))
    {
        // The name is cut to kMaxCharacterName so that it fits the definition name buffer, and
        // lowered because Execute looks for lower-case fragments in it with the case-sensitive
        // strstr.
        char name[kMaxCharacterName + 1] = {};
        std::snprintf(name, sizeof(name), "%s", value);
        for (char* c = name; *c; ++c)
            *c = char(std::tolower(static_cast<unsigned char>(*c)));
        m_character.Assign(name);
    }
    else if (is("skin"))
        m_skin.Assign(value);
    else if (is("startnode"))
        m_startNode.Assign(value);
    else if (is("team"))
        m_team.Assign(value);
    else if (is("limit"))
    {
        // The limit is cut to a whole number and held within a byte: 3.7 becomes 3, 300 becomes
        // 255, and a negative value or 0.5 becomes 0, which Execute reads as no limit.
        const float limit = GetValues().GetByName(value, nullptr);
        m_uLimit = uint8_t(limit > 0.0f ? (limit < 255.0f ? int32_t(limit) : 255) : 0);
    }
    else if (is("copy_counter"))
        flag(kCopyCounter);
    else if (is("matchorigin"))
        flag(kMatchOrigin);
    else if (is("facespawner"))
        flag(kFaceSpawner);
    else
        return ParseCommonKey(key, value);
    return true;
}

// Registers the character definition that Execute later spawns by name.
bool CCESpawnActor::Precache(bool skip)
{
    if (skip) return true;
    IEntityDefinitions* defs = GetEntityDefinitions();
    const char* name = GetSpawnActorDefName(this);
    // A definition already present is left alone, so among events with the same character the
    // first one precached decides its pool and team. Execute sets the team again on the spawned
    // actor.
    if (!defs || defs->FindDef(name)) return true;
    defs->AddCharacterDef(name, "actor", m_character.c_str(), PoolIdOf(this), m_team.c_str(), true, nullptr);
    return true;
}

void CCESpawnActor::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    // The base part is copied from a source of another kind as well; the event's own fields need
    // this check before the cast.
    if (!source || !source->IsA(kKind)) return;
    const CCESpawnActor* o = static_cast<const CCESpawnActor*>(source);
    m_character = o->m_character;
    m_skin = o->m_skin;
    m_startNode = o->m_startNode;
    m_team = o->m_team;
    m_uLimit = o->m_uLimit;
    m_uFlags = o->m_uFlags;
}

// Spawns first, then settles position, facing, owner, skin, team and start node in that order, and
// finally schedules the actor's act. The facing is only collected on the way and applied by one
// late teleport, because the placement branches may still replace it.
void CCESpawnActor::Execute(CActor* spawner, CActor*)
{
    if (!spawner || m_character.empty()) return;
    const SVec3 origin = spawner->GetOrigin();
    const SVec3 spawnerAngles = spawner->GetAngles();
    // Counted before spawning, so the new actor is not included: with a limit of 2, two live ones
    // refuse a third. The count covers the whole world, not just this spawner's actors.
    if (m_uLimit != 0 && FindLiveActors(m_character.c_str(), false, nullptr, 0) >= m_uLimit) return;
    // Characters with this fragment in their name use a fixed definition, but the entity still
    // gets the character's own name.
    const char* definition =
        std::strstr(m_character.c_str(), "murkhallow") ? "shadehack" : GetSpawnActorDefName(this);
    CActor* actor = AsActor(SpawnEntity(definition, m_character.c_str(), origin, spawnerAngles, 0));
    if (!actor) return;
    if (spawner->TestFlag(kFlagInView)) actor->SetVisibleFlag(true, true);
    if (m_uFlags & kMatchOrigin) actor->TeleportTo(origin, actor->GetAngles());

    SVec3 facing = spawnerAngles;
    // Angles are in radians, so adding 3 to the yaw turns the actor about 172 degrees from the
    // spawner's heading, just short of a half turn.
    if (m_uFlags & kFaceSpawner)
        facing = {spawnerAngles.x, spawnerAngles.y, spawnerAngles.z + 3.0f};
    else
    {
        // Without the flag the actor looks away from the spawner, along the flat offset between
        // them. Within 0.1 units (0.01 squared), as after matching the origin, there is no usable
        // direction and the spawner's angles stay.
        const SVec3 d = {actor->GetOrigin().x - origin.x, actor->GetOrigin().y - origin.y, 0.0f};
        if (LengthSquared(d) > 0.01f) facing = DirectionToAngles(d);
    }
    // Placements of their own for a few characters.
    const char* name = m_character.c_str();
    const SCharacterRecord* own = spawner->GetStatRecord();
    const char* spawnerName = own ? own->m_name.c_str() : "";
    const SVec3 dir = AnglesToDirection(spawnerAngles);
    const auto along = [&](float distance)
    { return SVec3{origin.x + dir.x * distance, origin.y + dir.y * distance, origin.z + dir.z * distance}; };
    // When the actor is to face the spawner, the signed distances point backwards: 48 becomes 48
    // units behind the spawner instead of in front.
    const float sign = (m_uFlags & kFaceSpawner) ? -1.0f : 1.0f;
    // The first matching branch wins, so the order of these tests matters. The teleports here pass
    // the actor's present angles, since the facing is applied further down.
    if (std::strstr(name, "shadeswingless"))
        actor->TeleportTo(along(84.0f), actor->GetAngles());
    else if (std::strstr(spawnerName, "gloamlord") && !std::strstr(name, "gloamlord"))
    {
        // The condition leaves out new actors that are themselves "gloamlord" characters, so that
        // "gloamlordtwo" reaches its own branch below.
        SVec3 side, up;
        BuildBasisFromForward(dir, side, up);
        // Two independent rolls pick a point in a square of 120 units a side, centred on the
        // spawner and aligned with its heading. Rolls of 30 and -40 put the actor 50 units away.
        const float r1 = RandomFloatRange(-60.0f, 60.0f, true);
        const float r2 = RandomFloatRange(-60.0f, 60.0f, true);
        const SVec3 at = {origin.x + dir.x * r1 + side.x * r2, origin.y + dir.y * r1 + side.y * r2,
                          origin.z + dir.z * r1 + side.z * r2};
        actor->TeleportTo(at, actor->GetAngles());
        // Looks outward from the spawner and replaces the facing chosen above, even with the
        // face-spawner flag.
        facing = DirectionToAngles({at.x - origin.x, at.y - origin.y, at.z - origin.z});
    }
    else if (std::strstr(name, "firedemon"))
        actor->TeleportTo(along(48.0f * sign), actor->GetAngles());
    else if (std::strstr(name, "gloamlordtwo"))
    {
        actor->TeleportTo(along(60.0f * sign), actor->GetAngles());
        // Drops the turn toward the spawner, so both look the same way; the health copied next is
        // the spawner's current value, not its maximum.
        facing = spawnerAngles;
        actor->SetHealth(spawner->GetHealth());
        actor->TakeFxNamesFrom(*spawner);
    }
    OwnFor2Seconds(actor, spawner);
    // Keeps the position reached so far and applies the facing.
    actor->TeleportTo(actor->GetOrigin(), facing);
    ApplyEventSkin(actor, m_skin, this);
    // Without a team in the data, a switched hero's actor joins the alternative enemies and a
    // switched enemy's joins the heroes.
    const int32_t team = m_team.empty() ? SideOf(spawner) : TeamFromName(m_team.c_str());
    actor->SetTeam(team);
    if (!m_startNode.empty())
        if (CCombatNode* node = actor->FindNode(m_startNode)) actor->ChangeNode(node, true, -1);
    actor->SetInvisible(true);
    if (m_uFlags & kCopyCounter)
    {
        actor->SetCounterHandle(spawner->GetCounterHandle());
        actor->SetEntityFlag(kFlagSmartEnt, spawner->TestFlag(kFlagSmartEnt));
        actor->TakeDeathFxNameFrom(*spawner);
    }
    actor->ScheduleAct(0.0f);
}

CCESpawnMinion::CCESpawnMinion() : CCombatNodeEvent(kKind), m_startNode("idle") {}

bool CCESpawnMinion::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    // The event tag is kept in a byte, where 0 means that no tagged event is fired.
    if (is("skin"))
        m_skin.Assign(value);
    else if (is("startnode"))
        m_startNode.Assign(value);
    else if (is("minioneventtag"))
        m_uMinionEventTag = uint8_t(ParseLeadingInteger(value));
    else if (is("healthpct"))
        ParseTalentValueParam(m_healthPct, value);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCESpawnMinion::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCESpawnMinion* o = static_cast<const CCESpawnMinion*>(source);
    m_skin = o->m_skin;
    m_startNode = o->m_startNode;
    m_uMinionEventTag = o->m_uMinionEventTag;
    m_healthPct = o->m_healthPct;
}

// Replaces the actor's earlier minions with a new one built from its hero definition. Health comes
// from the actor, while the talent value that scales it is resolved for the sponsor.
void CCESpawnMinion::Execute(CActor* actor, CActor* sponsor)
{
    if (!actor) return;
    const char* own = actor->GetName().c_str();
    // The minion copies the actor's hero definition, "Hero_" and the hero's name. The game
    // names a hero's entity after that definition already ("Hero_tavi"): such a name is the
    // definition itself, never "Hero_Hero_tavi", which no data defines.
    char definition[64] = "Hero_";
    // The comparison covers the five characters of the prefix and is case-sensitive.
    if (std::strncmp(own, definition, 5) == 0)
        std::snprintf(definition, sizeof(definition), "%s", own);
    else if (std::strlen(definition) + std::strlen(own) < sizeof(definition))
        std::strcat(definition, own);
    char instance[64] = "";
    std::snprintf(instance, sizeof(instance), "%s", own);
    // The suffix marks the minion's entity name, by which the next call finds it: "Hero_tavi"
    // gives "Hero_tavi_minion". Its seven characters are added only if the terminator still fits,
    // so for names of up to 56 characters.
    if (std::strlen(instance) + 7 < sizeof(instance)) std::strcat(instance, "_minion");
    // An actor keeps one minion: the earlier ones are dismissed.
    constexpr int32_t kMax = 8;
    CActor* earlier[kMax];
    // Searched before the spawn, so the new minion is not among those dismissed.
    const int32_t n = FindLiveActors(instance, true, earlier, kMax);
    // Both bounds are needed, since the count may be larger than the eight pointers stored.
    for (int32_t i = 0; i < n && i < kMax; ++i)
        earlier[i]->TryAct(nullptr, 0.0f, false, nullptr);
    SetForceActorSpawn(true);
    CActor* minion = AsActor(SpawnEntity(definition, instance, actor->GetOrigin(), actor->GetAngles(), 0));
    // Cleared before the null check, so a failed spawn does not leave forcing on for later spawns.
    SetForceActorSpawn(false);
    if (!minion) return;
    minion->SetPersistent(false);
    if (actor->TestFlag(kFlagInView)) minion->SetVisibleFlag(true, true);
    minion->MoveClearOf(actor);
    OwnFor2Seconds(minion, actor);
    ApplyEventSkin(minion, m_skin, this);
    if (SStyleSet* set = minion->GetStyleSet()) SetStyleLayerByName(*set, 4, nullptr, 0);
    if (const uint32_t brain = minion->GetBrain())
    {
        GetAi().SetBrainTeamPlayer(brain, true);
        GetAi().SetBrainLongRange(brain, true);
        // Comes after both settings, so the handlers are refreshed with the new values in place.
        GetAi().RefreshBrainHandlers(brain);
    }
    // Without a sponsor the value is resolved with no record and a charge level of 0.
    const SCharacterRecord* record = sponsor ? sponsor->GetStatRecord() : nullptr;
    const float fraction = ResolveTalentValueFloat(m_healthPct, record, sponsor ? GetChargeLevel(sponsor) : 0.0f, nullptr);
    // The value is a fraction of the actor's maximum, not of its current health. For a maximum of
    // 400, 0.5 gives the minion 200 and leaves its own maximum alone; 1.5 gives 600 and raises the
    // maximum first.
    const float health = fraction * actor->GetMaxHealth();
    if (fraction > 1.0f) minion->SetMaxHealth(health);
    minion->SetHealth(health);
    if (!m_startNode.empty())
        if (CCombatNode* node = minion->FindNode(m_startNode)) minion->ChangeNode(node, true, -1);
    // Runs the events with this tag on the node that holds this event, with the minion as the
    // acting actor. It follows the start node change, so they act on a minion already in that
    // node.
    if (m_uMinionEventTag)
        if (CCombatNode* node = GetOwner()) node->FireTaggedEvent(m_uMinionEventTag, minion, sponsor);
    minion->SetInvisible(true);
    minion->ScheduleAct(0.0f);
}

bool CCESpawnInventoryItem::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (EqualsNoCase(key, "item"))
    {
        // An unknown item name still counts as handled and leaves the item as it was.
        if (EqualsNoCase(value, "potion"))
            m_uItem = kItemPotion;
        else if (EqualsNoCase(value, "vorkan_pip"))
            m_uItem = kItemPip;
        return true;
    }
    if (EqualsNoCase(key, "offset"))
    {
        // Parsing starts from zeros, not from an offset set earlier.
        SVec3 offset = {0.0f, 0.0f, 0.0f};
        ScanThreeFloats(value, offset.x, offset.y, offset.z);
        m_vOffset = offset;
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCESpawnInventoryItem::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCESpawnInventoryItem* o = static_cast<const CCESpawnInventoryItem*>(source);
    m_uItem = o->m_uItem;
    m_vOffset = o->m_vOffset;
}

void CCESpawnInventoryItem::Execute(CActor* actor, CActor*)
{
    if (!actor) return;
    SVec3 centre;
    actor->GetCenter(centre);
    // The offset is added without turning it by the actor's angles, so it follows the world axes
    // whichever way the actor faces.
    GetGameObject().CombatReward(int32_t(m_uItem), Add3(centre, m_vOffset));
}
