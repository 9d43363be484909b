// Water: keys, the surface model with its generator, the surface geometry, the ambient
// splashes and the splash and wake of touching actors.
#include "entities/kinds/WaterEnt.h"

#include <cmath>
#include <cstddef>

#include "actors/Actor.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometryBuilder.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"

// Draws a water surface as two scrolling grid layers and answers touching actors with splashes and
// wakes. The definition is read first, then the model is set up with a generator that points back
// to the entity and reads its box, colour and scroll each time it generates. Apart from drawing, a
// self-repeating event plays ambient splashes at random points, at a rate that follows the surface
// area. Touch effects are limited by a time kept on the actor and, for wakes, by one kept on the
// water.
CEntityFactory<CWaterEntity, CGameEntity> CWaterEntity::s_factory("waterent", "gameent");

namespace
{
CEvent<CWaterEntity, ERandomSplashs> g_randomSplash;
constexpr float kFallSpeed = -100.0f;
constexpr float kWakeSpeed = 10.0f;
constexpr float kSplashArea = 230400.0f;
bool Present(const IEntityDef* def, const char* key)
{
    // An empty text counts as absent, so it does not hide the second key of a pair.
    const char* text = def->GetString(key, nullptr);
    return text && text[0];
}
// The first key of a pair wins when it is present.
const char* Either(const IEntityDef* def, const char* first, const char* second)
{
    // The second key is also returned when neither is present; the caller's read then finds
    // nothing under it.
    return Present(def, first) ? first : second;
}
} // namespace

void CWaterGeometryGenerator::CellCounts(float width, float depth, float gridSize, int32_t& nx, int32_t& ny)
{
    // A grid of 0 or less would give no or endless cells: the default grid then.
    if (!(gridSize > 0.0f) || !std::isfinite(gridSize)) gridSize = CWaterEntity::kDefaultGridSize;
    const float g = 1.0f / gridSize;
    auto cells = [g](float extent)
    {
        const float n = std::ceil(extent * g);
        // An extent that is zero, negative, NaN or infinite gives one cell, and the cap of 4096 is
        // applied before the conversion to int. An extent of 500 with a grid of 64 gives 7.8, so 8
        // cells.
        return n >= 1.0f && std::isfinite(n) ? (n < 4096.0f ? int32_t(n) : 4096) : 1;
    };
    nx = cells(width);
    ny = cells(depth);
    // One row takes 2 (nx + 1) + 2 vertices; the strip holds kMaxLayerVertices.
    const int32_t maxColumns = kMaxLayerVertices / 2 - 2;
    // The column limit is set so that a single row still fits the strip. Generate divides the
    // extent by the counts, so fewer cells become larger and the surface keeps its size.
    if (nx > maxColumns) nx = maxColumns;
    const int32_t rowVertices = 2 * (nx + 1) + 2;
    // Whole rows only: 8 columns take 20 vertices a row, and the rows are cut to what fits.
    if (ny > kMaxLayerVertices / rowVertices) ny = kMaxLayerVertices / rowVertices;
    if (ny < 1) ny = 1;
}

void CWaterGeometryGenerator::LayerOpacities(float alpha, float& a0, float& a1)
{
    // An alpha of 0.15 gives about 0.070 and 0.065. Laid over each other with plain alpha
    // blending, the two layers cover alpha / (alpha + 1), here about 0.13.
    a0 = alpha / (alpha + 2.0f);
    a1 = a0 / (a0 + 1.0f);
}

