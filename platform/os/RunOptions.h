// The program's command-line options of a run: the data folder, headless running, a
// time limit in game seconds, console lines to queue at start, the fixed time step and
// an input script to play into the null input devices, the file the last rendered
// frame's drawing is written to, and the window backend ("--video", over the "backend" of
// engine.ini's "Display"; headless always runs on the null one) and the sound output
// ("--audio", over the "backend" of engine.ini's "Audio"; headless is always "null").
// They belong to the platform, not to gameplay: the entry parses them once.
#pragma once

namespace os
{
struct SRunOptions
{
    const char* m_pszData = "data";
    const char* m_pszExec = nullptr;  // "line;line", run once the game is up (each --exec adds its lines)
    const char* m_pszInput = nullptr; // input script file, played frame by frame
    const char* m_pszDrawLog = nullptr; // file the last rendered frame is written to at the end
    const char* m_pszVideo = nullptr;   // "null" or "sdl"; null: engine.ini decides
    const char* m_pszAudio = nullptr;   // "null" or "openal"; null: engine.ini decides
    double m_dSeconds = -1.0;        // game seconds before the run ends; below 0: no limit
    bool m_bHeadless = false;
    bool m_bFixedStep = false;
};

// Parses argv into options (the defaults when nothing is given). False, with the reason
// on standard error, for an unknown option or a bad value; the platform's own arguments
// ("+connect_lobby <id>") are passed over.
bool ParseRunOptions(int argc, char** argv, SRunOptions& options);

// The options of this run (set once by the entry).
SRunOptions& GetRunOptions();
} // namespace os
