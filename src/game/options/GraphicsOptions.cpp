// Reading and writing "graphics_options.xml", and stepping the record through the
// display's mode list and the quality levels.
#include "game/options/GraphicsOptions.h"

#include "core/Report.h"
#include "core/Text.h"
#include "os/Os.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <tinyxml2.h>
#include <unistd.h>

using Gap::Display::igDisplayMode;

namespace
{
// Upper bound for each half of a refresh fraction. 60000/1001 passes, while a numerator of 2000000
// makes the whole rate invalid.
constexpr int32_t kMaxRateValue = 1000000;
constexpr int32_t kMaxPath = 512;

// Reads an integer the way atoi does (leading blanks, a sign, digits; anything else
// gives 0), but saturates instead of overflowing.
int32_t ParseInt(const char* text)
{
    // An absent attribute arrives as null and counts as 0, like text without digits; "12px" gives
    // 12.
    if (!text) return 0;
    errno = 0;
    // strtoll clamps to the long long range by itself, so the two tests below only have to narrow
    // its result to 32 bits.
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int32_t(value);
}

bool ParseSwitch(const char* text)
{
    // Only the word "true", in upper or lower case, switches on; "1", "yes" and a missing
    // attribute all mean off.
    return text && strcasecmp(text, "true") == 0;
}

bool ValidSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= CGraphicsOptions::kMaxDimension &&
           height <= CGraphicsOptions::kMaxDimension;
}

bool ValidRate(int32_t numerator, int32_t denominator)
{
    return numerator > 0 && denominator > 0 && numerator <= kMaxRateValue && denominator <= kMaxRateValue;
}

// The file this program writes is one element of eight attributes, far below these.
constexpr size_t kMaxFileSize = 1 << 20;
// Compared with the number of '=' characters in the whole text, a cheap upper estimate of the
// attributes that needs no parsing.
constexpr size_t kMaxAttributes = 256;

// A settings file that cannot be used is renamed aside as "<path>.bak"; the defaults
// apply and the next write makes a new one.
void KeepAside(const char* path, const char* why)
{
    // The extra 8 bytes hold ".bak" and the terminator even after a path that fills all of
    // kMaxPath.
    char backup[kMaxPath + 8];
    snprintf(backup, sizeof(backup), "%s.bak", path);
    // The rename replaces an earlier .bak, so just the latest rejected file is kept. If it fails,
    // the file stays in place and the report leaves out the kept-aside part.
    const bool moved = rename(path, backup) == 0;
    ReportError("graphics settings: \"%s\" %s; the defaults apply%s\n", path, why,
                moved ? " and the file is kept aside as graphics_options.xml.bak" : "");
}

// The file's text, read only from a regular file within the size limit. The XML reader
// checks every attribute against those before it on the same element, so a file with a
// great many of them is refused here, in one pass, before it is parsed.
bool ReadSettingsText(const char* path, std::string& text)
{
    int64_t size = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, size, opened);
    if (opened == os::EUserFile::kMissing) return false;
    if (fd < 0)
    {
        ReportError("graphics settings: \"%s\" %s; the defaults apply\n", path, os::DescribeUserFile(opened));
        return false;
    }
    if (size < 0 || uint64_t(size) > kMaxFileSize)
    {
        // The descriptor belongs to this function once opened, so it is closed before each return
        // that follows.
        close(fd);
        KeepAside(path, "is larger than 1 MiB");
        return false;
    }
    text.resize(size_t(size));
    const bool read = os::ReadExactly(fd, text.data(), text.size());
    close(fd);
    if (!read)
    {
        ReportError("graphics settings: \"%s\" cannot be read; the defaults apply\n", path);
        return false;
    }
    size_t equals = 0;
    // The 257th '=' ends the scan. One inside a quoted value or a comment counts too, which the
    // wide margin over eight attributes allows for.
    for (char c : text)
        if (c == '=' && ++equals > kMaxAttributes)
        {
            KeepAside(path, "holds far more attributes than a settings file");
            return false;
        }
    return true;
}

double RoundedRate(int32_t numerator, int32_t denominator)
{
    // Rounds to the nearest whole hertz: 59940/1000 is 59.94, plus 0.5 is 60.44, and floor gives
    // 60. A denominator of zero or less is taken as 1, so the division is always defined.
    return floor(double(numerator) / double(denominator > 0 ? denominator : 1) + 0.5);
}

