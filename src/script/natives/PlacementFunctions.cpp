// Script functions that place and spawn entities and play effects: one entity's placement
// copied onto another, the heroes gathered at a marker or sent to marker entities, motion
// paths started, entities spawned from the zone's definitions, effects at entities or at
// an actor's bone.
#include <cstring>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/EntityDefinitions.h"
#include "entities/GameEntity.h"
#include "fx/FxManager.h"
#include "game/session/GameObject.h"
#include "render/AttachmentBones.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "script/natives/PlacementFunctions.h"

namespace
{
// The zone's memory pool, where script effects are loaded.
constexpr uint32_t kZonePool = 12;

CEntity* ActivatorEntity()
{
    return ScriptActivatorEntity();
}

// An actor about to be put in place lets go of what it carries in its carry nodes and
// goes back to its idle node.
void SettleActor(CActor* actor)
{
    // The node is read before the change to idle below, since its name decides whether the held
    // actor is released.
    const CCombatNode* current = actor->GetCurrentNode();
    // The held handle must still resolve to an entity, and the current node must have a name,
    // before that name is compared.
    if (actor->GetHeldEntity() && GetEntity(actor->GetHeldEntity()) && current && current->GetName())
    {
        const char* node = current->GetName()->c_str();
        if (strcmp(node, "pickupidle") == 0 || strcmp(node, "grabidle") == 0) actor->ReleaseHeldActor();
    }
    // The idle change is skipped for an actor without a combat state or without a node named
    // "idle"; such an actor stays in its present node.
    if (actor->GetCombatState())
        if (CCombatNode* idle = actor->FindNode("idle")) actor->ChangeNode(idle, true, -1);
}

// A play request with the defaults every script effect uses.
SFxPlayParams MakeRequest(uint32_t templateId, const SVec3& position, const SVec3& direction)
{
    // The request starts zeroed and names no entity or bone. A caller that ties the effect to an
    // actor fills in those fields afterwards, as SpawnEffectBoneFn does.
    SFxPlayParams request = {};
    request.m_uTemplateId = templateId;
    request.m_vPosition = position;
    request.m_vDirection = direction;
    request.m_uFirstEntity = 0;
    request.m_uFirstBone = uint32_t(-1);
    request.m_uSecondEntity = 0;
    request.m_iSecondBone = -1;
    request.m_uPlayerNumber = 0;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_fSizeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    request.m_uAttachModes = 0;
    return request;
}

CVariable* CopyOriginAndAnglesFn(SScriptArgs* args)
{
    // The first argument names the entity that moves and the second the one it is placed on. A
    // refused copy is not reported to the script.
    CopyOriginAndAnglesByName(GetScriptArgText(args, 0), GetScriptArgText(args, 1));
    return nullptr;
}

// Sends the living heroes other than the activator to up to three named places, in the order
// GetHeroes lists them. With heroes A, B, C and D, where A is the activator and C is dead, B takes
// the first name and D the second.
CVariable* CopyOAndANonActivatorsFn(SScriptArgs* args)
{
    const char* targets[3] = {GetScriptArgText(args, 0), GetScriptArgText(args, 1),
                              GetScriptArgText(args, 2)};
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    CEntity* activator = ActivatorEntity();
    // Without an actor as activator nobody can be left out, so no hero is moved at all.
    if (!IsScriptKind(activator, EScriptKind::Actor)) return nullptr;
    int32_t k = 0;
    // The bound on k keeps the index inside the three target names, whatever the hero count.
    for (int32_t i = 0; i < count && k < 3; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero || !CountsAsLiving(hero) || hero == activator) continue;
        CopyOriginAndAnglesByName(hero->GetName().c_str(), targets[k]);
        // A target is used up even when its copy fails, for example because its name resolves to
        // nothing; the next hero goes on to the next name.
        ++k;
    }
    return nullptr;
}

