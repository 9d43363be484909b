// The HUD's components: the base every HUD element with its own state derives from, the
// timed message, the button hint, and the elements the HUD owns and forwards to (hero
// frames with their target panels and input maps, combo, special-attack display,
// automap, off-screen indicators, overlay, button help).
#pragma once
#include <cstdint>

#include "characters/CharacterRecord.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"

class IHud;

class CHudComponent
{
  public:
    virtual ~CHudComponent() = default;
    // Binds the component to the HUD that drives it.
    virtual void Init(IHud* owner) { m_pOwner = owner; }
    // Deactivates; keep asks a component to hold on to its resources.
    virtual void Shutdown(bool keep)
    {
        (void)keep;
        m_bActive = false;
    }
    // Per-frame logic with the game time; false asks the HUD to drop a pooled entry.
    virtual bool Update(float now)
    {
        (void)now;
        return true;
    }
    virtual void Draw() {}
    virtual void SetActive(bool on) { m_bActive = on; }

    bool IsActive() const { return m_bActive; }
    IHud* GetOwner() const { return m_pOwner; }

    SVec3 m_vAnchor{};
    float m_fScale = 1.0f;

  protected:
    IHud* m_pOwner = nullptr;
    bool m_bActive = false;
};

// One timed text line of the HUD.
class CHudMessage : public CHudComponent
{
  public:
    static constexpr uint8_t kFadeOut = 1;

    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Draw() override;
    // Pushes the end and the fade start back by the step while the message is active.
    virtual void ShiftTimes(float dt);

    // endTime = seconds (plus the HUD's game time when positive), fadeStart 0.3 s before.
    void SetLifetime(float seconds);
    bool IsFading(float now) const { return fadeStart > 0.0f && fadeStart <= now && fadeStart < endTime; }
    // The alpha the message draws with.
    float GetDrawAlpha() const { return colour[3] * fade; }

    float endTime = 0.0f;
    float fadeStart = 0.0f;
    char text[256] = {};
    int32_t id = 0;
    float holdTime = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float fade = 1.0f;
    uint32_t alignment = 1;
    SVec3 targetPosition{};
    uint8_t type = 0;
    uint8_t font = 0;
    uint8_t flags = kFadeOut;
};

// A button hint: a prompt asked for by combat events and powerups for a while.
class CHudEvent : public CHudComponent
{
  public:
    // Ends when its end time has passed (0: no end).
    bool Update(float now) override { return endTime <= 0.0f || now < endTime; }

    uint32_t type = 0;
    uint32_t params[5] = {};
    float endTime = 0.0f;
    int32_t id = 0;
};

// The target panel of one player slot: the entity shown and the hero it belongs to.
class CHudTarget : public CHudComponent
{
  public:
    void SetTarget(uint32_t target, uint32_t source)
    {
        m_uTarget = target;
        m_uSource = source;
        SetActive(target != 0);
    }
    uint32_t GetTarget() const { return m_uTarget; }
    uint32_t GetSource() const { return m_uSource; }

  private:
    uint32_t m_uTarget = 0, m_uSource = 0;
};

// A hero's input map: the player it serves, whether the HUD wants it this frame, its
// anchor and the power choices it lists.
class CHudInputMap : public CHudComponent
{
  public:
    void Ping(float now) { m_fPingTime = now; }
    void ShowPowerChoices(const SPowerList* list)
    {
        if (!list) return;
        choices = *list;
        ++choiceShows;
    }

    int32_t player = -1;
    uint8_t wanted = 0;
    float m_fPingTime = 0.0f;
    SPowerList choices;
    int32_t choiceShows = 0;
};

struct SHudHeroRecord
{
    uint32_t headModel = 0;
    const void* headModelRecord = nullptr;
    CHudInputMap inputMap;
    float shownHealth = 0.0f;
    float shownEnergy = 0.0f;
    float commandHoldTime = 0.0f;
    float commandTime = 0.0f;
    int32_t command = 0;
    float specialReadyTime = 0.0f;
    float specialValue = 0.0f;
    float specialValueTime = 0.0f;
    int32_t reward = 0;
    float rewardTime = 0.0f;
    bool specialWasReady = false;
    bool taken = false;
};

struct SHudTargetPanel
{
    CHudTarget target;
};

struct SHudCounterTab
{
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float startTime = 0.0f;
    float firstShownTime = 0.0f;
    float countEndTime = 0.0f;
    float alpha = 1.0f;
    float startValue = 0.0f;
    float lastValue = 0.0f;
    uint32_t alignFlags = 0;
    int16_t width = 0;
    uint8_t textLine = 0;
    uint8_t kind = 0;
    uint8_t glyph = 0;
};

struct SHudSlot
{
    float current[4] = {};
    float target[4] = {};
};

// The hero frames: per player slot the hero record and target panel, the counter tabs
// and the animated screen positions every element slides through.
class CHudFrames : public CHudComponent
{
  public:
    static constexpr int32_t kHeroes = 4;
    static constexpr int32_t kTabs = 7;
    static constexpr int32_t kSlots = 29;

    CHudFrames() { ResetState(); }
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void SetActive(bool on) override;

