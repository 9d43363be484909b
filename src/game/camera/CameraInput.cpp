// The game frame's camera steps: the camera sticks of the counted players summed, the
// party's goal point, zoom input, the camera update, and the hand-over of the view to the
// main playfield.
#include "game/camera/CameraInput.h"

#include <cmath>

#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraServices.h"
#include "input/Input.h"

namespace
{
// RunCameraInput sums the sticks of up to four controller slots, takes the behind yaw and the goal
// point from the camera services and then runs the camera's update. Zoom input gets the raw sums;
// the dead zone and the one-axis rule are applied after it. The right stick as finally used is
// kept in the caller's state, so the next call knows whether a turn was already under way.
// HandCameraToPlayfield passes on the pose the camera holds at that moment, so it belongs after
// RunCameraInput when this frame's view is wanted.
constexpr int32_t kActionTargetLock = 11;
constexpr int32_t kActionGuard = 8;
constexpr int32_t kActionBlock = 12;
// The action whose press this frame the camera takes as its pressed flag.
constexpr int32_t kCameraPressAction = 9;
} // namespace

void RunCameraInput(SCameraInputState& state)
{
    CZephraCamera& camera = GetCamera();
    ICameraServices& services = GetCameraServices();
    CInput& input = GetInput();
    const int32_t players = services.GetActivePlayerCount();
    float rightX = 0.0f, rightY = 0.0f, leftX = 0.0f, leftY = 0.0f;
    bool counted = false;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CEntity* actor = GetEntity(services.GetPlayerActor(slot));
        const bool alive = actor && services.IsAlive(actor);
        // A dead actor still counts in the primary controller's slot, so yaw and goal point keep
        // being updated; its sticks are skipped below.
        if (!actor || !(alive || slot == input.GetPrimaryController()))
        {
            services.ShowHudFrameState(slot, 0);
            continue;
        }
        counted = true;
        services.ShowHudFrameState(slot, actor->GetHandle());
        IController* controller = input.GetController(slot);
        if (!controller || !alive) continue;
        float x = controller->GetAxis(2), y = controller->GetAxis(3);
        if (controller->IsActionDown(kActionTargetLock)) x = y = 0.0f;
        if (players > 1)
        {
            // Dropped per player before the sum, so two drifts of 0.3 cannot add up to 0.6 and
            // pass the 0.5 test on the sums.
            if (std::fabs(x) < 0.5f) x = 0.0f;
            if (std::fabs(y) < 0.5f) y = 0.0f;
        }
        rightX += x;
        rightY += y;
        leftX += controller->GetAxis(0);
        leftY += controller->GetAxis(1);
    }
    if (!counted)
    {
        camera.Update(0, 0, 0, 0, 0, 0, 0);
        state.m_fPreviousX = state.m_fPreviousY = 0.0f;
        return;
    }
    uint32_t lookTarget = 0;
    SVec3 centre;
    float yaw = 0.0f;
    const int32_t heroes =
        services.UpdateSharedCamera(centre, yaw, false, false, camera.GetLookTarget(lookTarget) != 0);
    camera.SetBehindYaw(yaw);
    float k = camera.GetFeaturedWeight();
    if (k > 0.0f)
    {
        // A weight of 1 becomes 0.5, which puts the goal midway between the party's centre and the
        // featured point.
        k *= 0.5f;
        SVec3 featured;
        float featuredYaw;
        services.UpdateSharedCamera(featured, featuredYaw, true, false, false);
        centre = {centre.x * (1 - k) + featured.x * k, centre.y * (1 - k) + featured.y * k,
                  centre.z * (1 - k) + featured.z * k};
    }
    if (heroes > 0) camera.SetGoalPoint(centre);

    camera.HandleZoomInput(rightX, rightY);
    for (float* sum : {&rightX, &rightY, &leftX, &leftY})
        if (std::fabs(*sum) < 0.5f) *sum = 0.0f;
    if (rightX != 0.0f && rightY != 0.0f)
    {
        // On a diagonal one axis wins: a turn already running keeps X, while a diagonal push from
        // rest drives Y.
        if (state.m_fPreviousX == 0.0f)
            rightX = 0.0f;
        else
            rightY = 0.0f;
    }
    if (rightX != 0.0f || rightY != 0.0f || leftX != 0.0f || leftY != 0.0f) camera.MarkInput();
    if (!services.LimitTurnAtEdge(rightX, rightY)) rightX = 0.0f;

    uint8_t pressed = 0, block = 0, guard = 0;
    // The input system answers gamepad 0 for "no primary": the flags need a real one.
    if (input.GetPrimaryController() != -1)
    {
        IController* primary = input.GetController(input.GetPrimaryController());
        pressed = primary->WasActionPressed(kCameraPressAction) ? 1 : 0;
        block = primary->IsActionDown(kActionBlock) ? 1 : 0;
        guard = primary->IsActionDown(kActionGuard) ? 1 : 0;
    }
    camera.Update(rightX, rightY, pressed, block, guard, leftX, leftY);
    // Stored after the one-axis rule and the edge limit, so a turn suppressed above counts as idle
    // next frame.
    state.m_fPreviousX = rightX;
    state.m_fPreviousY = rightY;
}

void HandCameraToPlayfield()
{
    CZephraCamera& camera = GetCamera();
    Gap::Math::igMatrix44f view;
    camera.GetViewMatrix(view);
    GetCameraServices().SetPlayfieldCamera(view, camera.GetViewFOV(), *camera.GetLookAt());
}
