// The credits: pages of lines with their fades, the line types, the music and the
// end-of-game rewards, save offer and final zone.
#include "ui/menus/MenuCredits.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "app/Display.h"
#include "characters/Characters.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/review/ReviewPaths.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "online/platform/Achievements.h"
#include "online/session/NetPlayManager.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/ScreenHelpers.h"

namespace
{
// Plays a text document as timed pages, then walks through the closing steps of the menu.
// UpdateVisuals drives StepPage, which moves the page alpha, turns pages and redraws the current
// page from m_pPageStart, while DrawLine leaves in m_pNextPage the line where the next page
// begins. HandleInput owns what follows: m_iState goes on through stopped, rewards, save offer and
// final zone, one step a call, waiting for popups and saves. The kEndGame flag read by Load
// decides whether the rewards, the save offer and the zone load happen.
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuOk = 1u << 20;
constexpr uint32_t kMenuBack = 1u << 21;
constexpr uint32_t kOnlineGame = 2;

// How a line type is drawn: its style, its span, its alignment and whether it moves down.
struct SLineType
{
    const char* m_pszType;
    const char* m_pszStyle;
    int32_t m_iSpan; // 0 bounds, 1 left bound to centre - 10, 2 safe edges inset 20, 3 centre + 10 to right
    uint32_t m_uAlign;
    // False keeps y for the next line, so a left column entry and the name after it share a row.
    bool m_bMovesDown;
};
const SLineType kTypes[] = {
    {"header", "CREDITS_HEADER", 0, 5, true},
    {"header_small", "CREDITS_HEADER_SMALL", 0, 5, true},
    {"nameheader_ctr", "CREDITS_NAMEHEADER", 0, 5, true},
    {"nameheader", "CREDITS_NAMEHEADER", 1, 6, false},
    {"name_left", "MED_DEFAULT", 1, 6, false},
    {"paragraph", "MED_DEFAULT", 2, 5, true},
};
// Used for a line with no type or an unlisted one: the right column. It moves down, which ends the
// row that a left column line began.
const SLineType kNameType = {"", "MED_DEFAULT", 3, 4, true};

const SLineType& TypeOf(const char* type)
{
    for (const SLineType& entry : kTypes)
        if (type && strcasecmp(type, entry.m_pszType) == 0) return entry;
    return kNameType;
}

bool IsType(const XmlbNode* line, const char* type)
{
    const char* value = line ? line->FindAttribute("type") : nullptr;
    return value && strcasecmp(value, type) == 0;
}

const XmlbNode* NextLine(const XmlbNode* line)
{
    return line ? line->FindNextSibling("line") : nullptr;
}
} // namespace

CMenuCredits::~CMenuCredits()
{
    if (m_iMusic != -1)
        if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_iMusic);
}

bool CMenuCredits::LoadCredits(const void* bytes, int32_t size)
{
    m_document.Release();
    // Both pointers lead into the document just released. Without a page start StepPage calls
    // Start again, which begins at the first line of the new document.
    m_pPageStart = m_pNextPage = nullptr;
    return m_document.LoadFromMemory("credits.xmlb", bytes, size);
}

bool CMenuCredits::Load(const XmlbNode* root)
{
    // The credits run without a zone: the one playing is unloaded first.
    GetMap().DumpZone(true, true);
    if (!CMenu::Load(root)) return false;
    const char* endGame = root ? root->FindAttribute("endgame") : nullptr;
    if (endGame && strcasecmp(endGame, "true") == 0)
        m_uFlags |= kEndGame;
    else
        m_uFlags &= uint8_t(~kEndGame);
    return true;
}

void CMenuCredits::StartMusic()
{
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return;
    // The difficulty of the game just finished is asked as well, because GiveRewards sets the
    // unlock only after the credits.
    const bool alternative = GetOptions().IsHardDifficultyUnlocked() ||
                             ((m_uFlags & kEndGame) && GetGameObject().GetDifficulty() > 0);
    // Kept for HandleInput, which lets this track play out after the last page; the other one is
    // cut off there.
    if (alternative) m_uFlags |= kAltMusic;
    const int32_t id = sound->GetSoundId(alternative ? "music/credits_alt" : "music/credits", 0, 1);
    if (id >= 0) m_iMusic = sound->Play(id);
}

