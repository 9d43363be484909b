// The plain menu: what every screen does unless it overrides it, the live-menu storage,
// and the type table of the menu factory.
#include "ui/menus/Menu.h"
#include "ui/menus/MenuOnline.h"
#include "ui/menus/MenuCampaignLobby.h"
#include "ui/menus/MenuGameOptions.h"
#include "ui/menus/MenuHost.h"
#include "ui/menus/MenuJoin.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Values.h"
#include "input/Input.h"
#include "core/data/XmlbDocument.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "render/UIFrame.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/MenuLoading.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/MenuEULA.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuStart.h"
#include "ui/menus/MenuImageViewer.h"
#include "ui/menus/MenuMovie.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/MenuCredits.h"
#include "ui/menus/MenuOptions.h"
#include "ui/menus/MenuReviewPaths.h"
#include "ui/menus/MenuTextEntry.h"
#include "ui/menus/MenuTrivia.h"
#include "ui/menus/MenuWorldMap.h"
#include "ui/menus/team/MenuTeam.h"

// Plays the segment of the given type on frame channel 0, on channel 1, or on both when channel is
// 2. name is the value of an interned type name such as "open", not a text pointer. The result is
// true if at least one requested channel had a matching segment.
bool CMenu::PlaySceneAnim(uint32_t name, int32_t channel)
{
    bool found = false;
    const handle_str<2> type = handle_str<2>::FromValue(name);
    for (int32_t c = 0; c < 2; ++c)
    {
        if (channel != c && channel != 2) continue;
        SMenuSceneAnim* segment = nullptr;
        for (int32_t i = 0; i < m_iSceneAnims && !segment; ++i)
            if (m_aSceneAnims[i].m_iFrame == c && m_aSceneAnims[i].m_type == type)
                segment = &m_aSceneAnims[i];
        // The result of the search is stored even when it is null, so a requested channel without
        // a segment of this type drops the one it held before.
        m_apSceneAnimChannels[c] = segment;
        if (!segment) continue;
        found = true;
        if (strcasecmp(type.c_str(), "open") == 0)
            GetMenuMgr().PlayUISound(2);
        else if (strcasecmp(type.c_str(), "close") == 0)
            GetMenuMgr().PlayUISound(3);
        // The time left has to be filled in before the first step below, which is handed this same
        // segment.
        segment->m_fRemaining = GetSceneAnimDuration(this, *segment);
        StepSceneAnim(segment, this, -1.0f);
    }
    return found;
}

// Appends to m_aSceneAnims without resetting the count, because Load calls it twice: for the root
// with frame 0 and for the child that carries a scene with frame 1. Both share the kMaxSceneAnims
// slots, and the frame stored here is what PlaySceneAnim compares with its channel.
void CMenu::ReadSceneAnims(const XmlbNode* element, int32_t frame)
{
    for (const XmlbNode* child = element ? element->GetFirstChild() : nullptr;
         child && m_iSceneAnims < kMaxSceneAnims; child = child->GetNextSibling())
    {
        const char* tag = child->GetName();
        if (!tag || strcasecmp(tag, "anim") != 0) continue;
        SMenuSceneAnim& segment = m_aSceneAnims[m_iSceneAnims++];
        // The slot goes back to the struct's defaults first, so an absent "start" or "end" leaves
        // the default value there.
        segment = SMenuSceneAnim{};
        segment.m_iFrame = frame;
        const char* type = child->FindAttribute("type");
        // A segment with a missing or empty type counts as the "open" one.
        segment.m_type = handle_str<2>(type && type[0] ? type : "open");
        if (const char* value = child->FindAttribute("start"))
            segment.m_fStart = float(strtod(value, nullptr));
        if (const char* value = child->FindAttribute("end")) segment.m_fEnd = float(strtod(value, nullptr));
    }
}

// Flattens the marks of the "animtext" tracks into one array in which a key carries the name of
// its track. The count restarts at zero, so a second reading replaces the first. Marks beyond
// kMaxAnimTextKeys are dropped.
void CMenu::ReadAnimTextKeys(const XmlbNode* root)
{
    m_iAnimTextKeys = 0;
    for (const XmlbNode* track = root ? root->GetFirstChild() : nullptr; track;
         track = track->GetNextSibling())
    {
        const char* tag = track->GetName();
        if (!tag || strcasecmp(tag, "animtext") != 0) continue;
        const char* name = track->FindAttribute("name");
        for (const XmlbNode* mark = track->GetFirstChild(); mark && m_iAnimTextKeys < kMaxAnimTextKeys;
             mark = mark->GetNextSibling())
        {
            const char* markTag = mark->GetName();
            if (!markTag || strcasecmp(markTag, "mark") != 0) continue;
            SMenuAnimTextKey& key = m_aAnimTextKeys[m_iAnimTextKeys++];
            key.m_track = handle_str<2>(name ? name : "");
            const char* time = mark->FindAttribute("time");
            const char* alpha = mark->FindAttribute("alpha");
            // A mark without a time sits at 0, and one without an alpha has alpha 1.
            key.m_fTime = time ? float(strtod(time, nullptr)) : 0.0f;
            key.m_fAlpha = alpha ? float(strtod(alpha, nullptr)) : 1.0f;
        }
    }
}

// Advances the focus animations once per setting of kAnimsPending: the flag is cleared up front,
// so further calls do nothing until it is set again. The menu's own animations go first, then
// those of the focused items, which pass their own filter.
void CMenu::UpdateAnims()
{
    if (!(m_uFlagsB & kAnimsPending)) return;
    m_uFlagsB &= uint8_t(~kAnimsPending);
    const float dt = GetMenuMgr().GetMenuFrameTime();
    UpdateMenuAnims(this, this, kAnimFocus, true, 0, dt);
    for (int32_t i = 0; i < m_iItems; ++i)
        if (m_apItems[i]->IsFocused())
            UpdateMenuAnims(this, m_apItems[i], kAnimFocus, true, m_apItems[i]->GetAnimFilter(), dt);
}

// Records what is needed to come back to this menu: its name, the focused item's name (empty
// without a focus) and the mode. OnOpen compares the name before it uses the record.
bool CMenu::SaveHistory(SMenuHistoryRecord& record)
{
    strcpy_Safe(record.m_szMenu, m_szName, SMenuHistoryRecord::kNameSize);
    strcpy_Safe(record.m_szFocusItem, m_pFocus ? m_pFocus->GetName() : "", SMenuHistoryRecord::kNameSize);
    // The mode has to fit a byte in which 255 stands for no mode: mode 3 is stored as 3, while -1
    // or 300 is stored as 255.
    record.m_uMode = m_iCurrentMode >= 0 && m_iCurrentMode < 255 ? uint8_t(m_iCurrentMode) : 255;
    return true;
}

