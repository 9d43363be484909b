// The head-up display: one object built on first use that owns the text layer, the four
// texture sheets, the fade, the timed messages, button hints and floating numbers, the
// components and the layout table; gameplay pushes its state in through IHud and the
// client draws it once per frame.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "ui/hud/HudAutoMap.h"
#include "ui/hud/HudComponents.h"
#include "ui/hud/HudIndicators.h"
#include "ui/hud/HudSheets.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/TextLayer.h"

// Forward declarations are enough because this header only holds and passes pointers to these two
// classes. Code that calls into them, or deletes them, has to include their full definitions
// itself.
class IModel;
class IPlayfield;
using SPowerChoiceList = SPowerList;

// A floating number or text that rises from a point of the world.
struct SHudPopup
{
    // Twenty bytes is nineteen characters plus the terminator. FormatPopupAmount takes a reference
    // to an array of exactly this length, so changing the size here means changing that signature
    // too.
    char text[20] = {};
    uint8_t marker = 0;
    uint32_t target = 0;
    float startHeight = 0.0f;
    SVec3 worldPos{};
    SVec3 screenPos{};
    float textWidth = 0.0f;
    float colour[3] = {};
    float lifeTotal = 0.0f;
    float lifeLeft = 0.0f;
    float pulse = 0.0f;
    float createdAt = 0.0f;
    // The sign carries meaning: a negative amount is a heal and gets a plus sign when formatted,
    // so it must not be made absolute before the text is built.
    float amount = 0.0f;
    uint8_t flags = 0;
};

