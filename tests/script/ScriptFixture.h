// A clean interpreter for each test, scripts compiled from texts in the test, and
// recording natives that note their calls in order.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/session/Game.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

// A game whose clock the test sets: the timed waits read it.
class CClockGame final : public IGame
{
  public:
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
    float m_fTime = 0.0f;
};

class ScriptTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    CScriptSystem& System() { return *GetScriptSystem(); }
    // Compiles a file text (lines ended by "\n" or "\r\n") and files it under the key of
    // the name ("scripts/" + name + ".py").
    CScript* Compile(const char* name, const char* text);
    // Counts the nodes reachable from the first through next links.
    static int32_t CountNodes(const CScript* script);
    // Sets the game time and passes it to the wait queue.
    void UpdateAt(float time)
    {
        m_game.m_fTime = time;
        GetPythonGameInterface().Update(time);
    }

    // The recording natives take six of the table's slots, which the game's full table
    // leaves no room for: a test of the game's rows goes without them.
    virtual bool WithRecorders() const { return true; }
    virtual bool WithGameRows() const { return true; }

    CClockGame m_game;

  public:
    // Calls of the recording natives, in order: "P", "Q", "R", "S", "T" note their own
    // name; "note" notes its text argument.
    static std::string s_calls;
};

// The game's rows alone, every one registered: no recording natives.
class GameRowsTest : public ScriptTest
{
  protected:
    bool WithRecorders() const override { return false; }
};

// The interpreter with the built-ins and the recording natives alone, room to spare.
class InterpreterOnlyTest : public ScriptTest
{
  protected:
    bool WithGameRows() const override { return false; }
};