// Just notes the mode. OnOpen enters it later, once the items of the modes are hidden, and
// SetInitialFocus reads the focus item from the record itself.
bool CMenu::RestoreHistory(const SMenuHistoryRecord& record)
{
    m_uRestoreMode = record.m_uMode;
    return true;
}

// Animations, highlight model and frames are let go while the items still exist; the items go
// last.
CMenu::~CMenu()
{
    RemoveMenuAnims(this);
    if (m_pHighlightModel) ReleaseMenuModel(m_pHighlightModel);
    for (IUIFrame*& frame : m_apFrames)
        if (frame)
        {
            GetMenuMgr().ReleaseNamedFrame(frame);
            frame = nullptr;
        }
    // Straight to the pool: a menu can go with the manager that holds it.
    for (int32_t i = 0; i < m_iItems; ++i)
        GetMenuItemPool().Free(m_apItems[i]);
    m_iItems = 0;
    m_pFocus = nullptr;
    m_pMouseItem = nullptr;
}

namespace
{
// Updates left of the delay after a menu's opening command. It is shared by the menus:
// RunOpenCommand sets it to 30 and UpdateItems takes one off per call until it reaches 0.
int32_t g_iOpenInputDelay = 0;
} // namespace

int32_t CMenu::GetOpenInputDelay()
{
    return g_iOpenInputDelay;
}

// The order matters: the record is read before the modes are entered, and the modes are set before
// the focus is chosen, because SetInitialFocus skips a recorded item that is hidden.
void CMenu::OnOpen(const SMenuHistoryRecord* record)
{
    m_uFlagsA |= kOpen;
    // A menu for every controller: the primary one is kept aside until it closes.
    if (m_uFlagsB & kAllControllers)
    {
        GetMenuMgr().SetSavedController(GetInput().GetPrimaryController());
        // -1 leaves no controller as the primary one while this menu is open; OnClose puts the
        // kept one back.
        GetInput().SetPrimaryController(-1);
    }
    // A record saved by another menu is ignored. The names are compared without regard to case.
    const bool mine = record && record->m_szMenu[0] && strcasecmp(record->m_szMenu, m_szName) == 0;
    // Reset before the record is read, so that a mode noted at an earlier opening is not entered
    // again.
    m_uRestoreMode = 255;
    if (mine) RestoreHistory(*record);
    if (m_szSceneName[0]) GetMenuMgr().SetMenuScene(m_szSceneName, 14);
    for (int32_t i = 0; i < m_iItems; ++i)
        m_apItems[i]->OnMenuOpened();
    // Every mode's items hidden, then the restored mode entered, or the first one. The
    // mode is entered at once, so that the focus the record restores below is the one the
    // menu opens with (a mode change would move it to the mode's own focus a frame later).
    if (m_iModes > 0)
    {
        for (int32_t m = 0; m < m_iModes; ++m)
            ShowModeItems(m, false);
        if (m_uRestoreMode < 255 && int32_t(m_uRestoreMode) != m_iCurrentMode)
            SetMode(m_uRestoreMode);
        else if (m_iCurrentMode == -1)
            SetMode(0);
    }
    UpdateBackgroundMovie();
    SetInitialFocus(mine ? record : nullptr);
    UpdateDescriptions();
    // 0xFFFFFFFF marks a menu without an opening sound.
    if (m_uOpenSound != 0xFFFFFFFFu) GetMenuMgr().PlayUISoundId(int32_t(m_uOpenSound), false);
}

// Rewrites text in its own buffer, whose full capacity is size. A backslash followed by n or N
// becomes a line break, and text with a single caret goes through the value formatter. The work
// buffers hold 2047 characters, so longer text is cut there even if size is larger.
void ExpandMenuText(char* text, int32_t size)
{
    if (!text || size <= 0) return;
    constexpr int32_t kWork = 2048;
    char copy[kWork];
    int32_t n = 0;
    for (const char* c = text; *c && n < kWork - 1; ++c)
    {
        if (*c == '\\')
        {
            // A lone backslash at the very end is dropped.
            if (!c[1]) break;
            if (c[1] == 'n' || c[1] == 'N')
            {
                copy[n++] = '\n';
                ++c;
                continue;
            }
            // Any other character after a backslash stays as it was, with the backslash.
        }
        copy[n++] = *c;
    }
    copy[n] = 0;
    char result[kWork];
    // This branch reads the unprocessed text, so backslash pairs stay as they are and no values
    // are filled in. For "5^^" the first caret is at index 1: "5" is copied, then everything after
    // that caret, which gives "5^".
    if (std::strstr(text, "^^"))
    {
        // The first caret goes: "5^^" shows "5^". Built from the text as given.
        const char* first = std::strchr(text, '^');
        const int32_t before = int32_t(first - text);
        int32_t at = before < kWork - 1 ? before : kWork - 1;
        std::memcpy(result, text, size_t(at));
        for (const char* c = first + 1; *c && at < kWork - 1; ++c)
            result[at++] = *c;
        result[at] = 0;
    }
    else if (std::strchr(copy, '^'))
        GetValues().FormatText(copy, result, kWork);
    else
        std::memcpy(result, copy, size_t(n) + 1);
    strcpy_Safe(text, result, size);
}

// Does nothing for a null text, a null item or an item that is not a text item; the last check is
// also what makes the cast below valid.
void CMenu::SetItemText(const char* text, CMenuItem* item)
{
    if (!text || !item || !item->IsTextItem()) return;
    // ExpandMenuText writes into the buffer it is given, so the caller's text is copied first.
    char copy[2056];
    strcpy_Safe(copy, text, int32_t(sizeof(copy)));
    ExpandMenuText(copy, int32_t(sizeof(copy)));
    static_cast<CMenuItemText*>(item)->SetText(copy);
}

// Mode -1 asks for the current mode. When GetMode has no such mode the answer is an empty string,
// not null, so callers can compare it directly. The two getters below follow the same rule.
const char* CMenu::GetModeName(int32_t mode) const
{
    const SMenuMode* m = GetMode(mode == -1 ? m_iCurrentMode : mode);
    return m ? m->m_name.c_str() : "";
}