uint32_t CWaterGeometryGenerator::PackColour(const float (&rgb)[3], float opacity)
{
    // Components should lie within 0 to 1: the mask keeps the low eight bits and does not
    // saturate. Alpha goes in the top byte and red in the lowest, so opaque red packs to
    // 0xFF0000FF.
    auto byte = [](float v) { return uint32_t(ClampToInt<int32_t>(v * 255.0f)) & 0xFFu; };
    return (byte(opacity) << 24) | (byte(rgb[2]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[0]);
}

float CWaterGeometryGenerator::LayerSpeed(float scroll, float s)
{
    // With s at -1 and 1 the layers run at 0.65 and 1.35 times the scroll: 2 becomes 1.3 and 2.7.
    // Without scroll they still drift slowly in opposite directions.
    return scroll != 0.0f ? (1.0f + 0.35f * s) * scroll : 0.01f * s;
}

void CWaterGeometryGenerator::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*,
                                       bool lit)
{
    const CWaterEntity* e = m_pWater;
    if (!e) return;
    // The texture step for one cell, not for a world unit: a scale of 4 repeats the texture every
    // 4 cells. ReadDefinition keeps the scale away from 0 for this division.
    const float t = 1.0f / e->GetTextureScale();
    const float now = GetGameTime();
    const SBox box = e->GetLocalBounds();
    const SVec3& o = e->GetOrigin();
    const float width = box.m_vMax.x - box.m_vMin.x, depth = box.m_vMax.y - box.m_vMin.y;
    int32_t nx, ny;
    CellCounts(width, depth, e->GetGridSize(), nx, ny);
    const float cw = width / float(nx), ch = depth / float(ny);
    // Positions are in world space, and the surface lies at the top of the box.
    const float x0 = o.x + box.m_vMin.x, y0 = o.y + box.m_vMin.y, z = o.z + box.m_vMax.z;
    float opacity[2];
    LayerOpacities(e->GetBaseAlpha(), opacity[0], opacity[1]);

    for (int32_t i = 0; i < 2; ++i)
    {
        const float s = float(2 * i - 1);
        // Whole repeats are dropped, which keeps the coordinates small as the game time grows and
        // looks the same with a repeating texture.
        const float u0 = std::fmod(LayerSpeed(e->GetXScroll(), s) * now * t, 1.0f);
        const float v0 = std::fmod(LayerSpeed(e->GetYScroll(), s) * now * t, 1.0f);
        const uint32_t colour = PackColour(e->GetColour(), opacity[i]);
        // The layer's grid as one strip, row by row, each row joined to the next by two
        // degenerate vertices.
        const auto grid = [&](auto&& emit)
        {
            float y = y0, v = v0;
            for (int32_t r = 0; r < ny; ++r)
            {
                emit(x0, y, u0, v);
                emit(x0, y + ch, u0, v + t);
                float x = x0, u = u0;
                for (int32_t k = 1; k <= nx; ++k)
                {
                    x += cw;
                    u += t;
                    emit(x, y, u, v);
                    emit(x, y + ch, u, v + t);
                }
                // Repeats the row's last vertex; the next one equals the first vertex of the
                // following row. The triangles between the rows so have no area, and the even
                // count keeps the winding the same in each row.
                emit(x, y + ch, u, v + t);
                emit(x0, y + ch, u0, v + t);
                y += ch;
                v += t;
            }
        };
        // Lit water goes through the lit builder, each vertex with three fixed direction
        // vectors (normal, tangent, binormal).
        if (IProcGeometryBuilderLit* litBuilder = lit ? builder.GetLitBuilder() : nullptr)
        {
            static constexpr float kNormal[3] = {0, 0, -1}, kTangent[3] = {1, 0, 0}, kBinormal[3] = {0, 1, 0};
            litBuilder->Begin(1);
            grid(
                [&](float x, float y, float u, float v)
                {
                    const float position[3] = {x, y, z}, uv[2] = {u, v};
                    litBuilder->AddVertex(position, uv, kNormal, kTangent, kBinormal, colour);
                });
            litBuilder->End();
            // Each of the three output ways finishes its layer by itself, so this keeps the layer
            // from being written twice.
            continue;
        }
        // The plain strip is written straight into the builder's vertex store when it has
        // room for the whole layer, else vertex by vertex.
        float* position = nullptr;
        uint32_t* colours = nullptr;
        float* uvs = nullptr;
        int32_t positionStride = 0, colourStride = 0, uvStride = 0, room = 0;
        builder.GetWritePointers(position, colours, uvs, positionStride, colourStride, uvStride, room);
        // Must match what grid emits: 8 columns and 3 rows make 60. A change to the row pattern
        // has to be made here and in CellCounts as well.
        const int32_t needed = ny * (2 * (nx + 1) + 2);
        if (position && colours && needed <= room)
        {
            // Direct writing goes past AddVertex, so the colour is put into the stored byte order
            // here; the other ways pass it unswapped.
            const uint32_t stored = SwapRedBlue(colour);
            auto* p = reinterpret_cast<unsigned char*>(position);
            auto* c = reinterpret_cast<unsigned char*>(colours);
            auto* w = reinterpret_cast<unsigned char*>(uvs);
            int32_t n = 0;
            grid(
                [&](float x, float y, float u, float v)
                {
                    // Strides are in bytes, hence the byte pointers. The vertex store may
                    // interleave its fields.
                    float* at = reinterpret_cast<float*>(p + std::ptrdiff_t(n) * positionStride);
                    at[0] = x;
                    at[1] = y;
                    at[2] = z;
                    *reinterpret_cast<uint32_t*>(c + std::ptrdiff_t(n) * colourStride) = stored;
                    // The room test does not ask for a texture coordinate pointer, so it may be
                    // null here.
                    if (w)
                    {
                        float* uv = reinterpret_cast<float*>(w + std::ptrdiff_t(n) * uvStride);
                        uv[0] = u;
                        uv[1] = v;
                    }
                    ++n;
                });
            builder.EndRaw(1, n);
            continue;
        }
        // Closes the raw access with no vertices before the same layer is begun the ordinary way.
        builder.EndRaw(1, 0);
        builder.Begin(1);
        grid(
            [&](float x, float y, float u, float v)
            {
                const float at[3] = {x, y, z}, uv[2] = {u, v};
                builder.AddVertex(at, uv, colour);
            });
        builder.End();
    }
}