// The abstract face of the HUD, which lets gameplay code call it without depending on the concrete
// class. CHud is its implementer here and has to define each function below, including the
// reserved ones. Callers reach the virtual functions by their declared order, so adding, removing
// or moving one means rebuilding whatever uses this interface.
class IHud
{
  public:
    // Virtual, so that destroying the HUD through an IHud pointer also runs the destructors of the
    // components CHud holds by value.
    virtual ~IHud() = default;
    virtual bool Start(bool unused) = 0;
    virtual void Shutdown() = 0;
    virtual void Reset() = 0;
    virtual void ReleaseAutoMap() = 0;
    virtual void ResetCounters() = 0;
    virtual void UnloadZone() = 0;
    virtual void LoadZone() = 0;
    virtual void Draw() = 0;
    virtual void DrawAutoMap() = 0;
    virtual bool AttachModel(IModel* model, bool secondList, bool automap) = 0;
    virtual bool DetachModel(IModel* model, bool automap) = 0;
    // Takes a place in the interface only: CHud overrides it with an empty body, so calling it has
    // no effect. Reserved2 and Reserved3 work the same way.
    virtual void Reserved1() = 0;
    virtual int32_t AddMessage(const char* text, float lifetime, const float* colour, uint32_t type) = 0;
    virtual int32_t SetMessage(int32_t id, const char* text, float lifetime, const float* colour,
                               uint32_t type) = 0;
    virtual int32_t ShowUniqueMessage(const char* text, float hold, float lifetime, const float* colour,
                                      uint32_t type) = 0;
    virtual bool GetMessageText(int32_t id, char* buffer, int32_t size) = 0;
    virtual void SetMessageMode(uint32_t mode) = 0;
    virtual uint32_t GetMessageCount() = 0;
    virtual void SetQuestionMarker(const char* text) = 0;
    virtual int32_t ShowButtonHint(uint32_t type, float duration, const uint32_t* params) = 0;
    virtual int32_t UpdateButtonHint(int32_t id, float duration, const uint32_t* params) = 0;
    virtual void ShowVorkanMessage(uint32_t entity, handle_str<3> title, handle_str<3> subtitle) = 0;
    virtual void ClearVorkanMessage() = 0;
    // Position and colour are references to arrays of exactly three floats. An array of another
    // length, or a bare pointer, is rejected at compile time, and the drawing calls below use the
    // same device for their sizes, scales and angles.
    virtual bool AddScorePopup(const char* text, const float (&position)[3], const float (&colour)[3],
                               float lifetime, bool force) = 0;
    virtual void ShowDamageNumber(float amount, uint32_t target, uint32_t source, bool alternate,
                                  bool critical, uint32_t typeMask, bool flag1, bool textOnly) = 0;
    virtual void AddSheetRect(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                              float rotation, const float (&scale)[2], const float (&offset)[2],
                              uint16_t coordIndex, int32_t sheet, int8_t skew) = 0;
    virtual void DrawGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                           float rotation, float uScale, uint16_t coordIndex, int32_t sheet, int8_t skew) = 0;
    virtual void DrawGlyphRect(const float (&position)[3], float box, const float (&colour)[4],
                               float rotation, uint16_t coordIndex, int32_t sheet, int32_t controller) = 0;
    virtual void AddSheetArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                             uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                             const float (&offset)[2], float rotation, uint16_t coordIndex,
                             int32_t sheet) = 0;
    virtual void DrawGlyphArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                              uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                              const float (&offset)[2], float rotation, uint16_t coordIndex,
                              int32_t sheet) = 0;
    virtual void DrawBar(const float (&position)[3], const float (&size)[2], float alpha, int32_t style) = 0;
    virtual void DrawGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                                const float (&ends)[2]) = 0;
    virtual void Reserved2() = 0;
    virtual void DrawFrame(const float (&position)[3], const float (&size)[2], float fill, float unused1,
                           float unused2, bool paleRed, bool bluePulse, bool yellowPulse) = 0;
    virtual float GetRealTime() = 0;
    // Gives its result through a reference as well as through the out parameter, so the call can
    // be used directly inside an expression. CHud hands back whatever reference its frames
    // component returns.
    virtual SVec3& GetFrameValue(SVec3& out, int32_t player) = 0;
    virtual void SetOverlayModelByName(const char* image, const float (&position)[2], const float (&size)[2],
                                       int32_t index) = 0;
    virtual uint32_t SetOverlayModel(uint32_t texture, uint32_t value, const float (&position)[2],
                                     const float (&size)[2], int32_t index) = 0;
    // Can return null: CHud has a single overlay, at index 0, and answers any other index with
    // nullptr, so callers must test the result.
    virtual CHudOverlay* GetOverlay(int32_t i) = 0;
    virtual void SetGoal(uint32_t entity) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual bool IsHidden() = 0;
    virtual void ReclaimHudLayers() = 0;
    virtual void LendHudLayersToMenu() = 0;
    virtual void SetMessageFrame(bool on) = 0;
    virtual bool GetMessageFrame() = 0;
    virtual void Reserved3() = 0;
    virtual void HideForZoneLoad() = 0;
    // Reads the bit CHud names kADrawOff, which is bit 6 of its first flag byte. It is separate
    // from the hidden bit, so IsHidden can be false while this is true.
    virtual bool GetFlag6() = 0;
    virtual void SetFlag6(bool on) = 0;
    virtual float GetGameTime() = 0;
    virtual bool IsPlayInputAllowed() = 0;
    virtual CTextLayer* GetTextLayer() = 0;
    virtual uint32_t GetAutoMapMode() = 0;
    virtual void SetAutoMapMode(uint32_t mode) = 0;
    virtual void ToggleAutoMap() = 0;
    virtual int32_t GetFakeMode() = 0;
    virtual void SetFakeMode(int32_t mode) = 0;
    virtual void GetAutoMapView(SVec3& centre, float& rotation) = 0;
    virtual void SetAutoMapView(const SVec3& centre, float rotation) = 0;
    virtual void ShowCombo(uint32_t heroA, uint32_t heroB, uint32_t kind, int32_t points,
                           const char* name) = 0;
    virtual void ShowActorPrompt(uint32_t actor, uint32_t button, int32_t kind, float rate,
                                 float progress) = 0;
    virtual void StartFade(float alpha, float seconds, bool keepOverPopup) = 0;
    virtual void SetGameOverCountdown(float seconds) = 0;
    virtual void SetFrameState(int32_t player, uint32_t target, uint32_t source) = 0;
    // CHud uses neither argument; a call just stamps the frames component with the current game
    // time.
    virtual void MarkFrameTime(uint32_t entity, float unused) = 0;
    virtual void ShowMoneyPickup(int32_t amount, uint32_t entity) = 0;
    virtual void ShowPoints(int32_t amount, uint32_t entity) = 0;
    virtual void ShowReward(int32_t amount, uint32_t entity) = 0;
    virtual void ShowPowerChoices(int32_t slot, const SPowerChoiceList* list, uint32_t entity) = 0;
    virtual void SetHeroCommand(int32_t value, uint32_t entity) = 0;
    virtual void ShowSubtitle(const char* text, float seconds) = 0;
    virtual void StartCinematic(const char* subtitleFile, const char* skipScript) = 0;
    virtual void EndCinematic() = 0;
    virtual bool IsCinematic() = 0;
    virtual void StartCutScene() = 0;
    virtual void EndCutScene() = 0;
    virtual bool IsCutScene() = 0;
    virtual void SetDangerLevel(float level) = 0;
    virtual float GetDangerLevel() = 0;
    virtual void SetOverlayLevel(float level) = 0;
    virtual float GetOverlayLevel() = 0;
    virtual void LoadAutomapData(const char* path) = 0;
    virtual bool HasAutoMapData() = 0;
    virtual void SetSenseMode(bool on) = 0;
    virtual bool GetSenseMode() = 0;
    virtual const float* GetCoordRect(uint16_t coordIndex) = 0;
    virtual float GetCoordAspect(int32_t i) = 0;
    virtual float GetGlyphAspect(uint16_t coordIndex) = 0;
    virtual bool ReloadHudCoords() = 0;
    virtual void ResetTransient() = 0;
    virtual bool DrawButtonGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                                 uint16_t coordIndex, int32_t controller) = 0;
    virtual void SetPlayerValue(int32_t i, float value) = 0;
    virtual float GetPlayerValue(int32_t i) = 0;
};

