// The game drawn by OpenGL on a virtual display: its frames presented through the OpenGL
// context, and what a player must see in them: the interface's colour 41 as it is packed,
// words as glyph strokes of their font where the draw log places them, a zone picture that
// is not one colour, heroes' bodies where they stand. With QZT_SCREENSHOT_DIR set the
// player's road writes its pictures there (./x screenshot).
#include "actors/Actor.h"
#include "app/Display.h"
#include "game/ActorModelRoom.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/options/GraphicsOptions.h"
#include "game/session/GameObject.h"
#include "gap/GlVisualContext.h"
#include "gap/Texture.h"
#include "platform_gl/Picture.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelIGB.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "render/ZonePlayfield.h"
#include "app/engine/InputScript.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"
#include "ui/hud/AutomapGenerator.h"
#include "ui/hud/Hud.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace
{
constexpr int32_t kShrink = 4;

struct SRgb
{
    int32_t r = 0, g = 0, b = 0;
};

SRgb At(const SPicture& picture, int32_t x, int32_t y)
{
    const uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2]};
}

int32_t Distance(const SRgb& a, const SRgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The largest share of the picture's pixels that fall in one colour (channels in steps of 16).
double LargestColourShare(const SPicture& picture)
{
    std::map<int32_t, int32_t> counts;
    int32_t most = 0;
    for (int32_t y = 0; y < picture.m_height; ++y)
        for (int32_t x = 0; x < picture.m_width; ++x)
        {
            const uint8_t* p = picture.At(x, y);
            const int32_t key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
            const int32_t n = ++counts[key];
            most = n > most ? n : most;
        }
    const int64_t all = int64_t(picture.m_width) * picture.m_height;
    return all > 0 ? double(most) / double(all) : 1.0;
}

// The window pixel (x right, y down) of a point of the interface's plane (x, height).
void ToWindow(float x, float z, const SPicture& picture, float& px, float& py)
{
    const CDisplay& display = GetDisplay();
    px = (x - display.GetScreenLeft()) * float(picture.m_width) / display.GetHalfWidth();
    py = float(picture.m_height) -
         (z - display.GetScreenBottom()) * float(picture.m_height) / display.GetHalfHeight();
}
// The window pixel of a point of the interface's space (x, depth, height) as the interface's
// camera sees it: an orthographic view the display's size wide, centred on the camera, whose
// slight turn off the plane's normal moves a point at the text's depth by about two pixels.
void SeenToWindow(float x, float y, float z, const SPicture& picture, float& px, float& py)
{
    const CDisplay& display = GetDisplay();
    Gap::Math::igMatrix44f camera, view;
    if (!GetMenuMgr().GetFrameCameraTransform(0, camera) || !camera.invert(view)) view.makeIdentity();
    const Gap::Math::igVec3f seen = view.transformPoint({x, y, z});
    px = float(picture.m_width) * (0.5f + seen.x / display.GetHalfWidth());
    py = float(picture.m_height) * (0.5f - seen.y / display.GetHalfHeight());
}
// A recorded primitive's vertex in the interface's space: its model's placement applied.
void Placed(const SRecordedProcPrimitive& p, int32_t i, float& x, float& y, float& z)
{
    x = p.m_aVertices[i].m_vPosition.x;
    y = p.m_aVertices[i].m_vPosition.y;
    z = p.m_aVertices[i].m_vPosition.z;
    IModel* model = const_cast<IModel*>(p.m_pModel);
    if (IModelTransform* transform = model ? model->GetTransform() : nullptr)
    {
        Gap::Math::igMatrix44f m;
        transform->GetMatrix(m, 0.0f);
        const Gap::Math::igVec3f placed = m.transformPoint({x, y, z});
        x = placed.x, y = placed.y, z = placed.z;
    }
}

class GlGame : public GameTest
{
  protected:
    const char* VideoBackend() const override { return "sdl"; }
    void SetUp() override
    {
        Gap::Display::igGlVisualContext::setKeepPresentation(true);
        GameTest::SetUp();
    }
    Gap::Display::igVisualContext* Context() { return GetDisplay().GetRootGroup().get(); }
    void RequireOpenGl()
    {
        ASSERT_STREQ(Gap::Display::igGetVideoBackendName(), "sdl") << "no OpenGL drawing: run under xvfb-run";
    }
    // Loads the demo zone and lets it play for the seconds.
    void PlayDemoZone(float seconds)
    {
        RequireOpenGl();
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + seconds));
    }
    // The last presented frame at the window's size.
    SPicture Shot()
    {
        SPicture picture;
        std::vector<uint8_t> pixels(size_t(4096) * 4096 * 4);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(Context()->readBackPresentation(pixels.data(), int32_t(pixels.size()), width, height));
        picture.m_width = width;
        picture.m_height = height;
        pixels.resize(size_t(width) * size_t(height) * 4);
        picture.m_rgba = std::move(pixels);
        return picture;
    }
    // Writes the picture as NAME.png into the folder QZT_SCREENSHOT_DIR names, when set.
    static void Keep(const char* name, const SPicture& picture)
    {
        const char* folder = getenv("QZT_SCREENSHOT_DIR");
        if (!folder || !folder[0]) return;
        const std::string path = std::string(folder) + "/" + name + ".png";
        EXPECT_TRUE(WritePng(path.c_str(), picture)) << path;
    }
};

