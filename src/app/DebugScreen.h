// The debug overlay through which diagnostic dumps print text and to which the game
// window forwards its messages. In this program it draws and handles nothing.
#pragma once
#include <cstdint>

class IDebugScreen
{
  public:
    virtual ~IDebugScreen() = default;
    // Prints a line at a screen position.
    virtual void Print(float x, float y, bool flagA, bool flagB, float scale, bool flagC,
                       const char* text) = 0;
    // Sets the colour (four floats) of the lines printed next.
    virtual void SetColour(const float* rgba, bool flag) = 0;
    // Receives a window message forwarded by the game window.
    virtual void HandleMessage(uint32_t message, uint64_t first, int64_t second) = 0;
};

class CDebugScreen final : public IDebugScreen
{
  public:
    void Print(float, float, bool, bool, float, bool, const char*) override {}
    void SetColour(const float*, bool) override {}
    void HandleMessage(uint32_t, uint64_t, int64_t) override {}
};

// The overlay, built on first use.
IDebugScreen& GetDebugScreen();