    void ResetState();
    void ResetSlots();
    void InitCounterTabs();
    void BlendSlots();
    SVec3 GetSlotPosition(int32_t i, const SVec3& reference);
    void StartTabCount(int32_t k, float amount);
    float GetTabValue(const SHudCounterTab& tab, float* basis, float* maximum) const;
    int32_t FormatTabValue(const SHudCounterTab& tab, char* buffer, int32_t size, float value) const;
    bool IsTabVisible(SHudCounterTab& tab);
    void AddReward(int32_t amount, uint32_t entity);
    void SetHeroCommand(int32_t order, uint32_t entity);
    void SetTargetPanel(int32_t i, uint32_t target, uint32_t source);
    void HideTargetPanels();
    SVec3& GetInputMapAnchor(SVec3& out, int32_t player);
    void ShowPowerChoices(const SPowerList* list, uint32_t entity);
    void MarkFrameTime(float now) { m_fLastActorChange = now; }
    float GetLastActorChange() const { return m_fLastActorChange; }
    // The rewards the four hero records show now, together.
    int32_t GetRewardTotal() const
    {
        int32_t total = 0;
        for (const SHudHeroRecord& hero : heroes)
            total += hero.reward;
        return total;
    }

    SHudHeroRecord heroes[kHeroes];
    SHudTargetPanel targetPanels[kHeroes];
    SHudCounterTab tabs[kTabs];
    SHudSlot slots[kSlots];

  private:
    float m_fLastActorChange = 0.0f;
};

// The team combo announcement: the two heroes' names, the kind and the bonus points.
class CHudCombo : public CHudComponent
{
  public:
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Show(uint32_t heroA, uint32_t heroB, uint32_t kindIn, int32_t pointsIn, const char* name);
    void Reset();

    uint32_t heroA = 0, heroB = 0;
    uint32_t kind = 0;
    int32_t points = 0;
    float endTime = 0.0f;
    char nameA[64] = {};
    char nameB[64] = {};
};

// The special-attack banners of the hero team, at most two.
class CHudTeamVorkan : public CHudComponent
{
  public:
    static constexpr int32_t kBanners = 2;
    struct SBanner
    {
        uint32_t entity = 0;
        handle_str<3> title;
        handle_str<3> subtitle;
        float startTime = 0.0f;
    };
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    void SetActive(bool on) override;
    void Show(uint32_t entity, handle_str<3> title, handle_str<3> subtitle);
    void Clear();
    int32_t GetCount() const { return m_iCount; }
    // Banner i in the order they were shown (0 the oldest); null outside the list.
    const SBanner* GetBanner(int32_t i) const { return i >= 0 && i < m_iCount ? &m_aBanners[i] : nullptr; }

  private:
    SBanner m_aBanners[kBanners];
    int32_t m_iCount = 0;
};

// The button prompts drawn over heroes; it keeps the prompt asked for last.
class CHudButtonHelp : public CHudComponent
{
  public:
    void ShowPrompt(uint32_t actor, uint32_t button, int32_t kind, float rate, float progress)
    {
        promptActor = actor;
        promptButton = button;
        promptKind = kind;
        promptRate = rate;
        promptProgress = progress;
        ++prompts;
    }
    uint32_t promptActor = 0, promptButton = 0;
    int32_t promptKind = 0;
    float promptRate = 0.0f, promptProgress = 0.0f;
    int32_t prompts = 0;
};

// The automap: its mode (0 off, 1 corner map, 2 large map), view and data file.
class CHudAutoMap : public CHudComponent
{
  public:
    void SetMode(uint32_t mode) { m_uMode = mode > 2 ? 0 : mode; }
    uint32_t GetMode() const { return m_uMode; }
    void Toggle() { m_uMode = m_uMode == 0 ? 1 : 0; }
    void SetView(const SVec3& centre, float rotation)
    {
        m_vCentre = centre;
        m_fRotation = rotation;
    }
    void GetView(SVec3& centre, float& rotation) const
    {
        centre = m_vCentre;
        rotation = m_fRotation;
    }
    // Notes the zone's automap file; reading it belongs to the explored-area grid.
    void LoadData(const char* path);
    bool HasData() const { return false; }
    const char* GetDataPath() const { return m_path; }
    int32_t GetDataLoads() const { return m_iLoads; }
    void ReleaseModel() {}

  private:
    uint32_t m_uMode = 0;
    SVec3 m_vCentre{};
    float m_fRotation = 0.0f;
    char m_path[128] = {};
    int32_t m_iLoads = 0;
};

// An off-screen indicator: the entity it points at and its kind (0 hero, 1 target, 2 goal).
class CHudOffscreen : public CHudComponent
{
  public:
    void SetTarget(uint32_t entity, int32_t kind)
    {
        m_uEntity = entity;
        m_iKind = kind;
    }
    uint32_t GetEntity() const { return m_uEntity; }
    int32_t GetKind() const { return m_iKind; }

  private:
    uint32_t m_uEntity = 0;
    int32_t m_iKind = 0;
};

// The overlay image rectangle.
class CHudOverlay : public CHudComponent
{
  public:
    void Place(const SVec3& position, float w, float h)
    {
        m_vAnchor = position;
        size[0] = w;
        size[1] = h;
    }
    float size[2] = {};
    char image[64] = {};
    uint32_t texture = 0;
};