// How the text primitives of the last frame read back: of the pixels the font's own
// rendering of their glyphs inks, the share that stands out of the background as ink; and
// of the pixels it leaves clear, the share that stays background.
struct SGlyphMatch
{
    int32_t m_glyphs = 0;
    double m_inked = 0.0, m_clear = 0.0;
};

SGlyphMatch MatchGlyphs(const SPicture& shot, int32_t playfield,
                        void (*toWindow)(const SRecordedProcPrimitive&, int32_t, const SPicture&, float&,
                                         float&))
{
    SGlyphMatch match;
    int64_t inkWanted = 0, inkFound = 0, clearWanted = 0, clearFound = 0;
    for (int32_t n = 0; n < GetRecordedProcPrimitiveCount(); ++n)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(n);
        if (!p || strcmp(p->m_pszGenerator ? p->m_pszGenerator : "", "Text") != 0 ||
            p->m_iPlayfield != playfield)
            continue;
        ITexture* texture = GetTextureCache().FindByHandle(p->m_uTexture);
        Gap::Sg::igTextureAttr* attr = texture ? static_cast<CTexture*>(texture)->GetAttr() : nullptr;
        const Gap::Gfx::igImage* font = attr ? attr->getImage() : nullptr;
        if (!font || !font->getPixels()) continue;
        // Six vertices a glyph: its top-left corner twice, then bottom-left, top-right and
        // bottom-right twice.
        for (int32_t g = 0; g + 6 <= p->m_iVertexCount; g += 6)
        {
            float x0, y0, x1, y1;
            toWindow(*p, g, shot, x0, y0);
            toWindow(*p, g + 4, shot, x1, y1);
            const float u0 = p->m_aVertices[g].m_fU, v0 = p->m_aVertices[g].m_fV;
            const float u1 = p->m_aVertices[g + 4].m_fU, v1 = p->m_aVertices[g + 4].m_fV;
            if (x1 - x0 < 4.0f || y1 - y0 < 4.0f || x0 < 0 || y0 < 0 || x1 >= float(shot.m_width) ||
                y1 >= float(shot.m_height))
                continue;
            ++match.m_glyphs;

            // The background: the darkest corner just outside the glyph's box.
            const uint32_t c = p->m_aVertices[g].m_uColour;
            const SRgb ink{int32_t(c & 0xFF), int32_t(c >> 8 & 0xFF), int32_t(c >> 16 & 0xFF)};
            SRgb ground = At(shot, int32_t(x0) - 1 < 0 ? 0 : int32_t(x0) - 1,
                             int32_t(y0) - 1 < 0 ? 0 : int32_t(y0) - 1);
            const int32_t contrast = Distance(ink, ground);
            if (contrast < 120) continue;
            for (int32_t y = int32_t(y0) + 1; y < int32_t(y1) - 1; ++y)
                for (int32_t x = int32_t(x0) + 1; x < int32_t(x1) - 1; ++x)
                {
                    // The font's coverage there: its image rows top first, v = 1 at the top.
                    const float u = u0 + (u1 - u0) * ((float(x) + 0.5f - x0) / (x1 - x0));
                    const float v = v0 + (v1 - v0) * ((float(y) + 0.5f - y0) / (y1 - y0));
                    const int32_t fx = int32_t(u * float(font->getWidth()));
                    const int32_t fy = int32_t((1.0f - v) * float(font->getHeight()));
                    if (fx < 0 || fy < 0 || fx >= int32_t(font->getWidth()) ||
                        fy >= int32_t(font->getHeight()))
                        continue;
                    const uint8_t alpha =
                        font->getPixels()[(size_t(fy) * font->getWidth() + size_t(fx)) * 4 + 3];
                    const SRgb seen = At(shot, x, y);
                    const bool inked = Distance(seen, ground) * 2 > contrast;
                    if (alpha > 200)
                    {
                        ++inkWanted;
                        inkFound += inked;
                    }
                    else if (alpha < 30)
                    {
                        ++clearWanted;
                        clearFound += !inked;
                    }
                }
        }
    }
    match.m_inked = inkWanted ? double(inkFound) / double(inkWanted) : 0.0;
    match.m_clear = clearWanted ? double(clearFound) / double(clearWanted) : 0.0;
    return match;
}

void InterfaceWindowPoint(const SRecordedProcPrimitive& p, int32_t i, const SPicture& shot, float& px,
                          float& py)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Placed(p, i, x, y, z);
    SeenToWindow(x, y, z, shot, px, py);
}