CWaterEntity::CWaterEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_fTextureScale(1.0f), m_generator(),
      m_fLastWakeTime(0.0f), m_iBlendMode(0), m_fSplashMin(3.0f), m_fSplashMax(6.0f),
      m_uStateBits(0), m_afColour{1.0f, 1.0f, 1.0f}, m_aTextureNames(), m_auTextures(),
      m_fGridSize(kDefaultGridSize), m_uSplashEffect(0), m_uWakeEffect(0), m_uAmbientEffect(0),
      m_fXScroll(0.0f), m_fYScroll(0.0f)
{
    SetOption(kOptActOnActivator, true);
    // Without a definition there is no model and no ambient splash is scheduled.
    if (def) ReadDefinition(def);
}

CWaterEntity::~CWaterEntity()
{
    // The generator is a member of this entity, so the model must let go of it before the entity's
    // memory goes.
    if (m_pModel) ClearProcModelGenerators(m_pModel);
    ReleaseModelInstance();
}

void CWaterEntity::QueueSpawnReads(CFileSetReadAhead& set, IEntityDef* def)
{
    if (!def) return;
    const uint32_t group = def->GetPoolId();
    // These are the same three keys that ReadDefinition turns into effect ids; keep both lists in
    // step.
    QueueEffectReadAhead(set, def->GetString("splasheffect", nullptr), group);
    QueueEffectReadAhead(set, def->GetString("wakeeffect", nullptr), group);
    QueueEffectReadAhead(set, def->GetString("ambienteffect", nullptr), group);
}

