// The ground-decal manager: the markings drawn on the ground under characters (a hero's
// selection ring in its player's colour, a warning pulse when a tracked value runs low,
// four rotating arcs around the current target, and a default ring). At most 32 decals
// live under handles that carry a generation; a stale or unknown handle is ignored. All
// decals draw as the procedural geometry of one model in the main playfield, whose
// generator the manager is: every drawn frame it writes the visible decals as textured
// strips cut from one sheet, stitched into one primitive.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"

class IShadowMgr
{
  public:
    virtual ~IShadowMgr() = default;
    // Takes the ring sheet, makes the model and hangs it in the main playfield, and sets
    // up the colours and clocks.
    virtual void Init() = 0;
    // Releases the model and makes every handle given out before stale.
    virtual void Shutdown() = 0;
    // A new decal of the size; kNoDecal when 32 live.
    virtual uint32_t CreateDecal(float size) = 0;
    // Lays the decal at the ground point with the owner's height above it, the ground
    // normal and one more value; the size is multiplied by the factor.
    virtual void SetDecal(uint32_t decal, const SVec3& position, float height, const SVec3& normal,
                          float extra, float sizeFactor) = 0;
    virtual void DestroyDecal(uint32_t decal) = 0;
    virtual void SetDecalVisible(uint32_t decal, bool visible) = 0;
    // The owner's point and vector and the scale of the rings, square and pulse.
    virtual void SetDecalAxesA(uint32_t decal, const SVec3& point, const SVec3& vector, float ringScale) = 0;
    // The target arcs' centre, a point in front of the target and the arcs' scale.
    virtual void SetDecalAxesB(uint32_t decal, const SVec3& targetPosition, const SVec3& targetPoint,
                               float arcScale) = 0;
    // The value that gates the warning pulse (drawn at 0.25 and below).
    virtual void SetDecalValue(uint32_t decal, float value) = 0;
    virtual void SetDecalFlags(uint32_t decal, uint32_t bits) = 0;
    virtual void ClearDecalFlags(uint32_t decal, uint32_t bits) = 0;
    virtual void ClearDecalFlags2(uint32_t decal, uint32_t bits) = 0;
    // Keeps only the ground-normal bit.
    virtual void ResetDecalFlags(uint32_t decal) = 0;
    virtual void ResetAllDecalFlags() = 0;
};

// One ring or arc cut from the sheet.
struct SDecalRingStyle
{
    float m_fUStart, m_fUEnd, m_fVOuter, m_fVInner;
    float m_afColour[4];
    int32_t m_iSegments;
    float m_fStrips;
    float m_fInnerRadius, m_fOuterRadius, m_fInnerHeight, m_fOuterHeight;
};

// The square cut from the sheet.
struct SDecalQuadStyle
{
    float m_fUStart, m_fUEnd, m_fVFirst, m_fVSecond;
    float m_afColour[4];
    float m_fWidth, m_fLength;
};

// A frame pieces are drawn in: the images of the local axes and the origin.
struct SDecalFrame
{
    SVec3 m_vX, m_vY, m_vZ, m_vOrigin;
};

class CShadowMgr final : public IShadowMgr, public IProcGeometryGenerator
{
  public:
    static constexpr uint32_t kNoDecal = 0xFFFFFFFFu;
    static constexpr int32_t kMaxDecals = 32;
    static constexpr uint32_t kIndexMask = 31;
    static constexpr uint32_t kGenerationShift = 5;
    static constexpr const char* kRingSheet = "textures/ui/selectrings_skin.png";

    // Decal flags.
    static constexpr uint32_t kFollowGroundNormal = 0x1;
    static constexpr uint32_t kDefaultRing = 0x2;
    static constexpr uint32_t kPlayerRing1 = 0x4; // 0x8, 0x10, 0x20 for players 2 to 4
    static constexpr uint32_t kPlayerRings = 0x3C;
    static constexpr uint32_t kWarningPulse = 0x40;
    static constexpr uint32_t kPointsHint = 0x100;
    static constexpr uint32_t kRingHostile = 0x400;
    static constexpr uint32_t kRingFriendly = 0x800;
    static constexpr uint32_t kDefaultRingAlt = 0x1000;
    // What the game's hero update clears before it sets a hero's bits.
    static constexpr uint32_t kHeroUpdateMask = 0x37E;

