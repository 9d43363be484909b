// The HUD sheets: loading the four sheet textures and models into a frame, releasing
// them, and the sheets' own drawing operations (rectangles, arcs, bars, strips).
#include "ui/hud/HudSheets.h"

#include <cstdio>

#include "core/data/CacheHandles.h"
#include "core/data/Strings.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kTexturePool = 3;
// These are used as format strings. The first takes the platform name; the others have no
// placeholder, so the extra argument is ignored.
constexpr const char* kSheetFiles[SHudSheets::kSheets] = {
    "textures/ui/hud_%s.png", "textures/ui/hud_pc_n.png", "textures/ui/hud_pc_s.png",
    "textures/ui/hud_pc_g.png"};
// The texture units sheets 0 to 3 bind to in multi-texture drawing.
constexpr int32_t kUnits[SHudSheets::kSheets] = {0, 1, 2, 5};

uint32_t LoadSheetTexture(int32_t sheet)
{
    char path[64];
    snprintf(path, sizeof(path), kSheetFiles[sheet], GetStrings().GetPlatformName(false));
    ITexture* texture = nullptr;
    GetTextureCache().GetTexture(texture, FormatPoolKeyStatic(kTexturePool, path));
    return GetTextureCache().GetHandle(texture);
}

// Depth is the y axis here, with the screen in x and z. The bounds are set by hand, far wider than
// a screen, because the rectangles in the list change while the model stays. The model must not be
// null.
void Place(IModel* model, float depth)
{
    Gap::Math::igMatrix44f transform;
    transform.makeIdentity();
    transform.setTranslation({0.0f, depth, 0.0f});
    if (IModelTransform* place = model->GetTransform()) place->SetMatrix(transform);
    model->SetBounds({-10000.0f, 0.0f, -10000.0f}, {10000.0f, 10000.0f, 10000.0f});
}
} // namespace

// The loaded flag is set at the end even if a sheet got no model or texture, so another attempt
// needs ReleaseHudTextures first. GetList therefore tests the model as well as the flag.
void LoadHudTextures(SHudSheets& sheets, IPlayfield* frame, bool pcSheets)
{
    if (sheets.flags & SHudSheets::kLoaded) return;
    sheets.textures[0] = LoadSheetTexture(0);
    sheets.flags =
        uint8_t(pcSheets ? (sheets.flags | SHudSheets::kPcSheets) : (sheets.flags & ~SHudSheets::kPcSheets));
    if (pcSheets)
        for (int32_t i = 1; i < SHudSheets::kSheets; ++i)
            sheets.textures[i] = LoadSheetTexture(i);
    for (int32_t i = 0; i < SHudSheets::kSheets; ++i)
    {
        CSafePtr<IModel>& model = sheets.models[i];
        // The model is given the address of the list inside the sheets object, so that object must
        // stay where it is while the model lives.
        if (!model) GetMenuMgr().CreateProcModel(model, &sheets.lists[i]);
        // Without the base texture or a frame the model is kept but not attached, which is why the
        // release code asks IsPlaced.
        if (!model || !sheets.textures[0] || !frame) continue;
        // Sheets 0, 1 and 2 hang at depths -10, -15 and -20; sheet 3 is set far apart from them.
        Place(model, i == 3 ? -799.0f : -10.0f - 5.0f * float(i));
        const uint32_t materialFlag = i == 2 ? 1u : 0u;
        IModelAttributes* attributes = model->GetAttributes();
        SetProcModelTexture(model, sheets.textures[0]);
        // The sheets' rectangles and arcs are alpha blended over what lies below them; a
        // model without its own blending would take the additive blending of the big text
        // line drawn before it and burn its colours (and the glow's mask) to white.
        if (attributes) attributes->SetBlendMode(0);
        // Without the PC sheets all four models draw from texture 0 through the second draw list.
        // With them, sheet 2 still takes this path, while 0, 1 and 3 go to the first list with the
        // extra textures bound.
        if (!pcSheets || i == 2)
        {
            if (attributes) attributes->SetMaterialFlag(materialFlag, false);
            frame->AttachModelSecond(model);
        }
        else
        {
            // The unit comes from kUnits and not from the sheet number: sheet 3 binds to unit 5.
            // Unit 0 already has the base texture.
            for (int32_t sheet = 1; sheet < SHudSheets::kSheets; ++sheet)
                if (attributes && sheets.textures[sheet])
                    attributes->SetTexture(sheets.textures[sheet], int16_t(kUnits[sheet]));
            if (attributes) attributes->SetMaterialFlag(materialFlag, true);
            frame->AttachModel(model);
        }
    }
    sheets.flags |= SHudSheets::kLoaded;
}

