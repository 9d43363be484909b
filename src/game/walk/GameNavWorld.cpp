// The game's navigation world: answers the grid, the paths and the mouse cast from the game
// object, the zone map, the world's entities, the camera, the display and the mouse.
#include "game/walk/GameNavWorld.h"

#include "actors/Actor.h"
#include "app/Display.h"
#include "app/engine/Win32Window.h"
#include "collision/MouseCast.h"
#include "entities/ActionEntity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/TileEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"

namespace
{
constexpr float kRestingSpeedSquared = 5e-7f;
constexpr float kDoorReachSquared = 800.0f;

// The factory of a registered type name, or null (FindEntityFactory falls back to the
// root class for an unknown name, which every entity is).
const IEntityFactory* ExactFactory(const char* typeName)
{
    const IEntityFactory* factory = FindEntityFactory(typeName);
    return factory && factory->GetTypeName() == handle_str<0>(typeName) ? factory : nullptr;
}

// The kinds the navigation answers depend on, looked up once: factories live for the run.
struct SNavKinds
{
    const IEntityFactory* m_pGame = ExactFactory("gameent");
    const IEntityFactory* m_pActor = ExactFactory("actor");
    const IEntityFactory* m_pMover = ExactFactory("moverent");
    const IEntityFactory* m_pDoor = ExactFactory("doorent");
    const IEntityFactory* m_pTile = ExactFactory("tileent");
    const IEntityFactory* m_pTrigger = ExactFactory("scripttriggerent");
    const IEntityFactory* m_pWater = ExactFactory("waterent");
};
const SNavKinds& Kinds()
{
    static const SNavKinds s_kinds;
    return s_kinds;
}

// A walking body is stopped by an entity with the walk stop flag and the stop flag of the
// walker's side; without the first, or without any side's, the entity stops no walker.
bool StopsWalkers(const CEntity& entity)
{
    if (!entity.TestFlag(kFlagStopWalk)) return false;
    for (const int32_t side : {kFlagStopHero, kFlagStopNpcNeutral, kFlagStopNpcEnemy, kFlagStopNpcAltEnemy})
        if (entity.TestFlag(side)) return true;
    return false;
}

bool IsOfKind(const CEntity& entity, const IEntityFactory* kind)
{
    return kind && IsEntityOfClass(&entity, *kind);
}

// The answer for an entity known to be an actor.
void FillKnownActor(CEntity* entity, SNavActor& out)
{
    const auto* actor = static_cast<const CActor*>(entity);
    out.m_uHandle = entity->GetHandle();
    out.m_vOrigin = entity->GetOrigin();
    // Actors do not move by themselves yet.
    out.m_vVelocity = {0.0f, 0.0f, 0.0f};
    out.m_iTeam = entity->GetTeam();
    out.m_bAiControlled = actor->IsAiControlled();
    out.m_bFlies = false;
}

bool FillActor(CEntity* entity, SNavActor& out)
{
    if (!entity || !IsOfKind(*entity, Kinds().m_pActor)) return false;
    FillKnownActor(entity, out);
    return true;
}

CGameNavWorld g_world;
} // namespace

float CGameNavWorld::GetGameTime()
{
    return GetGameObject().GetGameTime();
}

const char* CGameNavWorld::GetZoneName()
{
    return GetMap().GetZoneName();
}

INavWorld::EBlocker CGameNavWorld::ClassifyBlocker(CEntity& entity, const SVec3& c)
{
    const SNavKinds& kinds = Kinds();
    if (!IsOfKind(entity, kinds.m_pGame)) return kBlockerNone;
    const auto& game = static_cast<const CGameEntity&>(entity);
    const SVec3& v = game.GetVelocity();
    if (v.x * v.x + v.y * v.y + v.z * v.z > kRestingSpeedSquared) return kBlockerNone;
    if (game.GetState1() & CGameEntity::kS1PathIgnore) return kBlockerNone;
    // A trigger volume or a water that stops no walker ("stopnothing") is walked (or waded)
    // through, so it closes no cell to the paths either. Harm areas, which stop nobody too,
    // still keep paths off.
    if ((IsOfKind(entity, kinds.m_pTrigger) || IsOfKind(entity, kinds.m_pWater)) && !StopsWalkers(entity))
        return kBlockerNone;
    if (IsOfKind(entity, kinds.m_pActor) || IsOfKind(entity, kinds.m_pMover)) return kBlockerNone;
    if (IsOfKind(entity, kinds.m_pDoor))
    {
        SVec3 centre;
        entity.GetCenter(centre);
        const float dx = centre.x - c.x, dy = centre.y - c.y;
        const auto& door = static_cast<const CActionEntity&>(entity);
        // A door that can open here is a door while closed (its toggle state) and no
        // obstacle while open.
        if (dx * dx + dy * dy < kDoorReachSquared && entity.TestFlag(kFlagActOnUse) &&
            door.IsReadyToAct(0.0f))
            return entity.TestFlag(kFlagToggleState) ? kBlockerDoor : kBlockerNone;
        return kBlockerObject;
    }
    // A tile blocks the cell only when it says so for the cell's centre.
    if (IsOfKind(entity, kinds.m_pTile))
        return static_cast<const CTileEntity&>(entity).BlocksPathCell(c) ? kBlockerObject : kBlockerNone;
    return kBlockerObject;
}