// The one implementation of IHud. It keeps its components, pools and tables as direct members, so
// they are built and destroyed with the HUD and references to them stay valid for as long as it
// lives. Many overrides simply forward to the component that holds the state, while the HUD-wide
// switches sit in two flag bytes shared by the lifecycle, drawing and input code.
class CHud final : public IHud
{
  public:
    // These first three constants are the template capacities of the fixed pools further down.
    // Raising one makes the HUD object itself larger.
    static constexpr int32_t kMessages = 10;
    static constexpr int32_t kEvents = 10;
    static constexpr int32_t kPopups = 16;
    // Valid indicator indexes are 0 to 8. SetGoal writes to index 8 directly, so lowering this
    // count would put that write outside the array.
    static constexpr int32_t kIndicators = 9;
    static constexpr int32_t kPlayerValues = 30;
    // Sizes both coordinate tables, the rectangles and the aspects, which share one index. The
    // index type in the drawing calls, uint16_t, can hold far larger values than the last valid
    // index, 104.
    static constexpr int32_t kCoords = 105;

    // flagsA bits.
    enum : uint8_t
    {
        // The eight flags fill their byte completely, the last being 1 << 7 = 128. A ninth would
        // not fit in uint8_t, so a new switch belongs in the second set.
        kAHidden = 1u << 0,
        kAStarted = 1u << 1,
        kAFramesInit = 1u << 2,
        kAResourcesInit = 1u << 3,
        kAIndicatorsInit = 1u << 4,
        kAAutoMapInit = 1u << 5,
        kADrawOff = 1u << 6,
        kAPlayAllowed = 1u << 7,
    };
    // flagsB bits.
    enum : uint8_t
    {
        // Cinematic and cut scene are separate bits, so setting or clearing one leaves the other
        // alone, and code that cares about both has to ask both.
        kBCinematic = 1u << 0,
        kBCutScene = 1u << 1,
        kBSense = 1u << 2,
        kBCoordsLoaded = 1u << 3,
        // The highest bit in use here; bits 5 to 7 of the second byte are still free.
        kBMessageFrame = 1u << 4,
    };

