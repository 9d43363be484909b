// Textures of the engine layer: an image of RGBA pixels (decoded from PNG bytes or read
// from a scene file) with the source description a scene file gives it, the texture
// attribute that samples its images with its filters and wraps,
// the bind attribute that puts a texture on a unit, and the scene information object
// that names a scene file's root.
//
// Scene-file fields: igImage "_width", "_height" (int32), "_pixels" (bytes, width x
// height x 4, rows top first), "_name" (the source name, bytes, at most 255),
// "_imageSize" (int32), "_format" (int32, a pixel format) and "_bits" (7 bytes: red, green,
// blue, alpha, intensity, index and depth bits), in that order; an image that only
// describes its source is 0 x 0 with no pixels; igTextureAttr "_image" (ref),
// "_magFilter", "_minFilter", "_wrapS", "_wrapT" (int32); igTextureBindAttr "_texture" (ref), "_unit"
// (int32); igSceneInfo "_sceneGraph" (ref to a node).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gap/Sg.h"

enum : int32_t
{
    IG_GFX_TEXTURE_FILTER_NEAREST = 0,
    IG_GFX_TEXTURE_FILTER_LINEAR = 1,
    IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR = 5,
};
enum : int32_t
{
    IG_GFX_TEXTURE_WRAP_CLAMP = 0,
    IG_GFX_TEXTURE_WRAP_REPEAT = 1,
};

namespace Gap
{
namespace Gfx
{
class igImage : public Core::igObject
{
  public:
    static constexpr uint32_t kMaxSide = 4096;
    static constexpr int kMaxName = 255;
    static constexpr int32_t kFirstPaletteFormat = 100; // formats from here on use a palette
    static Core::igMetaObject s_meta;
    static igImage* instantiateFromPool(Core::igMemoryPool* pool);
    ~igImage() override;
    uint32_t getWidth() const { return m_width; }
    uint32_t getHeight() const { return m_height; }
    const uint8_t* getPixels() const { return m_pixels; }
    size_t getPixelBytes() const { return size_t(m_width) * m_height * 4; }
    // Takes a copy of width x height RGBA pixels; false (the image unchanged) for a side of
    // 0 or above kMaxSide, or when there is no memory.
    bool setPixels(uint32_t width, uint32_t height, const uint8_t* rgba);
    // Decodes PNG bytes to RGBA; false with a reason in error (the image unchanged) for
    // bytes that are no PNG, are damaged, or give a side of 0 or above kMaxSide.
    bool loadPng(const void* bytes, size_t size, char* error, size_t errorSize);
    // Drops the pixels: the image is 0 x 0.
    void clear();

    // Scene-file field setters: the side is taken, the pixels must match it (a 0 x 0 side
    // with no pixels leaves the image without pixels).
    void setPendingWidth(int32_t width) { m_pendingWidth = width; }
    void setPendingHeight(int32_t height) { m_pendingHeight = height; }
    bool setPendingPixels(const uint8_t* bytes, uint32_t size);

    // The source description of a scene file's image (what the sharing cache compares).
    bool isPaletteFormat() const { return _format >= kFirstPaletteFormat; }
    char _pNameString[kMaxName + 1] = {};
    int32_t _imageSize = 0;
    int32_t _format = 0;
    uint8_t _bitsRed = 0, _bitsGrn = 0, _bitsBlu = 0, _bitsAlpha = 0, _bitsInt = 0, _bitsIdx = 0,
            _bitsDepth = 0;

  private:
    uint32_t m_width = 0, m_height = 0;
    uint8_t* m_pixels = nullptr;
    int32_t m_pendingWidth = 0, m_pendingHeight = 0;
};
} // namespace Gfx

namespace Sg
{
// A texture made from images: a plain texture samples the first, a cube texture has six.
class igTextureAttr : public igAttr
{
  public:
    static constexpr int kMaxImages = 6;
    static Core::igMetaObject s_meta;
    static igTextureAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    // The image of the index (the first by default), or null.
    Gfx::igImage* getImage(int index = 0) const
    {
        return index >= 0 && index < kMaxImages ? m_images[index].get() : nullptr;
    }
    void setImage(Gfx::igImage* image) { m_images[0] = image; }
    // Nothing changes for an index out of range.
    void setImage(int index, Gfx::igImage* image)
    {
        if (index >= 0 && index < kMaxImages) m_images[index] = image;
    }
    // The first image's side, 0 without one.
    uint32_t getWidth() const { return m_images[0] ? m_images[0]->getWidth() : 0; }
    uint32_t getHeight() const { return m_images[0] ? m_images[0]->getHeight() : 0; }
    void setMagFilter(int32_t filter) { m_magFilter = filter; }
    void setMinFilter(int32_t filter) { m_minFilter = filter; }
    int32_t getMagFilter() const { return m_magFilter; }
    int32_t getMinFilter() const { return m_minFilter; }
    void setWrapS(int32_t wrap) { m_wrapS = wrap; }
    void setWrapT(int32_t wrap) { m_wrapT = wrap; }
    int32_t getWrapS() const { return m_wrapS; }
    int32_t getWrapT() const { return m_wrapT; }
    // Clears the first image's pixels (the attribute keeps the image object).
    void clearImage();
    // The device's copy of the pixels, made when the attribute is first drawn.
    bool hasDeviceCopy() const { return m_deviceCopy; }
    void makeDeviceCopy() { m_deviceCopy = m_images[0] && m_images[0]->getPixels(); }
    void releaseDeviceCopy() { m_deviceCopy = false; }

  private:
    igSmartPointer<Gfx::igImage> m_images[kMaxImages];
    int32_t m_magFilter = IG_GFX_TEXTURE_FILTER_LINEAR;
    int32_t m_minFilter = IG_GFX_TEXTURE_FILTER_LINEAR;
    int32_t m_wrapS = IG_GFX_TEXTURE_WRAP_REPEAT;
    int32_t m_wrapT = IG_GFX_TEXTURE_WRAP_REPEAT;
    bool m_deviceCopy = false;
};

// The texture attribute a texture bind attribute of a scene file binds, or null.
inline igTextureAttr* getBoundTexture(const igTextureBindAttr& bind)
{
    return static_cast<igTextureAttr*>(bind.getTextureAttrObject());
}

// A scene file's description: its scene root and the graph paths to the cameras below it.
class igSceneInfo : public Core::igInfo
{
  public:
    static Core::igMetaObject s_meta;
    static igSceneInfo* instantiateFromPool(Core::igMemoryPool* pool);
    igNode* getSceneGraph() const { return m_sceneGraph.get(); }
    void setSceneGraph(igNode* root) { m_sceneGraph = root; }
    // Rebuilds the camera list from the cameras below the root (null without any).
    void updateCameraList();
    igGraphPathList* getCameras() const { return m_cameras.get(); }

  private:
    igSmartPointer<igNode> m_sceneGraph;
    igSmartPointer<igGraphPathList> m_cameras;
};

// The texture attribute a scene root carries: the first texture bind attribute's texture
// or texture attribute of its attribute sets, depth first; null when there is none.
igTextureAttr* findFirstTexture(igNode* root);

// The image of a texture scene file (for tools and tests): the image, a texture attribute
// sampling it linearly with repeating wraps, its bind attribute on unit 0 in an attribute
// set, and the scene information naming that set as the root. The image names its source
// when one is given (exported art does; the game's own images carry none).
std::vector<uint8_t> buildTextureSceneFile(uint32_t width, uint32_t height, const uint8_t* rgba,
                                           const char* source = nullptr);
} // namespace Sg
} // namespace Gap