int32_t CGameNavWorld::GetActors(SNavActor* out, int32_t capacity)
{
    IWorld* world = GetWorld();
    if (!world || !out) return 0;
    // The actor kind's is-a bit, looked up once for the walk over every slot (as
    // IsEntityOfClass tests it); without an actor kind no entity is an actor.
    const IEntityFactory* actorKind = Kinds().m_pActor;
    const int32_t actorBit = actorKind ? actorKind->GetIsABit() : -1;
    if (actorBit < 0) return 0;
    int32_t count = 0;
    // Only the slots that hold actors, in ascending order as a walk over every slot meets them.
    int32_t slot = 0;
    for (CActor* entity = NextActorInWorld(*world, slot); entity && count < capacity;
         entity = NextActorInWorld(*world, ++slot))
    {
        if (entity->TestFlag(kFlagNoCollide) || !entity->GetFactory()->GetIsAMask().Test(actorBit)) continue;
        FillKnownActor(entity, out[count++]);
    }
    return count;
}

bool CGameNavWorld::GetActor(uint32_t handle, SNavActor& out)
{
    return FillActor(GetEntity(handle), out);
}

int32_t CGameNavWorld::GetActivePlayerCount()
{
    return GetMultiplayer().GetActivePlayerCount();
}

bool CGameNavWorld::GetViewDirection(SVec3& out)
{
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    out = {view.m[2][0], view.m[2][1], view.m[2][2]};
    return out.x != 0.0f || out.y != 0.0f || out.z != 0.0f;
}

bool CGameNavWorld::GetMouseCastView(SMouseCastView& out)
{
    // No cast while a menu or the loading screen is up or any player's control is locked.
    if (GetMap().IsLoading()) return false;
    CGame& game = GetGameObject();
    for (int32_t player = -1; player < CGame::kPlayers; ++player)
        if (game.LogEntities(player)) return false;
    CDisplay& display = GetDisplay();
    Gap::igSmartPointer<Gap::Display::igWin32Window> window = display.GetWindow();
    Gap::Display::igWin32MouseInputDevice* mouse = window ? window->getMouse() : nullptr;
    if (!mouse || !mouse->isInClientArea()) return false;
    out.m_fMouseX = mouse->getSignal(Gap::Display::igWin32MouseInputDevice::kSignalMouseX);
    out.m_fMouseY = mouse->getSignal(Gap::Display::igWin32MouseInputDevice::kSignalMouseY);
    out.m_fLeft = float(display.GetViewportX());
    out.m_fTop = float(display.GetViewportY());
    out.m_fWidth = float(display.GetViewportWidth());
    out.m_fHeight = float(display.GetViewportHeight());
    Gap::Math::igMatrix44f inverse;
    GetCamera().GetInverseViewProjection(inverse);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            out.m_afInverseViewProjection[r * 4 + k] = inverse.m[r][k];
    return true;
}

void InstallGameNavWorld(bool on)
{
    SetNavWorld(on ? &g_world : nullptr);
}

bool CGameNavWorld::ShowsHealthBar(CEntity& entity)
{
    const CPhysicalEntity* physical = AsPhysicalEntity(&entity);
    return physical && physical->HasShowHealthBar();
}

bool CGameNavWorld::IsLivingTarget(CEntity& entity)
{
    return CActor::IsLivingTarget(&entity);
}
