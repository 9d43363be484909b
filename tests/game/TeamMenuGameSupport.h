// Helpers of the team menu's game tests: a press of a null-pad button and the wait until
// the team menu is live with no transition running.
#pragma once
#include <cstdint>

#include "app/engine/InputContext.h"
#include "game/GameFixture.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

inline Gap::Display::igInputDevice* TeamTestPad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

// Down for a frame, then four frames up.
inline void PressTeamPad(GameTest& test, int32_t signal)
{
    TeamTestPad()->setSignal(signal, 1.0f);
    test.Step();
    TeamTestPad()->setSignal(signal, 0.0f);
    for (int i = 0; i < 4; ++i)
        test.Step();
}

// The live team menu once nothing is busy (at most 240 frames), else null.
inline CMenuTeam* UntilTeamMenuSettled(GameTest& test)
{
    for (int i = 0; i < 240; ++i)
    {
        CMenuTeam* team = GetLiveTeamMenu();
        if (team && !GetMenuMgr().IsMenuBusy() && !team->IsModeTransitionActive()) return team;
        if (!test.Step()) return nullptr;
    }
    return nullptr;
}
