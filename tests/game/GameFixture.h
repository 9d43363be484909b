// The game-test fixture: brings the whole program up headless on the demo data with a
// fixed step, runs console command lines through the command registry and steps frames.
// The program comes up once per process (ctest runs each test in its own).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GameTest : public ::testing::Test
{
  protected:
    // Whether SetUp runs the program past its start-up commands (which reset the game),
    // skipping the start-up screens as a run given console lines does; start-up tests say no.
    virtual bool WaitsForStartup() const { return true; }
    // The window backend the program runs on: null runs headless; "sdl" opens a window
    // (under a display) drawn by OpenGL.
    virtual const char* VideoBackend() const { return nullptr; }
    void SetUp() override;
    void TearDown() override;

    // One application frame; false when the update asked to stop.
    bool Frame();
    // Steps frames until the game clock reaches the seconds (at most a minute of frames).
    bool RunUntil(float gameSeconds);
    // Runs a command line at once; false when its first command is unknown.
    bool Exec(const char* line);
    // Runs the line, then frames (at most five game seconds past the movie that opens a new
    // game) until a zone plays with its heroes, as a new game's first mission brings one
    // up; false when none does.
    bool ExecUntilZonePlays(const char* line);
    // Frames (at most five game seconds past a playing movie) until the named zone plays
    // with the first player's hero standing in it; false when it does not.
    bool UntilZonePlaysWithHero(const char* zone);
    float GameSeconds() const;

  public:
    // Frame and GameSeconds for helpers outside the test's own class.
    bool Step() { return Frame(); }
    float Seconds() const { return GameSeconds(); }

  protected:
    // Shuts the program down now (TearDown then does nothing).
    void ShutDownProgram();

  private:
    bool m_bUp = false;
};

// A game test that begins at the program's first frame, before the start-up commands.
class StartingGameTest : public GameTest
{
  protected:
    bool WaitsForStartup() const override { return false; }
};

// A saved game held in memory, as a save slot holds it: the running game written into a
// buffer of the save stream's capacity, and read back into the game as a load does.
class CSavedGameBytes
{
  public:
    // False when the game could not be written.
    bool Write();
    // False when the bytes could not be read back.
    bool Read();
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

  private:
    std::vector<uint8_t> m_bytes;
};
