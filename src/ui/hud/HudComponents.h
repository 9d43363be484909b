// The HUD's components: the base every HUD element with its own state derives from, the
// pooled list the HUD keeps entries in, the timed message, the button hint, and the
// elements the HUD owns and forwards to (hero frames with their target panels and input
// maps, combo, button help).
#pragma once
#include <cstdint>

#include "characters/CharacterRecord.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "render/Model.h"

class IHud;
class CActor;
class CCombatNode;

// A fixed pool of N entries with an intrusive list of those in use, in insertion order.
template <class T, int32_t N> class THudPoolList
{
  public:
    THudPoolList() { Clear(); }
    void Clear()
    {
        m_iFirst = m_iLast = -1;
        m_iCount = 0;
        for (int32_t i = 0; i < N; ++i)
        {
            m_aFree[i] = int8_t(i);
            m_abUsed[i] = false;
            m_aNext[i] = m_aPrev[i] = -1;
        }
        m_iFreeHead = 0;
    }
    // A fresh entry linked at the end; -1 when full.
    int32_t Add()
    {
        if (m_iCount >= N) return -1;
        const int32_t i = m_aFree[m_iFreeHead];
        if (i < 0 || i >= N) return -1;
        m_iFreeHead = (m_iFreeHead + 1) % N;
        m_aEntries[i] = T();
        m_abUsed[i] = true;
        m_aPrev[i] = int8_t(m_iLast);
        m_aNext[i] = -1;
        if (m_iLast >= 0)
            m_aNext[m_iLast] = int8_t(i);
        else
            m_iFirst = i;
        m_iLast = i;
        ++m_iCount;
        return i;
    }
    void Remove(int32_t i)
    {
        if (i < 0 || i >= N || !m_abUsed[i]) return;
        if (m_aPrev[i] >= 0)
            m_aNext[m_aPrev[i]] = m_aNext[i];
        else
            m_iFirst = m_aNext[i];
        if (m_aNext[i] >= 0)
            m_aPrev[m_aNext[i]] = m_aPrev[i];
        else
            m_iLast = m_aPrev[i];
        m_abUsed[i] = false;
        m_aNext[i] = m_aPrev[i] = -1;
        // The index goes back at the tail of the free ring.
        m_aFree[(m_iFreeHead + (N - m_iCount)) % N] = int8_t(i);
        --m_iCount;
    }
    int32_t First() const { return m_iFirst; }
    int32_t Next(int32_t i) const { return i >= 0 && i < N ? m_aNext[i] : -1; }
    int32_t Count() const { return m_iCount; }
    T& operator[](int32_t i) { return m_aEntries[i < 0 || i >= N ? 0 : i]; }
    const T& operator[](int32_t i) const { return m_aEntries[i < 0 || i >= N ? 0 : i]; }

  private:
    T m_aEntries[N];
    bool m_abUsed[N];
    int8_t m_aNext[N], m_aPrev[N];
    int8_t m_aFree[N];
    int32_t m_iFreeHead = 0;
    int32_t m_iFirst = -1, m_iLast = -1, m_iCount = 0;
};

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
    // The width the HUD laid the text out at for its stack (0: the safe area's width), so
    // the text is drawn with the lines it was stacked with.
    int32_t layoutWidth = 0;
};

// A button hint: a prompt asked for by combat events and powerups for a while. type is
// the kind (0 large prompt, 1 normal prompt, 2 nothing drawn), params[0] the hero over
// whom it is drawn and params[1..4] the further parameters.
class CHudEvent : public CHudComponent
{
  public:
    void Init(IHud* owner) override
    {
        m_pOwner = owner;
        m_bActive = false;
    }
    void Shutdown(bool) override
    {
        m_bActive = false;
        m_pOwner = nullptr;
    }
    // Ends (and switches off) once its end time has passed; 0 is no end.
    bool Update(float now) override
    {
        if (endTime > 0.0f && endTime <= now)
        {
            endTime = 0.0f;
            m_bActive = false;
            return false;
        }
        return true;
    }
    void Draw() override;

    uint32_t type = 2;
    uint32_t params[5] = {0, 0xFFFFFFFFu, 0, 0, 0};
    float endTime = 0.0f;
    int32_t id = 0;
};

// One information line of a target panel; line 0 is the name.
struct SHudTargetLine
{
    char text[64] = {};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float pulse = 0.0f;
    // Bit 0: also shown in the small layout.
    uint8_t flags = 0;
};
struct SHudTargetLines
{
    static constexpr int32_t kLines = 4;
    SHudTargetLine lines[kLines];
    int32_t count = 0;
};

// The target panel of one player slot: what the hero fights, as a large panel at the top
// of the screen or a small bar over the target's head, with a trailing health value.
class CHudTarget : public CHudComponent
{
  public:
    enum : uint8_t
    {
        kPortraitShown = 1u << 0,
        kFocusPortrait = 1u << 1,
        kLarge = 1u << 2,
        kEngaged = 1u << 3,
    };
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    void Draw() override;
    void SetActive(bool on) override;
    void SetTarget(uint32_t target, uint32_t source);
    static float GetHealthFraction(uint32_t handle);
    uint32_t GetTarget() const { return m_uTarget; }
    uint32_t GetSource() const { return m_uSource; }
    uint8_t GetFlags() const { return m_uFlags; }
    float GetShownHealth() const { return m_fShownHealth; }
    IModel* GetPortrait() const { return m_portrait; }
    // The trail value the last draw showed (0 when it was not above the current health).
    float GetLastTrail() const { return m_fLastTrail; }
    // The one target the large layout shows, shared by the four panels.
    static uint32_t s_uLargeTarget;
    static const CHudTarget* s_pLargeOwner;