// Frames of the running game with an input script played into the pads from its frame 0.
bool PlayScript(GameTest& game, const char* path, uint32_t frames, uint32_t& frame)
{
    static Gap::Display::igInputScript script;
    if (frame == 0 && !script.load(path)) return false;
    Gap::Display::igInputContext* context = GetInput().GetEngineInputManager();
    for (const uint32_t end = frame + frames; frame < end; ++frame)
    {
        if (context) script.apply(frame, *context);
        if (!game.Step()) return false;
    }
    return true;
}
} // namespace

// The game on the SDL backend draws and presents its frames through the OpenGL context:
// the picture read back is the window's, and the frame's draws end in the final pass to it.
TEST_F(GlGame, DemoZoneFramesArePresentedByOpenGL)
{
    PlayDemoZone(1.0f);
    const SPicture shot = Shrink(Shot(), kShrink);
    Gap::Display::igVisualContext* context = Context();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Gap::Display::igGetSdlNativeWindow(context->getWindow())),
                           &width, &height);
    EXPECT_EQ(shot.m_width, width / kShrink);
    EXPECT_EQ(shot.m_height, height / kShrink);
    EXPECT_GT(width, 0);
    const int32_t draws = context->getLastFrameDrawCount();
    ASSERT_GT(draws, 0);
    const Gap::Display::igDrawRecord* last = context->getLastFrameDraw(draws - 1);
    ASSERT_NE(last, nullptr) << draws << " draws, more than the context keeps";
    EXPECT_EQ(last->m_target, context->getRenderDestination());
    EXPECT_STREQ(last->m_pixelShader, "add2tex.ps");
}

// The interface's colour 41 (the hero frames and bars), packed as the builders pack a
// vertex colour and drawn over the window, reads back as that colour.
TEST_F(GlGame, AQuadInColour41ReadsBackAsThatColour)
{
    RequireOpenGl();
    ASSERT_TRUE(Frame());
    const float* rgb = GetMenuMgr().GetColor(41, 1.0f, 1.0f);
    ASSERT_NE(rgb, nullptr);
    const SRgb wanted{int32_t(rgb[0] * 255.0f), int32_t(rgb[1] * 255.0f), int32_t(rgb[2] * 255.0f)};
    ASSERT_GT(std::abs(wanted.r - wanted.b), 40) << "a colour whose red and blue differ";
    auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFFu; };
    const uint32_t packed = byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16 | 0xFF000000u;
    struct SVertex
    {
        float m_position[3];
        uint32_t m_colour;
        float m_uv[2];
    };
    const SVertex quad[4] = {{{-1, -1, 0.5f}, packed, {0, 0}},
                             {{1, -1, 0.5f}, packed, {0, 0}},
                             {{-1, 1, 0.5f}, packed, {0, 0}},
                             {{1, 1, 0.5f}, packed, {0, 0}}};
    Gap::Display::igVisualContext* context = Context();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(context->beginScene());
    context->setRenderTarget(context->getRenderDestination(), -1);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Gap::Display::igGetSdlNativeWindow(context->getWindow())),
                           &width, &height);
    ASSERT_GT(width, 0);
    context->setViewport(0, 0, width, height, 0.0f, 1.0f);
    context->setClearColor(0xFF000000u);
    context->clear(Gap::Display::kClearColor | Gap::Display::kClearDepth);
    context->setProjectionMatrix(identity);
    context->setViewMatrix(identity);
    context->setVertexShader("default.vs");
    context->setPixelShader("default.ps");
    for (int32_t unit = 0; unit < Gap::Display::igDrawRecord::kUnits; ++unit)
        context->setTextureEnabled(unit, false);
    context->setSwitch(Gap::Display::kSwitchBlend, false);
    context->setSwitch(Gap::Display::kSwitchDepthTest, false);
    context->setSwitch(Gap::Display::kSwitchAlphaTest, false);
    context->setSwitch(Gap::Display::kSwitchFaceCull, false);
    context->setColorMask(Gap::Display::kColorMaskAll);
    ASSERT_TRUE(context->drawUserPrimitive(Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP, quad, 0, 4));
    context->endScene();
    const SPicture shot = Shot();
    ASSERT_GT(shot.m_width, 0);
    const SRgb seen = At(shot, shot.m_width / 2, shot.m_height / 2);
    EXPECT_LE(Distance(seen, wanted), 6) << "read " << seen.r << " " << seen.g << " " << seen.b << ", wanted "
                                         << wanted.r << " " << wanted.g << " " << wanted.b;
}

// On the main menu every string's glyphs read back as strokes of their font: where the
// font's own rendering of the letters inks, the picture stands out of the background in the
// text's colour; where it leaves the cell clear, the background shows.
// Glyphs sampled between their texels (a glyph table that does not meet the font's half-texel
// shifts) smear each stroke over its neighbours and find about 0.79 of the ink; a check that
// misses the camera's slight turn reads every glyph two pixels too low.
TEST_F(GlGame, TheMainMenusWordsAreTheirFontsGlyphStrokes)
{
    RequireOpenGl();
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    const SPicture shot = Shot();
    SGlyphMatch match;
    for (int32_t playfield = 0; playfield < 8; ++playfield)
    {
        const SGlyphMatch one = MatchGlyphs(shot, playfield, InterfaceWindowPoint);
        if (one.m_glyphs > match.m_glyphs) match = one;
    }
    EXPECT_GT(match.m_glyphs, 10) << "the menu's words are drawn";
    EXPECT_GT(match.m_inked, 0.9) << "the font's strokes are ink on the picture";
    EXPECT_GT(match.m_clear, 0.8) << "the cells' clear texels leave the background";
}

