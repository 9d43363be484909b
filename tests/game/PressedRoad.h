// A playthrough script of tests/game/input/playthrough/ loaded for a game test that plays
// it frame by frame in process: the script and the frames its "# seconds:" header runs for.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/engine/InputScript.h"
#include "support/ProgramRun.h"

// The frames of a fixed-step run (120 a second) that the road's header asks for; 0 when the
// script does not load (the reason in script.getError()) or has no header.
inline uint32_t LoadPressedRoad(const char* name, Gap::Display::igInputScript& script)
{
    const std::string road = std::string(QZT_SOURCE_DIR) + "/tests/game/input/playthrough/" + name;
    if (!script.load(road.c_str())) return 0;
    const std::string text = ReadWholeFile(road);
    const size_t header = text.find("# seconds:");
    return header == std::string::npos ? 0u : uint32_t(std::atoi(text.c_str() + header + 10)) * 120u;
}
