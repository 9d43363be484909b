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
    void AddOption(const char*, const char*, const char*, bool, bool, bool) {}
    void SetCanCancel(bool on) { m_bCanCancel = on; }
    void SetScriptOk(const char*) {}
    void SetScriptCancel(const char*) {}
    // Opens the popup being built on its layer.
    void Show();
    void ShowTimed(const char* text, float seconds, int32_t flags, bool on);
    void Close(int32_t layer);
    void CloseAll() { m_uOpenLayers = 0; }
    bool IsOpen() const { return m_uOpenLayers != 0; }
    bool IsLayerOpen(int32_t layer) const;
    bool GetFlag5() const { return false; }
    bool GetFlag6() const { return false; }

  private:
    bool m_bInitialised = false;
    int32_t m_iLayer = 0;
    uint32_t m_uOpenLayers = 0;
    bool m_bCanCancel = true;
    char m_szText[256] = {};
};

CPopupDialog& GetPopupDialog();
void DestroyPopupDialog();