bool SameSizeAndRate(const igDisplayMode& a, const igDisplayMode& b)
{
    return a.m_width == b.m_width && a.m_height == b.m_height &&
           CGraphicsOptions::SameRefreshRate(a.m_refreshNumerator, a.m_refreshDenominator,
                                             b.m_refreshNumerator, b.m_refreshDenominator);
}
} // namespace

igDisplayMode GetDesktopDisplayMode()
{
    igDisplayMode mode{1920, 1080, 60, 1};
    int32_t width = 0, height = 0, frequency = 0;
    // The system's answer is used as a whole or not at all: one bad number among the three leaves
    // the 1920 x 1080 default untouched.
    if (os::GetDesktopMode(width, height, frequency) && ValidSize(width, height) && ValidRate(frequency, 1))
        mode = igDisplayMode{width, height, frequency, 1};
    return mode;
}

CGraphicsOptions::CGraphicsOptions()
{
    igDisplayMode desktop = GetDesktopDisplayMode();
    m_iWidth = desktop.m_width;
    m_iHeight = desktop.m_height;
    m_iRefreshNumerator = desktop.m_refreshNumerator;
    m_iRefreshDenominator = desktop.m_refreshDenominator;
}

CGraphicsOptions& GetGraphicsOptions()
{
    // Built on the first call, so the desktop mode is queried then and not at program start.
    static CGraphicsOptions s_options;
    return s_options;
}

bool CGraphicsOptions::SetInstallFolder(const char* folder)
{
    if (!folder) folder = "";
    // The array also needs room for the terminator, so 255 characters is the longest folder
    // accepted.
    if (strlen(folder) >= sizeof(m_szInstallFolder)) return false;
    strcpy_Safe(m_szInstallFolder, folder, int32_t(sizeof(m_szInstallFolder)));
    return true;
}

bool CGraphicsOptions::GetFilePath(char* buffer, int32_t size) const
{
    if (!m_szInstallFolder[0] || !buffer || size <= 0) return false;
    int length = snprintf(buffer, size_t(size), "%s/Settings/graphics_options.xml", m_szInstallFolder);
    // snprintf returns the length the full path needs, so a result of size or more means the
    // buffer holds a cut-off path that must not be used.
    return length > 0 && length < size;
}

// Each early return leaves the members as they were, which after construction means the defaults.
// Values are first stored as parsed, and size and rate are checked at the end, so the members may
// briefly hold unusable numbers.
void CGraphicsOptions::Read()
{
    char folder[kMaxPath], path[kMaxPath];
    if (!GetFilePath(path, kMaxPath)) return;
    snprintf(folder, sizeof(folder), "%s/Settings", m_szInstallFolder);
    os::CreateFolder(folder);

    std::string text;
    if (!ReadSettingsText(path, text)) return;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        KeepAside(path, "is not a well-formed settings file");
        return;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) return;
    const char* version = root->Attribute("Version");
    // A file of another version is ignored but neither reported nor renamed; the next successful
    // Write replaces it.
    if (!version || ParseInt(version) != kFileVersion) return;

    if (const char* text = root->Attribute("Width")) m_iWidth = ParseInt(text);
    if (const char* text = root->Attribute("Height")) m_iHeight = ParseInt(text);
    if (const char* text = root->Attribute("Quality"))
    {
        int32_t quality = ParseInt(text);
        // Clamps to 0..2, so "-4" becomes 0 and "7" becomes 2.
        m_iQuality = quality < 0 ? 0 : quality >= 3 ? 2 : quality;
        // The buffer size and anisotropy getters use this copy. RaiseQuality and LowerQuality
        // leave it alone, so a quality change in the menu does not alter those two until the file
        // is read again.
        m_iStartQuality = m_iQuality;
    }
    // Unlike the numbers, a switch missing from the file does not keep its earlier value: it
    // becomes off, although the constructor's default is on.
    m_iFullscreen = ParseSwitch(root->Attribute("Fullscreen")) ? 1 : 0;
    if (const char* text = root->Attribute("RefreshRate_Numerator")) m_iRefreshNumerator = ParseInt(text);
    if (const char* text = root->Attribute("RefreshRate_Denominator")) m_iRefreshDenominator = ParseInt(text);
    m_iVSync = ParseSwitch(root->Attribute("VSync")) ? 1 : 0;

    // A size or rate the display cannot use would end the program or divide by zero
    // when the window is made: take the desktop's instead.
    igDisplayMode desktop = GetDesktopDisplayMode();
    // Width and height stand or fall together: 1920 x 0 takes both from the desktop instead of
    // mixing two sizes. The rate's two halves are treated the same way.
    if (!ValidSize(m_iWidth, m_iHeight))
    {
        m_iWidth = desktop.m_width;
        m_iHeight = desktop.m_height;
    }
    if (!ValidRate(m_iRefreshNumerator, m_iRefreshDenominator))
    {
        m_iRefreshNumerator = desktop.m_refreshNumerator;
        m_iRefreshDenominator = desktop.m_refreshDenominator;
    }
}