// Gathers the living heroes around one marker, each at its own offset so that they do not stand in
// the same spot, and all facing as the marker does.
CVariable* MoveHeroesToEntFn(SScriptArgs* args)
{
    CEntity* marker = ScriptEntityArg(args, 0);
    if (!marker) return nullptr;
    // The offsets lie 40 units out along the world's x and y axes and 10 units up; they are not
    // turned by the marker's angles. For a marker at (100, 200, 0), the hero at index 1 is put at
    // (100, 240, 10).
    static const SVec3 kOffsets[CGame::kPlayers] = {
        {40.0f, 0.0f, 10.0f}, {0.0f, 40.0f, 10.0f}, {-40.0f, 0.0f, 10.0f}, {0.0f, -40.0f, 10.0f}};
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // The offset goes by list index, not by the number of heroes moved: if hero 1 is dead, heroes
    // 0 and 2 keep offsets 0 and 2 and the second place stays empty.
    for (int32_t p = 0; p < count && p < CGame::kPlayers; ++p)
    {
        CActor* hero = GetActor(heroes[p]);
        if (!hero || !CountsAsLiving(hero)) continue;
        hero->ApplyLeaperPowerups();
        // Carrying and motion are ended before the move, so the hero does not arrive still holding
        // an actor or with its old velocity.
        SettleActor(hero);
        hero->SetVelocity(SVec3{0.0f, 0.0f, 0.0f});
        const SVec3& at = marker->GetOrigin();
        hero->SetOriginAndAngles(SVec3{at.x + kOffsets[p].x, at.y + kOffsets[p].y, at.z + kOffsets[p].z},
                                 marker->GetAngles());
        // The snap comes after the placement so that it works from the new position.
        hero->SnapToPathGrid();
    }
    return nullptr;
}

CVariable* StartMotionPathFn(SScriptArgs* args)
{
    const char* path = GetScriptArgText(args, 1);
    const bool relative = ScriptArgSwitch(args, 2);
    const char* animation = GetScriptArgText(args, 3);
    ForEachScriptEntity(args, 0, EScriptKind::GameEnt,
                        [&](CEntity* entity)
                        {
                            // The cast is valid because the walk passes on only entities of the
                            // GameEnt kind.
                            CGameEntity* game = static_cast<CGameEntity*>(entity);
                            // An entity whose path fails to load is left unstarted, and the walk
                            // goes on to the next one.
                            if (game->LoadMotionPath(path, animation)) game->StartMotionPath(relative, false);
                            return true;
                        });
    return nullptr;
}

// Spawns one entity and returns its handle to the script, or 0 when the spawn fails. The first
// argument is optional in effect: when it resolves to no entity, the position and angles are taken
// as absolute.
CVariable* SpawnFn(SScriptArgs* args)
{
    CEntity* relative = ScriptEntityArg(args, 0);
    SVec3 origin = ReadScriptVector(GetScriptArgText(args, 3));
    SVec3 angles = ReadScriptVector(GetScriptArgText(args, 4));
    if (relative)
    {
        const SVec3& o = relative->GetOrigin();
        const SVec3& a = relative->GetAngles();
        // The offset is added along the world axes and is not rotated by the other entity's
        // angles: "10 0 5" beside an entity at (100, 50, 0) gives (110, 50, 5).
        origin = SVec3{origin.x + o.x, origin.y + o.y, origin.z + o.z};
        angles = SVec3{angles.x + a.x, angles.y + a.y, angles.z + a.z};
    }
    CEntity* spawned = SpawnEntity(GetScriptArgText(args, 1), GetScriptArgText(args, 2), origin, angles, 0);
    return GetScriptSystem()->MakeInt(spawned ? int32_t(spawned->GetHandle()) : 0);
}

// Plays the effect once for each entity the first argument names, at its origin plus an offset and
// along its angles plus a turn. The request carries no entity handle, only the position and
// direction worked out here.
CVariable* SpawnEffectFn(SScriptArgs* args)
{
    const char* effect = GetScriptArgText(args, 1);
    const SVec3 offset = ReadScriptVector(GetScriptArgText(args, 2));
    const SVec3 turn = ReadScriptVector(GetScriptArgText(args, 3));
    IFxManager* fx = GetFxManager();
    if (!fx) return nullptr;
    ForEachScriptEntity(args, 0, EScriptKind::Ent,
                        [&](CEntity* entity)
                        {
                            const SVec3& o = entity->GetOrigin();
                            const SVec3& a = entity->GetAngles();
                            const SVec3 position{o.x + offset.x, o.y + offset.y, o.z + offset.z};
                            const SVec3 angles{a.x + turn.x, a.y + turn.y, a.z + turn.z};
                            const uint32_t id = fx->GetEffectId(effect, kZonePool);
                            // An id of 0 means the effect was not found, so nothing is played for
                            // this entity.
                            if (id != 0) fx->PlayEffect(MakeRequest(id, position, AnglesToDirection(angles)));
                            return true;
                        });
    return nullptr;
}