const char* CMenu::GetModeFocusName(int32_t mode) const
{
    const SMenuMode* m = GetMode(mode == -1 ? m_iCurrentMode : mode);
    return m ? m->m_focus.c_str() : "";
}

const char* CMenu::GetModeFocusAppearance(int32_t mode) const
{
    const SMenuMode* m = GetMode(mode == -1 ? m_iCurrentMode : mode);
    return m ? m->m_focusAppearance.c_str() : "";
}

// Formats up to 1023 characters and passes them to SetItemText. The expansion comes after the
// formatting, so carets and backslash pairs inside the arguments are expanded too.
void CMenu::SetItemTextF(const char* item, const char* format, ...)
{
    CMenuItem* found = FindItem(item);
    if (!found || !format) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SetItemText(text, found);
}

void CMenu::SetItemHidden(const char* item, bool hidden)
{
    if (CMenuItem* found = FindItem(item)) found->SetHidden(hidden);
}

void CMenu::SetItemEnabled(const char* item, bool enabled)
{
    if (CMenuItem* found = FindItem(item)) found->SetEnabled(enabled);
}

// The format builds the item's name, not a text: "slot%d" with 2 addresses the item "slot2".
// SetItemFocusedF and SetItemModelF build their names the same way, up to 255 characters.
void CMenu::SetItemEnabledF(bool enabled, const char* format, ...)
{
    if (!format) return;
    char name[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof(name), format, args);
    va_end(args);
    SetItemEnabled(name, enabled);
}

// Changes the item's own focus state and leaves m_pFocus where it is. Use SetFocusByName to move
// the menu's focus, which also takes it from the previous item.
void CMenu::SetItemFocused(const char* item, bool focused)
{
    if (CMenuItem* found = FindItem(item)) found->SetFocused(focused);
}

void CMenu::SetItemFocusedF(bool focused, const char* format, ...)
{
    if (!format) return;
    char name[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof(name), format, args);
    va_end(args);
    SetItemFocused(name, focused);
}

void CMenu::SetItemStyle(const char* item, const char* style)
{
    CMenuItem* found = FindItem(item);
    if (found && found->IsTextItem()) static_cast<CMenuItemText*>(found)->SetStyle(style);
}

// With on false the focus is cleared whatever name is given. An unknown name with on true leaves
// the focus unchanged.
void CMenu::SetFocusByName(const char* item, bool on)
{
    if (!on)
        SetFocusItem(nullptr);
    else if (CMenuItem* found = FindItem(item))
        SetFocusItem(found);
}

// A failed load ends here with the reference released, and the item keeps its model. A successful
// one is passed on to GiveItemModel, which deals with the reference from then on.
void CMenu::SetItemModel(const char* item, const char* model)
{
    CSafePtr<IModel> loaded;
    if (!GetMenuMgr().LoadModel(loaded, model, 14, 0))
    {
        ReleaseModel(loaded);
        return;
    }
    GiveItemModel(item, loaded);
}

// The model's name comes first here, because the format and its arguments have to be last.
void CMenu::SetItemModelF(const char* model, const char* format, ...)
{
    if (!format) return;
    char name[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof(name), format, args);
    va_end(args);
    SetItemModel(name, model);
}

// Takes the loaded model off the caller's hands: a model item of that name receives it, and
// without such an item it is released here. The caller therefore does not release it after the
// call.
void CMenu::GiveItemModel(const char* item, CSafePtr<IModel>& model)
{
    CMenuItem* found = FindItem(item);
    CMenuItemModel* widget = found ? found->AsModel() : nullptr;
    if (widget && model)
        widget->SetModel(model, nullptr);
    else
        ReleaseModel(model);
}

void CMenu::SetItemAnimPhase(const char* item, float phase)
{
    CMenuItem* found = FindItem(item);
    if (CMenuItemModel* widget = found ? found->AsModel() : nullptr) widget->SetAnimPhase(phase);
}

// Chooses between the item under the mouse and the focused one. The mouse item counts when a mouse
// is assigned and the menu is controlled by no particular player (negative) or by the mouse's own
// player. With player 1 in control and the mouse belonging to player 0, the answer is m_pFocus.
CMenuItem* CMenu::GetActiveFocusItem() const
{
    CInput& input = GetInput();
    if (!input.IsMouseAssigned() || !m_pMouseItem) return m_pFocus;
    const int32_t player = GetMenuMgr().GetControllingPlayer();
    return player < 0 || player == input.GetMousePlayer() ? m_pMouseItem : m_pFocus;
}

// Moves the focus, or clears it for null. The old item loses its focus state before the pointer
// changes, and the descriptions are refreshed after it, so they see the new item.
void CMenu::SetFocusItem(CMenuItem* item)
{
    if (item != m_pFocus)
    {
        if (m_pFocus) m_pFocus->SetFocused(false);
        m_pFocus = item;
        UpdateDescriptions();
    }
    // Runs for an unchanged focus as well, which restores the item's focus state if something such
    // as SetItemFocused had turned it off.
    if (m_pFocus) m_pFocus->SetFocused(true);
}

// Tries in turn the recorded item, the first focusable item marked as the starting one, the focus
// the menu already has, and the first focusable item. If none fits, chosen stays null and the
// focus is cleared.
void CMenu::SetInitialFocus(const SMenuHistoryRecord* record)
{
    CMenuItem* chosen = nullptr;
    // The recorded item needs to be visible, but it is not asked whether it is focusable.
    if (record && record->m_szFocusItem[0])
        if (CMenuItem* item = FindItem(record->m_szFocusItem); item && !item->IsHidden()) chosen = item;
    for (int32_t i = 0; i < m_iItems && !chosen; ++i)
        if ((m_apItems[i]->m_uFlags & CMenuItem::kStartActive) && m_apItems[i]->IsFocusable())
            chosen = m_apItems[i];
    if (!chosen && m_pFocus && m_pFocus->IsFocusable()) chosen = m_pFocus;
    for (int32_t i = 0; i < m_iItems && !chosen; ++i)
        if (m_apItems[i]->IsFocusable()) chosen = m_apItems[i];
    SetFocusItem(chosen);
}

