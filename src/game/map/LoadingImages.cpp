// The loading screen's image: the zone's own image, a hero's loading image or a comic
// cover, else the default one. Every choice makes the same synchronised draws whatever
// files a machine has, so that peers of an online session stay in step.
#include "game/map/LoadingImages.h"

#include <cstring>
#include <strings.h>

#include "characters/Characters.h"
#include "core/Command.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/files/FileMgr.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Chooses the picture behind the loading menu and opens that menu. ShowLoadingScreen either
// replays the remembered picture or hands the zone's texture name to SetLoadingImage, which turns
// to PickHeroLoadingImage when the name is empty and to the default list when that finds nothing.
// The pick puts its questions to the current ILoadingImageSource, so the same rules run over the
// game's systems or a substitute. SetLoadingImage takes three synchronised draws on each of its
// paths; an edit that adds, drops or skips one on a single path shifts the random numbers that
// follow.
constexpr int32_t kImageSize = 64;
constexpr int32_t kViewWidth = 512;
constexpr int32_t kViewHeight = 384;
// Bounds the candidate array on the stack. Both collecting loops stop at it, so characters beyond
// the first 350 matches are not considered.
constexpr int32_t kMaxCandidates = 350;
constexpr int32_t kVariants = 3;
const char* const s_apDefaultImages[] = {"textures/loading/zephra_load"};
constexpr int32_t kDefaultImages = int32_t(sizeof(s_apDefaultImages) / sizeof(s_apDefaultImages[0]));

// The characters come from the roster and no course runs; files are found through the
// file manager and unlocks through the options.
class CGameImageSource final : public ILoadingImageSource
{
  public:
    int32_t GetCharacterCount() override { return GetCharacters().GetCharacterCount(); }
    bool IsPlayable(int32_t index) override { return GetCharacters().GetEntryFlag6(int16_t(index)); }
    bool GetRecord(int32_t index, int32_t& textureIcon, bool& statFlag4) override
    {
        const SCharacterRecord* record = GetCharacters().GetRecord(int16_t(index));
        if (!record) return false;
        textureIcon = GetCharacters().GetTextureIcon(int16_t(index));
        // A record without stat data counts as not flagged, so HasHeroLoadingImage does not refuse
        // it.
        statFlag4 = record->m_pStats && record->m_pStats->IsPlatformHidden();
        return true;
    }
    // In an online session the team's selection marks a character (the menus' entry flag).
    bool IsSelected(int32_t index) override { return GetCharacters().GetEntryFlag4(int16_t(index)); }
    bool IsUnlocked(int32_t index) override { return GetOptions().IsCharacterUnlocked(index, false); }
    bool IsOnlineSession() override { return GetNetPlayManager().IsSessionActive(); }
    bool IsCourseActive() override { return GetSimulator().IsCourseActive(); }
    const char* GetComicCharacterName() override { return GetSimulator().GetHeroName(); }
    int32_t GetPlayerCharacter(int32_t player) override
    {
        return GetCharacters().FindCharacter(GetGameObject().GetPlayerCharacter(player).c_str(), -1);
    }
    bool FileExists(const char* name) override { return GetFileMgr().FileExists(name); }
};

CGameImageSource s_gameSource;
ILoadingImageSource* s_pSource = nullptr;

// A random index below count from one synchronised draw (0 when count is below 1).
int32_t IndexOfDraw(float draw, int32_t count)
{
    if (count < 1) return 0;
    const int32_t index = int32_t(draw * float(count));
    // A draw of 0.5 over 3 gives int(1.5) = 1. A draw of exactly 1.0 would give 3, one past the
    // end, and is brought back to 2.
    return index < count ? index : count - 1;
}

void ShowImage(const char* name)
{
    const float rect[4] = {0.0f, 0.0f, float(kViewWidth), float(kViewHeight)};
    GetMenuMgr().SetViewImage(name, "", rect);
}
} // namespace

ILoadingImageSource& GetLoadingImageSource()
{
    return s_pSource ? *s_pSource : s_gameSource;
}

// Only the pointer is kept and nothing is deleted here, so the caller's source must outlive its
// installation.
void SetLoadingImageSource(ILoadingImageSource* source)
{
    s_pSource = source;
}

// Outside a course the character must be selected (online) or unlocked (offline); during a course
// that test is skipped. The buffer is written only on success, and a null buffer makes this a pure
// test.
bool CMap::HasHeroLoadingImage(int32_t character, int32_t variant, char* buffer, int32_t size)
{
    ILoadingImageSource& source = GetLoadingImageSource();
    bool allowed = true;
    if (!source.IsCourseActive())
        allowed = source.IsOnlineSession() ? source.IsSelected(character) : source.IsUnlocked(character);
    int32_t icon = 0;
    bool refused = false;
    if (!allowed || !source.IsPlayable(character) || !source.GetRecord(character, icon, refused) || refused)
        return false;
    char name[kImageSize];
    FormatToStringBuffer(name, kImageSize, "textures/loading/%02d%02d.igb", icon, variant);
    // The file looked for ends in ".igb" but the name handed out ends in ".png": icon 7 with
    // variant 2 checks "textures/loading/0702.igb" and returns "textures/loading/0702.png".
    if (!source.FileExists(name)) return false;
    if (buffer && size > 0)
        FormatToStringBuffer(buffer, size, "textures/loading/%02d%02d.png", icon, variant);
    return true;
}

