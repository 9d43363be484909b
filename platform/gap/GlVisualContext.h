// The OpenGL 3.3 core visual context on a window of the SDL backend: targets as
// framebuffers, the GLSL programs of the shader folder, the state and the draws of the
// null context replayed on the device. What the null context records it still records.
#pragma once
#include "gap/Window.h"

namespace Gap
{
namespace Sg
{
class igTextureAttr;
}
namespace Display
{
class igGlVisualContext : public igVisualContext
{
  public:
    igGlVisualContext();
    ~igGlVisualContext() override;

    // Makes the OpenGL context on the window and compiles the programs; a missing feature
    // or a program that does not compile is reported once and the context then draws
    // nothing on the device (it is the null context from there on).
    bool attachWindow(igWindowHandle window) override;
    // "sdl" while the device draws, "null" otherwise.
    const char* getBackendName() const override { return m_live ? "sdl" : "null"; }
    bool isLive() const { return m_live; }

    int32_t createDepthTarget(int32_t width, int32_t height, int32_t format) override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ) override;
    void clear(uint32_t flags) override;
    bool beginScene() override;
    void endScene() override;
    bool copyRenderTargetToTexture(int32_t texture) override;
    bool drawPrimitive(int32_t primitive, int32_t first, int32_t count) override;
    bool drawUserPrimitive(int32_t primitive, const void* vertices, int32_t first, int32_t count,
                           int32_t layout) override;
    void releaseDeviceCopies() override;
    bool readBackPresentation(uint8_t* out, int32_t capacity, int32_t& width, int32_t& height) override;
    // Whether each presented frame is kept for readBackPresentation (off by default: reading
    // the window back stalls the device every frame, which only pictures taken need).
    static void setKeepPresentation(bool keep);

    // The game folder the GLSL programs are read from ("shaders/glsl" when empty).
    static void setShaderFolder(const char* folder);
    // Where the device finds the engine texture behind a texture id the game binds (its
    // texture handles): the texture's first image is uploaded on first use with the
    // texture's filters and wraps. Without a lookup, or for an id it does not know, the
    // unit samples white.
    using TextureLookup = Sg::igTextureAttr* (*)(int32_t texture);
    static void setTextureLookup(TextureLookup lookup);

    struct SDevice;

  private:
    bool makeCurrent();
    void releaseCurrent();
    void fallBack();
    // Binds the current target and viewport and applies the drawing state before a draw.
    bool prepareDraw();
    // The vertices drawn: a scene vertex array's (positions, texture coordinates), the
    // builders' plain layout or their lit one (with normals).
    static constexpr int32_t kVerticesScene = 0, kVerticesPlain = 1, kVerticesLit = 2;
    bool drawArrays(int32_t primitive, const void* vertices, int32_t stride, int32_t first, int32_t count,
                    int32_t kind);

    void* m_sdlWindow = nullptr;
    void* m_glContext = nullptr;
    bool m_live = false;
    SDevice* m_device = nullptr;
    bool m_deviceInPool = false; // made in the device pool, else on the heap
};
} // namespace Display
} // namespace Gap
