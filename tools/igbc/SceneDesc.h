// igbc's scene graph lines: named transforms (markers), animated transforms with their keys,
// images, textures and geometry nodes, and the named scenes of a package file. The lines
// are collected per scene and written as the scene graph of each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gap/Math.h"
#include "gap/SceneFile.h"

namespace igbc
{
struct SNode
{
    enum EKind
    {
        kTransform,
        kAnimated,
        kGeometry,
        kLightSet,
        kLightState,
        kCamera,
        kUserInfo,
        kMorph,
    };
    EKind m_eKind = kTransform;
    std::string m_name;
    std::string m_parent; // "" for the scene's root
    Gap::Math::igMatrix44f m_transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    std::vector<float> m_keys;                    // animated: 7 floats a key; morph: key times
    std::vector<float> m_fovs;                    // animated: each key's field of view in degrees
    bool m_bFov = false;                          // animated: some key gives a field of view
    std::string m_texture;                        // geometry: a texture name or ""
    std::vector<float> m_positions;               // geometry: 3 floats a vertex
    float m_afCamera[3] = {60.0f, 1.0f, 4096.0f}; // camera: field of view, near, far
    bool m_bNormals = true;
    bool m_bIndexed = false;
    std::vector<std::string> m_lights; // light sets: up to four light names
    bool m_bOn = true;
    int32_t m_iPlayMode = -1; // animated: the stored play mode, -1 for none
    // User info: entries in order (a text, or a whole number when m_bNumber), and a bound.
    struct SEntry
    {
        std::string m_key;
        std::string m_text;
        int32_t m_iNumber = 0;
        bool m_bNumber = false;
    };
    std::vector<SEntry> m_entries;
    bool m_bBox = false;
    float m_afBox[6] = {}; // minimum, then maximum
};

struct SImage
{
    std::string m_name, m_source;
    int32_t m_iBytes = 0;
    int32_t m_iFormat = 0;
};

struct STexture
{
    std::string m_name;
    std::vector<std::string> m_images; // one, or six for a cube texture
};

// One scene: its nodes (the root is implicit) and, in a package, its name.
struct SScene
{
    std::string m_name;
    std::vector<SNode> m_nodes;
    std::vector<std::string> m_pumps; // data pumps, at most four
};

// A light's attributes: a point light, a directional light or the scene's ambient light.
struct SLightAttrs
{
    int32_t m_iType = 1; // 0 directional, 1 point
    float m_afPosition[3] = {0, 0, 0};
    float m_afDirection[3] = {0, 0, -1};
    float m_afAmbient[4] = {0, 0, 0, 1};
    float m_afDiffuse[4] = {1, 1, 1, 1};
    float m_afSpecular[4] = {0, 0, 0, 1};
    float m_afAttenuation[3] = {1, 0, 0};
};

struct SSceneDesc
{
    std::vector<SImage> m_images;
    std::vector<STexture> m_textures;
    std::vector<std::string> m_lights;
    std::vector<SLightAttrs> m_lightAttrs; // one per light
    // Objects of the game's scene-library classes, by registered name, written with their
    // stored fields at their defaults after everything else.
    std::vector<std::string> m_libObjects;
    std::vector<SScene> m_scenes = std::vector<SScene>(1);
    bool m_bPackage = false;
    bool Empty() const;
};

// Parses a scene graph line ("marker", "node", "animated", "key", "image", "texture",
// "cubetexture", "geometry", "light", "lightset", "lightstate", "pump", "scene", "libobject",
// "userinfo"); false with the
// error set for a bad one. Sets handled false for a line of another kind.
bool ParseSceneLine(const std::vector<std::string>& words, SSceneDesc& desc, bool& handled,
                    std::string& error);
// Writes the images and textures, then each scene's graph and scene information; a
// package begins with a named info for each scene. bounds (minimum, then maximum): the
// first root's box, when given (not in a package).
bool WriteScenes(const SSceneDesc& desc, Gap::Core::igSceneWriter& writer, const float* bounds,
                 std::string& error);
} // namespace igbc
