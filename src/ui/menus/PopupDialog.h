// The popup dialog: the game's one modal message box, four independent dialogs stacked in
// layers (the highest open one is shown and answered), each with a text, up to ten
// options and the command lines that run on accept, cancel and the other button.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/ProcRect.h"

class CTextPane;
struct CMenuTextStyle;

// One layer's dialog.
struct SDialogInfo
{
    static constexpr int32_t kOptions = 10;
    static constexpr int32_t kScriptSize = 128;

    char m_szText[512];
    char m_aszOptionText[kOptions][128];
    int32_t m_aiOptionTop[kOptions];
    int32_t m_aiOptionHeight[kOptions];
    char m_aszOptionScript[kOptions][kScriptSize];
    char m_aszOptionAltScript[kOptions][kScriptSize];
    uint32_t m_uOptionAutoHide;
    uint32_t m_uOptionHideHud;
    uint32_t m_uOptionEnabled;
    char m_aszHelpText[3][64];
    float m_afHelpWidth[3];
    float m_fHelpBottom;
    float m_fHelpTop;
    char m_szScriptCancel[kScriptSize];
    char m_szScriptOk[kScriptSize];
    char m_szScriptOther[kScriptSize];
    float m_fDebounce;
    int8_t m_iOptionCount;
    int8_t m_iVisibleRows;
    int8_t m_iFirstVisible;
    int8_t m_iSelected;
    uint8_t m_uController; // 0..3, or >= 4 for the menu controllers
    uint8_t m_uHoverHelp;
    uint8_t m_uHoverOption;
    uint8_t m_uFlags;
    uint8_t m_uExtended;

    enum : uint8_t
    {
        kFlagOpen = 1,
        kFlagCanCancel = 2,
        kFlagCanAccept = 4,
        kFlagAutoHide = 8,
        kFlagHideHud = 16,
        kFlag5 = 32,
        kFlag6 = 64,
        kFlagHostAnswers = 128,
    };
    bool HasFlag(uint8_t flag) const { return (m_uFlags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on)
    {
        m_uFlags = on ? uint8_t(m_uFlags | flag) : uint8_t(m_uFlags & ~flag);
    }
    bool HasValidSelection() const { return m_iSelected >= 0 && m_iSelected < m_iOptionCount; }
    bool IsOptionEnabled(int32_t i) const { return (m_uOptionEnabled >> i) & 1u; }
};

class CPopupDialog
{
  public:
    static constexpr int32_t kLayers = 4;
    static constexpr int32_t kTopLayer = 4; // Close(4) closes the current layer
    static constexpr int32_t kOptions = SDialogInfo::kOptions;
    static constexpr int32_t kCommandSize = 256;
    static constexpr int32_t kNetworkLayer = 2;
    static constexpr uint8_t kMenuControllers = 255;
    // Interface sounds (CMenuMgr::PlayUISound).
    static constexpr int32_t kSoundMove = 0, kSoundCancel = 5, kSoundAccept = 6, kSoundRefused = 7;
    // Action bits the dialog answers to.
    static constexpr uint32_t kMenuAccept = 1u << 4, kMenuBack = 1u << 21, kMenuOther = 1u << 24;