// The settings reach the real path only through the final rename, so a failure at any earlier step
// leaves the previous file intact.
bool CGraphicsOptions::Write()
{
    m_bChanged = false;
    char folder[kMaxPath], path[kMaxPath], temporary[kMaxPath + 8];
    if (!GetFilePath(path, kMaxPath)) return false;
    snprintf(folder, sizeof(folder), "%s/Settings", m_szInstallFolder);
    if (!os::CreateFolder(folder)) return false;
    snprintf(temporary, sizeof(temporary), "%s.tmp", path);

    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\""));
    tinyxml2::XMLElement* root = document.NewElement("GraphicsOptions");
    document.InsertEndChild(root);
    root->SetAttribute("Version", kFileVersion);
    root->SetAttribute("Width", m_iWidth);
    root->SetAttribute("Height", m_iHeight);
    root->SetAttribute("Quality", m_iQuality);
    root->SetAttribute("Fullscreen", m_iFullscreen ? "true" : "false");
    root->SetAttribute("RefreshRate_Numerator", m_iRefreshNumerator);
    root->SetAttribute("RefreshRate_Denominator", m_iRefreshDenominator);
    root->SetAttribute("VSync", m_iVSync ? "true" : "false");

    // A fresh temporary: a leftover one (or a FIFO that would block the open) goes first.
    remove(temporary);
    // The "x" makes the open fail if something already exists under that name, so nothing that
    // appears after the remove is written into.
    FILE* file = fopen(temporary, "wbx");
    if (!file) return false;
    bool written = document.SaveFile(file) == tinyxml2::XML_SUCCESS;
    // The call stands before "&& written" in these lines so that it runs even after an earlier
    // failure; the other way round, a failed save would skip fclose and leak the file.
    written = fflush(file) == 0 && written;
    // The data is forced to storage before the rename; otherwise a crash could leave the real name
    // pointing at an empty or partial file.
    written = fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    // After a failed write the rename is not attempted, because || stops at the first true
    // operand.
    if (!written || rename(temporary, path) != 0)
    {
        remove(temporary);
        return false;
    }
    return true;
}

bool CGraphicsOptions::SameRefreshRate(int32_t numeratorA, int32_t denominatorA, int32_t numeratorB,
                                       int32_t denominatorB)
{
    // Both sides are already whole numbers, so the tolerance amounts to equality: 60000/1001 and
    // 60/1 both round to 60 and match, while 59/1 and 60/1 do not.
    return fabs(RoundedRate(numeratorA, denominatorA) - RoundedRate(numeratorB, denominatorB)) <= 0.01;
}

// Compares size and rounded rate and ignores m_iModeIndex, so two list entries that look alike to
// the player count as the same mode.
bool CGraphicsOptions::DiffersFrom(const igDisplayMode& mode) const
{
    return !SameSizeAndRate(mode,
                            igDisplayMode{m_iWidth, m_iHeight, m_iRefreshNumerator, m_iRefreshDenominator});
}

// Leaves m_bChanged alone; callers acting on a player's choice set it, while the read-back does
// not.
void CGraphicsOptions::Take(const igDisplayMode& mode, int32_t index)
{
    m_iModeIndex = index;
    m_iWidth = mode.m_width;
    m_iHeight = mode.m_height;
    m_iRefreshNumerator = mode.m_refreshNumerator;
    m_iRefreshDenominator = mode.m_refreshDenominator;
}

// Aligns the settings with the mode the display really uses, in three passes from strict to loose:
// the exact mode, the same size at another rate, then the first mode of the list. An empty list
// changes nothing.
void CGraphicsOptions::ReadBackDisplayMode(const igDisplayMode* modes, int32_t count,
                                           const igDisplayMode& current)
{
    if (!modes || count <= 0) return;
    m_iModeCount = count < kMaxModes ? count : kMaxModes;
    for (int32_t i = 0; i < m_iModeCount; ++i)
        m_aModes[i] = modes[i];
    // Raw fractions are compared here, not rounded ones, so 60000/1001 is not taken for 60/1 when
    // both are listed.
    for (int32_t i = 0; i < count; ++i)
        if (modes[i].m_width == current.m_width && modes[i].m_height == current.m_height &&
            modes[i].m_refreshNumerator == current.m_refreshNumerator &&
            modes[i].m_refreshDenominator == current.m_refreshDenominator)
            return Take(modes[i], i);
    // Searching from the end picks the last entry of that size.
    for (int32_t i = count - 1; i >= 0; --i)
        if (modes[i].m_width == current.m_width && modes[i].m_height == current.m_height)
            return Take(modes[i], i);
    Take(modes[0], 0);
}

