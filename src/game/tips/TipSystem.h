// Loading tips: up to 64 tips read from "data/tips.xmlb", the weighted pick of a tip for
// each loading screen (less-seen tips preferred) and the tip texts fetched by number.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class ITipSystem
{
  public:
    virtual ~ITipSystem() = default;
    // Reads the tips; always true (a missing file leaves every tip empty).
    virtual bool Load() = 0;
    virtual bool Shutdown() = 0;
    // Writes the loading-screen line for a picked tip (empty when none or tips are off)
    // and returns its length.
    virtual int32_t PickLoadingTip(char* buffer, int32_t size) = 0;
    // The text of a tip, marking it seen at least once.
    virtual const char* GetTipText(int32_t id) = 0;
    virtual const char* GetTipTitle(int32_t id) = 0;
    virtual uint32_t GetSeenCount(int32_t id) = 0;
    virtual uint32_t GetTiltHelp(int32_t id) = 0;
};

class CTipSystem : public ITipSystem
{
  public:
    static constexpr int kTipCount = 64;
    static constexpr uint32_t kTiltHelpNone = 7;
    // Seen counts above this weigh as this much less likely as an unseen tip.
    static constexpr uint32_t kMaxWeightDivisor = 20;
    // Localized text of the loading line; its one placeholder takes the tip's text.
    static constexpr uint16_t kLoadingLineText = 223;

    struct STip
    {
        handle_str<0> m_title;
        handle_str<0> m_text;
        uint32_t m_uTiltHelp = kTiltHelpNone;
        uint8_t m_uFlags = 0; // bit 0: may be picked for loading screens
    };

    bool Load() override;
    bool Shutdown() override { return true; }
    int32_t PickLoadingTip(char* buffer, int32_t size) override;
    const char* GetTipText(int32_t id) override;
    const char* GetTipTitle(int32_t id) override;
    uint32_t GetSeenCount(int32_t id) override;
    uint32_t GetTiltHelp(int32_t id) override;

    // The 64 seen counters that the options record hands out (saved with the options);
    // null goes back to the system's own counters.
    void SetSeenCounters(uint8_t* counters);
    uint8_t* GetSeenCounters() { return m_pSeen; }

    // Whether loading tips are shown: the user-interface variable "show_tips"; on while
    // nothing registers it.
    static bool AreLoadingTipsOn();

  private:
    STip m_tips[kTipCount];
    uint8_t m_auOwnSeen[kTipCount] = {};
    uint8_t* m_pSeen = m_auOwnSeen;
};

CTipSystem& GetTipSystem();