// Each model leaves the frame and lets go of its list before it is released. Clearing the loaded
// flag is what lets LoadHudTextures run again.
void ReleaseHudTextures(SHudSheets& sheets, IPlayfield* frame)
{
    for (CSafePtr<IModel>& model : sheets.models)
    {
        if (!model) continue;
        if (frame && model->IsPlaced()) frame->DetachModel(model);
        ClearProcModelGenerators(model);
        ReleaseModel(model);
        model = nullptr;
    }
    sheets.flags = uint8_t(sheets.flags & ~SHudSheets::kLoaded);
    // The handles are just forgotten here. LoadHudTextures reads textures[0] as zero for a missing
    // texture.
    for (uint32_t& texture : sheets.textures)
        texture = 0;
}

void SHudSheets::ClearLists()
{
    for (CProcHUD& list : lists)
        list.Clear();
}

bool SHudSheets::AllModelsPresent() const
{
    for (const CSafePtr<IModel>& model : models)
        if (!model) return false;
    return true;
}

void SHudSheets::AttachModels(IPlayfield* frame)
{
    if (!frame) return;
    for (CSafePtr<IModel>& model : models)
        if (model) frame->AttachModelSecond(model);
}

// Models, rectangles and the loaded flag stay as they are, so AttachModels can bring the sheets
// back without a reload.
void SHudSheets::DetachModels(IPlayfield* frame)
{
    if (!frame) return;
    for (CSafePtr<IModel>& model : models)
        if (model && model->IsPlaced()) frame->DetachModel(model);
}

// AddRect and AddArc go through this test, so drawing before a load or after a release quietly
// does nothing. The index is checked before it is used on the models.
CProcHUD* SHudSheets::GetList(int32_t sheet)
{
    if (!(flags & kLoaded) || sheet < 0 || sheet >= kSheets || !models[sheet]) return nullptr;
    return &lists[sheet];
}

void SHudSheets::AddRect(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                         float rotation, const float (&scale)[2], const float (&offset)[2],
                         uint16_t coordIndex, int32_t sheet, int8_t skew)
{
    if (CProcHUD* list = GetList(sheet))
        list->AddRectEx(position, size, colour, scale, offset, rotation, coordIndex, skew);
}

// uScale acts on the horizontal texture direction alone; -1 is the value DrawBar uses for a
// mirrored piece.
void SHudSheets::AddRectColored(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                                float rotation, float uScale, uint16_t coordIndex, int32_t sheet, int8_t skew)
{
    const float scale[2] = {uScale, 1.0f}, offset[2] = {0.0f, 0.0f};
    AddRect(position, size, colour, rotation, scale, offset, coordIndex, sheet, skew);
}

void SHudSheets::AddArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                        uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                        const float (&offset)[2], float rotation, uint16_t coordIndex, int32_t sheet)
{
    if (CProcHUD* list = GetList(sheet))
        list->AddArc(position, radii, angles, segments, colour, scale, offset, rotation, coordIndex);
}