    CHud();
    // Copying is forbidden because a second HUD would share the same raw playfield pointers and
    // split the state that gameplay expects to find in one place.
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    bool Start(bool unused) override;
    void Shutdown() override;
    void Reset() override;
    void ReleaseAutoMap() override;
    void ResetCounters() override;
    void UnloadZone() override;
    void LoadZone() override;
    void Draw() override;
    void DrawAutoMap() override;
    bool AttachModel(IModel* model, bool secondList, bool automap) override;
    bool DetachModel(IModel* model, bool automap) override;
    void Reserved1() override {}
    int32_t AddMessage(const char* text, float lifetime, const float* colour, uint32_t type) override;
    int32_t SetMessage(int32_t id, const char* text, float lifetime, const float* colour,
                       uint32_t type) override;
    int32_t ShowUniqueMessage(const char* text, float hold, float lifetime, const float* colour,
                              uint32_t type) override;
    bool GetMessageText(int32_t id, char* buffer, int32_t size) override;
    // Stored without a range check. Until the first call the mode is 6, the member's initial
    // value.
    void SetMessageMode(uint32_t mode) override { m_uMessageMode = mode; }
    uint32_t GetMessageCount() override { return uint32_t(m_messages.Count()); }
    void SetQuestionMarker(const char* text) override;
    int32_t ShowButtonHint(uint32_t type, float duration, const uint32_t* params) override;
    int32_t UpdateButtonHint(int32_t id, float duration, const uint32_t* params) override;
    void ShowVorkanMessage(uint32_t entity, handle_str<3> title, handle_str<3> subtitle) override;
    void ClearVorkanMessage() override { m_teamVorkan.Clear(); }
    bool AddScorePopup(const char* text, const float (&position)[3], const float (&colour)[3], float lifetime,
                       bool force) override;
    void ShowDamageNumber(float amount, uint32_t target, uint32_t source, bool alternate, bool critical,
                          uint32_t typeMask, bool flag1, bool textOnly) override;
    void AddSheetRect(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                      float rotation, const float (&scale)[2], const float (&offset)[2], uint16_t coordIndex,
                      int32_t sheet, int8_t skew) override;
    void DrawGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                   float rotation, float uScale, uint16_t coordIndex, int32_t sheet, int8_t skew) override;
    void DrawGlyphRect(const float (&position)[3], float box, const float (&colour)[4], float rotation,
                       uint16_t coordIndex, int32_t sheet, int32_t controller) override;
    void AddSheetArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                     uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                     const float (&offset)[2], float rotation, uint16_t coordIndex, int32_t sheet) override;
    void DrawGlyphArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                      uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                      const float (&offset)[2], float rotation, uint16_t coordIndex, int32_t sheet) override;
    void DrawBar(const float (&position)[3], const float (&size)[2], float alpha, int32_t style) override;
    void DrawGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                        const float (&ends)[2]) override;
    void Reserved2() override {}
    void DrawFrame(const float (&position)[3], const float (&size)[2], float fill, float unused1,
                   float unused2, bool paleRed, bool bluePulse, bool yellowPulse) override;
    float GetRealTime() override;
    SVec3& GetFrameValue(SVec3& out, int32_t player) override
    {
        return m_frames.GetInputMapAnchor(out, player);
    }
    void SetOverlayModelByName(const char* image, const float (&position)[2], const float (&size)[2],
                               int32_t index) override;
    uint32_t SetOverlayModel(uint32_t texture, uint32_t value, const float (&position)[2],
                             const float (&size)[2], int32_t index) override;
    // The pointer leads into the HUD object itself, so the caller does not own it and must not
    // delete it.
    CHudOverlay* GetOverlay(int32_t i) override { return i == 0 ? &m_overlay : nullptr; }
    // The goal owns the last of the nine indicators, index 8, so other code that hands out
    // indicators must leave that one alone.
    void SetGoal(uint32_t entity) override { m_aOffscreen[8].SetTarget(entity, 2); }
    void Hide() override;
    void Show() override;
    bool IsHidden() override { return (m_uFlagsA & kAHidden) != 0; }
    void ReclaimHudLayers() override;
    void LendHudLayersToMenu() override;
    // SetBit changes only the named bit, so the cinematic, cut scene, sense and coordinate flags
    // in the same byte keep their values.
    void SetMessageFrame(bool on) override { SetBit(m_uFlagsB, kBMessageFrame, on); }
    bool GetMessageFrame() override { return (m_uFlagsB & kBMessageFrame) != 0; }
    void Reserved3() override {}
    void HideForZoneLoad() override;
    bool GetFlag6() override { return (m_uFlagsA & kADrawOff) != 0; }
    void SetFlag6(bool on) override { SetBit(m_uFlagsA, kADrawOff, on); }
    float GetGameTime() override;
    bool IsPlayInputAllowed() override;
    CTextLayer* GetTextLayer() override { return &m_textLayer; }
    // The map component is the only holder of the mode. The HUD keeps no copy, so a change made
    // directly through GetAutoMap is seen here at once.
    uint32_t GetAutoMapMode() override { return m_autoMap.GetMode(); }
    void SetAutoMapMode(uint32_t mode) override { m_autoMap.SetMode(mode); }
    void ToggleAutoMap() override;
    int32_t GetFakeMode() override { return m_iFakeMode; }
    void SetFakeMode(int32_t mode) override { m_iFakeMode = mode; }
    void GetAutoMapView(SVec3& centre, float& rotation) override { m_autoMap.GetView(centre, rotation); }
    void SetAutoMapView(const SVec3& centre, float rotation) override { m_autoMap.SetView(centre, rotation); }
    void ShowCombo(uint32_t heroA, uint32_t heroB, uint32_t kind, int32_t points, const char* name) override
    {
        m_combo.Show(heroA, heroB, kind, points, name);
    }
    // The team combo's announcement: the combo display for the two heroes.
    void ShowTeamCombo(uint32_t heroA, uint32_t heroB, uint32_t kind, int32_t bonus, const char* text)
    {
        // Not part of IHud, so it can be called only through a CHud reference. The bonus travels
        // in the points argument, and from there a team combo is shown exactly like any other
        // combo.
        ShowCombo(heroA, heroB, kind, bonus, text);
    }
    void ShowActorPrompt(uint32_t actor, uint32_t button, int32_t kind, float rate, float progress) override;
    void StartFade(float alpha, float seconds, bool keepOverPopup) override;
    void SetGameOverCountdown(float seconds) override;
    void SetFrameState(int32_t player, uint32_t target, uint32_t source) override
    {
        m_frames.SetTargetPanel(player, target, source);
    }
    // The stamp comes from the game clock, so whatever is compared with it later must use
    // GetGameTime too and not GetRealTime.
    void MarkFrameTime(uint32_t, float) override { m_frames.MarkFrameTime(GetGameTime()); }
    void ShowMoneyPickup(int32_t amount, uint32_t entity) override;
    // The entity is ignored. The amount becomes a float, which holds whole numbers exactly only up
    // to 16,777,216; 16,777,217 would arrive as 16,777,216.
    void ShowPoints(int32_t amount, uint32_t) override { m_frames.StartTabCount(1, float(amount)); }
    void ShowReward(int32_t amount, uint32_t entity) override { m_frames.AddReward(amount, entity); }
    void ShowPowerChoices(int32_t, const SPowerChoiceList* list, uint32_t entity) override
    {
        // The slot number is dropped here; the entity alone tells the frames component whom the
        // choices are for.
        m_frames.ShowPowerChoices(list, entity);
    }
    void SetHeroCommand(int32_t value, uint32_t entity) override { m_frames.SetHeroCommand(value, entity); }
    void ShowSubtitle(const char* text, float seconds) override;
    void StartCinematic(const char* subtitleFile, const char* skipScript) override;
    void EndCinematic() override;
    bool IsCinematic() override { return (m_uFlagsB & kBCinematic) != 0; }
    void StartCutScene() override;
    void EndCutScene() override;
    bool IsCutScene() override { return (m_uFlagsB & kBCutScene) != 0; }
    // Kept as given, with no clamping. The level starts at -1, and that is what the getter returns
    // until something sets it.
    void SetDangerLevel(float level) override { m_fDangerLevel = level; }
    float GetDangerLevel() override { return m_fDangerLevel; }
    void SetOverlayLevel(float level) override { m_fOverlayLevel = level; }
    float GetOverlayLevel() override { return m_fOverlayLevel; }
    void LoadAutomapData(const char* path) override { m_autoMap.LoadData(path); }
    bool HasAutoMapData() override { return m_autoMap.HasData(); }
    void SetSenseMode(bool on) override { SetBit(m_uFlagsB, kBSense, on); }
    bool GetSenseMode() override { return (m_uFlagsB & kBSense) != 0; }
    const float* GetCoordRect(uint16_t coordIndex) override;
    float GetCoordAspect(int32_t i) override;
    // A glyph and a layout entry share one index, so this is the same lookup under another name.
    // The index widens from uint16_t to int32_t and so can never arrive negative.
    float GetGlyphAspect(uint16_t coordIndex) override { return GetCoordAspect(coordIndex); }
    bool ReloadHudCoords() override;
    void ResetTransient() override;
    bool DrawButtonGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                         uint16_t coordIndex, int32_t controller) override;
    void SetPlayerValue(int32_t i, float value) override
    {
        // An index outside 0 to 29 is dropped silently: writing to 30 changes nothing and reports
        // nothing.
        if (i >= 0 && i < kPlayerValues) m_afPlayerValues[i] = value;
    }
    float GetPlayerValue(int32_t i) override
    {
        // An out-of-range index reads as 0, which is also the value of a slot that was never set,
        // so the caller cannot tell the two apart.
        return i >= 0 && i < kPlayerValues ? m_afPlayerValues[i] : 0.0f;
    }

    // What keeps play input off, in the order the gate asks; kBlockNone when it is on.
    enum EPlayInputBlock : int32_t
    {
        // Zero means no block, so the result can be tested as a plain condition. The others count
        // up from 1 for the map to 10 for the pitfall. Since the order is the order of the checks,
        // a new reason belongs at the place where the gate tests it.
        kBlockNone = 0,
        kBlockMap,
        kBlockStoryMode,
        kBlockConversation,
        kBlockPlayers,
        kBlockPopup,
        kBlockFade,
        kBlockGameOver,
        kBlockSheets,
        kBlockNetwork,
        kBlockPitfall,
    };
    // Gives one reason, the first that applies. With both a popup and a fade active it would
    // report the popup, 5, and the fade, 6, would show only once the popup is gone.
    int32_t GetPlayInputBlock();

    // The layout file's reader (reload: past the XML cache); false when already loaded or
    // unreadable.
    bool LoadHudCoords(bool reload);
    // Fills the table from a "coords" root (null: no entries).
    void ReadHudCoords(const class XmlbNode* root);

    // State for the HUD's own readers and tests.
    uint8_t GetFlagsA() const { return m_uFlagsA; }
    uint8_t GetFlagsB() const { return m_uFlagsB; }
    bool IsStarted() const { return (m_uFlagsA & kAStarted) != 0; }
    int32_t GetCoordCount() const { return m_iCoordCount; }
    const SHudSheets& GetSheets() const { return m_sheets; }
    // The writable twin of the const getter above; the compiler picks one by whether the HUD
    // reference is const. The fade getters are paired the same way.
    SHudSheets& GetSheets() { return m_sheets; }
    const SFullScreenFade& GetFade() const { return m_fade; }
    SFullScreenFade& GetFade() { return m_fade; }
    // Message i in list order; null past the end.
    const CHudMessage* GetMessageAt(int32_t i) const;
    const CHudMessage* FindMessage(int32_t id) const;
    const CHudMessage* FindMessageByText(const char* text) const;
    // The text of the message handed out last ("" when it is gone), and its id.
    const char* GetNewestMessageText() const;
    int32_t GetLastMessageId() const { return m_iLastMessageId; }
    int32_t GetEventCount() const { return m_events.Count(); }
    const CHudEvent* FindEvent(int32_t id) const;
    int32_t GetLastEventId() const { return m_iLastEventId; }
    int32_t GetPopupCount() const { return m_popups.Count(); }
    const SHudPopup* GetPopupAt(int32_t i) const;
    // This and the component getters after it return writable references, so changes made through
    // them bypass the HUD's own entry points.
    CHudFrames& GetFrames() { return m_frames; }
    CHudCombo& GetCombo() { return m_combo; }
    CHudTeamVorkan& GetTeamVorkan() { return m_teamVorkan; }
    CHudButtonHelp& GetButtonHelp() { return m_buttonHelp; }
    CHudAutoMap& GetAutoMap() { return m_autoMap; }
    const CHudOffscreen& GetIndicator(int32_t i) const
    {
        // An index outside the range falls back to indicator 0, so -1 and 9 both give the first
        // one. The reference is always valid, but it may not be the indicator that was asked for.
        return m_aOffscreen[i < 0 || i >= kIndicators ? 0 : i];
    }
    float GetCountdownLeft() const { return m_fCountdownLeft; }
    float GetCountdownTotal() const { return m_fCountdownTotal; }
    // Points at the HUD's own buffer and not at a copy, so a caller that wants to keep the text
    // across later changes must copy it.
    const char* GetQuestionText() const { return m_szQuestionText; }
    bool IsQuestionShown() const { return m_uQuestionShown != 0; }
    int32_t GetMessageModeValue() const { return int32_t(m_uMessageMode); }
    const char* GetSkipScript() const { return m_szSkipScript; }
    float GetPanelOffset() const { return m_fPanelOffset; }
    float GetPanelOffsetTarget() const { return m_fPanelOffsetTarget; }
    // Points at eleven floats: 0 to 3 are the first colour, 4 to 7 the second and 8 to 10 the
    // direction. The starting direction has length 1, since 0.7071 squared twice gives 0.5 + 0.5
    // and the last part is 0.
    const float* GetLightRecord() const { return m_afLight; }
    IPlayfield* GetHudPlayfield() const { return m_pHudPlayfield; }
    // The counts of one-time loads, for the lifecycle's readers.
    int32_t GetResourceLoads() const { return m_iResourceLoads; }
    int32_t GetCoordLoads() const { return m_iCoordLoads; }
    int32_t GetResets() const { return m_iResets; }
    // Where the message anchors of a type sit now.
    SVec3 GetMessageAnchor(int32_t type) const { return m_avAnchors[type < 0 || type > 5 ? 0 : type]; }
    // One score popup pass (the frame's time step); the drawing step of the frame.
    void DrawScorePopups(float dt);
    void DrawHudMessages(uint32_t filter);

  private:
    static void SetBit(uint8_t& flags, uint8_t bit, bool on)
    {
        // Both operators work on int, so the result is cast back to a byte. With flags 0x03 and
        // bit 0x40, on gives 0x43, and off then gives 0x43 & ~0x40 = 0x03. Setting a bit that is
        // already set changes nothing.
        flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    }
    bool LoadHudResources();
    void ReleaseHudResources();
    void DetachFightStyleModels();
    void SetFightStyleModelsAttached(bool on);
    void UpdateHudComponents(bool allowed);
    void UpdateHudEvents(bool allowed);
    void UpdateMessageAnchors();
    int32_t AllocScorePopup();
    // Turns a message id into its place in the pool. The two are different numbers, so an id must
    // not be used as an index directly; events have the same split.
    int32_t FindMessageIndex(int32_t id) const;
    int32_t FindEventIndex(int32_t id) const;
    void StepLight();

    // Both playfields start null and are held as raw pointers. The class declares no destructor,
    // so destroying the HUD does nothing to them, and any release has to be an explicit step.
    IPlayfield* m_pHudPlayfield = nullptr;
    IPlayfield* m_pAutoMapPlayfield = nullptr;
    CTextLayer m_textLayer;
    SHudSheets m_sheets;
    SFullScreenFade m_fade;
    THudPoolList<CHudMessage, kMessages> m_messages;
    THudPoolList<CHudEvent, kEvents> m_events;
    CHudOverlay m_overlay;
    CHudOffscreen m_aOffscreen[kIndicators];
    CHudFrames m_frames;
    CHudAutoMap m_autoMap;
    CHudCombo m_combo;
    CHudButtonHelp m_buttonHelp;
    CHudTeamVorkan m_teamVorkan;
    // Eight floats per layout entry, all zero until the layout is read. Row i here and element i
    // of the aspect table describe the same entry, so they must be filled together.
    float m_aCoordRects[kCoords][8] = {};
    float m_afCoordAspect[kCoords] = {};
    int32_t m_iCoordCount = 0;
    THudPoolList<SHudPopup, kPopups> m_popups;
    char m_szSkipScript[128] = {};
    float m_fJoinReminderTime = 0.0f;
    float m_fNextObjectiveCheck = 0.0f;
    uint32_t m_uMessageMode = 6;
    int32_t m_iFakeMode = 0;
    char m_szQuestionText[256] = {};
    uint8_t m_uQuestionShown = 0;
    // The current offset and its target are separate values. Both start at 0, so the panel begins
    // at its target.
    float m_fPanelOffset = 0.0f;
    float m_fPanelOffsetTarget = 0.0f;
    int32_t m_iLastMessageId = 0;
    int32_t m_iLastEventId = 0;
    float m_fDangerLevel = -1.0f;
    float m_fOverlayLevel = -1.0f;
    // Both countdown values start at -1 and not 0, which keeps the initial state distinct from a
    // countdown that has reached zero.
    float m_fCountdownLeft = -1.0f;
    float m_fCountdownTotal = -1.0f;
    // The light record: two colours (r, g, b, a each) followed by the direction.
    float m_afLight[11] = {0.3f, 0.3f, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.70710677f, 0.70710677f, 0.0f};
    uint8_t m_uFlagsA = 0;
    uint8_t m_uFlagsB = 0;
    float m_afPlayerValues[kPlayerValues] = {};
    // The message anchors and the display metrics they were computed for.
    SVec3 m_avAnchors[6] = {};
    // No real display has a metric of -1, so the starting values cannot be mistaken for the
    // metrics behind the anchors, which are still all zero.
    float m_afAnchorMetrics[3] = {-1.0f, -1.0f, -1.0f};
    int32_t m_iResourceLoads = 0;
    int32_t m_iCoordLoads = 0;
    int32_t m_iResets = 0;
};

// A floating number's text: "1" or "+1" between -1 and 1, nothing for 0, else the amount
// rounded away from zero, heals (negative amounts) with a plus sign.
void FormatPopupAmount(char (&out)[20], float amount);

// Returns the HUD as the abstract type, which is enough for gameplay code. The reference is never
// null and the caller does not own it.
IHud& GetHudInterface();
// Returns the concrete type, for code that needs what IHud does not offer, such as the component
// getters, GetPlayInputBlock or ShowTeamCombo.
CHud& GetHud();
// The program-wide flags the HUD reads from its settings.
bool GetHudDisplayPosFlag();
bool GetHudMapNameFlag();
