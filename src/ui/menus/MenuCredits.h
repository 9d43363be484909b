// The credits ("CREDITS_MENU"): the lines of "data/credits.xmlb" page by page, each page
// fading in for a second, holding for eight and fading out, over the credits music. A
// menu file whose MENU attribute "endgame" is "true" makes them the end of the game: after
// them the completion rewards, the save offer and the load of the final zone.
#pragma once
#include <cstdint>

#include "core/data/XmlbDocument.h"
#include "ui/menus/Menu.h"

class CMenuCredits final : public CMenu
{
  public:
    enum EState : int32_t
    {
        kNotStarted = 0,
        kRunning = 1,
        kFinalZone = 2,
        kNoMorePages = 3,
        kStopped = 4,
        kRewards = 5,
        kSaveOffer = 6,
    };
    static constexpr uint8_t kEndGame = 1u << 0;
    static constexpr uint8_t kAltMusic = 1u << 1;
    static constexpr uint8_t kLeftOnline = 1u << 2;
    static constexpr uint8_t kPageChange = 1u << 3;
    static constexpr float kHoldSeconds = 8.0f;
    static constexpr int32_t kTextureSize = 64;
    static constexpr int32_t kMessageSize = 512;
    // The end of the game unlocks this hero and loads this zone of the demo's last act.
    static constexpr const char* kRewardHero = "sela";
    static constexpr const char* kFinalZoneName = "demo_zone2";
    // One laid-out text of the page, as last drawn.
    struct SDrawnText
    {
        int32_t m_iX = 0, m_iY = 0, m_iWidth = 0;
        uint32_t m_uAlign = 0;
        char m_szText[64] = {};
    };
    static constexpr int32_t kMaxDrawn = 48;

    ~CMenuCredits() override;
    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    void RunOpenCommand() override;
    void UpdateVisuals() override;
    void HandleInput() override;

    void Start();
    void NextPage(float fade, bool force);
    void Stop();
    // Draws the line at y and moves y down by its height when its type moves down; true
    // when the page ends with it.
    bool DrawLine(const XmlbNode* line, float& y);
    // The page's fade, hold and drawing for a frame of dt seconds (the per-frame work).
    void StepPage(float dt);
    // Takes the credits from a document's bytes in place of the file (tools and tests).
    bool LoadCredits(const void* bytes, int32_t size);
    // Gives the menu manager's background the alpha as its colour.
    static void ApplyBackgroundAlpha(float alpha);
    // The background darkens and fades with the credits' alpha.
    void GetBackgroundImageColor(float (&out)[4]) const override
    {
        out[0] = out[1] = out[2] = out[3] = m_fBackgroundAlpha;
    }

    int32_t GetState() const { return m_iState; }
    uint8_t GetFlags() const { return m_uFlags; }
    float GetPageAlpha() const { return m_fAlpha; }
    float GetHoldTimer() const { return m_fHold; }
    int32_t GetFadeDirection() const { return m_iDirection; }
    const XmlbNode* GetPageStart() const { return m_pPageStart; }
    const char* GetPendingBackground() const { return m_szPendingBackground; }
    float GetBackgroundAlpha() const { return m_fBackgroundAlpha; }
    int32_t GetDrawnCount() const { return m_iDrawn; }
    const SDrawnText& GetDrawn(int32_t i) const { return m_aDrawn[i < 0 || i >= kMaxDrawn ? 0 : i]; }

  private:
    void StartMusic();
    void GiveRewards();
    void OfferSave();

    XmlbDocument m_document;
    const XmlbNode* m_pPageStart = nullptr;
    const XmlbNode* m_pNextPage = nullptr;
    float m_fHold = 0.0f;
    float m_fAlpha = 0.0f;
    int32_t m_iDirection = 0;
    float m_fBottom = 0.0f;
    uint8_t m_uFlags = 0;
    int32_t m_iState = kNotStarted;
    int32_t m_iMusic = -1;
    char m_szPendingBackground[kTextureSize] = {};
    float m_fBackgroundAlpha = 1.0f;
    SDrawnText m_aDrawn[kMaxDrawn];
    int32_t m_iDrawn = 0;
};

CMenu* CreateMenuCredits(CMenuStore& store);