// The state half of an update: it steps item states, animations, the mode transition and the
// movie. UpdateVisuals does the drawing side.
void CMenu::UpdateItems()
{
    if (g_iOpenInputDelay > 0) --g_iOpenInputDelay;
    // The help highlight is parked until the hovered help segment places it again.
    m_highlightRect.SetPosition({0.0f, 0.0f, 0.0f});
    m_highlightRect.SetSize(0.0f, 0.0f);
    for (int32_t i = 0; i < m_iItems; ++i)
        m_apItems[i]->UpdateState();
    UpdateAnims();
    UpdateModeTransition();
    UpdateBackgroundMovie();
    // Who drives the menu, when two or more play (the loading screen names its player
    // itself).
    if (m_eKind == kKindLoading) return;
    CMenuItem* tag = FindItem("controlled_by");
    if (!tag || !tag->IsTextItem()) return;
    char text[256];
    GetMultiplayer().FormatControllerTag(text, int32_t(sizeof(text)), GetInput().GetPrimaryController());
    static_cast<CMenuItemText*>(tag)->SetText(text);
}

// A null or empty name clears that movie, so passing two empty names leaves the menu without one.
void CMenu::SetBackgroundMovies(const char* name, const char* fullscreen)
{
    m_backgroundMovie = name && name[0] ? handle_str<2>(name) : handle_str<2>();
    m_backgroundMovieFullscreen = fullscreen && fullscreen[0] ? handle_str<2>(fullscreen) : handle_str<2>();
}

// Brings the movie player in line with this menu, and can be called repeatedly: it stops a movie
// the menu does not want, starts or restarts its own, or resumes it after a pause.
void CMenu::UpdateBackgroundMovie()
{
    CMenuMgr& menus = GetMenuMgr();
    const bool hasMovie = !m_backgroundMovie.empty() || !m_backgroundMovieFullscreen.empty();
    const CPopupDialog& popup = GetPopupDialog();
    // An open popup on layer 1 or 3, like an active zone, holds back both the start and the
    // resuming of a movie.
    const bool blocked = popup.IsLayerOpen(1) || popup.IsLayerOpen(3);
    const bool inZone = GetMap().IsZoneActive();
    const bool playing = menus.IsMoviePlaying();
    // Without a movie of its own the menu also stops one that is still playing from before.
    if (!hasMovie)
    {
        if (playing) menus.StopMovie();
        return;
    }
    // Two cases start the movie: nothing is playing and nothing holds it back, or the playing one
    // has finished. The second makes the movie loop.
    if ((!inZone && !blocked && !playing) || (playing && menus.IsMovieFinished()))
    {
        // The fullscreen movie is used when there is no ordinary one; with both set, the ordinary
        // one plays.
        const char* name = !m_backgroundMovie.empty() ? m_backgroundMovie.c_str() : m_backgroundMovieFullscreen.c_str();
        // A movie that cannot play is not tried again.
        if (!menus.PlayMovie(name, false, true)) SetBackgroundMovies("", "");
        return;
    }
    if (!inZone && !blocked && playing && menus.IsMoviePaused()) menus.ResumeMovie();
}

void CMenu::UpdateVisuals()
{
    // An open popup dialog hides the help highlight by shrinking it to nothing, before the items
    // are updated.
    if (GetPopupDialog().IsOpen())
    {
        m_highlightRect.SetPosition({0.0f, 0.0f, 0.0f});
        m_highlightRect.SetSize(0.0f, 0.0f);
    }
    for (int32_t i = 0; i < m_iItems; ++i)
        if (!m_apItems[i]->CheckExcluded()) m_apItems[i]->Update();
    float position[3], size[2], colour[4];
    GetBackgroundImagePosition(position);
    GetBackgroundImageSize(size);
    GetBackgroundImageColor(colour);
    // This menu has a fixed place and size for its image, replacing the values just fetched; the
    // colour is kept.
    if (strcasecmp(m_szName, "esrb_warning") == 0)
    {
        position[0] = 0.1f, position[1] = 0.1f, position[2] = 384.0f;
        size[0] = 512.0f, size[1] = 384.0f;
    }
    GetMenuMgr().PlaceBackgroundImage(position, size, colour);
}

void CMenu::SetBackgroundImage(const char* name)
{
    GetMenuMgr().SetBackgroundImage(name, 0xFFFFFFFFu);
}

// Clears the old background even when root is null. The depth is read as a whole number, so "12.7"
// gives 12.
bool CMenu::ReadImage(const XmlbNode* root, const XmlbNode* first)
{
    (void)first;
    CMenuMgr& menus = GetMenuMgr();
    menus.ClearBackgroundImage();
    if (!root) return true;
    if (const char* image = root->FindAttribute("image")) menus.SetViewImage(image, nullptr, nullptr);
    if (const char* depth = root->FindAttribute("depth")) m_fDepth = float(std::atoi(depth));
    // The view image is shown once: the manager empties it as the background takes it.
    if (menus.GetViewImage()[0]) SetBackgroundImage(menus.GetViewImage());
    return true;
}

// Compares without regard to case. A null or empty name finds nothing, which lets callers pass an
// attribute's value without checking it. ReadItem refuses duplicates, so a name has one match at
// most.
CMenuItem* CMenu::FindItem(const char* name) const
{
    if (!name || !name[0]) return nullptr;
    for (int32_t i = 0; i < m_iItems; ++i)
        if (strcasecmp(m_apItems[i]->GetName(), name) == 0) return m_apItems[i];
    return nullptr;
}

namespace
{
// A missing attribute and an empty one both give the empty handle.
handle_str<2> InternName(const XmlbNode* element, const char* attribute)
{
    const char* text = element->FindAttribute(attribute);
    return text && text[0] ? handle_str<2>(text) : handle_str<2>();
}

bool IsElement(const XmlbNode* node, const char* name)
{
    return node->GetName() && strcasecmp(node->GetName(), name) == 0;
}
} // namespace

