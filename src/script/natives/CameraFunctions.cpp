// Script functions of the camera: moves, pans, fields of view, focusing and orbiting on
// entities, motion paths, shakes, resets, the screen fade and the far clipping distance.
// Each converts its arguments and hands them to one camera operation.
#include <cmath>

#include "core/MathUtils.h"
#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "render/Playfield.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"

namespace
{
// Factor from degrees to radians: 90 * kDegrees is about 1.5708. CameraToLocationAnglesFn is its
// one user here; the focus functions hand their angles to the camera unconverted.
constexpr float kDegrees = 3.14159265f / 180.0f;

const char* Text(const SScriptArgs* args, int32_t i)
{
    return GetScriptArgText(args, i);
}
float Num(const SScriptArgs* args, int32_t i)
{
    return GetScriptArgFloat(args, i);
}

CVariable* CameraMoveFn(SScriptArgs* args)
{
    GetCamera().Move(ReadScriptVector(Text(args, 0)), Num(args, 1), true);
    return nullptr;
}
// The offset in world axes, or along the camera's own three axes with the switch.
CVariable* CameraMoveRelativeFn(SScriptArgs* args)
{
    CZephraCamera& camera = GetCamera();
    const SVec3 offset = ReadScriptVector(Text(args, 0));
    const SVec3* eye = camera.GetEye();
    // With no eye the offset counts from the world origin, so an offset of (10, 0, 5) used in
    // world axes becomes the target itself.
    SVec3 target = eye ? *eye : SVec3{0.0f, 0.0f, 0.0f};
    if (ScriptArgSwitch(args, 2))
    {
        // The three vectors are filled with the camera's axes, and each offset component scales
        // one of them. With a = (0, 1, 0), b = (-1, 0, 0), c = (0, 0, 1), an offset of (10, 0, 5)
        // adds 0 to x, 10 to y and 5 to z.
        SVec3 a{}, b{}, c{};
        camera.GetPosition(a, b, c);
        target.x += offset.x * a.x + offset.y * b.x + offset.z * c.x;
        target.y += offset.x * a.y + offset.y * b.y + offset.z * c.y;
        target.z += offset.x * a.z + offset.y * b.z + offset.z * c.z;
    }
    else
    {
        target.x += offset.x;
        target.y += offset.y;
        target.z += offset.z;
    }
    // Both branches leave an absolute point in target, because Move takes a destination and not a
    // distance.
    camera.Move(target, Num(args, 1), true);
    return nullptr;
}
CVariable* CameraPanFn(SScriptArgs* args)
{
    GetCamera().Pan(ReadScriptVector(Text(args, 0)), Num(args, 1), true, ScriptArgSwitch(args, 2));
    return nullptr;
}
CVariable* CameraFovFn(SScriptArgs* args)
{
    GetCamera().ChangeFOV(Num(args, 0), Num(args, 1), true);
    return nullptr;
}
CVariable* CameraFreeFovFn(SScriptArgs* args)
{
    GetCamera().SetFOV(Num(args, 0));
    return nullptr;
}
CVariable* CameraResetFn(SScriptArgs*)
{
    GetCamera().RestoreView();
    return nullptr;
}
CVariable* CameraResetOldSchoolFn(SScriptArgs*)
{
    GetCamera().EndScriptMode();
    return nullptr;
}
CVariable* CameraShakeFn(SScriptArgs* args)
{
    // The script chooses two of the three shake values; the third is fixed at 1.
    GetCamera().Shake(Num(args, 0), Num(args, 1), 1.0f);
    return nullptr;
}
CVariable* CameraFadeFn(SScriptArgs* args)
{
    // The fade belongs to the HUD, so this function leaves the camera itself alone.
    GetHud().StartFade(Num(args, 0), Num(args, 1), false);
    return nullptr;
}
// (entity, distance, second angle, yaw, time)
CVariable* CameraFocusToEntityFn(SScriptArgs* args)
{
    // Scripts give the second angle before the yaw, while FocusToEntity takes the yaw first, hence
    // index 3 before index 2. The script values (e, 200, 30, 90, 1.5) are passed on as 200, 90,
    // 30, 1.5. Without an entity the view stays as it is.
    if (CEntity* e = ScriptEntityArg(args, 0))
        GetCamera().FocusToEntity(e->GetHandle(), Num(args, 1), Num(args, 3), Num(args, 2), Num(args, 4),
                                  true, {0.0f, 0.0f, 0.0f});
    return nullptr;
}
// (entity, distance, second angle, yaw entity, time): the yaw is the negated third angle
// of the second entity.
CVariable* CameraFocusToEntityYawFn(SScriptArgs* args)
{
    // Both entities must be found or nothing happens. The first is the one looked at, the second
    // only lends its angle: a third angle of 1.5 is passed as a yaw of -1.5.
    CEntity* e = ScriptEntityArg(args, 0);
    CEntity* yawFrom = ScriptEntityArg(args, 3);
    if (e && yawFrom)
        GetCamera().FocusToEntity(e->GetHandle(), Num(args, 1), -yawFrom->GetAngles().z, Num(args, 2),
                                  Num(args, 4), true, {0.0f, 0.0f, 0.0f});
    return nullptr;
}
// (entity, distance, second angle, yaw, offset, time)
CVariable* CameraFocusToEntityYawAndOffsetFn(SScriptArgs* args)
{
    // The offset takes index 4 here, which moves the time to index 5; the other two focus
    // functions read the time at index 4 and pass a zero offset.
    if (CEntity* e = ScriptEntityArg(args, 0))
        GetCamera().FocusToEntity(e->GetHandle(), Num(args, 1), Num(args, 3), Num(args, 2), Num(args, 5),
                                  true, ReadScriptVector(Text(args, 4)));
    return nullptr;
}
CVariable* OverrideFocusToEntityFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0))
        GetCamera().OverrideFocusToEntity(e->GetHandle(), Num(args, 1));
    return nullptr;
}
CVariable* CameraToEntityAnglesFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0)) GetCamera().ViewFromEntity(e->GetHandle(), Num(args, 1));
    return nullptr;
}
// From the position, looking the way the angles (degrees) turn the forward axis.
CVariable* CameraToLocationAnglesFn(SScriptArgs* args)
{
    const SVec3 eye = ReadScriptVector(Text(args, 0));
    const SVec3 degrees = ReadScriptVector(Text(args, 1));
    // RotateByAngles works in radians, so the conversion has to come first.
    const SVec3 radians = {degrees.x * kDegrees, degrees.y * kDegrees, degrees.z * kDegrees};
    const SVec3 ahead = RotateByAngles({100.0f, 0.0f, 0.0f}, radians);
    // ShowLocation wants a point to look at, not a direction, so the turned axis is added to the
    // eye. From (10, 20, 30) with zero angles the point is (110, 20, 30). The length of 100 only
    // sets how far away that point lies.
    GetCamera().ShowLocation(eye, {eye.x + ahead.x, eye.y + ahead.y, eye.z + ahead.z}, Num(args, 2));
    return nullptr;
}
CVariable* CameraFollowMotionPathFn(SScriptArgs* args)
{
    // This form is tied to no entity: the handle is 0 and the last argument is fixed at true. The
    // relative form below takes both from the script.
    GetCamera().FollowMotionPath(Text(args, 0), Text(args, 1), ScriptArgSwitch(args, 2),
                                 ScriptArgSwitch(args, 3), ScriptArgSwitch(args, 4), Text(args, 5), 0, true);
    return nullptr;
}
CVariable* CameraFollowMotionPathRelativeFn(SScriptArgs* args)
{
    // The entity is required, and without it no path is started. Two switches that the plain form
    // reads at 2 and 3 are fixed at true here, so this form's arguments 2 and 3 are the plain
    // form's 4 and 5.
    CEntity* e = ScriptEntityArg(args, 4);
    if (!e) return nullptr;
    GetCamera().FollowMotionPath(Text(args, 0), Text(args, 1), true, true, ScriptArgSwitch(args, 2),
                                 Text(args, 3), e->GetHandle(), ScriptArgSwitch(args, 5));
    return nullptr;
}
// A negative far distance is the game's own 4096.
CVariable* CameraSetClipPlaneFn(SScriptArgs* args)
{
    // Zero counts as a given distance and is passed on; -1 gives 4096. The first value of the pair
    // stays 32 whatever the script asks, and without a main playfield the call does nothing.
    const float farZ = Num(args, 0);
    if (IPlayfield* main = GetGameObject().GetMainPlayfield())
        main->SetCameraPair(32.0f, farZ >= 0.0f ? farZ : 4096.0f);
    return nullptr;
}

