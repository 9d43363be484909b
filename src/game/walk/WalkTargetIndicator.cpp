// The walk-target marker: its data, model and texture, and the square of the current
// animation frame it hands the renderer.
#include "game/walk/WalkTargetIndicator.h"

#include <new>

#include "core/Memory.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileSetReadAhead.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"

namespace
{
CWalkTargetIndicator* s_pIndicator = nullptr;

// A count from data: negative values count as none.
uint32_t ReadCount(XmlbIterator& it, const char* name, int32_t def)
{
    const int32_t value = it.GetInt(name, def);
    return value > 0 ? uint32_t(value) : 0u;
}

// The model is drawn wherever the marker is, so its bounds never cull it.
constexpr float kUnculled = 100000.0f;
} // namespace

CWalkTargetIndicator::~CWalkTargetIndicator()
{
    Release();
}

void CWalkTargetIndicator::Init()
{
    XmlbDocument document;
    if (!document.Load(kDataFile, false, kPoolGame, false)) return;
    XmlbIterator it;
    it.InitRoot(document, "WalkTargetIndicator");
    if (!it.IsValid()) return;
    it.InitChild(it.GetCurrent(), "TextureData");
    if (!it.IsValid()) return;

    quib::string_vs<128> fileName = it.GetString("fileName", "");
    const uint32_t frameWidth = ReadCount(it, "frameWidth", 64);
    const uint32_t frameHeight = ReadCount(it, "frameHeight", 64);
    m_uFrames = ReadCount(it, "numFrames", 10);
    // A sheet of no columns cannot be played: it counts as one column.
    m_uColumns = ReadCount(it, "numColumns", 5);
    if (m_uColumns == 0) m_uColumns = 1;
    m_fFrameTime = it.GetFloat("timePerFrame", 0.05f);
    m_fWidth = it.GetFloat("targetWidth", 32.0f);
    m_fHeight = it.GetFloat("targetHeight", 32.0f);
    m_fHeightAboveGround = it.GetFloat("heightAboveGround", 1.0f);
    m_fAlpha = it.GetFloat("targetAlpha", 1.0f);

    m_bActive = 0;
    m_fStartTime = -1.0f;
    m_vPosition = {0.0f, 0.0f, 0.0f};

    ITexture* texture = nullptr;
    GetTextureCache().Load(texture, fileName.c_str(), kPoolPermanent, true, true);
    m_uTexture = GetTextureCache().GetHandle(texture);
    const uint32_t width = texture ? texture->GetWidth() : 0, height = texture ? texture->GetHeight() : 0;
    if (m_uTexture && width > 0 && height > 0)
    {
        m_fFrameU = float(frameWidth) / float(width);
        m_fFrameV = float(frameHeight) / float(height);
    }
    else
    {
        // A texture of unknown or no size is taken as one frame: the whole sheet.
        m_fFrameU = m_fFrameV = 1.0f;
        m_uColumns = 1;
    }
    m_fDuration = float(m_uFrames) * m_fFrameTime;

    // Without a texture there is nothing to draw, so no model is made.
    if (!m_uTexture)
    {
        Release();
        return;
    }
    if (!m_pModel) CreateModel(m_pModel, GetProceduralModelPolicy());
    if (!m_pModel) return;
    m_pModel->SetBounds({-kUnculled, -kUnculled, -kUnculled}, {kUnculled, kUnculled, kUnculled});
    SetProcModelGenerator(m_pModel, this, m_uTexture);
    if (!m_pModel->IsPlaced()) AddModelToMainPlayfield(m_pModel);
}

void CWalkTargetIndicator::Release()
{
    if (m_pModel)
    {
        ClearProcModelGenerators(m_pModel);
        ReleaseModel(m_pModel);
    }
    m_uTexture = 0;
}

void CWalkTargetIndicator::Show(const SVec3& position)
{
    m_bActive = 1;
    m_vPosition = position;
    m_fStartTime = GetGameTime();
}

void CWalkTargetIndicator::Hide()
{
    m_bActive = 0;
    m_fStartTime = -1.0f;
}

void CWalkTargetIndicator::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool)
{
    if (!m_bActive) return;
    const float t = GetGameTime() - m_fStartTime;
    if (t < 0.0f || t >= m_fDuration)
    {
        m_bActive = 0;
        return;
    }
    // t < duration = frames x frame time, so the frame time is positive here.
    const uint32_t frame = uint32_t(t / m_fFrameTime);
    const uint32_t column = frame % m_uColumns, row = frame / m_uColumns;
    const float u0 = float(column) * m_fFrameU, u1 = u0 + m_fFrameU;
    const float vTop = 1.0f - float(row) * m_fFrameV, vBottom = vTop - m_fFrameV;

    const float a = m_fWidth * 0.5f, b = m_fHeight * 0.5f, h = m_fHeightAboveGround;
    const SVec3& p = m_vPosition;
    const float corners[4][3] = {{p.x - a, p.y + b, p.z + h},
                                 {p.x + a, p.y + b, p.z + h},
                                 {p.x - a, p.y - b, p.z + h},
                                 {p.x + a, p.y - b, p.z + h}};
    const float uv[4][2] = {{u0, vTop}, {u0, vBottom}, {u1, vTop}, {u1, vBottom}};
    const float alpha = m_fAlpha < 0.0f ? 0.0f : m_fAlpha > 1.0f ? 1.0f : m_fAlpha;
    // White at the marker's alpha (0xAABBGGRR).
    const uint32_t colour = (uint32_t(uint8_t(alpha * 255.0f)) << 24) | 0x00FFFFFFu;

    builder.Begin(1);
    for (int i = 0; i < 4; ++i)
        builder.AddVertex(corners[i], uv[i], colour);
    builder.End();
}

CWalkTargetIndicator* GetWalkTargetIndicator()
{
    if (!s_pIndicator)
    {
        void* memory = PoolAllocZeroed(sizeof(CWalkTargetIndicator), kPoolPermanent, "CWalkTargetIndicator");
        if (!memory) return nullptr;
        s_pIndicator = new (memory) CWalkTargetIndicator();
        s_pIndicator->Init();
    }
    return s_pIndicator;
}

void QueueWalkTargetReadAhead(CFileSetReadAhead& set)
{
    char path[xmlb::kNameSize];
    if (xmlb::MakeDataPath(CWalkTargetIndicator::kDataFile, path, sizeof(path)))
        set.Queue(path, 0, s_pIndicator ? 1 : 2);
}

void DestroyWalkTargetIndicator()
{
    if (!s_pIndicator) return;
    s_pIndicator->Release();
    s_pIndicator->~CWalkTargetIndicator();
    PoolFree(s_pIndicator, kPoolPermanent);
    s_pIndicator = nullptr;
}