void CWaterEntity::ReadDefinition(IEntityDef* def)
{
    SEntityFlags flags = m_flags;
    def->GetFlagBit("nogravity", kFlagNoGravity, flags);
    // Set whatever the keys say, as the splashes of actors depend on touches.
    flags.Set(kFlagActOnTouch);
    SetFlagWords(flags);
    PublishFlags();
    def->GetFloat("splashMin", m_fSplashMin);
    def->GetFloat("splashMax", m_fSplashMax);
    // The order matters: the index becomes the texture unit in SetupModel, and index 0 is the
    // diffuse texture it cannot do without.
    const char* keys[kTextures] = {
        Either(def, "diffusemap", "texture"), "normalmap", "specularmap", "envmap", "envmask", "glowmap"};
    for (int32_t i = 0; i < kTextures; ++i)
        m_aTextureNames[i].Assign(def->GetString(keys[i], nullptr));
    float alpha = 0.15f;
    def->GetFloat(Either(def, "alphanextgen", "alpha"), alpha);
    SetAlpha(alpha);
    def->GetVec3(Either(def, "colornextgen", "color"), m_afColour[0], m_afColour[1], m_afColour[2]);
    def->GetFloat(Either(def, "texturescalenextgen", "texturescale"), m_fTextureScale);
    // Generate divides by the scale. A value too close to 0 is moved to 1e-8 with its sign kept,
    // and the negated test catches NaN as well.
    if (!(std::fabs(m_fTextureScale) >= 1e-8f)) m_fTextureScale = m_fTextureScale < 0.0f ? -1e-8f : 1e-8f;
    def->GetInt("blendmode", m_iBlendMode);
    def->GetFloat("xscroll", m_fXScroll);
    def->GetFloat("yscroll", m_fYScroll);
    def->GetFloat("gridsize", m_fGridSize);
    if (!(m_fGridSize > 0.0f)) m_fGridSize = kDefaultGridSize;
    IFxManager* fx = GetFxManager();
    auto effect = [&](const char* key)
    {
        const char* name = def->GetString(key, nullptr);
        // A missing or empty name gives id 0, which the play calls treat as no effect.
        return name && name[0] ? fx->GetEffectId(name, GetPoolId()) : 0u;
    };
    m_uSplashEffect = effect("splasheffect");
    m_uWakeEffect = effect("wakeeffect");
    m_uAmbientEffect = effect("ambienteffect");
    // Comes after the names, blend mode and scales are read. The result is not used: water without
    // a model still splashes.
    SetupModel();
    ScheduleSplash(RandomFloatRange(m_fSplashMin, m_fSplashMax, true));
}

bool CWaterEntity::SetupModel()
{
    for (int32_t i = 0; i < kTextures; ++i)
        if (!m_aTextureNames[i].empty())
        {
            // The layer the zone's package made resident; one that cannot be had draws with the
            // cache's default texture.
            ITexture* texture = nullptr;
            m_auTextures[i] = GetTextureCache().GetHandle(GetTextureCache().GetTexture(
                texture, FormatPoolKeyStatic(kTexturePool, m_aTextureNames[i].c_str())));
        }
    CSafePtr<IModel> model;
    CreateModel(model, GetProceduralModelPolicy());
    if (!model) return false;
    // The other textures are optional, but without the diffuse one there is no surface.
    if (!m_auTextures[0])
    {
        ReleaseModel(model);
        return false;
    }
    m_generator.SetEntity(this);
    // Very wide bounds stand in until SetLocalBox sets those of the real box.
    model->SetBounds({-100000.0f, -100000.0f, -100000.0f}, {100000.0f, 100000.0f, 100000.0f});
    // The diffuse texture in unit 0, the other layers present in units 1 to 5, and the
    // blend mode of the keys; the procedural component carries the diffuse texture too.
    if (IModelAttributes* attributes = model->GetAttributes())
    {
        for (int32_t i = 0; i < kTextures; ++i)
            if (m_auTextures[i]) attributes->SetTexture(m_auTextures[i], int16_t(i));
        attributes->SetBlendMode(m_iBlendMode);
    }
    // Up to SetModelInstance the model is held just by the local pointer, so each failing exit
    // releases it itself.
    if (!SetProcModelGenerator(model, &m_generator, m_auTextures[0]))
    {
        ReleaseModel(model);
        return false;
    }
    SetModelInstance(model);
    AttachModelToPlayfield();
    return true;
}

bool CWaterEntity::HasModel() const
{
    const SVec3 d = {m_localBox.m_vMax.x - m_localBox.m_vMin.x, m_localBox.m_vMax.y - m_localBox.m_vMin.y,
                     m_localBox.m_vMax.z - m_localBox.m_vMin.z};
    // The test is on the squared diagonal, so a flat box without height still counts; a box shrunk
    // to a point does not.
    return m_pModel && d.x * d.x + d.y * d.y + d.z * d.z > 0.0f;
}