    CPopupDialog();
    // Begins every layer (the models and text pane are the presentation's).
    void Init();
    void Release();
    // The per-frame step: navigation, the answer of the layer's controller, and the
    // chosen command line queued to run after the dialog has closed.
    void Update(float dt);
    // Makes the layer current and resets its dialog.
    void Begin(int32_t layer);
    // Layers 0..3; another value leaves the layer and gives false.
    bool SetLayer(int32_t layer);
    int32_t GetLayer() const { return m_iLayer; }
    // Empty or null texts are ignored.
    void SetText(const char* text);
    const char* GetText() const { return Current().m_szText; }
    // Adds an option: its text (ignored when empty), the command accepted with it, the one
    // run by the other button, whether choosing it may close the dialog, whether it hides
    // the HUD, and whether it is disabled. At most ten.
    void AddOption(const char* text, const char* command, const char* altCommand, bool autoHide, bool hideHud,
                   bool disabled);
    int32_t GetOptionCount() const { return Current().m_iOptionCount; }
    const char* GetOptionText(int32_t i) const;
    const char* GetOptionCommand(int32_t i) const;
    // The selected option (-1 none); SetSelection takes 0..count-1 only.
    bool SetSelection(int32_t i);
    int32_t GetSelection() const { return Current().m_iSelected; }
    int32_t GetFirstVisible() const { return Current().m_iFirstVisible; }
    // The rows that fit under the text (the presentation measures it; 10 until then).
    void FitOptionRows(int32_t rows);
    // The player picks option i: the current layer closes, then the option's command
    // line runs. False when there is no such option.
    bool Choose(int32_t i);
    // Chooses the option whose script line is the given one; false when none is.
    bool ChooseCommand(const char* command);
    // The player cancels: false when the dialog cannot be cancelled.
    bool Cancel();
    // Clearing it also drops the cancel hint.
    void SetCanCancel(bool on);
    bool CanCancel() const { return Current().HasFlag(SDialogInfo::kFlagCanCancel); }
    void SetCanAccept(bool on) { Current().SetFlag(SDialogInfo::kFlagCanAccept, on); }
    void SetScriptOk(const char* line);
    void SetScriptCancel(const char* line);
    void SetScriptOther(const char* line);
    const char* GetScriptOk() const { return Current().m_szScriptOk; }
    const char* GetScriptCancel() const { return Current().m_szScriptCancel; }
    void SetHelpText(int32_t i, const char* text);
    const char* GetHelpText(int32_t i) const { return i >= 0 && i < 3 ? Current().m_aszHelpText[i] : ""; }
    // The controller that answers a layer's dialog (0..3; another value: the menu
    // controllers). Layers outside 0..3 mean layer 0.
    void SetLayerController(int32_t controller, int32_t layer);
    void SetLayerStyle(int32_t player, int32_t layer) { SetLayerController(player, layer); }
    void SetController(int32_t controller) { Current().m_uController = ControllerByte(controller); }
    // The answering controller of a layer, -1 for the menu controllers.
    int32_t GetAnsweringPlayer(int32_t layer) const;
    // Seconds during which input is ignored; <= 0 none.
    void SetDebounce(float seconds) { Current().m_fDebounce = seconds; }
    float GetDebounce() const { return Current().m_fDebounce; }
    // Opens the current layer's dialog; the press that opened it does not answer it.
    void Show();
    // A message for the seconds during which it takes no input, then closed by accept.
    void ShowTimed(const char* text, float seconds, int32_t layer, bool hostAnswers);
    // Closes a layer (4: the current one); a covered layer below shows again.
    void Close(int32_t layer);
    void CloseAll();
    // Whether any layer is open.
    bool IsOpen() const { return OpenLayerMask() != 0; }
    bool IsLayerOpen(int32_t layer) const;
    void SetAutoHide(bool on) { Current().SetFlag(SDialogInfo::kFlagAutoHide, on); }
    bool GetAutoHide() const { return Current().HasFlag(SDialogInfo::kFlagAutoHide); }
    void SetHideHud(bool on) { Current().SetFlag(SDialogInfo::kFlagHideHud, on); }
    // Flag 5 keeps the live menu under the dialog still; flag 6 keeps the game running.
    void SetFlag5(bool on) { Current().SetFlag(SDialogInfo::kFlag5, on); }
    bool GetFlag5() const { return Current().HasFlag(SDialogInfo::kFlag5); }
    void SetFlag6(bool on) { Current().SetFlag(SDialogInfo::kFlag6, on); }
    bool GetFlag6() const { return Current().HasFlag(SDialogInfo::kFlag6); }
    // Flag 7: the host answers the dialog in an online session.
    void SetHostAnswers(bool on) { Current().SetFlag(SDialogInfo::kFlagHostAnswers, on); }
    bool GetHostAnswers() const { return Current().HasFlag(SDialogInfo::kFlagHostAnswers); }
    void SetFlag7(bool on) { SetHostAnswers(on); }
    bool GetFlag7() const { return GetHostAnswers(); }
    void SetExtended(bool on);
    bool IsExtended() const { return (Current().m_uExtended & 1u) != 0; }
    // Fills layer 0 from a dialog file's entries and shows it, or puts an entry's text on the
    // HUD; a missing file changes nothing.
    void LoadDialog(const char* name, int32_t cachePool, int32_t controller, const char* filter);
    // The first matching entry's text as the HUD's question-mark hint (read through the
    // cache, pool 12).
    void LoadDialogText(const char* name, int32_t cachePool, const char* filter);
    // Placement: HUD placement while the dialog hangs in the HUD, else menu frame 0 when a
    // menu is active or the HUD is hidden, else the HUD playfield. The extension panel
    // follows the current record's extended bit.
    void Place();
    void PlaceInHud(bool extended);
    void PlaceInMenu(bool extended);
    void DetachFromHud();
    void DetachFromMenu();
    // The message, option rows, selection bar and help line of the current record, laid out
    // into the text pane for this frame.
    void LayoutAndDraw();
    // The mouse over the option rows and the help hints.
    void UpdateMouse();
    enum : uint8_t
    {
        kAttachedHud = 1,
        kAttachedMenu = 2,
        kExtensionInHud = 4,
        kExtensionInMenu = 8,
        kPlaceHud = 16,
    };
    uint8_t GetPlacement() const { return m_uPlacement; }
    int32_t GetYOffset() const { return m_iYOffset; }
    CTextPane* GetTextPane() const { return m_pTextPane; }
    IModel* GetDialogModel() const { return m_pDialogModel; }
    IModel* GetExtensionModel() const { return m_pExtensionModel; }
    IModel* GetSelectModel() const { return m_pSelectModel; }
    IModel* GetHighlightModel() const { return m_pHighlightModel; }
    const CProcRect& GetHighlight() const { return m_highlight; }
    SDialogInfo* GetCurrent() { return &Current(); }
    const SDialogInfo& GetRecord(int32_t layer) const { return m_aDialogs[ValidLayer(layer)]; }

