// The mouse as a controller of the logical actions: its buttons set bits of its own
// mask, its movement with a camera button held turns the camera of its player's pad,
// and with that pad's target lock held it steers the target-lock vector. Keeps the
// cursor position of the last ten updates.
#pragma once
#include <cstdint>

#include "input/Controller.h"
#include "input/InputTables.h"

namespace Gap::Display
{
class igBaseInputDevice;
}
class CInput;

class CMouseController final : public CControllerBase
{
  public:
    static constexpr int32_t kMaxEntries = 3;
    static constexpr int32_t kSamples = 10;
    static constexpr int32_t kSignalX = 8, kSignalY = 9;

    CMouseController();

    float GetAxis(int32_t) const override { return 0.0f; }
    void SetAxis(int32_t, float) override {}
    void LoadMapping(const char* platform) override;
    bool SwapActions(int32_t a, int32_t b) override;
    uint32_t GetActionIcon(int32_t action) const override;
    // The mouse's player (the player the input map gives for the mouse device).
    int32_t GetIndex() const override;

    void Update(const Gap::Display::igBaseInputDevice* device, CInput& input);

    int32_t GetPlayer() const { return m_iPlayer; }
    void SetPlayer(int32_t player) { m_iPlayer = player; }
    void SetPressIndex(int32_t index) { m_iIndex = index; }
    // The newest cursor sample; false before the first update.
    bool GetNewestSample(int32_t& x, int32_t& y) const;

  protected:
    int32_t GetPressIndex() const override { return m_iIndex; }

  private:
    struct SEntry
    {
        uint32_t m_uModifier;
        uint32_t m_uSignal;
        int32_t m_iScale;
    };
    struct SInputs
    {
        SEntry m_aEntries[kMaxEntries];
        uint32_t m_uCount;
    };
    // The samples are a ring: next is where the following sample goes.
    static void Push(int32_t* samples, int32_t& count, int32_t& next, int32_t value);
    static int32_t Newest(const int32_t* samples, int32_t next);

    SInputs m_aInputs[kActions] = {};
    uint8_t m_auIcon[kActions] = {};
    int32_t m_iPlayer = 0;
    int32_t m_iPreviousX = 0;
    int32_t m_iPreviousY = 0;
    int32_t m_aiSamplesX[kSamples] = {};
    int32_t m_aiSamplesY[kSamples] = {};
    int32_t m_iCountX = 0;
    int32_t m_iCountY = 0;
    int32_t m_iNextX = 0;
    int32_t m_iNextY = 0;
    bool m_bPrimed = false;
    // The device's signal stamp when no entry of the mapping was live (0: none): while it
    // holds, the entries have nothing to do.
    uint64_t m_uQuietStamp = 0;
};