// The share of the picture's pixels whose every channel is near full: light burnt to white.
double SaturatedWhiteShare(const SPicture& picture)
{
    int64_t white = 0;
    for (int32_t y = 0; y < picture.m_height; ++y)
        for (int32_t x = 0; x < picture.m_width; ++x)
        {
            const uint8_t* p = picture.At(x, y);
            white += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    const int64_t all = int64_t(picture.m_width) * picture.m_height;
    return all > 0 ? double(white) / double(all) : 1.0;
}

// In the zone a new game brings up: the picture is not one colour, its lit ground is not
// burnt to white (the zone's words and the pickup's glow are well under 1 % of it), and the
// zone name's letters read back as their font's strokes where the draw log places them.
TEST_F(GlGame, ANewGamesZoneIsNotOneColourAndItsNameReadsBack)
{
    RequireOpenGl();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SPicture shot = Shot();
    EXPECT_LT(LargestColourShare(shot), 0.6);
    EXPECT_LT(SaturatedWhiteShare(shot), 0.02);
    SGlyphMatch match;
    for (int32_t playfield = 0; playfield < 8; ++playfield)
    {
        const SGlyphMatch one = MatchGlyphs(shot, playfield, InterfaceWindowPoint);
        if (one.m_glyphs > match.m_glyphs) match = one;
    }
    EXPECT_GT(match.m_glyphs, 3);
    EXPECT_GT(match.m_inked, 0.6);
}

// The automap blends over the zone at its screen place: its hidden ground (blue, alpha 0)
// leaves the zone seen, so that within the map's disc few pixels are a saturated blue (or,
// in the other byte order, red).
TEST_F(GlGame, TheAutomapsHiddenGroundLeavesTheZoneSeen)
{
    RequireOpenGl();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SPicture shot = Shot();
    const SAutoMapShared& map = GetAutoMapShared();
    ASSERT_EQ(map.mode, 1u) << "the small map";
    float cx = 0, cy = 0, ex = 0, ey = 0;
    ToWindow(map.screenPosition.x, map.screenPosition.z, shot, cx, cy);
    ToWindow(map.screenPosition.x + map.radius * map.scale, map.screenPosition.z, shot, ex, ey);
    const float radius = ex - cx;
    ASSERT_GT(radius, 8.0f);
    int32_t inside = 0, saturated = 0;
    for (int32_t y = int32_t(cy - radius); y <= int32_t(cy + radius); ++y)
        for (int32_t x = int32_t(cx - radius); x <= int32_t(cx + radius); ++x)
        {
            const float dx = float(x) - cx, dy = float(y) - cy;
            if (x < 0 || y < 0 || x >= shot.m_width || y >= shot.m_height ||
                dx * dx + dy * dy > radius * radius)
                continue;
            ++inside;
            const SRgb p = At(shot, x, y);
            saturated += std::max(p.r, p.b) > 200 && p.g < 40 && std::min(p.r, p.b) < 40;
        }
    ASSERT_GT(inside, 100) << "the map's disc is on the window";
    EXPECT_LT(saturated * 10, inside) << saturated << " of " << inside << " pixels of the map's disc";
}

// Each hero's body is drawn where the camera projects it, also away from the middle of the
// window (the camera is moved aside, so that the heroes stand left of it): taking the hero's
// model out of the zone for a frame changes the picture all over a box about the hero's
// projected middle, the changed pixels across it centre on its projected column, and the
// lowest of them are about its projected feet. The camera's fixed 4:3 projection in place of
// the zone's put a hero a third of its distance from the middle off its body.
TEST_F(GlGame, EachHerosBodyCoversPixelsAroundItsProjectedPosition)
{
    RequireOpenGl();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    // The zone's foes walk up to the heroes, knock them down and stand in front of them.
    ASSERT_TRUE(RemoveZoneFoes(*this));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CGame& game = GetGameObject();
    ASSERT_GT(game.GetHeroCount(), 0);
    {
        SVec3 forward, right, up;
        GetCamera().GetAxes(forward, right, up);
        const SVec3 eye = *GetCamera().GetEye(), lookAt = *GetCamera().GetLookAt();
        const SVec3 aside{right.x * 120.0f, right.y * 120.0f, right.z * 120.0f};
        GetCamera().ShowLocation({eye.x + aside.x, eye.y + aside.y, eye.z + aside.z},
                                 {lookAt.x + aside.x, lookAt.y + aside.y, lookAt.z + aside.z}, 100.0f);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        SCOPED_TRACE("hero " + std::to_string(i));
        CActor* hero = GetActor(game.GetHero(i));
        ASSERT_NE(hero, nullptr);
        IModel* model = hero->GetModel();
        ASSERT_NE(model, nullptr);
        const SPicture seen = Shot();
        const SVec3 at = hero->GetModelPosition();
        SVec3 feet{}, middle{};
        GetCamera().ProjectToHud(feet, at);
        GetCamera().ProjectToHud(middle, {at.x, at.y, at.z + 40.0f});
        ASSERT_TRUE(RemoveModelFromMainPlayfield(model));
        ASSERT_TRUE(Frame());
        const SPicture without = Shot();
        ASSERT_TRUE(AddModelToMainPlayfield(model));
        ASSERT_TRUE(Frame());
        float fx = 0, fy = 0, mx = 0, my = 0;
        ToWindow(feet.x, feet.z, seen, fx, fy);
        ToWindow(middle.x, middle.z, seen, mx, my);
        ASSERT_TRUE(mx > 0 && mx < float(seen.m_width) * 0.45f && my > 0 && my < float(seen.m_height))
            << "the hero stands left of the middle: " << mx << ", " << my;
        const float height = fy - my;
        ASSERT_GT(height, 10.0f);
        const auto changed = [&](int32_t x, int32_t y)
        {
            return x >= 0 && y >= 0 && x < seen.m_width && y < seen.m_height &&
                   Distance(At(seen, x, y), At(without, x, y)) > 30;
        };
        // The share of a box's pixels that the body changes.
        const auto covered = [&](float cx, float cy, float half)
        {
            int32_t in = 0, all = 0;
            for (int32_t y = int32_t(cy - half); y <= int32_t(cy + half); ++y)
                for (int32_t x = int32_t(cx - half); x <= int32_t(cx + half); ++x, ++all)
                    in += changed(x, y);
            return double(in) / double(all);
        };
        EXPECT_GT(covered(mx, my, 0.1f * height), 0.8) << "about the middle, window " << mx << ", " << my;
        // The lowest changed row near the body's column: the feet, or the body's shadow on the
        // ground or on what stands in front of it, a little lower (up to 0.4 of its height).
        int32_t bottom = -1;
        for (int32_t y = int32_t(my); y <= int32_t(fy + 0.6f * height); ++y)
            for (int32_t x = int32_t(fx - 0.3f * height); x <= int32_t(fx + 0.3f * height); ++x)
                if (changed(x, y)) bottom = y;
        EXPECT_GE(float(bottom), fy - 0.1f * height) << "the body reaches its projected feet";
        EXPECT_LE(float(bottom), fy + 0.4f * height) << "the body ends about its projected feet";
        // The changed pixels in a band across the middle centre on its projected column.
        int64_t count = 0, sum = 0;
        for (int32_t y = int32_t(my - 0.1f * height); y <= int32_t(my + 0.1f * height); ++y)
            for (int32_t x = int32_t(mx - height); x <= int32_t(mx + height); ++x)
                if (changed(x, y)) ++count, sum += x;
        ASSERT_GT(count, 0);
        EXPECT_NEAR(float(sum) / float(count), mx, 0.12f * height + 2.0f) << "the body's middle column";
    }
}

// The player's hero frame shows its hero's portrait where the draw log places the head
// model: around that point the picture holds the red of skin 0101's hood and the dark brown
// of its hair (lit by the HUD's light), neither of which the frame's cells or the ground
// show. Drawn with the blending of the HUD's glyphs before it (additive) or lit by no light,
// the head left nothing of its own on the picture.
TEST_F(GlGame, TheHeroFrameShowsItsPortraitInItsOwnColours)
{
    RequireOpenGl();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SPicture shot = Shot();
    Keep("hero_frame", shot);
    IModel* head = nullptr;
    for (const SHudHeroRecord& record : GetHud().GetFrames().heroes)
    {
        IModel* model = record.headModel.Get();
        const auto* igb = model ? static_cast<const CModelIGB*>(model->GetIGB()) : nullptr;
        if (igb && std::string(igb->GetName()).find("hud_head_0101") != std::string::npos) head = model;
    }
    ASSERT_NE(head, nullptr) << "the player's hero frame has skin 0101's head";
    Gap::Math::igMatrix44f placed;
    head->GetTransform()->GetMatrix(placed, 0.0f);
    // The head's draws in the last frame carry its placement.
    Gap::Display::igVisualContext* context = Context();
    int32_t headDraws = 0;
    for (int32_t i = 0;
         i < context->getLastFrameDrawCount() && i < Gap::Display::igVisualContext::kMaxFrameDraws; ++i)
    {
        const float* m = context->getLastFrameDraw(i)->m_model;
        headDraws += std::fabs(m[12] - placed.m[3][0]) < 0.01f && std::fabs(m[13] - placed.m[3][1]) < 0.01f &&
                     std::fabs(m[14] - placed.m[3][2]) < 0.01f;
    }
    // (Only the first kMaxFrameDraws draws of a frame are kept.)
    if (context->getLastFrameDrawCount() <= Gap::Display::igVisualContext::kMaxFrameDraws)
    {
        ASSERT_GT(headDraws, 0) << "the head model is drawn";
    }
    float cx = 0, cy = 0;
    SeenToWindow(placed.m[3][0], placed.m[3][1], placed.m[3][2], shot, cx, cy);
    // The head's boxes reach 6 units from its middle, scaled with it.
    const float reach = 6.0f * placed.m[0][0] * float(shot.m_width) / GetDisplay().GetHalfWidth();
    ASSERT_GT(reach, 8.0f);
    int32_t hood = 0, hair = 0;
    for (int32_t y = int32_t(cy - reach); y <= int32_t(cy + reach); ++y)
        for (int32_t x = int32_t(cx - reach); x <= int32_t(cx + reach); ++x)
        {
            if (x < 0 || y < 0 || x >= shot.m_width || y >= shot.m_height) continue;
            const SRgb p = At(shot, x, y);
            hood += p.r > p.g + 90 && p.r > p.b + 90;
            hair += p.r < 190 && p.r > p.g + 25 && p.g > p.b + 15 && p.b < 100;
        }
    EXPECT_GE(hood, 30) << "the hood's red about window " << cx << ", " << cy;
    EXPECT_GE(hair, 60) << "the hair's brown about window " << cx << ", " << cy;
}

// The danger meter's fill (a HUD sheet rectangle in yellow above the hero frames) reads
// back in its own colour where the draw log places it: not white, as additive blending or
// the glow over the interface's pixels left it, and not the black of its background.
TEST_F(GlGame, TheDangerMetersFillReadsBackInItsColour)
{
    RequireOpenGl();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    GetHud().SetDangerLevel(0.6f);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    const SPicture shot = Shot();
    const float fill[4] = {0.8f, 0.8f, 0.2f, 1.0f};
    auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFFu; };
    const uint32_t packed = byte(fill[0]) | byte(fill[1]) << 8 | byte(fill[2]) << 16 | 0xFF000000u;
    const SRecordedProcPrimitive* prim = nullptr;
    for (int32_t n = 0; n < GetRecordedProcPrimitiveCount() && !prim; ++n)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(n);
        if (p && strcmp(p->m_pszGenerator ? p->m_pszGenerator : "", "HUD") == 0 && p->m_iVertexCount == 4 &&
            p->m_aVertices[0].m_uColour == packed)
            prim = p;
    }
    ASSERT_NE(prim, nullptr) << "the danger meter's fill is drawn";
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int32_t i = 0; i < 4; ++i)
    {
        float px = 0, py = 0;
        InterfaceWindowPoint(*prim, i, shot, px, py);
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    ASSERT_GT(x1 - x0, 20.0f);
    ASSERT_GT(y1 - y0, 4.0f);
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 < float(shot.m_width) && y1 < float(shot.m_height));
    const SRgb wanted{int32_t(fill[0] * 255.0f), int32_t(fill[1] * 255.0f), int32_t(fill[2] * 255.0f)};
    int32_t all = 0, near = 0, white = 0;
    for (int32_t y = int32_t(y0) + 2; y < int32_t(y1) - 1; ++y)
        for (int32_t x = int32_t(x0) + 2; x < int32_t(x1) - 1; ++x, ++all)
        {
            const SRgb p = At(shot, x, y);
            near += Distance(p, wanted) <= 60;
            white += p.r > 235 && p.g > 235 && p.b > 235;
        }
    ASSERT_GT(all, 40);
    const SRgb middle = At(shot, int32_t((x0 + x1) / 2), int32_t((y0 + y1) / 2));
    EXPECT_GT(near * 10, all * 9) << near << " of " << all << " pixels near the fill; the middle reads " << middle.r
                                  << " " << middle.g << " " << middle.b;
    EXPECT_EQ(white, 0);
}