void CMenuCredits::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    GetReviewPaths().UnlockByName(CReviewPaths::kTypeCinematic, "credits");
    StartMusic();
}

void CMenuCredits::OnClose()
{
    // The next screen's background shows at full colour.
    m_fBackgroundAlpha = 1.0f;
    ApplyBackgroundAlpha(1.0f);
    CMenu::OnClose();
}

void CMenuCredits::ApplyBackgroundAlpha(float alpha)
{
    // The background darkens and fades with the alpha in all four components.
    const float colour[4] = {alpha, alpha, alpha, alpha};
    GetMenuMgr().PlaceBackgroundImage(nullptr, nullptr, colour);
}

// Ordinary credits start here. End-of-game ones stay in kNotStarted until HandleInput runs.
void CMenuCredits::RunOpenCommand()
{
    CMenu::RunOpenCommand();
    if (!(m_uFlags & kEndGame)) Start();
}

void CMenuCredits::Start()
{
    m_iState = kRunning;
    if (!m_document.GetRoot("credits") && m_document.IsEmpty()) m_document.Load("data/credits.xmlb", true, 14, true);
    const XmlbNode* root = m_document.GetRoot("credits");
    // The state is already kRunning, so while no page start is set StepPage tries Start again on
    // the next frame, and HandleInput can still end the credits.
    if (!root) return;
    m_pPageStart = root->FindChild("line");
    m_pNextPage = nullptr;
    m_iDirection = 1;
    m_fHold = 0.0f;
    m_fAlpha = 0.0f;
    m_fBottom = float(int32_t(GetDisplay().GetSafeBottom()));
}

// Turns to the page DrawLine found, or ends the run when there is none. The new page starts at
// alpha 1 - fade: StepPage passes 1 and starts from 0, while 0.25 would start at 0.75. kPageChange
// makes a nested call return at once.
void CMenuCredits::NextPage(float fade, bool force)
{
    if (m_uFlags & kPageChange) return;
    m_uFlags |= kPageChange;
    if (m_pNextPage)
    {
        // The image is swapped when the page is fully faded out, so the change is not seen; force
        // swaps it at any alpha.
        if (m_szPendingBackground[0] && (m_fAlpha <= 0.0f || force))
        {
            GetMenuMgr().SetBackgroundImage(m_szPendingBackground, 12);
            m_szPendingBackground[0] = 0;
        }
        m_fHold = 0.0f;
        m_pPageStart = m_pNextPage;
        m_pNextPage = nullptr;
        m_iDirection = 1;
        m_fAlpha = 1.0f - fade;
        m_fBottom = float(int32_t(GetDisplay().GetSafeBottom()));
    }
    else
        m_iState = kNoMorePages;
    m_uFlags &= uint8_t(~kPageChange);
}

void CMenuCredits::Stop()
{
    if (CTextLayer* layer = GetMenuMgr().GetTextLayer()) layer->Clear();
    m_iState = kStopped;
    if (m_iMusic != -1)
        if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_iMusic);
    m_iMusic = -1;
}