// Plays an effect tied to a bone of one actor and, when arguments 2 and 3 both resolve, to a bone
// of a second actor as well. The owner, its bone and the effect are required; the second end may
// be absent.
CVariable* SpawnEffectBoneFn(SScriptArgs* args)
{
    CEntity* ownerEntity = ScriptEntityArg(args, 0, EScriptKind::Actor);
    if (!ownerEntity) return nullptr;
    CActor* owner = AsActor(ownerEntity);
    CEntity* target = ScriptEntityArg(args, 2, EScriptKind::Actor);
    IFxManager* fx = GetFxManager();
    if (!fx || !owner) return nullptr;
    const uint32_t id = fx->GetEffectId(GetScriptArgText(args, 4), kZonePool);
    bool found = false;
    const uint32_t bone = GetBoneIndex(GetScriptArgText(args, 1), &found);
    // Bone validity is judged by the found flag and not by the index.
    if (id == 0 || !found) return nullptr;
    SVec3 position, direction;
    // When the bone's placement cannot be had, the actor's origin and facing stand in, while the
    // request still names the bone.
    if (!owner->GetBonePositionAndDirection(int32_t(bone), position, direction, false, true))
    {
        position = owner->GetOrigin();
        direction = AnglesToDirection(owner->GetAngles());
    }
    SFxPlayParams request = MakeRequest(id, position, direction);
    request.m_uFirstEntity = owner->GetHandle();
    request.m_uFirstBone = bone;
    if (target)
    {
        bool targetFound = false;
        const uint32_t targetBone = GetBoneIndex(GetScriptArgText(args, 3), &targetFound);
        // The second entity and bone are set together or not at all; an unknown bone name leaves
        // the defaults of 0 and -1, and the effect still plays from the first bone.
        if (targetFound)
        {
            request.m_uSecondEntity = target->GetHandle();
            request.m_iSecondBone = int32_t(targetBone);
        }
    }
    const int32_t count = GetScriptArgInt(args, 5);
    // Zero and negative values become 0, because a plain cast would turn -1 into 4294967295.
    request.m_uPlayerNumber = count > 0 ? uint32_t(count) : 0u;
    fx->PlayEffect(request);
    return nullptr;
}

// Each row ties a function to its script name, result code and argument codes. The argument string
// has one letter for each index the function reads, so "assss" for spawn covers arguments 0 to 4;
// a function that reads another argument needs its string extended too. The "n" rows return null,
// while spawn, marked "i", returns an integer.
const TFunctionLookup kRows[] = {
    {CopyOriginAndAnglesFn, "copyOriginAndAngles", "n", "aa"},
    {CopyOAndANonActivatorsFn, "copyOAndANonActivators", "n", "aaa"},
    {MoveHeroesToEntFn, "moveHeroesToEnt", "n", "a"},
    {StartMotionPathFn, "startMotionPath", "n", "asss"},
    {SpawnFn, "spawn", "i", "assss"},
    {SpawnEffectFn, "spawnEffect", "n", "asss"},
    {SpawnEffectBoneFn, "spawnEffectBone", "n", "assssi"},
};
} // namespace

bool CopyOriginAndAnglesByName(const char* destination, const char* source)
{
    CEntity* to = GetEntity(FindScriptEntity(destination));
    CEntity* from = GetEntity(FindScriptEntity(source));
    if (!to || !from) return false;
    // The kind is tested first because CountsAsLiving is false for anything not physical; without
    // that test plain entities such as markers would be refused as well.
    if (IsScriptKind(to, EScriptKind::PhysEnt) && !CountsAsLiving(to)) return false;
    // An entity below the GameEnt kind has its origin and angles set separately; the cast further
    // down would not be valid for it.
    if (!IsScriptKind(to, EScriptKind::GameEnt))
    {
        to->SetOrigin(from->GetOrigin());
        to->SetAngles(from->GetAngles());
        return true;
    }
    // The position is a copy, so raising it for an actor does not shift the source entity.
    SVec3 position = from->GetOrigin();
    CGameEntity* game = static_cast<CGameEntity*>(to);
    if (IsScriptKind(to, EScriptKind::Actor))
    {
        CActor* actor = AsActor(to);
        SettleActor(actor);
        game->SetVelocity(SVec3{0.0f, 0.0f, 0.0f});
        // An actor is placed slightly above the source: a source at height 20 puts it at 20.1.
        // Other game entities take the exact height.
        position.z += 0.1f;
    }
    game->SetOriginAndAngles(position, from->GetAngles());
    return true;
}

SNativeTable GetPlacementNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