bool CMap::PickHeroLoadingImage(char* buffer, int32_t size)
{
    if (!buffer || size < 1) return false;
    buffer[0] = 0;
    ILoadingImageSource& source = GetLoadingImageSource();
    // Both numbers are drawn first, whatever the files and the table hold.
    const float startDraw = RandomFloat(true);
    const float variantDraw = RandomFloat(true);

    int32_t candidates[kMaxCandidates];
    int32_t count = 0;
    // Listing only characters with at least one image lets the draw choose among usable entries
    // instead of landing on one with nothing to show.
    auto hasSomeVariant = [this](int32_t index)
    {
        for (int32_t v = 1; v <= kVariants; ++v)
            if (HasHeroLoadingImage(index, v, nullptr, 0)) return true;
        return false;
    };
    if (source.IsCourseActive())
    {
        const char* comic = source.GetComicCharacterName();
        char cover[kImageSize];
        if (comic && comic[0])
        {
            FormatToStringBuffer(cover, kImageSize, "textures/comic/%s_cov.igb", comic);
            // The name comes from course data: only a plain game path is looked for.
            if (IsSafeGamePath(cover) && source.FileExists(cover))
            {
                FormatToStringBuffer(buffer, size, "textures/comic/%s_cov.png", comic);
                // The cover needs neither random number, but both were taken above, so this early
                // return leaves the sequence where a hero pick would.
                return true;
            }
        }
        // Two players with the same character fill two slots, which doubles the chance that the
        // search starts there.
        for (int32_t player = 0; player < 4 && count < kMaxCandidates; ++player)
        {
            const int32_t index = source.GetPlayerCharacter(player);
            if (index != 0 && hasSomeVariant(index)) candidates[count++] = index;
        }
    }
    else
    {
        const int32_t characters = source.GetCharacterCount();
        // Index 0 is no character, so a table of one entry offers nothing. The buffer was already
        // emptied, which the caller reads as "use the default".
        if (characters < 2) return false;
        for (int32_t index = 1; index < characters && count < kMaxCandidates; ++index)
            if (hasSomeVariant(index)) candidates[count++] = index;
    }
    if (count == 0) return false;

    const int32_t start = IndexOfDraw(startDraw, count);
    const int32_t variant = 1 + IndexOfDraw(variantDraw, kVariants);
    // The search runs from the drawn image to the end of the list, then wraps. With 4 candidates,
    // start 2 and variant 3 it tries (2,3), then candidate 3 with variants 1 to 3.
    for (int32_t c = start; c < count; ++c)
        for (int32_t v = c == start ? variant : 1; v <= kVariants; ++v)
            if (HasHeroLoadingImage(candidates[c], v, buffer, size)) return true;
    // The wrap includes start itself, because the first pass skipped its variants below the drawn
    // one. In the example above it tries candidates 0, 1 and 2, each from variant 1.
    for (int32_t c = 0; c <= start; ++c)
        for (int32_t v = 1; v <= kVariants; ++v)
            if (HasHeroLoadingImage(candidates[c], v, buffer, size)) return true;
    buffer[0] = 0;
    return false;
}

void CMap::SetLoadingImage(const char* imageName)
{
    char name[kImageSize];
    strcpy_Safe(name, imageName ? imageName : "", kImageSize);
    if (!name[0])
        PickHeroLoadingImage(name, kImageSize);
    else
    {
        // The same two draws as a hero pick makes.
        RandomFloat(true);
        RandomFloat(true);
    }
    // Drawn even when a name is already set. With a single default the index is 0 whatever the
    // draw, but the count of draws must not depend on the outcome.
    const int32_t fallback = IndexOfDraw(RandomFloat(true), kDefaultImages);
    if (!name[0]) strcpy_Safe(name, s_apDefaultImages[fallback], kImageSize);
    if (!std::strstr(name, ".png"))
    {
        const size_t length = std::strlen(name);
        // Five bytes are copied so that the terminator comes along. A name of 59 characters still
        // fits (59 + 4 = 63); from 60 on it is left without the extension.
        if (length + 4 < size_t(kImageSize)) std::memcpy(name + length, ".png", 5);
    }
    ShowImage(name);
}

void CMap::ShowLoadingScreen(const char* zoneName, bool bRemember)
{
    CMenuMgr& menus = GetMenuMgr();
    // A loading menu that is already up keeps its picture: nothing is drawn, and a remembered
    // image stays for a later call.
    if (strcasecmp(menus.GetLiveMenuName(), "loading") == 0) return;
    ShowImage("");
    const char* candidate = "";
    IZoneInfoSystem& zones = GetZoneInfoSystem();
    const uint8_t index = zones.FindZone(zoneName ? zoneName : "");
    const CZoneInfo* zone = index != 0 ? zones.GetZone(index) : nullptr;
    if (zone)
    {
        m_sZoneTitle.assign(zone->GetSaveName().c_str());
        candidate = zone->GetTexture().c_str();
    }
    // A remembered image serves one load: it is shown and then forgotten, without new draws. The
    // zone title above is updated either way.
    if (!m_sRememberedLoadImage.empty() && !bRemember)
    {
        ShowImage(m_sRememberedLoadImage.c_str());
        m_sRememberedLoadImage.assign("");
        GetCommand().Execute("openmenu loading");
        return;
    }
    SetLoadingImage(candidate);
    // Read back from the menu after SetLoadingImage, so what is kept is the final choice, not the
    // candidate passed in.
    if (bRemember) m_sRememberedLoadImage.assign(menus.GetViewImage());
    GetCommand().Execute("openmenu loading");
}