// The pictures a player sees on the way from the start screen to a fight beside a second
// player, written by ./x screenshot (QZT_SCREENSHOT_DIR); each is a drawn picture. The way
// to the zone is the campaign road's presses; the program is given the road as its input
// script, so that its pads play in the window as they do with --input.
class GlGameFromTheStart : public GlGame
{
  protected:
    bool WaitsForStartup() const override { return false; }
    void SetUp() override
    {
        ASSERT_TRUE(Gap::Display::igGetInputScript().load(m_road.c_str()));
        GlGame::SetUp();
    }
    void TearDown() override
    {
        GlGame::TearDown();
        Gap::Display::igGetInputScript().clear();
    }
    // Plays the road until done() holds, at most up to the road's frame last.
    bool PlayRoadUntil(bool (*done)(), uint32_t last)
    {
        while (m_step < last && !done())
            if (!PlayScript(*this, m_road.c_str(), 1, m_step)) return false;
        return done();
    }
    static bool AtStart() { return strcmp(GetMenuMgr().GetLiveMenuName(), "start") == 0; }
    static bool AtMain() { return strcmp(GetMenuMgr().GetLiveMenuName(), "main") == 0; }
    static bool InZone() { return GetMap().IsZoneActive() && GetGameObject().GetHeroCount() > 0; }