    struct SShadowDecal
    {
        SVec3 m_vPosition;
        SVec3 m_vNormal;
        float m_fSize;
        float m_fHeight;
        float m_fExtra;
        uint8_t m_uVisible;
        SVec3 m_vOwnerPoint, m_vOwnerVector;
        float m_fRingScale;
        SVec3 m_vTargetPosition, m_vTargetPoint;
        float m_fArcScale;
        float m_fValue;
        uint32_t m_uFlags;
    };

    CShadowMgr();
    ~CShadowMgr() override;
    CShadowMgr(const CShadowMgr&) = delete;
    CShadowMgr& operator=(const CShadowMgr&) = delete;

    void Init() override;
    void Shutdown() override;
    uint32_t CreateDecal(float size) override;
    void SetDecal(uint32_t decal, const SVec3& position, float height, const SVec3& normal, float extra,
                  float sizeFactor) override;
    void DestroyDecal(uint32_t decal) override;
    void SetDecalVisible(uint32_t decal, bool visible) override;
    void SetDecalAxesA(uint32_t decal, const SVec3& point, const SVec3& vector, float ringScale) override;
    void SetDecalAxesB(uint32_t decal, const SVec3& targetPosition, const SVec3& targetPoint,
                       float arcScale) override;
    void SetDecalValue(uint32_t decal, float value) override;
    void SetDecalFlags(uint32_t decal, uint32_t bits) override;
    void ClearDecalFlags(uint32_t decal, uint32_t bits) override;
    void ClearDecalFlags2(uint32_t decal, uint32_t bits) override;
    void ResetDecalFlags(uint32_t decal) override;
    void ResetAllDecalFlags() override;

    // Writes every visible decal into the builder; the time drives the spins and pulse.
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "ShadowMgr"; }

    // The decal of a live handle, null for any other.
    const SShadowDecal* GetDecal(uint32_t decal) const;
    int32_t CountDecals() const { return m_iUsed; }
    IModel* GetModel() const { return m_pModel.Get(); }
    uint32_t GetTexture() const { return m_uTexture; }
    // How many frames Generate has written (tests tell drawn frames apart by it).
    uint32_t GetGenerateCount() const { return m_uGenerated; }
    // The camera's up axis the decal frames are turned to; tests set their own.
    void SetUpAxisForTest(const SVec3* up) { m_pTestUp = up; }
    // A colour of the table as Init fills it (0 to 3 the players', 4 the default, 5 to 8
    // the pale players'); tests set their own.
    void SetColourForTest(int32_t slot, const float (&rgba)[4]);
    float GetPulseRadius() const { return m_pulse.m_fValue; }

    // The pieces, in the frame given (angles in degrees).
    void DrawDecalRing(IProcGeometryBuilder& builder, const SDecalRingStyle& style, const SDecalFrame& frame,
                       float startAngle, float sweep) const;
    void DrawDecalQuad(IProcGeometryBuilder& builder, const SDecalQuadStyle& style,
                       const SDecalFrame& frame) const;
    // The colour packed as the builder takes it (red in the low byte).
    static uint32_t PackColour(const float (&rgba)[4]);

  private:
    struct SClock
    {
        double m_dNext;
        float m_fValue;
    };
    SShadowDecal* Find(uint32_t decal);
    void ResetPool(bool advanceGenerations);
    // True when the clock ticks at this time (and it is set for the next tick).
    static bool Tick(SClock& clock, float time);
    void DrawDecal(IProcGeometryBuilder& builder, const SShadowDecal& decal, float time);
    SVec3 CameraUp() const;

    SShadowDecal m_aDecals[kMaxDecals];
    int32_t m_aiFreeRing[kMaxDecals];
    int32_t m_iRead = 0, m_iWrite = 0, m_iFree = kMaxDecals;
    uint32_t m_uInUse = 0;
    int32_t m_iUsed = 0;
    uint32_t m_auHandles[kMaxDecals];

    CSafePtr<IModel> m_pModel;
    uint32_t m_uTexture = 0;
    float m_aafPlayer[4][4] = {};
    float m_afDefault[4] = {};
    float m_aafPale[4][4] = {};
    float m_afWarning[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    SClock m_ringSpin{0.0, 0.0f}, m_arcSpin{0.0, 0.0f}, m_pulse{0.0, 20.0f};
    uint32_t m_uGenerated = 0;
    const SVec3* m_pTestUp = nullptr;
};

// The manager, made and initialised on first use.
CShadowMgr& GetShadowMgr();
// Shuts the manager down and frees it; the next GetShadowMgr makes a new one.
void ShutdownShadowMgr();
// True while a manager exists (callers at shut-down use it to avoid making one).
bool HasShadowMgr();
