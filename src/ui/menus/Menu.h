// The menu base class as the menu manager works on it: the fields it reads and the
// virtual operations it calls, plus the live-menu storage and the factory that builds a
// menu object for the "type" of its menu file. Screens derive from CMenu.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/HandleStr.h"
#include "render/Model.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/MenuAnims.h"

class CMenuItem;
class IUIFrame;
class XmlbDocument;
class XmlbNode;
struct SNavStep;

// One record of the return stack: what a menu needs to reopen as it was.
struct SMenuHistoryRecord
{
    static constexpr int kNameSize = 64;
    char m_szMenu[kNameSize] = {};
    char m_szFocusItem[kNameSize] = {};
    uint32_t m_auItemState[2] = {};
    uint8_t m_uMode = 255;
    uint8_t m_uFlags = 0; // bit 0 restore this record when the menu opens

    void Clear()
    {
        m_szMenu[0] = 0;
        m_szFocusItem[0] = 0;
        m_auItemState[0] = m_auItemState[1] = 0;
        m_uMode = 255;
        m_uFlags = 0;
    }
};

// A menu mode's chain: pressing the action (30 = none) or a focus step to the side that no
// link takes (traverse +1 right, -1 left) changes to the result mode.
struct SMenuModeChain
{
    uint32_t m_uAction = 30;
    int32_t m_iTraverse = 0;
    handle_str<2> m_result;
};

// A menu mode: its name, the item shown focused while it is current, the item focused on
// entering it, and up to six chains.
struct SMenuMode
{
    static constexpr int32_t kMaxChains = 6;
    handle_str<2> m_name;
    handle_str<2> m_focusAppearance;
    handle_str<2> m_focus;
    SMenuModeChain m_aChains[kMaxChains];
    int32_t m_iChains = 0;
};

// The animations of a change between two modes (empty names: the current mode).
struct SMenuModeTransition
{
    handle_str<2> m_from, m_to, m_out, m_in;
};

// A menu change mirrored to the other players of an online game (message type 's'):
// kind bits 1 mode change, 2 focus an item by name, 4 a list box's selection; the value
// (24 bits) is the mode index or the selection. 52 bytes, little-endian.
struct SMenuRemoteEvent
{
    static constexpr int32_t kBytes = 52;
    static constexpr int32_t kNameBytes = 48;
    uint8_t m_uKind = 0;
    uint32_t m_uValue = 0;
    char m_szName[kNameBytes] = {};

    void Write(uint8_t (&out)[kBytes]) const;
    // False for a payload of another size.
    bool Read(const uint8_t* bytes, int32_t size);
};

class CMenu
{
  public:
    static constexpr int kNameSize = 64;
    static constexpr int kLineSize = 256;

    // flagsA
    static constexpr uint8_t kOpen = 1u << 0;
    static constexpr uint8_t kDiscard = 1u << 1;
    static constexpr uint8_t kFullscreen = 1u << 2;
    static constexpr uint8_t kGamePause = 1u << 3;
    static constexpr uint8_t kHideOnClose = 1u << 4;
    static constexpr uint8_t kNoStack = 1u << 5;
    static constexpr uint8_t kFadeIn = 1u << 6;
    static constexpr uint8_t kFadeOut = 1u << 7;
    // flagsB
    static constexpr uint8_t kPerspectiveCamera = 1u << 0;
    static constexpr uint8_t kLighting = 1u << 1;
    static constexpr uint8_t kLoading = 1u << 2;
    static constexpr uint8_t kUpDownOnly = 1u << 3;
    static constexpr uint8_t kClearOnClose = 1u << 4;
    static constexpr uint8_t kResetController = 1u << 5;
    static constexpr uint8_t kAnimsPending = 1u << 6;
    static constexpr uint8_t kAllControllers = 1u << 7;
    // flagsC
    static constexpr uint8_t kOpenCommandRun = 1u << 1;

    // The screen class a menu object is, for the few places the manager tells them apart.
    enum EKind : uint8_t
    {
        kKindPlain = 0,
        kKindTeam = 1,
        kKindMovie = 2,
        kKindLoading = 3,
        kKindOptions = 4,
    };

    // The items a menu holds, and how deep MENU_ITEMS files may include each other.
    static constexpr int32_t kMaxItems = 250;
    static constexpr int32_t kMaxIncludeDepth = 8;
    static constexpr int32_t kMaxModes = 14;
    static constexpr int32_t kMaxModeTransitions = 35;

