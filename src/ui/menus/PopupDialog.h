// The popup dialog: layered modal messages with options. The application shell opens
// it for the fatal read error and the install wait, and asks whether one is open.
#pragma once
#include <cstdint>

class CPopupDialog
{
  public:
    static constexpr int32_t kLayers = 4;
    static constexpr int32_t kTopLayer = 4; // Close(4) closes the top open layer

    void Init() { m_bInitialised = true; }
    void Release();
    void Update(float) {}
    // Starts building the popup of a layer.
    void Begin(int32_t layer);
    void SetLayer(int32_t layer);
    void SetText(const char* text);
    const char* GetText() const { return m_szText; }
    static constexpr int32_t kOptions = 10;
    static constexpr int32_t kCommandSize = 256;
    // Adds an option (text, script line, help text, hides the dialog, ...); at most 10.
    void AddOption(const char* text, const char* command, const char* help, bool hide, bool, bool);
    int32_t GetOptionCount() const { return m_iOptions; }
    const char* GetOptionText(int32_t i) const { return i >= 0 && i < m_iOptions ? m_aszOptionText[i] : ""; }
    const char* GetOptionCommand(int32_t i) const
    {
        return i >= 0 && i < m_iOptions ? m_aszOptionCommand[i] : "";
    }
    // The player picks option i (or cancels): the top layer closes, then the option's
    // script line runs. False when there is no such option.
    bool Choose(int32_t i);
    // Chooses the option whose script line is the given one; false when none is.
    bool ChooseCommand(const char* command);
    bool Cancel();
    void SetCanCancel(bool on) { m_bCanCancel = on; }
    bool CanCancel() const { return m_bCanCancel; }
    void SetScriptOk(const char* line);
    void SetScriptCancel(const char* line);
    const char* GetScriptOk() const { return m_szScriptOk; }
    // The player who answers the layer's dialog.
    void SetLayerStyle(int32_t player, int32_t layer)
    {
        if (layer >= 0 && layer < kLayers) m_aiAnswering[layer] = player;
    }
    int32_t GetAnsweringPlayer(int32_t layer) const
    {
        return layer >= 0 && layer < kLayers ? m_aiAnswering[layer] : -1;
    }
    // Opens the popup being built on its layer.
    void Show();
    void ShowTimed(const char* text, float seconds, int32_t flags, bool on);
    void Close(int32_t layer);
    void CloseAll() { m_uOpenLayers = 0; }
    bool IsOpen() const { return m_uOpenLayers != 0; }
    bool IsLayerOpen(int32_t layer) const;
    // Flag 7 keeps the dialog up over menus; auto-hide closes it once an option is chosen.
    void SetFlag7(bool on) { m_bFlag7 = on; }
    bool GetFlag7() const { return m_bFlag7; }
    void SetAutoHide(bool on) { m_bAutoHide = on; }
    bool GetAutoHide() const { return m_bAutoHide; }
    bool GetFlag5() const { return false; }
    bool GetFlag6() const { return false; }

  private:
    bool m_bInitialised = false;
    int32_t m_iLayer = 0;
    uint32_t m_uOpenLayers = 0;
    bool m_bCanCancel = true;
    bool m_bFlag7 = false;
    bool m_bAutoHide = true;
    char m_szText[256] = {};
    int32_t m_iOptions = 0;
    char m_aszOptionText[kOptions][64] = {};
    char m_aszOptionCommand[kOptions][kCommandSize] = {};
    bool m_abOptionHides[kOptions] = {};
    char m_szScriptOk[kCommandSize] = {};
    char m_szScriptCancel[kCommandSize] = {};
    int32_t m_aiAnswering[kLayers] = {-1, -1, -1, -1};
};

CPopupDialog& GetPopupDialog();
void DestroyPopupDialog();