  private:
    static int32_t ValidLayer(int32_t layer) { return layer >= 0 && layer < kLayers ? layer : 0; }
    static uint8_t ControllerByte(int32_t controller)
    {
        return controller >= 0 && controller < 4 ? uint8_t(controller) : kMenuControllers;
    }
    SDialogInfo& Current() { return m_aDialogs[ValidLayer(m_iLayer)]; }
    const SDialogInfo& Current() const { return m_aDialogs[ValidLayer(m_iLayer)]; }
    uint32_t OpenLayerMask() const;
    void Reset(SDialogInfo& info, int32_t layer);
    static bool IsOnline();
    static int32_t LocalNetworkSlot();
    // Latches the controllers that may answer, so that a held press does not answer.
    void LatchAnswering() const;
    void Navigate(SDialogInfo& info);
    // One pass of input; returns after a command is queued or nothing was answered.
    void HandleInput();
    bool ApplyNetworkRules(uint32_t mask);
    bool AnswerWith(SDialogInfo& info, uint32_t mask);
    void FinishAnswer(SDialogInfo& info, const char* command, bool hideHud, bool autoHide);
    static void RunCommand(const char* line, bool queue);

    void InitPresentation();
    void ReleasePresentation();
    void ClearPresentation();
    void SetPaneBox();
    IModel* GetTextPaneModel();

    SDialogInfo m_aDialogs[kLayers] = {};
    int32_t m_iLayer = 0;
    bool m_bInitialised = false;
    CSafePtr<IModel> m_pDialogModel;
    CSafePtr<IModel> m_pExtensionModel;
    CSafePtr<IModel> m_pSelectModel;
    CProcRect m_highlight;
    CSafePtr<IModel> m_pHighlightModel;
    CTextPane* m_pTextPane = nullptr;
    const CMenuTextStyle* m_pStyle = nullptr;
    int32_t m_iYOffset = 0;
    int16_t m_iTextWidth = 340;
    uint8_t m_uPlacement = 0;
};

CPopupDialog& GetPopupDialog();
void DestroyPopupDialog();
