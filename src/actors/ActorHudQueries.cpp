// What the HUD asks of an actor it shows: the point over its head for health bars and
// small target panels, and the information lines of a target panel.
#include <cstdio>

#include "actors/Actor.h"
#include "ui/hud/HudComponents.h"

SVec3 CActor::GetHeadPoint() const
{
    // The top of the actor's box, centred over it.
    SVec3 centre, half;
    GetCenter(centre);
    GetHalfExtents(half);
    return {centre.x, centre.y, centre.z + half.z};
}

void CActor::FillTargetInfo(const CActor*, SHudTargetLines& lines) const
{
    lines = SHudTargetLines();
    const SCharacterRecord* record = GetStatRecord();
    const char* name = record ? record->GetDisplayName(this) : nullptr;
    if (!name || !name[0]) name = GetName().c_str();
    snprintf(lines.lines[0].text, sizeof(lines.lines[0].text), "%s", name ? name : "");
    lines.count = 1;
}