void CWaterEntity::SetLocalBox(const SVec3& minimum, const SVec3& maximum)
{
    // The base call comes first because HasModel and GetBounds below depend on the new box.
    CGameEntity::SetLocalBox(minimum, maximum);
    if (!HasModel()) return;
    if (const SBox* world = GetBounds()) m_pModel->SetBounds(world->m_vMin, world->m_vMax);
    RefreshVisibleFlag();
}

void CWaterEntity::ScheduleSplash(float delay)
{
    // At most one splash is pending, so a second call cannot start a parallel chain.
    if (m_uStateBits & kSplashScheduled) return;
    m_uStateBits |= kSplashScheduled;
    ScheduleEvent(&g_randomSplash, delay);
}

void CWaterEntity::OnRandomSplash()
{
    // Must be cleared before ScheduleSplash, which would otherwise return at once and end the
    // chain.
    m_uStateBits &= uint8_t(~kSplashScheduled);
    const float w = GetWidth(), d = GetDepth();
    const float area = w * d;
    // The delay shrinks as the area grows. A surface of 240 by 240 gives 4, so the default 3 to 6
    // s become 12 to 24 s; 960 by 960 gives 0.25, so 0.75 to 1.5 s. An empty box uses the keys as
    // they are.
    const float k = area > 0.0f ? kSplashArea / area : 1.0f;
    ScheduleSplash(RandomFloatRange(k * m_fSplashMin, k * m_fSplashMax, true));
    const float r1 = RandomFloat(false);
    const float r2 = RandomFloat(false);
    const SVec3 at = {m_vOrigin.x + m_localBox.m_vMin.x + r1 * w, m_vOrigin.y + m_localBox.m_vMin.y + r2 * d,
                      GetSurfaceHeight()};
    const SVec3 up = {0.0f, 1.0f, 0.0f};
    // The next splash is already scheduled, so water without an ambient effect just keeps the
    // timer running.
    if (m_uAmbientEffect)
        PlayEffect(m_uAmbientEffect, 0, nullptr, &at, &up, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
}

void CWaterEntity::OnTouch(CEntity* toucher)
{
    // Only actors splash: other touchers are ignored.
    CActor* actor = AsActor(toucher);
    if (!actor) return;
    const float now = GetGameTime();
    // The time is kept on the actor, so an actor touching two waters shares one limit between
    // them.
    if (!(now > actor->GetNextSplashTime())) return;
    const SVec3& o = actor->GetOrigin();
    const SVec3& v = actor->GetVelocity();
    const SVec3 at = {o.x, o.y, GetSurfaceHeight()};
    // Falling faster than 100 makes a splash, whether or not the actor has support. The sound
    // plays even without a splash effect.
    if (v.z < kFallSpeed)
    {
        if (m_uSplashEffect)
            PlayEffect(m_uSplashEffect, 0, nullptr, &at, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f,
                       1.0f);
        PlayDefaultHitSound(o, 1.0f, 1300.0f);
        actor->SetNextSplashTime(now + 0.5f);
        return;
    }
    // An actor in the air makes no wake. Its time is left alone, so the next touch can already
    // turn into a splash.
    if (!IsEntityHandleValid(actor->GetSupport())) return;
    const float speedSquared = v.x * v.x + v.y * v.y;
    // Keeps the division below away from a speed of 0.
    if (speedSquared > 0.0001f)
    {
        const float speed = std::sqrt(speedSquared);
        const SVec3 direction = {v.x / speed, v.y / speed, 0.0f};
        // The last wake time belongs to the water, so actors wading together share one wake per
        // loop of the effect.
        if (speed > kWakeSpeed && GetFxManager()->GetLoopTime(m_uWakeEffect, false) + m_fLastWakeTime < now)
        {
            if (m_uWakeEffect)
                PlayEffect(m_uWakeEffect, 0, nullptr, &at, &direction, 0, nullptr, nullptr, -1, nullptr, 0.0f,
                           1.0f);
            m_fLastWakeTime = now;
        }
    }
    // Slow or standing actors get the short wait of 0.1 s too, against 0.5 s after a splash.
    actor->SetNextSplashTime(now + 0.1f);
}
