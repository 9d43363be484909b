// The graphics settings that live outside the save game: display size and refresh,
// full screen, vertical sync and quality, kept in "Settings/graphics_options.xml"
// below the installation folder and stepped through the display's mode list.
#pragma once
#include <cstdint>

#include "gap/Window.h"

class CGraphicsOptions
{
  public:
    static constexpr int32_t kFileVersion = 1;
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int32_t kMaxFolder = 256;

    // The desktop's current mode, else 1920 x 1080 at 60 Hz; full screen, vertical
    // sync and quality 2. The installation folder starts as the working folder.
    CGraphicsOptions();

    // The folder that holds "Settings"; "" means there is none (nothing is read or
    // written). False when the path is too long (the folder is then unchanged).
    bool SetInstallFolder(const char* folder);
    const char* GetInstallFolder() const { return m_szInstallFolder; }
    // The file's path; false without an installation folder or when it does not fit.
    bool GetFilePath(char* buffer, int32_t size) const;

    // Takes the file's values when it is a version-1 file. A size or refresh rate that
    // is not positive or not sane falls back to the desktop mode.
    void Read();
    // Writes the file through a temporary file renamed over the old one; false when
    // it could not be written. The changed flag is cleared either way.
    bool Write();

    void ReadBackDisplayMode(const Gap::Display::igDisplayMode* modes, int32_t count,
                             const Gap::Display::igDisplayMode& current);
    void NextMode(const Gap::Display::igDisplayMode* modes, int32_t count);
    void PreviousMode(const Gap::Display::igDisplayMode* modes, int32_t count);
    // The display's modes as the read-back was given them (none before it).
    const Gap::Display::igDisplayMode* GetModes() const { return m_aModes; }
    int32_t GetModeCount() const { return m_iModeCount; }
    // Takes the mode of that index of the kept list; false (nothing changes) outside it.
    bool SelectMode(int32_t index);
    void RaiseQuality();
    void LowerQuality();
    bool ToggleFullscreen();
    bool ToggleVSync();
    // Keeps the current mode, switches and quality; Revert puts the kept ones back with
    // the changed flag they had (nothing before the first Keep).
    void Keep();
    void Revert();

    int32_t GetBufferSizeForQuality() const { return m_iStartQuality <= 1 ? 512 : 1024; }
    int32_t GetBufferSizeForQuality2() const { return GetBufferSizeForQuality(); }
    int32_t GetMaxAnisotropy() const { return m_iStartQuality <= 0 ? 4 : m_iStartQuality == 1 ? 8 : 16; }

    // Two rates are the same when their rounded values differ by no more than 0.01.
    static bool SameRefreshRate(int32_t numeratorA, int32_t denominatorA, int32_t numeratorB,
                                int32_t denominatorB);

    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iModeIndex = 0;
    int32_t m_iFullscreen = 1;
    int32_t m_iRefreshNumerator;
    int32_t m_iRefreshDenominator = 1;
    int32_t m_iVSync = 1;
    int32_t m_iQuality = 2;
    int32_t m_iStartQuality = 2;
    bool m_bChanged = false;

  private:
    bool DiffersFrom(const Gap::Display::igDisplayMode& mode) const;
    void Take(const Gap::Display::igDisplayMode& mode, int32_t index);

    struct SKept
    {
        int32_t m_iWidth, m_iHeight, m_iModeIndex, m_iFullscreen, m_iRefreshNumerator, m_iRefreshDenominator,
            m_iVSync, m_iQuality;
        bool m_bChanged;
    };
    SKept m_kept = {};
    bool m_bKept = false;

    char m_szInstallFolder[kMaxFolder] = ".";
    static constexpr int32_t kMaxModes = 64;
    Gap::Display::igDisplayMode m_aModes[kMaxModes] = {};
    int32_t m_iModeCount = 0;
};

CGraphicsOptions& GetGraphicsOptions();

// The desktop mode the settings fall back to (1920 x 1080 at 60 Hz without a desktop).
Gap::Display::igDisplayMode GetDesktopDisplayMode();