// Called again for the page's lines on each drawn frame. m_pNextPage is overwritten line by line,
// so its value after the last call is the start of the next page. y falls towards m_fBottom.
bool CMenuCredits::DrawLine(const XmlbNode* line, float& y)
{
    const float alpha = m_fAlpha < 0.0f ? 0.0f : (m_fAlpha > 1.0f ? 1.0f : m_fAlpha);
    CMenuMgr& menus = GetMenuMgr();
    const char* current = menus.GetBackgroundImageName();
    // The background stays shown, except that it fades out and in around a change.
    const bool changing = m_szPendingBackground[0] && std::strcmp(m_szPendingBackground, current ? current : "") != 0;
    // Below 1 the background follows the page alpha, which brings it back up after a swap. From 1
    // it starts to follow only when a different image is pending and the page is fading out.
    if (m_fBackgroundAlpha < 1.0f || (changing && m_iDirection < 0)) m_fBackgroundAlpha = alpha;
    if (IsType(line, "pagebreak"))
    {
        m_pNextPage = NextLine(line);
        return true;
    }
    const char* texture = line->FindAttribute("texture");
    if (IsType(line, "texture"))
    {
        // The image only waits here until NextPage swaps it in; the line draws nothing and ends
        // the page only when it is the last one.
        if (texture && std::strcmp(texture, current ? current : "") != 0)
            strcpy_Safe(m_szPendingBackground, texture, kTextureSize);
        m_pNextPage = NextLine(line);
        return m_pNextPage == nullptr;
    }
    const SLineType& type = TypeOf(line->FindAttribute("type"));
    CDisplay& display = GetDisplay();
    float from = display.GetScreenLeft(), to = display.GetScreenRight();
    if (type.m_iSpan == 1)
        to = display.GetScreenCenterX() - 10.0f;
    else if (type.m_iSpan == 2)
    {
        from = display.GetSafeLeft() + 20.0f;
        to = display.GetSafeRight() - 20.0f;
    }
    else if (type.m_iSpan == 3)
        from = display.GetScreenCenterX() + 10.0f;
    const handle_str<0> styleName(type.m_pszStyle);
    const CMenuTextStyle* style = menus.GetTextStyle(&styleName);
    const int32_t font = style && style->font == 1 ? 1 : 0;
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (style) ComputeStyleColor(style, 0.0f, rgba, true, nullptr, nullptr);
    rgba[3] = alpha;
    const char* text = line->FindAttribute("text");
    char laid[512];
    // A line without text is laid out as "blah" to get a height. Nothing is drawn, but a type that
    // moves down leaves a blank row.
    strcpy_Safe(laid, text ? text : "blah", int32_t(sizeof(laid)));
    const float width = to - from;
    const float height = GetFontMgr().LayoutText(width, laid, font, type.m_iSpan == 2, 1.0f);
    if (text)
    {
        if (CTextLayer* layer = menus.GetTextLayer())
            layer->DrawText(font, int32_t(from), int32_t(y), int32_t(width), 0, 1.0f, type.m_uAlign, rgba, text);
        if (m_iDrawn < kMaxDrawn)
        {
            SDrawnText& drawn = m_aDrawn[m_iDrawn++];
            drawn.m_iX = int32_t(from);
            drawn.m_iY = int32_t(y);
            drawn.m_iWidth = int32_t(width);
            drawn.m_uAlign = type.m_uAlign;
            // The record keeps the start of a long paragraph; the whole text was drawn.
            std::snprintf(drawn.m_szText, sizeof(drawn.m_szText), "%s", text);
        }
    }
    if (type.m_bMovesDown) y -= height;
    m_pNextPage = NextLine(line);
    // Full means that another line of this height would not stay above the bottom. With the bottom
    // at 40 and a height of 20, y = 60 ends the page and y = 61 takes one more line.
    if (m_fBottom + height >= y)
    {
        // A full page: the next one starts after any page breaks.
        while (IsType(m_pNextPage, "pagebreak"))
            m_pNextPage = NextLine(m_pNextPage);
        return true;
    }
    return m_pNextPage == nullptr;
}

// With dt = 0.25, alpha reaches 1 on the fourth frame and the hold starts counting there. After 32
// such frames it is exactly 8.0, not yet past kHoldSeconds, so the 33rd sets the direction to -1.
// Four more bring alpha to 0 and the next one calls NextPage.
void CMenuCredits::StepPage(float dt)
{
    if (m_iDirection == 1 && m_fAlpha >= 1.0f)
    {
        m_fAlpha = 1.0f;
        m_iDirection = 0;
    }
    else if (m_iDirection == -1 && m_fAlpha <= 0.0f)
        NextPage(1.0f, false);
    else
        m_fAlpha += float(m_iDirection) * dt;
    if (m_fAlpha >= 1.0f)
    {
        m_fHold += dt;
        if (m_fHold > kHoldSeconds) m_iDirection = -1;
    }
    // NextPage may just have found no further page; the old one is then not drawn again.
    if (m_iState != kRunning) return;
    if (!m_pPageStart)
    {
        Start();
        return;
    }
    m_iDrawn = 0;
    float y = GetDisplay().GetSafeTop() - 10.0f;
    for (const XmlbNode* line = m_pPageStart; line;)
    {
        const XmlbNode* after = NextLine(line);
        if (DrawLine(line, y)) break;
        line = after;
    }
    ApplyBackgroundAlpha(m_fBackgroundAlpha);
}

void CMenuCredits::UpdateVisuals()
{
    CMenu::UpdateVisuals();
    if (m_iState != kRunning || GetPopupDialog().IsOpen()) return;
    StepPage(GetMenuMgr().GetMenuFrameTime());
}

