// The HUD's automap component: the corner or large map of the zone's ground around the
// party (its generator's model on the automap playfield), its mode and pan, and the
// marker glyphs of players, foes, objectives, talks, exits, extraction points and stashes.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/AutomapGenerator.h"
#include "ui/hud/HudComponents.h"

class CEntity;

// One frame of the automap's input: the controller's pressed and held action masks, the
// right stick, and the frame's time step.
struct SAutoMapInput
{
    uint32_t pressed = 0;
    uint32_t held = 0;
    float axisX = 0.0f, axisY = 0.0f;
    float dt = 0.0f;
};

class CHudAutoMap : public CHudComponent
{
  public:
    static constexpr int32_t kMarkers = 32;
    static constexpr int32_t kToggleAction = 10;
    static constexpr int32_t kPanAction = 11;
    static constexpr int32_t kNoDataString = 142;
    // Marker glyphs.
    enum : int32_t
    {
        kGlyphNone = 0,
        kGlyphSense = 26,
        kGlyphFoe = 27,
        kGlyphObjective = 28,
        kGlyphExtraction = 29,
        kGlyphStash = 30,
        kGlyphTalk = 31,
        kGlyphExit = 32,
        kGlyphArrow = 33,
        kGlyphPlayer = 25,
        kGlyphPing = 3,
    };

    ~CHudAutoMap() override;
    void Init(IHud* owner) override;
    void Shutdown(bool keep) override;
    bool Update(float now) override;
    void Draw() override;
    void SetActive(bool on) override;
    // Deactivates and releases the model.
    virtual void ReleaseModel();

    // Update's work after the controller is read.
    void Step(float now, const SAutoMapInput& input);

    // Stores the mode (0 off, 1 corner map, 2 large map) with its settings; active for 1, 2.
    void SetMode(uint32_t mode);
    // Off and the corner map in turn (the large map goes off), with a click when the zone
    // has a map, else the one "no map" message.
    void ToggleModeWithFeedback();
    uint32_t GetMode() const;
    bool HasData() const { return m_generator.HasData(); }
    void GetView(SVec3& centre, float& rotation) const;
    void SetView(const SVec3& centre, float rotation);
    bool LoadData(const char* path);

    // The glyph of an entity's marker (kGlyphNone: none), its colour and size factor.
    static int32_t ClassifyMarker(CEntity* entity, float (&colour)[4], float& sizeFactor);
    // Empties the list and fills it from the world's marker entities (at most kMarkers).
    void RefreshMarkers();
    int32_t GetMarkerCount() const { return m_iMarkers; }
    uint32_t GetMarker(int32_t i) const { return i >= 0 && i < m_iMarkers ? m_auMarkers[i] : 0; }
    bool IsRecentring() const { return m_uRecentre != 0; }
    IModel* GetModel() const { return m_model; }
    CAutomapGenerator& GetGenerator() { return m_generator; }
    int32_t GetMessageId() const { return m_iMessage; }
    // The glyphs the latest update and draw put on the HUD (markers, arrows, players).
    struct SDrawnGlyph
    {
        uint16_t glyph;
        float x, y;
    };
    static constexpr int32_t kDrawnGlyphs = kMarkers * 2 + 8;
    int32_t GetDrawnGlyphCount() const { return m_iDrawn; }
    const SDrawnGlyph* GetDrawnGlyph(int32_t i) const { return i >= 0 && i < m_iDrawn ? &m_aDrawn[i] : nullptr; }

  private:
    void PlaceModel();
    void DrawMarker(CEntity* entity, int32_t glyph, const float (&colour)[4], float sizeFactor, float now);
    void DrawArrow(const SVec3& at, float size, float angle, float alpha);
    // Draws a glyph through the HUD and notes it.
    void Glyph(const float (&at)[3], float size, const float (&colour)[4], float angle, int32_t glyph);

    CSafePtr<IModel> m_model;
    CAutomapGenerator m_generator;
    float m_fLastMarkerRefresh = 0.0f;
    uint8_t m_uRecentre = 0;
    int32_t m_iMessage = 0;
    uint32_t m_auMarkers[kMarkers] = {};
    int32_t m_iMarkers = 0;
    SDrawnGlyph m_aDrawn[kDrawnGlyphs] = {};
    int32_t m_iDrawn = 0;
};