// Appends the "mode" children in file order, and that order gives the mode numbers: OnOpen's
// SetMode(0) enters the first one. Modes past kMaxModes and chains past kMaxChains are left out.
bool CMenu::ReadModes(const XmlbNode* root)
{
    for (const XmlbNode* element = root ? root->GetFirstChild() : nullptr; element && m_iModes < kMaxModes;
         element = element->GetNextSibling())
    {
        if (!IsElement(element, "mode")) continue;
        SMenuMode& mode = m_aModes[m_iModes++];
        mode = SMenuMode{};
        mode.m_name = InternName(element, "name");
        mode.m_focus = InternName(element, "focus");
        mode.m_focusAppearance = InternName(element, "focus_appearance");
        for (const XmlbNode* chain = element->GetFirstChild();
             chain && mode.m_iChains < SMenuMode::kMaxChains; chain = chain->GetNextSibling())
        {
            if (!IsElement(chain, "chain")) continue;
            SMenuModeChain& entry = mode.m_aChains[mode.m_iChains++];
            entry = SMenuModeChain{};
            entry.m_result = InternName(chain, "result");
            if (const char* action = chain->FindAttribute("action"))
            {
                const int32_t id = GetInput().GetActionId(action);
                // An action name the input system does not know has a negative id, and is stored
                // as 0 like a missing action.
                entry.m_uAction = id < 0 ? 0u : uint32_t(id);
            }
            else
                entry.m_uAction = 0;
            // "right" gives 1, "left" gives -1 and other text 0. Without the attribute the default
            // of the entry stays.
            if (const char* traverse = chain->FindAttribute("traverse"))
                entry.m_iTraverse = strcasecmp(traverse, "right") == 0  ? 1
                                    : strcasecmp(traverse, "left") == 0 ? -1
                                                                        : 0;
        }
    }
    return true;
}

// The four names of a transition are all written, with empty handles for absent attributes, so the
// slot needs no reset first.
bool CMenu::ReadModeTransitions(const XmlbNode* root)
{
    for (const XmlbNode* element = root ? root->GetFirstChild() : nullptr;
         element && m_iModeTransitions < kMaxModeTransitions; element = element->GetNextSibling())
    {
        if (!IsElement(element, "mode_transition")) continue;
        SMenuModeTransition& transition = m_aModeTransitions[m_iModeTransitions++];
        transition.m_from = InternName(element, "from");
        transition.m_to = InternName(element, "to");
        transition.m_out = InternName(element, "out");
        transition.m_in = InternName(element, "in");
    }
    return true;
}

// An empty name asks for the current mode's index. -1 means there is no current mode, or no mode
// has that name.
int32_t CMenu::FindMode(const char* name) const
{
    if (!name || !name[0]) return m_iCurrentMode >= 0 && m_iCurrentMode < m_iModes ? m_iCurrentMode : -1;
    for (int32_t i = 0; i < m_iModes; ++i)
        if (strcasecmp(m_aModes[i].m_name.c_str(), name) == 0) return i;
    return -1;
}

// Creates one item and adds it to the menu. It is refused if it has no name, if the menu is full,
// if the manager gives no item for its type, or if the name is taken, so the first of two items
// with one name wins.
bool CMenu::ReadItem(const XmlbNode* element)
{
    if (!element || !element->FindAttribute("name") || m_iItems >= kMaxItems) return false;
    const char* type = element->FindAttribute("type");
    CMenuItem* item = GetMenuMgr().AllocMenuItem(type ? type : "MENU_ITEM_TEXT");
    if (!item) return false;
    item->SetOwner(this);
    item->ReadAttributes(element);
    // The search has to come before the item is added to the array, or it would find the new item
    // itself.
    if (FindItem(item->GetName()))
    {
        GetMenuMgr().FreeMenuItem(item);
        return false;
    }
    m_apItems[m_iItems++] = item;
    // An item is tied to the scene model of the same name. The frames therefore have to be
    // acquired before the items are read, as Load does.
    item->SetSceneNode(FindSceneModel(item->GetName()));
    return true;
}

// Fills an empty frame slot and leaves an occupied one alone, so a frame is not acquired twice for
// one slot. The destructor gives the frames back.
void CMenu::AcquireFrame(int32_t index, const char* name)
{
    if (index < 0 || index >= kMaxFrames || m_apFrames[index] || !name || !name[0]) return;
    char path[kNameSize + 16];
    std::snprintf(path, sizeof(path), "ui/menus/%s.igb", name);
    SUIFramePtrRef* ref = GetMenuMgr().AcquireNamedFrame(path);
    if (ref && ref->m_pFrame)
        m_apFrames[index] = ref->m_pFrame;
    else if (ref && ref->m_iCount > 0)
        GetMenuMgr().ReleaseNamedFrame(nullptr); // a scene that could not be made holds no entry
}

// Asks the frames in order and stops at the first that takes the model. False means that no frame
// had that name, or that the name or model was missing.
bool CMenu::ReplaceSceneModel(const char* name, IModel* model, CSafePtr<IModel>& previous)
{
    if (!name || !name[0] || !model) return false;
    for (IUIFrame* frame : m_apFrames)
        if (frame && frame->SetItemModelByName(name, model, previous)) return true;
    return false;
}

// Searches the frames in slot order, so a model in frame 0 hides one of the same name in frame 1.
IModel* CMenu::FindSceneModel(const char* name) const
{
    if (!name || !name[0]) return nullptr;
    for (IUIFrame* frame : m_apFrames)
    {
        IModel* model = nullptr;
        if (frame && frame->FindItemModel(name, model) && model) return model;
    }
    return nullptr;
}

// Opens the item file an element names and returns its first entry, or null. The nodes belong to
// document, so it must stay loaded while they are read. On success the file is pushed on the chain
// and the caller has to lower m_iDepth afterwards; on null nothing was pushed.
const XmlbNode* CMenu::OpenItemFile(XmlbDocument& document, const XmlbNode* element, SIncludeChain& chain)
{
    const char* file = element->FindAttribute("file");
    if (!file) return nullptr;
    // An included file may include others, but not one that is already being read, and
    // not deeper than the chain holds.
    for (int32_t i = 0; i < chain.m_iDepth; ++i)
        if (strcasecmp(chain.m_aszFiles[i], file) == 0)
        {
            ReportError("menu \"%s\": the item file \"%s\" includes itself; skipped\n", m_szName, file);
            return nullptr;
        }
    if (chain.m_iDepth >= kMaxIncludeDepth)
    {
        ReportError("menu \"%s\": item files nest deeper than %d at \"%s\"; skipped\n", m_szName,
                    int(kMaxIncludeDepth), file);
        return nullptr;
    }
    char path[kNameSize + 16];
    char name[kNameSize];
    strcpy_Safe(name, file, kNameSize);
    std::snprintf(path, sizeof(path), "ui/menus/%s.xmlb", name);
    if (!document.Load(path, true, 4, false)) return nullptr;
    const XmlbNode* root = document.GetRoot("MENU_ITEMS");
    if (!root) return nullptr;
    // Pushed after the last possible failure, which keeps the null results free of any change to
    // the depth.
    strcpy_Safe(chain.m_aszFiles[chain.m_iDepth++], name, kNameSize);
    return root->GetFirstChild();
}