    CMenu() = default;
    // Gives the items back to the widget pool.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Starts the named scene animation on a channel; false when the menu has none.
    virtual bool PlaySceneAnim(uint32_t name, int32_t channel);
    // Fills the record with what reopening needs; true.
    virtual bool SaveHistory(SMenuHistoryRecord& record);
    virtual bool RestoreHistory(const SMenuHistoryRecord& record);
    // The menu has become live; the record, when given, is the one it returns to.
    virtual void OnOpen(const SMenuHistoryRecord* record);
    // Queues the open command line once.
    virtual void RunOpenCommand();
    virtual void StartClose();
    // Queues the close command line.
    virtual void OnClose();
    virtual void OnSignal() {}
    // Every item's per-frame state (focus blends).
    virtual void UpdateItems();
    // Every item that is not excluded updates and draws.
    virtual void UpdateVisuals();
    // The background image: shown through the menu manager (pool 14), placed each frame at
    // the position, size and colour the menu answers (-1 entries take the manager's
    // defaults: the picture across the screen, at the menu's "depth").
    virtual void SetBackgroundImage(const char* name);
    virtual void GetBackgroundImageSize(float (&out)[2]) const { out[0] = out[1] = -1.0f; }
    virtual void GetBackgroundImagePosition(float (&out)[3]) const
    {
        out[0] = -1.0f, out[1] = m_fDepth, out[2] = -1.0f;
    }
    virtual void GetBackgroundImageColor(float (&out)[4]) const { out[0] = out[1] = out[2] = out[3] = 1.0f; }
    // The root's "image" (the manager's view image) and "depth"; the view image, when there
    // is one, becomes the background.
    virtual bool ReadImage(const XmlbNode* root, const XmlbNode* first);
    float GetDepth() const { return m_fDepth; }
    // Once a frame while live: mode chains, focus steps, the mouse, then the focused item.
    virtual void HandleInput();
    // The button-help line under the mouse: the hovered segment, clicked as its action.
    virtual void UpdateHighlight();
    // Reads the menu file's MENU root; true.
    virtual bool Load(const XmlbNode* root);
    virtual bool Deactivate();
    // Every item puts its geometry into its scene model (the text widgets their generators).
    virtual void AttachItemGeometry();
    // What a screen does when an item has put its geometry in the scene; true.
    virtual bool OnItemAttached(const char* name, int32_t flag)
    {
        (void)name;
        (void)flag;
        return true;
    }
    virtual void DetachItemGeometry();
    virtual bool GetSessionFlag() const { return false; }

    // Whether a mode change waits for its transition (the manager then leaves input alone).
    bool IsModeTransitionActive() const { return m_iPendingMode >= 0; }

