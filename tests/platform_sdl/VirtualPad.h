// SDL's virtual game controllers, standing in tests for pads plugged in and pulled out.
#pragma once
#include <SDL.h>

#include "app/engine/InputContext.h"

// Plugs a virtual controller in; its instance id, -1 when SDL refuses (SDL_GetError says why).
inline SDL_JoystickID AttachVirtualPad()
{
    const int index = Gap::Display::igAttachVirtualController("virtual pad");
    return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

// Pulls it out; false when no such controller is plugged in.
inline bool DetachVirtualPad(SDL_JoystickID instance)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) return SDL_JoystickDetachVirtual(i) == 0;
    return false;
}