// Reads items depth first: an element's included file comes before the element itself. With equal
// names the included item is thus added first and the outer one refused.
bool CMenu::ReadItemsFrom(const XmlbNode* first, SIncludeChain& chain)
{
    for (const XmlbNode* element = first; element; element = element->GetNextSibling())
    {
        const char* tag = element->GetName();
        if (!tag || (strcasecmp(tag, "item") != 0 && strcasecmp(tag, "items") != 0)) continue;
        if (element->FindAttribute("file"))
        {
            XmlbDocument document;
            if (const XmlbNode* included = OpenItemFile(document, element, chain))
            {
                ReadItemsFrom(included, chain);
                --chain.m_iDepth;
            }
            document.Release();
        }
        // Reached for elements with a "file" as well. One that merely includes a file has no name,
        // and ReadItem turns it away.
        ReadItem(element);
    }
    return true;
}

bool CMenu::ReadItems(const XmlbNode* first)
{
    SIncludeChain chain;
    return ReadItemsFrom(first, chain);
}

// Goes through the same elements and files as ReadItemsFrom, but in a second pass when the items
// exist, so a link can lead to an item defined further down. "itemlink" elements are left to
// ReadFocusLinks.
bool CMenu::ReadLinksFrom(const XmlbNode* first, SIncludeChain& chain)
{
    bool ok = true;
    for (const XmlbNode* element = first; element; element = element->GetNextSibling())
    {
        const char* tag = element->GetName();
        if (tag && strcasecmp(tag, "itemlink") == 0) continue;
        if (element->FindAttribute("file"))
        {
            XmlbDocument document;
            if (const XmlbNode* included = OpenItemFile(document, element, chain))
            {
                // The call stands before "&& ok" so that it still runs after an earlier failure.
                // The same holds for ReadLinks below.
                ok = ReadLinksFrom(included, chain) && ok;
                --chain.m_iDepth;
            }
            document.Release();
        }
        if (CMenuItem* item = FindItem(element->FindAttribute("name"))) ok = item->ReadLinks(element) && ok;
    }
    return ok;
}

bool CMenu::ReadItemLinks(const XmlbNode* first)
{
    SIncludeChain chain;
    return ReadLinksFrom(first, chain);
}

void CMenu::ReadFocusLinks(const XmlbNode* root)
{
    if (!root) return;
    // The order is that of m_apLinks: 0 left, 1 right, 2 up, 3 down. Load relies on it when it
    // clears links 0 and 1 for "updownonly".
    static const char* const kLinks[4] = {"left", "right", "up", "down"};
    for (const XmlbNode* link = root->FindChild("itemlink"); link; link = link->GetNextSibling())
    {
        const char* tag = link->GetName();
        if (!tag || strcasecmp(tag, "itemlink") != 0) continue;
        CMenuItem* item = FindItem(link->FindAttribute("name"));
        if (!item) continue;
        for (int32_t i = 0; i < 4; ++i)
            if (const char* name = link->FindAttribute(kLinks[i])) item->m_apLinks[i] = FindItem(name);
    }
}

// Queues the opening command, starts the focus animations and begins the 30 updates of the opening
// delay. kOpenCommandRun stays set until StartClose or Deactivate clears it.
void CMenu::RunOpenCommand()
{
    if (m_szOpenCmdLine[0]) GetCommand().Queue(m_szOpenCmdLine);
    // The arguments the opening appended do not stay for the next one.
    strcpy_Safe(m_szOpenCmdLine, m_szOpenCmd, kLineSize);
    TriggerMenuAnims(this, this, kAnimFocus, true, 0);
    m_uFlagsC |= kOpenCommandRun;
    g_iOpenInputDelay = 30;
}

// Begins the closing with its sound and the loss-of-focus animations. The closing command and the
// clean-up belong to OnClose.
void CMenu::StartClose()
{
    if (m_uCloseSound != 0xFFFFFFFFu) GetMenuMgr().PlayUISoundId(int32_t(m_uCloseSound), false);
    m_uFlagsC &= uint8_t(~kOpenCommandRun);
    TriggerMenuAnims(this, this, kAnimNoFocus, true, 0);
}

void CMenu::AttachItemGeometry()
{
    for (int32_t i = 0; i < m_iItems; ++i)
        m_apItems[i]->AttachGeometry();
}

void CMenu::DetachItemGeometry()
{
    for (int32_t i = 0; i < m_iItems; ++i)
        m_apItems[i]->DetachGeometry();
}

// Undoes what OnOpen set up. The primary controller is put back before the kept value is reset to
// -1, which would otherwise be what is restored.
void CMenu::OnClose()
{
    m_uFlagsA &= uint8_t(~kOpen);
    CMenuMgr& menus = GetMenuMgr();
    if (m_uFlagsB & kAllControllers)
    {
        GetInput().SetPrimaryController(menus.GetSavedController());
        menus.SetSavedController(-1);
    }
    if (m_szCloseCmdLine[0]) GetCommand().Queue(m_szCloseCmdLine);
    // The kept command comes back, so every closing queues it.
    strcpy_Safe(m_szCloseCmdLine, m_szCloseCmd, kLineSize);
    menus.StopAmbientSound();
    for (int32_t i = 0; i < m_iItems; ++i)
        m_apItems[i]->OnMenuClosed();
    menus.ClearBackgroundImage();
}

namespace
{
// A flag attribute of the MENU root: "true" (any case) sets the bit, any other value
// clears it, and an absent attribute keeps the default.
void ReadFlag(const XmlbNode* root, const char* name, uint8_t& flags, uint8_t bit)
{
    const char* value = root->FindAttribute(name);
    if (!value) return;
    flags = strcasecmp(value, "true") == 0 ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}
} // namespace

