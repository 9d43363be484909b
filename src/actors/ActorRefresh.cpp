// The refresh of the actors near the camera that a new actor runs when few actor models
// still fit: each qualifying actor's model is brought up to date (its transform with the
// ground decal, its render effects and its animation pose at the game time), as the game
// entity does for its own model when it is built.
#include "actors/Actor.h"

#include "entities/Visibility.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

namespace
{
// The game time of the last walk; a walk that is not urgent runs once per instant (a zone
// load builds many actors at one game time, each asking for the walk).
float g_fLastWalk = -1.0f;

bool Inside(const SBox& box, const SVec3& p)
{
    return p.x >= box.m_vMin.x && p.x <= box.m_vMax.x && p.y >= box.m_vMin.y && p.y <= box.m_vMax.y &&
           p.z >= box.m_vMin.z && p.z <= box.m_vMax.z;
}
} // namespace

void CActor::ProcessAllActors(bool nearCameraOnly, bool urgent)
{
    IWorld* world = GetWorld();
    if (!world) return;
    const float now = GetGameTime();
    if (!urgent && now == g_fLastWalk) return;
    g_fLastWalk = now;
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    const SBox nearBox = CEntityVisibility::NearBox(view);
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(world->GetEntityByIndex(i));
        // An actor still being built has nothing to refresh yet.
        if (!actor || !actor->IsConstructed() || !actor->GetModel()) continue;
        if (nearCameraOnly && !Inside(nearBox, actor->GetOrigin())) continue;
        actor->PushModelTransform();
        actor->UpdateModel(0, 0);
        if (CModelActor* component = actor->GetModelActor()) component->UpdateAnimation(now);
    }
}