    const std::string m_road = std::string(QZT_SOURCE_DIR) + "/tests/game/input/playthrough/campaign.txt";
    uint32_t m_step = 0;
};

TEST_F(GlGameFromTheStart, DISABLED_APlayersPictures)
{
    RequireOpenGl();
    // The road accepts the start screen at its frame 800 and starts the new game at 2000.
    ASSERT_TRUE(PlayRoadUntil(AtStart, 760));
    ASSERT_TRUE(PlayScript(*this, m_road.c_str(), 30, m_step));
    SPicture shot = Shot();
    Keep("1_start_screen", shot);
    EXPECT_LT(LargestColourShare(shot), 0.999);
    ASSERT_TRUE(PlayRoadUntil(AtMain, 1930)) << GetMenuMgr().GetLiveMenuName();
    ASSERT_TRUE(PlayScript(*this, m_road.c_str(), 60, m_step));
    Keep("2_main_menu", Shot());
    ASSERT_TRUE(PlayRoadUntil(InZone, 3053));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    Keep("3_zone_arrival", Shot());
    uint32_t frame = 0;
    const std::string fight = std::string(QZT_SOURCE_DIR) + "/tests/game/input/demo_fight.txt";
    // 20 s of the script's frames (the fixed step is 1/120 s), the game clock paused or not,
    // after its first 363, which wait out the opening movie the road has already seen.
    ASSERT_TRUE(PlayScript(*this, fight.c_str(), 363 + 20 * 120, frame));
    Keep("4_fight", Shot());
    // The script's second player has joined (frame 1063) and taken the co-operative answer
    // (frame 1587); two seconds more of play beside the first.
    ASSERT_TRUE(PlayScript(*this, fight.c_str(), 2 * 120, frame));
    Keep("5_coop", Shot());
    ASSERT_TRUE(Exec("openmenu pda"));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    Keep("6_pause_menu", Shot());
}