// Reads the menu from its root element, in an order the steps depend on: the frames come before
// the items, which look up their scene models, and the items before the links and animations that
// name them. A null root leaves the defaults and still counts as success.
bool CMenu::Load(const XmlbNode* root)
{
    if (!root) return true;
    // The root's switches and command lines; the items, modes and animations come with
    // the menu files' full reading.
    if (const char* value = root->FindAttribute("fullscreen"); value && strcasecmp(value, "false") == 0)
        m_uFlagsA &= uint8_t(~kFullscreen);
    ReadFlag(root, "gamepause", m_uFlagsA, kGamePause);
    ReadFlag(root, "hideonclose", m_uFlagsA, kHideOnClose);
    ReadFlag(root, "no_stack", m_uFlagsA, kNoStack);
    ReadFlag(root, "fadein", m_uFlagsA, kFadeIn);
    ReadFlag(root, "fadeout", m_uFlagsA, kFadeOut);
    ReadFlag(root, "perspective_camera", m_uFlagsB, kPerspectiveCamera);
    ReadFlag(root, "lighting", m_uFlagsB, kLighting);
    ReadFlag(root, "updownonly", m_uFlagsB, kUpDownOnly);
    ReadFlag(root, "clearonclose", m_uFlagsB, kClearOnClose);
    ReadFlag(root, "resetcontroller", m_uFlagsB, kResetController);
    ReadFlag(root, "all_controllers", m_uFlagsB, kAllControllers);
    if (const char* line = root->FindAttribute("opencmd"))
    {
        // Two copies are kept: m_szOpenCmdLine is the one that is queued and may gain arguments,
        // and m_szOpenCmd is what RunOpenCommand restores it from. The closing command works the
        // same way.
        strcpy_Safe(m_szOpenCmd, line, kLineSize);
        strcpy_Safe(m_szOpenCmdLine, line, kLineSize);
    }
    if (const char* line = root->FindAttribute("closecmd"))
    {
        strcpy_Safe(m_szCloseCmd, line, kLineSize);
        strcpy_Safe(m_szCloseCmdLine, line, kLineSize);
    }
    // The menu scene of frame 1: "background" names "ui/menus/<name>.igb".
    if (const char* scene = root->FindAttribute("background"); scene && scene[0])
        std::snprintf(m_szSceneName, sizeof(m_szSceneName), "ui/menus/%s.igb", scene);
    SetBackgroundMovies(root->FindAttribute("background_movie"), root->FindAttribute("background_movie_fullscreen"));
    UpdateBackgroundMovie();
    if (const char* sound = root->FindAttribute("opensound"))
        if (ISoundSystem* system = GetSoundSystem()) m_uOpenSound = uint32_t(system->GetSoundId(sound, 0, 0));
    if (const char* sound = root->FindAttribute("closesound"))
        if (ISoundSystem* system = GetSoundSystem())
            m_uCloseSound = uint32_t(system->GetSoundId(sound, 0, 0));
    // "desctext" and "desctext1" both give text 1, "desctext1" read last.
    if (const char* text = root->FindAttribute("desctext")) m_aDefaultDescTexts[0] = handle_str<2>(text);
    for (int32_t i = 1; i <= kDescTexts; ++i)
    {
        char attribute[24];
        std::snprintf(attribute, sizeof(attribute), "desctext%d", int(i));
        // The attributes count from 1 and the array from 0, so "desctext2" fills entry 1.
        if (const char* text = root->FindAttribute(attribute))
            m_aDefaultDescTexts[i - 1] = handle_str<2>(text);
    }
    ReadModes(root);
    ReadModeTransitions(root);
    ReadMenuAnims(this, root, "onfocus");
    ReadSceneAnims(root, 0);
    ReadAnimTextKeys(root);
    AcquireFrame(0, root->FindAttribute("igb"));
    const XmlbNode* first = root->GetFirstChild();
    ReadImage(root, first);
    // A root without children is complete here: it gets no highlight model, second frame or items.
    if (!first) return true;
    // The model is made once and kept until the destructor releases it, so another Load does not
    // create a second one.
    if (!m_pHighlightModel)
    {
        CreateButtonHighlightModel(m_pHighlightModel, &m_highlightRect);
        if (m_pHighlightModel) GetMenuMgr().AttachModel(m_pHighlightModel, 0);
    }
    // The first child with an "igb" scene holds menu frame 1's segments.
    for (const XmlbNode* child = first; child; child = child->GetNextSibling())
        if (child->FindAttribute("igb"))
        {
            AcquireFrame(1, child->FindAttribute("igb"));
            // Menu frame 1's camera and lighting, on only for "true".
            const char* perspective = child->FindAttribute("perspective_camera");
            const char* lighting = child->FindAttribute("lighting");
            GetMenuMgr().SetFramePerspective(1, perspective && strcasecmp(perspective, "true") == 0);
            GetMenuMgr().SetFrameLighting(1, lighting && strcasecmp(lighting, "true") == 0);
            ReadSceneAnims(child, 1);
            break;
        }
    ReadItems(first);
    ReadFocusLinks(root);
    ReadItemLinks(first);
    ResolveMenuAnimItems(this, this);
    // Comes after both link passes, since they could fill the left and right links again.
    if (m_uFlagsB & kUpDownOnly)
        for (int32_t i = 0; i < m_iItems; ++i)
            m_apItems[i]->m_apLinks[0] = m_apItems[i]->m_apLinks[1] = nullptr;
    return true;
}

bool CMenu::Deactivate()
{
    m_uFlagsC &= uint8_t(~kOpenCommandRun);
    return true;
}

void CMenu::SetName(const char* name)
{
    strcpy_Safe(m_szName, name ? name : "", kNameSize);
}

// Empty slots are skipped, and the names are compared without regard to case.
CMenu* CMenuStore::Find(const char* name) const
{
    if (!name) return nullptr;
    for (CMenu* menu : m_apMenus)
        if (menu && strcasecmp(menu->GetName(), name) == 0) return menu;
    return nullptr;
}

// Ends a menu held by this store; null or a pointer not in its slots does nothing. The slot is
// emptied first, so Find no longer returns the menu while it is being taken down. The destructor
// is called directly, which ends the object without freeing its memory.
void CMenuStore::Destroy(CMenu* menu)
{
    for (CMenu*& slot : m_apMenus)
    {
        if (!menu || slot != menu) continue;
        slot = nullptr;
        menu->Deactivate();
        menu->~CMenu();
        return;
    }
}

int32_t CMenuStore::DestroyMarked()
{
    int32_t destroyed = 0;
    for (CMenu* menu : m_apMenus)
    {
        // Destroy empties the slot by itself; the loop works on a copy of the pointer, so that
        // does not disturb it.
        if (!menu || !(menu->m_uFlagsA & CMenu::kDiscard)) continue;
        Destroy(menu);
        ++destroyed;
    }
    return destroyed;
}

void CMenuStore::DestroyAll()
{
    for (CMenu* menu : m_apMenus)
        Destroy(menu);
}

int32_t CMenuStore::GetCount() const
{
    int32_t count = 0;
    for (CMenu* menu : m_apMenus)
        count += menu ? 1 : 0;
    return count;
}

