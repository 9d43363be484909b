// A helper of the save flow's game tests: frames until the save system is idle or waits on
// a chooser or a confirmation.
#pragma once
#include "game/GameFixture.h"
#include "game/save/SaveLoad.h"

// False when a frame asked the program to stop.
inline bool RunSaveSystemUntilPrompt(GameTest& test)
{
    for (int i = 0; i < 600 && GetSaveLoad().GetState() != 0; ++i)
    {
        const uint32_t kind = GetSaveLoad().GetPromptKind();
        if (kind >= CSaveLoad2::kPromptChooser && kind <= CSaveLoad2::kPromptOverwrite) return true;
        if (!test.Step()) return false;
    }
    return true;
}