namespace
{
// The mean of r + g + b over a square of the picture about a window point.
double MeanAround(const SPicture& picture, float cx, float cy, int32_t half)
{
    int64_t sum = 0, count = 0;
    for (int32_t y = int32_t(cy) - half; y <= int32_t(cy) + half; ++y)
        for (int32_t x = int32_t(cx) - half; x <= int32_t(cx) + half; ++x)
            if (x >= 0 && y >= 0 && x < picture.m_width && y < picture.m_height)
            {
                const SRgb c = At(picture, x, y);
                sum += c.r + c.g + c.b;
                ++count;
            }
    return count ? double(sum) / double(count) : 0.0;
}

// The zone's casting torch set down steady 60 units east of the south-east wall (which the
// zone's caster file holds), at half the wall's height. Two squares of ground as far from
// it west and east, seen from a camera above the torch's line: the west one lies in the
// wall's shadow, so the torch adds nothing to it, while it brightens the east one. Without
// the shadow both would brighten alike. (The lamp standing east of the wall lights the
// east square and leaves the west one in its own shadow, dark enough to show the torch.)
void ExpectTheWallsShadowDarkensTheGroundBehindIt(const std::function<void(float)>& play,
                                                  const std::function<SPicture()>& shot)
{
    CZonePlayfield& zone = GetZonePlayfieldObject();
    int32_t torch = -1;
    SZoneLight light;
    for (int32_t i = 0; i < zone.GetZoneOmniCount() && torch < 0; ++i)
    {
        zone.GetZoneOmniLight(light, i);
        if (light.vColor[0] == 1.0f && std::fabs(light.vColor[1] - 0.6f) < 1e-4f) torch = i;
    }
    ASSERT_GE(torch, 0) << "the zone's torch";
    const SVec3 at{780.0f, -760.0f, 60.0f};
    light.vPosition = at;
    light.iAnim = 0;
    const float colour[3] = {light.vColor[0], light.vColor[1], light.vColor[2]};
    GetCamera().ShowLocation({at.x, -1100.0f, 900.0f}, {at.x, at.y, 0.0f}, 100.0f);
    const auto window = [](const SVec3& point, const SPicture& picture, float& x, float& y)
    {
        SVec3 hud{};
        GetCamera().ProjectToHud(hud, point);
        ToWindow(hud.x, hud.z, picture, x, y);
    };
    // The squares' brightness with the torch at the share of its colour.
    const auto squares = [&](float share, double& shadowed, double& lit)
    {
        for (int c = 0; c < 3; ++c)
            light.vColor[c] = colour[c] * share;
        zone.SetZoneOmniLight(light, torch);
        play(0.5f);
        const SPicture picture = shot();
        float sx = 0, sy = 0, lx = 0, ly = 0;
        window({at.x - 120.0f, at.y, 0.0f}, picture, sx, sy);
        window({at.x + 120.0f, at.y, 0.0f}, picture, lx, ly);
        ASSERT_TRUE(sx > 0 && lx > sx && lx < float(picture.m_width) && sy > 0 && sy < float(picture.m_height));
        ASSERT_NEAR(sy, ly, 2.0f) << "the squares mirror each other";
        const int32_t half = int32_t(0.01f * float(picture.m_height)) + 2;
        shadowed = MeanAround(picture, sx, sy, half);
        lit = MeanAround(picture, lx, ly, half);
    };
    double shadowedOff = 0, litOff = 0, shadowedOn = 0, litOn = 0;
    squares(0.0f, shadowedOff, litOff);
    squares(1.0f, shadowedOn, litOn);
    const double brightened = litOn - litOff, inShadow = shadowedOn - shadowedOff;
    EXPECT_GT(brightened, 30.0) << "the torch lights the ground east of it: " << litOff << " -> " << litOn;
    EXPECT_LT(inShadow, 0.25 * brightened)
        << "behind the wall the torch adds nothing: " << shadowedOff << " -> " << shadowedOn;
}
} // namespace