  private:
    void ReleasePortrait();
    uint32_t m_uTarget = 0, m_uSource = 0;
    CSafePtr<IModel> m_portrait;
    float m_fSetTime = 0.0f, m_fChangeTime = 0.0f;
    float m_fShownHealth = -1.0f;
    uint8_t m_uFlags = 0;
    float m_fLastTrail = 0.0f;
};

// The directions of the four face buttons, also the keys of the input map's tables.
enum EChain : int32_t
{
    kChainDown = 1,
    kChainRight = 2,
    kChainLeft = 3,
    kChainUp = 4,
};

struct SInputMapEntry
{
    // 0 a combat node with an icon, 1 the plain button glyph of its power slot, 2 a
    // combat node without an icon.
    uint32_t state = 1;
    float brightness = 1.0f;
    // Bit 0 marked, bit 1 dimmed.
    uint8_t flags = 0;
    CCombatNode* node = nullptr;
    int32_t powerSlot = -1;
};
using SPowerChoiceList = SPowerList;

// A hero's input map: the hero's four powers around the button directions, the power
// choices of a slot fanned out beside it, and the mouse power bar of the keyboard player.
class CHudInputMap : public CHudComponent
{
  public:
    static constexpr int32_t kEntries = 35;
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Draw() override {}
    void SetActive(bool on) override;
    virtual void Render(float scale, int32_t playerSlot);

    void SetEntry(int32_t i, uint32_t state, int32_t powerSlot, CCombatNode* node, float brightness,
                  bool marked, bool dimmed);
    void ShowPowerChoices(const SPowerChoiceList* list);
    void Ping(float now) { pingTime = now; }
    bool IsShowing() const;
    void SetPlayer(int32_t p) { player = p; }
    void SetWanted(bool on) { wanted = on ? 1 : 0; }
    // Draws entry i (-1 the special-ready marker) at the anchor.
    void DrawEntry(int32_t i, const SVec3& anchor, float scale, int32_t playerSlot);
    void DrawMouseBar(int32_t p);
    // The entry's position relative to the anchor and its ring angle, as DrawEntry uses.
    SVec3 GetEntryOffset(int32_t i, const SVec3& anchor, float scale, float* angle) const;
    // Whether the two direction tables hold their entries, and how often they were filled.
    static int32_t GetDirectionFills();

    int32_t player = -1;
    SInputMapEntry entries[kEntries];
    int8_t order = 3;
    int8_t highlight = -1;
    SPowerChoiceList choices;
    float choicesEndTime = 0.0f;
    float openTime = 0.0f;
    float pingTime = 0.0f;
    float holdTime = 0.0f;
    uint8_t wanted = 0;
    // Which power slots are usable now (bit s).
    uint8_t usableSlots = 0x0F;
};

struct SHudHeroRecord
{
    CSafePtr<IModel> headModel;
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
    void Draw() override;
    void SetActive(bool on) override;

    void ResetState();
    void HideHeadModels();
    void SetHeadModel(int32_t i, const SCharacterRecord* record);
    void ReleaseHeadModels();
    // The drawing steps of Draw, in their order.
    void DrawTargetPanels();
    void DrawOnePlayer();
    void DrawCoop();
    void DrawCounterTabs(bool onePlayer);
    void DrawHeroFrame(int32_t i, CActor* hero, const SVec3& p, float angle, bool mirrored, bool withEnergy,
                       bool selected);
    void DrawSpecialMeterRing(int32_t i, CActor* hero, const SVec3& p, float angle);
    void DrawSpecialReady(const SVec3& p, float factor);
    void DrawCompactHeroFrame(int32_t i, CActor* hero, const SVec3& p, float angle);
    bool DrawCommandWheel(CActor* hero, int32_t i, const float (&colour)[4], bool coop);
    // Draws tab k with its top-left corner at p; the drawn width and height.
    void DrawTab(int32_t k, const SVec3& p, float& width, float& height);
    void DrawDangerMeter();
    void DrawOverlayMeter();
    void DrawEntityHealthBars();
    // The co-op corner of player slot i, computed again when the display's metrics change.
    SVec3 GetCoopCorner(int32_t i);
    SVec3 GetCoopNameAnchor(int32_t i);
    // Sets a slot's target position and blend time.
    void SetSlotTarget(int32_t i, const SVec3& at, float blend);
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
    SVec3 m_avCorners[kHeroes] = {};
    SVec3 m_avNameAnchors[kHeroes] = {};
    float m_afCornerMetrics[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    uint32_t m_uLastTarget = 0;
};

// The team combo announcement: both heroes' heads left and right of a title made of
// their moves' combo texts, a bar, and the bonus points, for two seconds.
class CHudCombo : public CHudComponent
{
  public:
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Draw() override;
    void SetActive(bool on) override;
    void Show(uint32_t heroA, uint32_t heroB, uint32_t kindIn, int32_t pointsIn, const char* name);
    void Reset();
    // The title for the current names and kind in a language (its code, as "eng").
    void FormatTitle(char (&out)[128], const char* language) const;
    // The half width of the bar and the distance of the heads from the centre.
    float GetHalfWidth() const;

    CSafePtr<IModel> modelA, modelB;
    uint32_t heroA = 0, heroB = 0;
    uint32_t kind = 0;
    int32_t points = 0;
    float endTime = 0.0f;
    char nameA[64] = {};
    char nameB[64] = {};
};

// The button-help component; it has no behaviour of its own.
class CHudButtonHelp : public CHudComponent
{
  public:
    void Shutdown(bool) override {}
};

// Draws one controller-button prompt for this frame over the hero (null: around the screen
// centre) in a style 0..6 at a rate; large puts it in place of the hero's input map.
void DrawButtonPrompt(IHud& hud, CActor* hero, uint32_t button, int32_t style, float rate, bool large);
