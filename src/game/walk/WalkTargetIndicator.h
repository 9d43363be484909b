// The walk-target marker: a flat animated square played once on the ground point a player
// clicked to walk to. It reads its frame sheet and sizes from
// "data/walkTargetIndicator.xmlb" and draws as a procedural-geometry generator.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"

class IWalkTargetIndicator
{
  public:
    virtual ~IWalkTargetIndicator() = default;
    // Reads the data file, takes the texture and makes the model; a file that cannot be
    // read, or lacks "TextureData", leaves the previous values.
    virtual void Init() = 0;
    // Releases the model and forgets the texture.
    virtual void Release() = 0;
    virtual void Show(const SVec3& position) = 0;
    virtual void Hide() = 0;
};

class CWalkTargetIndicator final : public IWalkTargetIndicator, public IProcGeometryGenerator
{
  public:
    static constexpr const char* kDataFile = "data/walkTargetIndicator.xmlb";

    CWalkTargetIndicator() = default;
    ~CWalkTargetIndicator() override;
    CWalkTargetIndicator(const CWalkTargetIndicator&) = delete;
    CWalkTargetIndicator& operator=(const CWalkTargetIndicator&) = delete;

    void Init() override;
    void Release() override;
    void Show(const SVec3& position) override;
    void Hide() override;

    // Builds the current frame's square; the marker turns itself off once it has played.
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view, bool lit) override;
    const char* GetName() const override { return "WalkWaypointInidicator"; }

    bool IsActive() const { return m_bActive != 0; }
    float GetStartTime() const { return m_fStartTime; }
    float GetDuration() const { return m_fDuration; }
    uint32_t GetColumnCount() const { return m_uColumns; }
    uint32_t GetTexture() const { return m_uTexture; }
    IModel* GetModel() const { return m_pModel; }

  private:
    uint8_t m_bActive = 0;
    float m_fStartTime = -1.0f;
    SVec3 m_vPosition = {0.0f, 0.0f, 0.0f};
    CSafePtr<IModel> m_pModel;
    uint32_t m_uTexture = 0;
    uint32_t m_uFrames = 10;
    uint32_t m_uColumns = 5;
    float m_fFrameTime = 0.05f;
    float m_fDuration = 0.0f;
    float m_fFrameU = 0.0f;
    float m_fFrameV = 0.0f;
    float m_fWidth = 32.0f;
    float m_fHeight = 32.0f;
    float m_fHeightAboveGround = 1.0f;
    float m_fAlpha = 1.0f;
};

// The marker, made (from the permanent pool) and initialised on first use; null when the
// pool cannot hold it.
CWalkTargetIndicator* GetWalkTargetIndicator();
// Releases and frees the marker; the next GetWalkTargetIndicator makes a new one.
void DestroyWalkTargetIndicator();
class CFileSetReadAhead;
// Queues the marker's data file for a zone load, which reads it in Init: twice while the
// marker is not made yet (once as GetWalkTargetIndicator makes it).
void QueueWalkTargetReadAhead(CFileSetReadAhead& set);