TEST_F(GlGame, TheWallsShadowDarkensTheGroundBehindIt)
{
    PlayDemoZone(1.0f);
    ExpectTheWallsShadowDarkensTheGroundBehindIt(
        [this](float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); },
        [this] { return Shot(); });
}

namespace
{
// At quality 1 the atlas's tiles are half the size; the shadow falls as it does at 2.
class GlGameAtQualityOne : public GlGame
{
  protected:
    void SetUp() override
    {
        GetGraphicsOptions().m_iStartQuality = 1;
        GlGame::SetUp();
    }
};
} // namespace

TEST_F(GlGameAtQualityOne, TheWallsShadowDarkensTheGroundBehindIt)
{
    PlayDemoZone(1.0f);
    ExpectTheWallsShadowDarkensTheGroundBehindIt(
        [this](float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); },
        [this] { return Shot(); });
}

namespace
{
// The game started at quality 0: no shadow atlas (nor overlay target) is made, and the zone
// still draws.
class GlGameAtQualityZero : public GlGame
{
  protected:
    void SetUp() override
    {
        GetGraphicsOptions().m_iStartQuality = 0;
        GlGame::SetUp();
    }
};

TEST_F(GlGameAtQualityZero, MakesNoShadowAtlasAndStillDrawsTheZone)
{
    ASSERT_EQ(GetGraphicsOptions().m_iStartQuality, 0);
    PlayDemoZone(1.0f);
    GetCamera().ShowLocation({250.0f, -1350.0f, 650.0f}, {600.0f, -450.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_LT(GetDisplay().GetTargetId(4), 0);
    Gap::Display::igVisualContext* context = Context();
    const int32_t draws = context->getLastFrameDrawCount();
    ASSERT_LE(draws, Gap::Display::igVisualContext::kMaxFrameDraws);
    int32_t zoneDraws = 0, presented = 0, screenPasses = 0;
    const CDisplay& display = GetDisplay();
    for (int32_t i = 0; i < draws; ++i)
    {
        const Gap::Display::igDrawRecord* draw = context->getLastFrameDraw(i);
        int32_t width = 0, height = 0;
        // Nothing draws into a target twice the tile wide and four tiles high.
        ASSERT_TRUE(context->getTargetSize(draw->m_target, width, height));
        EXPECT_FALSE(height == 2 * width && width >= 256)
            << "draw " << i << " into " << width << "x" << height;
        if (draw->m_target == display.GetTargetId(1) && strncmp(draw->m_pixelShader, "lit", 3) == 0)
            ++zoneDraws;
        // The frame's cost on a software rasteriser is its display-size passes: the scene
        // into target 1 and one final pass to the window; the glow runs at the blur
        // targets' size, and no other target is drawn.
        const bool known = draw->m_target == context->getRenderDestination() ||
                           draw->m_target == display.GetTargetId(1) ||
                           draw->m_target == display.GetTargetId(2) || draw->m_target == display.GetTargetId(3);
        EXPECT_TRUE(known) << "draw " << i << " (" << draw->m_pixelShader << ") into " << width << "x" << height;
        presented += draw->m_target == context->getRenderDestination();
        const bool post = strcmp(draw->m_pixelShader, "downsample.ps") == 0 ||
                          strcmp(draw->m_pixelShader, "sepgauss.ps") == 0 ||
                          strcmp(draw->m_pixelShader, "add2tex.ps") == 0;
        if (post && width > 320) ++screenPasses;
    }
    EXPECT_GT(zoneDraws, 0);
    EXPECT_EQ(presented, 1) << "the final pass alone draws to the window";
    EXPECT_EQ(screenPasses, 1) << "the downsample and blur passes run at the blur targets' size";
    // The zone's lit geometry stands in the picture: far from a blank frame, and not the
    // white of an overlay that is not there.
    const SPicture shot = Shot();
    EXPECT_GT(MeanBrightness(shot), 4.0);
    EXPECT_LT(LargestColourShare(shot), 0.6);
}
} // namespace