// The position is the left edge, the depth and the top edge. A dark body goes in first, then the
// slanted mark of style 2, then bright edges over both.
void SHudSheets::DrawBar(const float (&position)[3], const float (&size)[2], float alpha, int32_t style)
{
    if (style < 0 || style > 2) return;
    const float x = position[0], d = position[1], y = position[2], w = size[0], h = size[1];
    const float q = w / 4.0f;
    float bright[4], dark[4];
    if (style == 0)
    {
        const float* base = GetMenuMgr().GetColor(94, 1.0f, 1.0f);
        float b[4] = {base ? base[0] : 1.0f, base ? base[1] : 1.0f, base ? base[2] : 1.0f,
                      (base ? base[3] : 1.0f) * 0.5f};
        for (int32_t i = 0; i < 4; ++i)
            bright[i] = b[i];
        // Brightening works on a copy, because the dark shade below still needs the unchanged base
        // colour.
        GetMenuMgr().AdjustColorHSV(bright, 2.0f, 2.0f);
        dark[0] = b[0] * 0.75f, dark[1] = b[1] * 0.75f, dark[2] = b[2] * 0.75f, dark[3] = b[3];
    }
    else
    {
        const float one[4] = {0.38f, 0.67f, 1.0f, 1.0f}, two[4] = {0.9f, 0.78f, 0.07f, 1.0f};
        const float* src = style == 1 ? one : two;
        for (int32_t i = 0; i < 4; ++i)
            bright[i] = src[i];
        // The body is the same hue at three quarters strength and a fixed quarter alpha, while the
        // edges keep alpha 1 before the caller's alpha is applied to both.
        dark[0] = src[0] * 0.75f, dark[1] = src[1] * 0.75f, dark[2] = src[2] * 0.75f, dark[3] = 0.25f;
    }
    bright[3] *= alpha;
    dark[3] *= alpha;
    const float plain[2] = {1.0f, 1.0f}, mirrored[2] = {-1.0f, 1.0f}, none[2] = {0.0f, 0.0f};
    // The body at full height, then the one-unit edges along the top and the bottom.
    auto pieces = [&](float top, float height, const float(&colour)[4])
    {
        // The pieces add up to the full width. For a width of 200, q is 50: left end 0 to 50,
        // middle 50 to 150, right end 150 to 200. Style 1 has a single piece from 50 to 200
        // instead of the last two.
        if (style != 1)
        {
            AddRect({x + q, d, top}, {2.0f * q, height}, colour, 0.0f, plain, none, 0, 1, 0);
            AddRect({x + 3.0f * q, d, top}, {q, height}, colour, 0.0f, plain, none, 4, 1, 0);
        }
        else
            AddRect({x + q, d, top}, {3.0f * q, height}, colour, 0.0f, plain, none, 4, 1, 0);
        // The left end reuses the right end's layout entry, flipped.
        AddRect({x, d, top}, {q, height}, colour, 0.0f, mirrored, none, 4, 1, 0);
    };
    pieces(y, h, dark);
    if (style == 2) AddRect({x + 0.8f * q, d, y}, {1.5f * h, h}, bright, 0.0f, plain, none, 74, 1, 1);
    pieces(y, 1.0f, bright);
    // The top of the lower edge is one unit above the bar's bottom: with y 100 and h 24 it covers
    // 77 to 76.
    pieces(y + 1.0f - h, 1.0f, bright);
}

void SHudSheets::DrawGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                                const float (&ends)[2])
{
    const float x = position[0], d = position[1], y = position[2], w = size[0], h = size[1];
    // The strip is drawn 3/16 larger than asked and spread around the box. For h 16, H is 19, e is
    // 3 and a full end is 9.5 wide.
    const float H = 1.1875f * h, e = H - h, half = H / 2.0f;
    const float f0 = ends[0], f1 = ends[1];
    const float colour[4] = {0.0f, 0.0f, 0.0f, alpha};
    // An end shown only in part fades with the part shown.
    const float colour0[4] = {0.0f, 0.0f, 0.0f, alpha * (f0 < 1.0f ? (f0 > 0.0f ? f0 : 0.0f) : 1.0f)};
    const float colour1[4] = {0.0f, 0.0f, 0.0f, alpha * (f1 < 1.0f ? (f1 > 0.0f ? f1 : 0.0f) : 1.0f)};
    const float plain[2] = {1.0f, 1.0f}, mirrored[2] = {-1.0f, 1.0f}, none[2] = {0.0f, 0.0f};
    const float left = x + 1.0f - f0 - e / 2.0f, top = y + e / 2.0f;
    // The middle takes up what the ends leave, so the total stays w + e. For w 100, h 16 and full
    // ends it is 84; with both ends at 0.5 it is 93.5. The widths use the raw fractions; the 0 to
    // 1 limit applies to the alpha alone.
    const float middle = (w + e) - (f0 + f1) * half;
    AddRect({left, d, top}, {f0 * half, H}, colour0, 0.0f, plain, none, 7, 1, 0);
    AddRect({left + f0 * half, d, top}, {middle, H}, colour, 0.0f, plain, none, 6, 1, 0);
    AddRect({left + f0 * half + middle, d, top}, {f1 * half, H}, colour1, 0.0f, mirrored, none, 7, 1, 0);
}