// Each row holds the function, its script name, the result letter and one letter for each
// argument. The argument letters must agree with the indexes the function reads: "sfs" of
// cameraPan is the vector text, the number and the switch.
const TFunctionLookup kRows[] = {
    {CameraMoveFn, "cameraMove", "n", "sf"},
    {CameraMoveRelativeFn, "cameraMoveRelative", "n", "sfs"},
    {CameraPanFn, "cameraPan", "n", "sfs"},
    {CameraFovFn, "cameraFOV", "n", "ff"},
    {CameraFreeFovFn, "cameraFreeFOV", "n", "f"},
    {CameraResetFn, "cameraReset", "n", ""},
    {CameraResetOldSchoolFn, "cameraResetOldSchool", "n", ""},
    {CameraShakeFn, "cameraShake", "n", "ff"},
    {CameraFadeFn, "cameraFade", "n", "ff"},
    {CameraFocusToEntityFn, "cameraFocusToEntity", "n", "affff"},
    {CameraFocusToEntityYawFn, "cameraFocusToEntityYaw", "n", "affaf"},
    {CameraFocusToEntityYawAndOffsetFn, "cameraFocusToEntityYawAndOffset", "n", "afffsf"},
    {OverrideFocusToEntityFn, "overrideFocusToEntity", "n", "af"},
    {CameraToEntityAnglesFn, "cameraToEntityAngles", "n", "af"},
    {CameraToLocationAnglesFn, "cameraToLocationAngles", "n", "ssf"},
    {CameraFollowMotionPathFn, "cameraFollowMotionPath", "n", "ssssss"},
    {CameraFollowMotionPathRelativeFn, "cameraFollowMotionPathRelative", "n", "ssssss"},
    {CameraSetClipPlaneFn, "cameraSetClipPlane", "n", "f"},
};
} // namespace

// The count is worked out from the array, so a new row needs no other change. The rows have static
// storage and outlive the returned value.
SNativeTable GetCameraNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