namespace
{
// Types added through RegisterMenuType. They are looked up before the built-in screen types and
// can replace the creator of one.
struct SMenuType
{
    char m_szType[32];
    MenuCreateFn m_create;
};
constexpr int kMaxTypes = 16;
SMenuType g_aTypes[kMaxTypes];
int g_iTypes = 0;

// Wraps the store's Create in a function of the form the type table needs.
CMenu* CreateLoadingScreen(CMenuStore& store)
{
    return store.Create<CMenuLoading>();
}

// The screen types of the menu files. The screens that have no class of their own yet are
// plain menus that know their type; the loading and movie screens have their classes.
struct SScreenType
{
    const char* m_pszType;
    CMenu::EKind m_eKind;
    MenuCreateFn m_create;
};
// The position in this table is the number kept in a menu's m_iScreenType and taken by
// GetScreenTypeName. A null creator makes CreateMenuByType fall back to a plain CMenu.
const SScreenType kScreenTypes[CMenu::kScreenTypes] = {
    {"TEAM_MENU", CMenu::kKindTeam, CreateMenuTeam},
    {"OPTIONS_MENU", CMenu::kKindOptions, CreateMenuOptions},
    {"OPTIONS_CONTROLLER_MENU", CMenu::kKindPlain, CreateMenuOptionsController},
    {"SPARHALL_MENU", CMenu::kKindPlain, nullptr},
    {"SPARHALL_SUMMARY_MENU", CMenu::kKindPlain, nullptr},
    {"MOVIE_MENU", CMenu::kKindMovie, CreateMenuMovie},
    {"IMAGE_VIEWER_MENU", CMenu::kKindPlain, CreateMenuImageViewer},
    {"REVIEW_PATHS_MENU", CMenu::kKindPlain, CreateMenuReviewPaths},
    {"MAIN_MENU", CMenu::kKindPlain, CreateMenuMain},
    {"START_MENU", CMenu::kKindPlain, CreateMenuStart},
    {"TRIVIA_MENU", CMenu::kKindPlain, CreateMenuTrivia},
    {"CREDITS_MENU", CMenu::kKindPlain, CreateMenuCredits},
    {"WORLD_MAP_MENU", CMenu::kKindPlain, CreateMenuWorldMap},
    {"PDA_MENU", CMenu::kKindPlain, CreateMenuPDA},
    {"LOADING_MENU", CMenu::kKindLoading, CreateLoadingScreen},
    {"TEXT_ENTRY_MENU", CMenu::kKindPlain, CreateMenuTextEntry},
    {"MY_TEAM_MENU", CMenu::kKindPlain, CreateMenuMyTeam},
    {"EULA_MENU", CMenu::kKindPlain, CreateMenuEULA},
    {"ONLINE_MENU", CMenu::kKindPlain, CreateOnlineMenu},
    {"HOST_MENU", CMenu::kKindPlain, CreateHostMenu},
    {"JOIN_MENU", CMenu::kKindPlain, CreateJoinMenu},
    {"CAMPAIGN_LOBBY_MENU", CMenu::kKindPlain, CreateCampaignLobbyMenu},
    {"PLAYERS_LIST_MENU", CMenu::kKindPlain, CreatePlayersListMenu},
    {"REGION_MENU", CMenu::kKindPlain, CreateRegionMenu},
    {"GAME_OPTIONS_MENU", CMenu::kKindPlain, CreateGameOptionsMenu},
    {"PLAYER_GAME_OPTIONS_MENU", CMenu::kKindPlain, CreatePlayerGameOptionsMenu},
    {"HERO_LIST_MENU", CMenu::kKindPlain, CreateHeroListMenu},
    {"GAMES_LIST_MENU", CMenu::kKindPlain, CreateGamesListMenu},
};

int32_t FindScreenType(const char* type)
{
    for (int32_t i = 0; type && i < CMenu::kScreenTypes; ++i)
        if (strcasecmp(kScreenTypes[i].m_pszType, type) == 0) return i;
    return -1;
}

MenuCreateFn FindType(const char* type)
{
    for (int i = 0; type && i < g_iTypes; ++i)
        if (strcasecmp(g_aTypes[i].m_szType, type) == 0) return g_aTypes[i].m_create;
    return nullptr;
}
} // namespace

// Registering a known type again replaces its creator, which works even when the table is full. A
// new type is refused once kMaxTypes are held.
bool RegisterMenuType(const char* type, MenuCreateFn create)
{
    if (!type || !create) return false;
    for (int i = 0; i < g_iTypes; ++i)
    {
        if (strcasecmp(g_aTypes[i].m_szType, type) != 0) continue;
        g_aTypes[i].m_create = create;
        return true;
    }
    if (g_iTypes >= kMaxTypes) return false;
    strcpy_Safe(g_aTypes[g_iTypes].m_szType, type, int(sizeof(g_aTypes[0].m_szType)));
    g_aTypes[g_iTypes].m_create = create;
    ++g_iTypes;
    return true;
}

// Makes the menu for a type name and gives it its name and screen number. An unknown or null type
// gives a plain menu with screen number -1; null comes back when the creator or the store delivers
// no menu.
CMenu* CreateMenuByType(CMenuStore& store, const char* name, const char* type)
{
    // The one slot: a menu held before goes first, and with it the menu scene.
    if (store.GetCount() > 0)
    {
        store.DestroyAll();
        GetMenuMgr().ClearMenuScene();
    }
    // A type a test registered comes first; then the screen types; anything else is a
    // plain menu.
    const int32_t screen = FindScreenType(type);
    MenuCreateFn create = FindType(type);
    if (!create && screen >= 0) create = kScreenTypes[screen].m_create;
    CMenu* menu = create ? create(store) : store.Create<CMenu>();
    if (!menu) return nullptr;
    menu->SetName(name);
    menu->m_iScreenType = int8_t(screen);
    // The table's kind is applied when the table chose the creator. A registered creator keeps the
    // kind it gave its menu, though the screen number is still set.
    if (screen >= 0 && !FindType(type)) menu->m_eKind = kScreenTypes[screen].m_eKind;
    return menu;
}

// Numbers outside the table, such as the -1 of a plain menu, give an empty string.
const char* GetScreenTypeName(int32_t screen)
{
    return screen >= 0 && screen < CMenu::kScreenTypes ? kScreenTypes[screen].m_pszType : "";
}