bool CGraphicsOptions::SelectMode(int32_t index)
{
    if (index < 0 || index >= m_iModeCount) return false;
    // This test has to come before Take, which overwrites the values it compares. The same index
    // can still be a change when the size or rate was altered since.
    if (index != m_iModeIndex || DiffersFrom(m_aModes[index])) m_bChanged = true;
    Take(m_aModes[index], index);
    return true;
}

void CGraphicsOptions::NextMode(const igDisplayMode* modes, int32_t count)
{
    if (!modes || count <= 0) return;
    int32_t start = m_iModeIndex + 1;
    // Wraps to the front when the current mode is the last, or when the index lies beyond a list
    // that has become shorter.
    if (m_iModeIndex >= count - 1 || start < 0) start = 0;
    // Entries that match the current size and rounded rate are skipped, so each step is a visible
    // change. If none differs up to the end, nothing is taken or marked.
    for (int32_t i = start; i < count; ++i)
        if (DiffersFrom(modes[i]))
        {
            Take(modes[i], i);
            m_bChanged = true;
            return;
        }
}

void CGraphicsOptions::PreviousMode(const igDisplayMode* modes, int32_t count)
{
    if (!modes || count <= 0) return;
    // From the first entry, or an index beyond the list, the search starts at the last one.
    int32_t start = m_iModeIndex <= 0 || m_iModeIndex > count ? count - 1 : m_iModeIndex - 1;
    int32_t found = -1;
    for (int32_t i = start; i >= 0 && found < 0; --i)
        if (DiffersFrom(modes[i])) found = i;
    if (found < 0) return;
    // Moves to the first of a run of equal-looking neighbours, the entry NextMode would stop at.
    // With 60/1 at index 4 and 60000/1001 at 5, a hit on 5 ends on 4.
    while (found > 0 && SameSizeAndRate(modes[found - 1], modes[found]))
        --found;
    Take(modes[found], found);
    m_bChanged = true;
}

void CGraphicsOptions::RaiseQuality()
{
    // Cycles 0, 1, 2 and back to 0; any other value also becomes 0.
    m_iQuality = m_iQuality == 0 ? 1 : m_iQuality == 1 ? 2 : 0;
    m_bChanged = true;
}

void CGraphicsOptions::LowerQuality()
{
    // The reverse cycle, 2, 1, 0 and back to 2; any other value becomes 2.
    m_iQuality = m_iQuality == 2 ? 1 : m_iQuality == 1 ? 0 : 2;
    m_bChanged = true;
}

bool CGraphicsOptions::ToggleFullscreen()
{
    m_iFullscreen = m_iFullscreen ? 0 : 1;
    m_bChanged = true;
    return m_iFullscreen != 0;
}

bool CGraphicsOptions::ToggleVSync()
{
    m_iVSync = m_iVSync ? 0 : 1;
    m_bChanged = true;
    return m_iVSync != 0;
}

void CGraphicsOptions::Keep()
{
    // The values are matched to SKept by position, and all but the last are int32_t, so a changed
    // order would still build but restore the wrong members.
    m_kept = {m_iWidth, m_iHeight,  m_iModeIndex, m_iFullscreen, m_iRefreshNumerator, m_iRefreshDenominator,
              m_iVSync, m_iQuality, m_bChanged};
    m_bKept = true;
}

void CGraphicsOptions::Revert()
{
    // Without this test, a Revert before the first Keep would copy the zeroed m_kept and set a 0 x
    // 0 size. m_bKept stays set afterwards, so the same state can be restored repeatedly.
    if (!m_bKept) return;
    m_iWidth = m_kept.m_iWidth;
    m_iHeight = m_kept.m_iHeight;
    m_iModeIndex = m_kept.m_iModeIndex;
    m_iFullscreen = m_kept.m_iFullscreen;
    m_iRefreshNumerator = m_kept.m_iRefreshNumerator;
    m_iRefreshDenominator = m_kept.m_iRefreshDenominator;
    m_iVSync = m_kept.m_iVSync;
    m_iQuality = m_kept.m_iQuality;
    m_bChanged = m_kept.m_bChanged;
}
