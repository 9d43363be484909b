// The HUD's screen-edge elements: the off-screen indicators (an arrow at the screen edge
// towards a hero, a foe or the goal, with the focus enemy's portrait), the overlay image
// and the team special-attack banners.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "render/Model.h"
#include "ui/hud/HudComponents.h"
#include "ui/hud/ProcRect.h"

// Where an indicator's arrow goes for a target projected at (px, py) on the HUD screen:
// the point, the arrow's angle and the portrait's offset; false when the target projects
// onto the screen centre (no direction, no indicator).
struct SOffscreenArrow
{
    float x = 0.0f, y = 0.0f;
    float angle = 0.0f;
    float portraitX = 0.0f, portraitY = 0.0f;
};
bool PlaceOffscreenArrow(float px, float py, SOffscreenArrow& out);

class CHudOffscreen : public CHudComponent
{
  public:
    static constexpr float kDepth = 275.0f;
    static constexpr float kMargin = 20.0f;
    static constexpr uint16_t kArrowGlyph = 33;

    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Draw() override {}
    void SetActive(bool on) override;
    // Deactivates; a new target releases the portrait and makes one for the focus enemy.
    void SetTarget(uint32_t entity, int32_t colourIndex);

    uint32_t GetEntity() const { return m_uTarget; }
    int32_t GetKind() const { return m_iColour; }
    IModel* GetPortrait() const { return m_portrait; }
    // The arrow of the latest update that showed one.
    const SOffscreenArrow& GetArrow() const { return m_arrow; }

  private:
    void ReleasePortrait();
    uint32_t m_uTarget = 0;
    int32_t m_iColour = 0;
    CSafePtr<IModel> m_portrait;
    SOffscreenArrow m_arrow;
};

// One textured rectangle laid over the play view.
class CHudOverlay : public CHudComponent
{
  public:
    ~CHudOverlay() override;
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float) override { return true; }
    void Draw() override;
    void SetActive(bool on) override;
    // Width max(w, 0); height h when above 0, else 0.
    void SetSize(float w, float h);
    void SetTextureByName(const char* name);
    void SetTexture(uint32_t texture, bool option);

    IModel* GetModel() const { return m_model; }
    uint32_t GetTexture() const { return m_uTexture; }
    const SProcRect& GetRect() const { return m_rect.Rect(); }
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

  private:
    CSafePtr<IModel> m_model;
    CProcRect m_rect;
    uint32_t m_uTexture = 0;
};

// The special-attack banners of the hero team: at most two, each sliding in from the
// right, holding in the middle and leaving to the left over four seconds.
class CHudTeamVorkan : public CHudComponent
{
  public:
    static constexpr int32_t kBanners = 2;
    static constexpr float kLife = 4.0f;
    struct SBanner
    {
        CSafePtr<IModel> portrait;
        handle_str<3> title;
        handle_str<3> subtitle;
        float startTime = 0.0f;
    };
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float) override { return true; }
    void Draw() override;
    void SetActive(bool on) override;
    void Show(uint32_t entity, handle_str<3> title, handle_str<3> subtitle);
    void Clear();
    int32_t GetCount() const { return m_list.Count(); }
    // Banner i in the order they were shown (0 the oldest); null outside the list.
    const SBanner* GetBanner(int32_t i) const;
    // The remaining time of banner i at the menu time (0 when it has run out).
    float GetRemaining(int32_t i) const;

  private:
    // Draws one banner; its remaining time.
    float DrawBanner(SBanner& banner, float now);
    THudPoolList<SBanner, kBanners> m_list;
};