void CMenuCredits::GiveRewards()
{
    char message[kMessageSize] = {};
    const auto add = [&message](const char* text) {
        // A text goes in whole or not at all, with a byte left for the terminator: after 400
        // characters a text of 109 makes 511 and fits, one of 110 is left out.
        if (std::strlen(message) + std::strlen(text) + 2 >= size_t(kMessageSize)) return;
        std::strcat(message, text);
        std::strcat(message, "\n\n");
    };
    CGame& game = GetGameObject();
    COptions& options = GetOptions();
    options.AddRecent(*game.GetSpecialValueAddress());
    if (m_uFlags & kLeftOnline)
    {
        add(GetStrings().Get(647));
        m_uFlags &= uint8_t(~kLeftOnline);
    }
    const bool online = GetNetPlayManager().HasState(kOnlineGame);
    // In an online game the unlock is set and announced even when already held; otherwise it
    // happens once. Difficulty 2 sets it without the message.
    if (online || !options.IsHardDifficultyUnlocked())
        if (game.GetDifficulty() > 0)
        {
            options.SetHardDifficultyUnlocked(true);
            if (game.GetDifficulty() != 2) add(GetStrings().Get(232));
        }
    const int16_t hero = GetCharacters().FindCharacter(kRewardHero, -1);
    if (hero >= 0 && (online || !options.IsCharacterUnlocked(hero, false)))
    {
        options.UnlockCharacter(hero);
        add(GetStrings().Get(233));
    }
    if (message[0]) GetPopupDialog().ShowTimed(message, 2.0f, 0, true);
}

void CMenuCredits::OfferSave()
{
    char text[kMessageSize];
    std::snprintf(text, sizeof(text), "\n\n%s", GetStrings().Get(10015));
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(text);
    popup.AddOption(GetStrings().Get(2026), "saveloadProcess(2)", "", true, false, false);
    popup.AddOption(GetStrings().Get(2027), "", "", true, false, false);
    popup.SetCanCancel(false);
    popup.Show();
    // Awarded whichever option is chosen, since the popup has only just been shown.
    if (GetGameObject().GetDifficulty() >= 2) GetAchievements().AwardAll("completed_hard_mode");
}

// The assignments here set the order of the states, not their numbers: kFinalZone is 2 but comes
// last. busy and saving are read before the switch, so a popup opened by one step is waited for
// from the next call on.
void CMenuCredits::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    const bool endGame = (m_uFlags & kEndGame) != 0;
    const bool busy = GetPopupDialog().IsOpen();
    const bool saving = GetSaveLoad().GetState() != 0;
    switch (m_iState)
    {
    case kNotStarted:
        if (endGame) Start();
        break;
    case kRunning:
        if (menus.PollMenuActions(1, -1) & (kMenuOk | kMenuAccept | kMenuBack)) Stop();
        break;
    case kNoMorePages:
    {
        ISoundSystem* sound = GetSoundSystem();
        if ((m_uFlags & kAltMusic) && m_iMusic != -1 && sound && sound->IsPlaying(m_iMusic)) break;
        Stop();
        break;
    }
    case kStopped:
    {
        CNetPlayManager& net = GetNetPlayManager();
        if (net.IsGameStartedFromMenus())
        {
            net.DropPlayer(net.GetLocalPlayer(true), 9999, 9999, 0, false);
            m_uFlags |= kLeftOnline;
        }
        m_iState = kRewards;
        break;
    }
    case kRewards:
        if (busy) break;
        if (endGame) GiveRewards();
        m_iState = kSaveOffer;
        break;
    case kSaveOffer:
        if (busy || saving) break;
        if (endGame) OfferSave();
        m_iState = kFinalZone;
        break;
    case kFinalZone:
        // Waits for the offer to be answered and for a save it began, so that the zone load does
        // not overlap with the save.
        if (busy || saving) break;
        if (endGame)
        {
            char line[128];
            std::snprintf(line, sizeof(line), "runscript loadZone(\"%s\", \"\")", kFinalZoneName);
            GetCommand().Execute(line);
        }
        menus.CloseMenu(nullptr, nullptr);
        CMenu::HandleInput();
        break;
    default:
        break;
    }
}

CMenu* CreateMenuCredits(CMenuStore& store)
{
    return store.Create<CMenuCredits>();
}