    // Focus, input and modes.
    void DispatchFocusInput();
    virtual CMenuItem* FindNextFocus(const SNavStep& step);
    CMenuItem* FindItemUnderMouse() const;
    bool CanMouseFocus(const CMenuItem* item) const;
    bool ShowModeItems(int32_t mode, bool show);
    // Starts a change to the mode through its outward transition; false for the current mode.
    bool ChangeMode(int32_t mode);
    bool ChangeModeByName(const char* name) { return ChangeMode(FindMode(name)); }
    // Switches to the mode at once, dropping a pending change; true.
    bool SetMode(int32_t mode);
    // After every mode switch, with the mode and the item that has focus then.
    virtual void OnModeSwitched(int32_t mode, CMenuItem* focus)
    {
        (void)mode;
        (void)focus;
    }
    bool PlayModeTransition(int32_t from, int32_t to, bool outward);
    // Once a frame: a pending mode change takes effect when its outward animation has ended.
    void UpdateModeTransition();
    void HandleModeChains(uint32_t actions);
    // Whether a pressed button may cut the opening transition short.
    virtual bool CanSkipOpening() const { return true; }
    // The menu's own answer to accept; 0 in the base menu.
    virtual int32_t GetAcceptResult() { return 0; }
    int32_t OnAccept();
    int32_t OnCancel();
    // The back operation (GoBack); 2 when the menu closed or the screen handled it.
    virtual int32_t CloseSelf(int32_t how);
    // A position (x, depth, y) the manager places for the screen, as the screen wants it.
    virtual void AdjustPosition(float (&out)[3], const float (&in)[3]) const
    {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    // What back does: the plain menu asks the menu manager to close it; 2. Screens with
    // a back of their own override it.
    virtual int32_t GoBack();
    // Scene animation segments ("anim" elements) and animated-text keys ("animtext").
    static constexpr int32_t kMaxSceneAnims = 24;
    static constexpr int32_t kMaxAnimTextKeys = 64;
    void ReadSceneAnims(const XmlbNode* element, int32_t frame);
    void ReadAnimTextKeys(const XmlbNode* root);
    int32_t GetSceneAnimCount() const { return m_iSceneAnims; }
    SMenuSceneAnim* GetSceneAnim(int32_t i)
    {
        return i >= 0 && i < m_iSceneAnims ? &m_aSceneAnims[i] : nullptr;
    }
    int32_t GetAnimTextKeyCount() const { return m_iAnimTextKeys; }
    const SMenuAnimTextKey* GetAnimTextKey(int32_t i) const
    {
        return i >= 0 && i < m_iAnimTextKeys ? &m_aAnimTextKeys[i] : nullptr;
    }
    // Every frame while records wait: the menu's own and the focused items' records advance.
    void UpdateAnims();
    // The six description texts and the button-help line, after loading and on every
    // focus change.
    static constexpr int32_t kDescTexts = 6;
    void UpdateDescriptions();
    void SetDescText(int32_t i, const char* text);
    const char* GetDescText(int32_t i) const
    {
        return i >= 0 && i < kDescTexts ? m_aDescTexts[i].c_str() : "";
    }
    struct SHelpSegment
    {
        int32_t m_iAction = -1;
        float m_fX = 0.0f, m_fWidth = 0.0f;
    };
    const SHelpSegment& GetHelpSegment(int32_t i) const
    {
        return m_aHelpSegments[i < 0 || i >= kDescTexts ? 0 : i];
    }
    int32_t GetHoveredHelpAction() const { return m_iHoveredHelpAction; }
    const CProcRect& GetHelpHighlight() const { return m_highlightRect; }
    IModel* GetHelpHighlightModel() const { return m_pHighlightModel; }
    // The menu's own scene frames: frame 0 from the root's "igb", frame 1 from the first
    // child element with one ("ui/menus/NAME.igb", acquired as menu frames); null when the
    // menu names none or the frame could not be made.
    static constexpr int32_t kMaxFrames = 2;
    IUIFrame* GetFrame(int32_t index) const
    {
        return index >= 0 && index < kMaxFrames ? m_apFrames[index] : nullptr;
    }
    // The model of the scene node of that name in the menu's frames, in frame order; null
    // when no frame has one.
    IModel* FindSceneModel(const char* name) const;
    // Puts the model at the node of that name in the first of the menu's frames that has
    // it; the model that stood there goes to the holder. False when no frame takes it.
    bool ReplaceSceneModel(const char* name, IModel* model, CSafePtr<IModel>& previous);
    // The payloads of a focus change and a mode change for the other players; false when
    // the network menu flow does not run (nothing to send).
    bool SendFocusChange(const char* itemName);
    bool SendModeChange(int32_t mode);
    bool SendListSelection(const char* itemName, int32_t selection);
    // The mouse actions the menu answers to: none while mouse input may not act on it
    // (IsActiveProfileReady).
    uint32_t GetMouseActions(bool onlineCheck) const;
    // The mouse actions newly pressed this frame, under the same condition: a click, which
    // acts once however long the button is held.
    uint32_t GetMouseClicks(bool onlineCheck) const;
    // A received event, applied only while the network menu flow runs and only from a
    // player of the online game; false when it was ignored.
    bool ApplyRemoteMenuEvent(const SMenuRemoteEvent& event, int32_t senderId);
    int32_t GetCurrentMode() const { return m_iCurrentMode; }
    int32_t GetPendingMode() const { return m_iPendingMode; }
    // The segment playing on a scene-animation channel (0 or 1), null when none.
    SMenuSceneAnim* GetSceneAnimChannel(int32_t channel) const
    {
        return channel >= 0 && channel < 2 ? m_apSceneAnimChannels[channel] : nullptr;
    }

    // The menu file's items: the elements from this one on (with their included files),
    // the item of one element, the links once all exist, and the root's "itemlink"s.
    bool ReadItems(const XmlbNode* first);
    bool ReadItem(const XmlbNode* element);
    bool ReadItemLinks(const XmlbNode* first);
    void ReadFocusLinks(const XmlbNode* root);
    CMenuItem* FindItem(const char* name) const;
    // The menu file's modes and mode transitions; always true.
    bool ReadModes(const XmlbNode* root);
    bool ReadModeTransitions(const XmlbNode* root);
    // The index of the mode of that name; an empty name gives the current mode when there
    // is one; -1 when none.
    int32_t FindMode(const char* name) const;
    int32_t GetModeCount() const { return m_iModes; }
    const SMenuMode* GetMode(int32_t i) const { return i >= 0 && i < m_iModes ? &m_aModes[i] : nullptr; }
    int32_t GetModeTransitionCount() const { return m_iModeTransitions; }
    int32_t GetItemCount() const { return m_iItems; }
    CMenuItem* GetItem(int32_t i) const { return i >= 0 && i < m_iItems ? m_apItems[i] : nullptr; }
    CMenuItem* GetFocusItem() const { return m_pFocus; }
    // Expands the text (line breaks, marked words) into the item when it is a text item.
    void SetItemText(const char* text, CMenuItem* item);
    // The name, focus item name and focus-appearance item name of mode i (-1: the current
    // mode); an empty text outside the modes.
    const char* GetModeName(int32_t mode) const;
    const char* GetModeFocusName(int32_t mode) const;
    const char* GetModeFocusAppearance(int32_t mode) const;
    // Operations on an item by its name (the F forms format the name or the text); a name
    // that finds no item does nothing.
    void SetItemTextF(const char* item, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SetItemHidden(const char* item, bool hidden);
    void SetItemEnabled(const char* item, bool enabled);
    void SetItemEnabledF(bool enabled, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The focused look only: the menu's focus does not move.
    void SetItemFocused(const char* item, bool focused);
    void SetItemFocusedF(bool focused, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SetItemStyle(const char* item, const char* style);
    // Off: no item has the focus; on: the named item takes it when it exists.
    void SetFocusByName(const char* item, bool on);
    // The model (group 14) given to the named model widget; released when the item is no
    // model widget or does not exist. GiveItemModel hands over a loaded model the same way.
    void SetItemModel(const char* item, const char* model);
    void SetItemModelF(const char* model, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void GiveItemModel(const char* item, CSafePtr<IModel>& model);
    // The animation phase (0 to 1, below 0 none) of the named model widget.
    void SetItemAnimPhase(const char* item, float phase);
    // The focused item; while the mouse is in use by the menus' player (or no player
    // controls them), the item under the pointer when there is one.
    CMenuItem* GetActiveFocusItem() const;
    CMenuItem* GetMouseItem() const { return m_pMouseItem; }
    // Moves the focus: the old item loses its focused look, the new one gets it.
    virtual void SetFocusItem(CMenuItem* item);
    // The focus a menu opens with: the record's item when it is not hidden, else the
    // start-active item, the current focus, then the first item that can take focus.
    void SetInitialFocus(const SMenuHistoryRecord* record);

    const char* GetName() const { return m_szName; }
    void SetName(const char* name);
    char* GetOpenCommandLine() { return m_szOpenCmdLine; }
    char* GetCloseCommandLine() { return m_szCloseCmdLine; }
    // The movie behind the menu ("background_movie", or "background_movie_fullscreen" when
    // that is empty); empty names stop it being tried again.
    void SetBackgroundMovies(const char* name, const char* fullscreen);
    const char* GetBackgroundMovie() const { return m_backgroundMovie.c_str(); }
    // Starts, resumes or stops the background movie (on open and every frame).
    virtual void UpdateBackgroundMovie();
    const char* GetSceneName() const { return m_szSceneName; }
    int32_t GetSceneIndex() const { return m_iSceneIndex; }
    uint32_t GetOpenSound() const { return m_uOpenSound; }
    uint32_t GetCloseSound() const { return m_uCloseSound; }
    // Frames left of the delay every opening starts (30), counted down by the live menu.
    static int32_t GetOpenInputDelay();

    // The screen types a menu file's "type" names; -1 for a plain menu.
    static constexpr int32_t kScreenTypes = 28;
    int8_t m_iScreenType = -1;
    uint8_t m_uFlagsA = kFullscreen | kGamePause;
    uint8_t m_uFlagsB = 0;
    uint8_t m_uFlagsC = 0;
    EKind m_eKind = kKindPlain;

  protected:
    char m_szName[kNameSize] = {};
    char m_szOpenCmd[kLineSize] = {};
    char m_szOpenCmdLine[kLineSize] = {};
    char m_szCloseCmd[kLineSize] = {};
    char m_szCloseCmdLine[kLineSize] = {};
    handle_str<2> m_backgroundMovie, m_backgroundMovieFullscreen;
    // The help-button highlight over the hovered segment of the help line.
    CProcRect m_highlightRect;
    CSafePtr<IModel> m_pHighlightModel;
    char m_szSceneName[kNameSize] = {};
    int32_t m_iSceneIndex = 14;
    uint32_t m_uOpenSound = 0xFFFFFFFFu;
    uint32_t m_uCloseSound = 0xFFFFFFFFu;
    SMenuSceneAnim* m_apSceneAnimChannels[2] = {};
    handle_str<2> m_aDescTexts[kDescTexts];
    handle_str<2> m_aDefaultDescTexts[kDescTexts];
    SHelpSegment m_aHelpSegments[kDescTexts];
    float m_fHelpBarTop = 0.0f, m_fHelpBarBottom = 0.0f;
    int32_t m_iHoveredHelpAction = -1;
    SMenuSceneAnim m_aSceneAnims[kMaxSceneAnims];
    int32_t m_iSceneAnims = 0;
    SMenuAnimTextKey m_aAnimTextKeys[kMaxAnimTextKeys];
    int32_t m_iAnimTextKeys = 0;
    CMenuItem* m_apItems[kMaxItems] = {};
    int32_t m_iItems = 0;
    CMenuItem* m_pFocus = nullptr;
    CMenuItem* m_pMouseItem = nullptr;
    float m_fDepth = -10.0f;
    SMenuMode m_aModes[kMaxModes];
    int32_t m_iModes = 0;
    int32_t m_iCurrentMode = -1;
    int32_t m_iPendingMode = -1;
    uint8_t m_uRestoreMode = 255;
    SMenuModeTransition m_aModeTransitions[kMaxModeTransitions];
    int32_t m_iModeTransitions = 0;
    IUIFrame* m_apFrames[kMaxFrames] = {};

  private:
    // Acquires "ui/menus/NAME.igb" as the menu's frame of that index.
    void AcquireFrame(int32_t index, const char* name);
    // The include chain of the MENU_ITEMS files being read (a file on it is refused).
    struct SIncludeChain
    {
        char m_aszFiles[kMaxIncludeDepth][kNameSize];
        int32_t m_iDepth = 0;
    };
    bool ReadItemsFrom(const XmlbNode* first, SIncludeChain& chain);
    bool ReadLinksFrom(const XmlbNode* first, SIncludeChain& chain);
    // The included file's first element, or null (refused or unreadable); pushes the
    // file on the chain when it is read.
    const XmlbNode* OpenItemFile(XmlbDocument& document, const XmlbNode* element, SIncludeChain& chain);
};

// The constructed menu: one slot, so one menu object exists at a time (making a menu
// destroys the one held before, Create refuses a second).
class CMenuStore
{
  public:
    static constexpr int kSlots = 1;
    static constexpr size_t kSlotSize = 24432;

    CMenuStore() = default;
    ~CMenuStore() { DestroyAll(); }
    CMenuStore(const CMenuStore&) = delete;
    CMenuStore& operator=(const CMenuStore&) = delete;

    // Constructs a T in a free slot; null when every slot is taken.
    template <class T> T* Create()
    {
        static_assert(sizeof(T) <= kSlotSize && alignof(T) <= alignof(std::max_align_t),
                      "a menu class must fit a storage slot");
        for (int i = 0; i < kSlots; ++i)
        {
            if (m_apMenus[i]) continue;
            T* menu = new (m_aSlots[i].m_bytes) T();
            m_apMenus[i] = menu;
            return menu;
        }
        return nullptr;
    }
    // The constructed menu of that name (case-insensitive), null when none.
    CMenu* Find(const char* name) const;
    // Destroys every menu marked for destruction; the number destroyed.
    int32_t DestroyMarked();
    // Destroys every constructed menu.
    void DestroyAll();
    void Destroy(CMenu* menu);
    int32_t GetCount() const;

  private:
    struct alignas(std::max_align_t) SSlot
    {
        unsigned char m_bytes[kSlotSize];
    };
    SSlot m_aSlots[kSlots];
    CMenu* m_apMenus[kSlots] = {};
};

// Builds the screen class of a menu file's "type" into the store. Types without a screen
// class of their own get the plain CMenu; null only when the store is full.
using MenuCreateFn = CMenu* (*)(CMenuStore& store);
CMenu* CreateMenuByType(CMenuStore& store, const char* name, const char* type);
// A menu text as items show it: a backslash and "n" or "N" is a line break, "^word" shows
// the word marked, "^^" shows one caret; the result is cut to the size.
void ExpandMenuText(char* text, int32_t size);
// The screen type's name ("MAIN_MENU"...), "" for a plain menu.
const char* GetScreenTypeName(int32_t screen);
// Adds a screen class for a type (at most 16 types); false when the table is full.
bool RegisterMenuType(const char* type, MenuCreateFn create);
// Whether mouse input may act on the menu: the mouse is in use and, once the players have
// a primary controller, the keyboard player's profile is signed in with a controller;
// online the keyboard player must be a local player of the session, and with onlineCheck
// only the host acts while the network menus run unpaused.
bool IsActiveProfileReady(const CMenu* menu, bool onlineCheck);
