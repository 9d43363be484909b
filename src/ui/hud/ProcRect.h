// Interface rectangles: the shared pool of rectangle records, the generators that draw
// them as quads (plain or tiled with a mirrored repeat), ring segments and nine-piece
// frames, and the full-screen fade. Positions are virtual-screen units (x right, y up),
// every vertex is (x, depth, y).
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "render/ProcGeometry.h"

class IModel;
class IPlayfield;

// One colour component as a byte: the value is clamped to 0..1 first (NaN gives 0), so a
// bright flash above 1 saturates instead of wrapping round to a dark shade.
uint8_t ColorByte(float value);
// Packs four 0..1 floats as red bits 0-7, green 8-15, blue 16-23, alpha 24-31.
uint32_t PackColor(const float (&rgba)[4]);
uint32_t PackColor(float r, float g, float b, float a);
void UnpackColor(uint32_t colour, float (&rgba)[4]);

struct SProcRect
{
    enum EKind : int32_t
    {
        kQuad = 0,
        kRing = 1,
    };
    int32_t kind = kQuad;
    uint32_t colour = 0xFFFFFFFFu;
    float x = 0.0f, y = 0.0f;
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    // A ring's inner and outer radius; never negative.
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;
    uint16_t coordIndex = 0;
    int16_t depth = 0;
    float startAngle = 0.0f, endAngle = 0.0f;
    uint8_t segments = 0;
    // The two top corners move right by this many units.
    int8_t skew = 0;

    // (x, depth, y); the depth is truncated.
    void SetPosition(const float (&position)[3]);
    void GetPosition(float (&position)[3]) const;
    void SetSize(float w, float h);
    void SetColor(const float (&rgba)[4]) { colour = PackColor(rgba); }
    void GetColor(float (&rgba)[4]) const { UnpackColor(colour, rgba); }
};

// The shared pool of kRectPoolSize records; an index of kNoRect means none.
constexpr int32_t kRectPoolSize = 250;
constexpr uint8_t kNoRect = 255;
// A record reset to the defaults, or kNoRect when all are in use.
uint8_t AllocProcRect();
void FreeProcRect(uint8_t index);
// The record of an allocated index, null otherwise.
SProcRect* GetProcRect(uint8_t index);
int32_t GetProcRectsInUse();
// The record that stands in for a CProcRect without one.
SProcRect& GetSpareProcRect();

class CProcRectBase : public IProcGeometryGenerator
{
  public:
    // The (u, v) of corners 0 (top left), 1 (bottom left), 2 (top right), 3 (bottom right).
    virtual const float* GetTexCoords(const SProcRect& rect) const;
    virtual ~CProcRectBase() = default;

  protected:
    void DrawRect(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const;
    void DrawQuad(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const;
    void DrawRing(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const;
};

// One rectangle that keeps its record for its whole life.
class CProcRect : public CProcRectBase
{
  public:
    CProcRect();
    ~CProcRect() override;
    CProcRect(const CProcRect&) = delete;
    CProcRect& operator=(const CProcRect&) = delete;

    bool HasRecord() const { return m_uIndex != kNoRect; }
    // The record, or the shared spare one without a record.
    SProcRect& Rect();
    const SProcRect& Rect() const { return const_cast<CProcRect*>(this)->Rect(); }
    void SetPosition(const float (&position)[3]) { Rect().SetPosition(position); }
    void SetSize(float w, float h) { Rect().SetSize(w, h); }
    void SetColor(const float (&rgba)[4]) { Rect().SetColor(rgba); }

    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "CProcRect"; }

  private:
    uint8_t m_uIndex;
};

// Rectangles added while a frame is drawn; generating draws and frees them all.
class CProcRectList : public CProcRectBase
{
  public:
    ~CProcRectList() override { Clear(); }
    // A new record appended to the list; null when the pool or the list is full.
    SProcRect* NewRect();
    void AddRect(const float (&position)[3], const float (&size)[2], const float (&rgba)[4], float rotation,
                 float uScale, uint16_t coordIndex, int8_t skew);
    void AddRectEx(const float (&position)[3], const float (&size)[2], const float (&rgba)[4],
                   const float (&scale)[2], const float (&offset)[2], float rotation, uint16_t coordIndex,
                   int8_t skew);
    void AddArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                uint8_t segments, const float (&rgba)[4], const float (&scale)[2], const float (&offset)[2],
                float rotation, uint16_t coordIndex);
    // A box of nine quads with a border; nothing with fewer than 4 coordinate indices.
    void AddFrame(const float (&position)[3], const float (&size)[2], const float (&rgba)[4], float border,
                  const uint16_t* coordIndices, int32_t count);
    void Clear();
    int32_t GetCount() const { return m_iCount; }
    const SProcRect* GetRect(int32_t i) const
    {
        return i >= 0 && i < m_iCount ? GetProcRect(m_auIndices[i]) : nullptr;
    }

    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "CProcRectList"; }

  private:
    uint8_t m_auIndices[kRectPoolSize] = {};
    int32_t m_iCount = 0;
};

// The HUD's rectangle list: texture rectangles come from the HUD's coordinate table.
class CProcHUD : public CProcRectList
{
  public:
    const float* GetTexCoords(const SProcRect& rect) const override;
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "HUD"; }
};

// A rectangle covering the whole screen with a margin.
class CProcFullScreen : public CProcRect
{
  public:
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
};

// The loading screen's fixed picture strip.
class CProcLoadImage : public CProcRect
{
  public:
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
};

// The title-safe edges read from the display when constructed; it draws nothing.
class CProcTitleSafe final : public IProcGeometryGenerator
{
  public:
    CProcTitleSafe();
    void Generate(IProcGeometryBuilder&, float, const Gap::Math::igMatrix44f*, bool) override {}
    float m_fTop, m_fBottom, m_fRight, m_fLeft;
};

// A black full-screen fade in a frame; its alpha moves toward a target over a time.
struct SFullScreenFade
{
    enum : uint8_t
    {
        kCreated = 1,
        kHidden = 2,
        kShowOverDialog = 4,
    };
    IPlayfield* frame = nullptr;
    CProcFullScreen generator;
    CSafePtr<IModel> model;
    float currentAlpha = 0.0f;
    float targetAlpha = 0.0f;
    float remainingTime = 0.0f;
    float totalTime = 0.0f;
    uint8_t flags = 0;

    void Init(IPlayfield* frameIn, float depth);
    void StartFade(float target, float seconds);
    void Update(float dt);
    float GetAlpha() const;
    bool IsActive() const { return targetAlpha != 0.0f || currentAlpha != 0.0f; }
    void SetHidden(bool hide);
    void Release();

  private:
    void ApplyAlpha(float alpha);
};
