// The button sequence of a button challenge: its start, win and fail times, the tap
// value and up to five timed buttons, all in the 16-bit percentage code. The challenge
// entity's parser and the tap-sequence event fill it; the button-tap handler plays it.
#pragma once
#include <cstdint>

// The input action that stands for no button.
constexpr uint32_t kNoButtonAction = 30;

struct SButtonSequence
{
    static constexpr int32_t kSteps = 5;
    static constexpr uint32_t kNoButton = kNoButtonAction;
    static constexpr uint8_t kCentreHint = 1u << 0;
    static constexpr uint8_t kNoMightScale = 1u << 1;
    enum EType : uint32_t
    {
        kHold = 0,
        kTap = 1,
        kLoop = 2,
        kSequence = 3,
    };
    struct SButton
    {
        uint32_t m_uAction = kNoButton;
        uint16_t m_uStart = 0;
        uint16_t m_uEnd = 0;
    };

    uint16_t m_uStartTime = 655;
    uint16_t m_uWinTime = 1310;
    uint16_t m_uFailTime = 327;
    // The tap value: the number after the button of a "tap" or "loop" sequence.
    uint16_t m_uSequenceTime = 0;
    uint8_t m_uFlags = 0;
    SButton m_aButtons[kSteps];
    uint32_t m_uType = kSequence;

    float GetStartTime() const;
    float GetWinTime() const;
    float GetFailTime() const;
};
