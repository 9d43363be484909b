// igbc: compiles a text description into a scene file: a scene graph with its scene
// information (named nodes, animated transforms, textures, geometry), a collision hull, a
// package of named scenes, an actor's motions or a shader file.
//
//   igbc <description.txt> <out.igb>
//
// Description lines ('#' starts a comment; corners are listed counter-clockwise as seen
// from outside the solid; flags default to 0x1FF, every category stopped, surface to 0):
//   tri  ax ay az  bx by bz  cx cy cz            [flags [surface]]
//   quad ax ay az  bx by bz  cx cy cz  dx dy dz  [flags [surface]]
//   box  minx miny minz  maxx maxy maxz          [flags [surface]]
// The scene graph under the root (whose box is the triangles' box), names of 1 to 63:
//   marker NAME x y z [yaw degrees]               a named transform under the root
//   node NAME PARENT x y z [yaw]                  a named transform under PARENT ("root")
//   animated NAME PARENT                          a transform animated by its keys
//   key NODE SECONDS x y z [yaw [fov]]            a key of an animated node, in time order
//                                                 (a field of view in degrees: a camera path)
//   image NAME SOURCE BYTES [palette]             an image with its source name
//   texture NAME IMAGE | cubetexture NAME IMAGE x 6
//   geometry NAME PARENT TEXTURE|- [nonormals] [indexed] x y z ...   whole triangles, at
//                                                 most what one node draws (15, 14 textured)
//   boxgeometry NAME PARENT TEXTURE|- minx miny minz maxx maxy maxz FACES
//                                                 the faces of a box (t b n s e w)
//   light NAME | lightset NAME PARENT on|off LIGHT... | lightstate NAME PARENT LIGHT...
//   pump NAME                                     a data pump of the scene
//   morph NAME PARENT SECONDS...                  a morph instance and its key times
//   camera NAME PARENT FOV [NEAR FAR]             a camera of the scene
//   libobject CLASS                               an object of a scene-library class
//   scene NAME                                    the lines after it make a named scene
//                                                 of a package file
// An actor's motion set holds motions instead (a file has a scene or motions):
//   motion NAME SECONDS loop|once [speed UNITS_PER_SECOND] [root X Y Z] [notrack] [compressed]
// (notrack: the motion has no track of the "Motion" root; compressed: the root's keys are
// stored as 16-bit frames of an igEnbayaTransformSource), and an actor file adds its
// skeleton and skin (a group of the name over NAME_body and NAME_outline geometry):
//   bone X Y Z NAME...                            a bone at its place (the name may hold blanks)
//   skin NAME
// and the skin's body: boxes given in the rest pose, each turned with its bone about the
// bone's place (a box's name is a segment of the skin, lower case), and bone swings that
// make the motions move it (a loop swings out, back, the other way and back; a motion
// played once swings out and back):
//   part NAME RRGGBB MINX MINY MINZ MAXX MAXY MAXZ BONE...
//   swing MOTION x|y|z DEGREES BONE...            after the motion's line
// A shader file holds one shader instead: the attribute set at the root of its scene, with
// a vertex or pixel shader bind attribute for each program (by its ".vs" or ".ps" ending;
// NAME "-" leaves the set unnamed):
//   shader NAME PROGRAM [PROGRAM [PROGRAM [PROGRAM]]]
// A PNG image (a source named NAME.png) becomes a texture scene file instead.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <utility>
#include <vector>

#include "collision/HullBuilder.h"
#include "gap/Math.h"
#include "gap/SceneFile.h"
#include "gap/Sg.h"
#include "SceneDesc.h"
#include "gap/Texture.h"

namespace
{
using Pelox::STriangleRecord;

struct SPoint
{
    float x, y, z;
};

// Stores the triangle with the winding the runtime expects (into the solid).
void AddTriangle(std::vector<STriangleRecord>& out, SPoint a, SPoint b, SPoint c, uint32_t flags,
                 uint32_t surface)
{
    out.push_back({{a.x, a.y, a.z}, 0, {c.x, c.y, c.z}, flags, {b.x, b.y, b.z}, surface});
}

void AddQuad(std::vector<STriangleRecord>& out, SPoint a, SPoint b, SPoint c, SPoint d, uint32_t flags,
             uint32_t surface)
{
    AddTriangle(out, a, b, c, flags, surface);
    AddTriangle(out, a, c, d, flags, surface);
}

void AddBox(std::vector<STriangleRecord>& out, SPoint lo, SPoint hi, uint32_t flags, uint32_t surface)
{
    const SPoint p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    AddQuad(out, p[4], p[5], p[6], p[7], flags, surface); // top
    AddQuad(out, p[0], p[3], p[2], p[1], flags, surface); // bottom
    AddQuad(out, p[0], p[1], p[5], p[4], flags, surface); // -y
    AddQuad(out, p[2], p[3], p[7], p[6], flags, surface); // +y
    AddQuad(out, p[1], p[2], p[6], p[5], flags, surface); // +x
    AddQuad(out, p[3], p[0], p[4], p[7], flags, surface); // -x
}

struct SMotion
{
    std::string m_name;
    float m_fSeconds = 0.0f;
    bool m_bLoop = false;
    float m_fSpeed = 0.0f;
    bool m_bRoot = false;
    float m_afRoot[3] = {};
    bool m_bMotionTrack = true;
    bool m_bCompressed = false;
};

struct SBone
{
    std::string m_name;
    float m_afAt[3] = {};
};

// A box of the skin's body in the rest pose, in its colour, bound to a bone.
struct SPart
{
    std::string m_name;
    uint32_t m_uColour = 0xFFFFFFFF; // 0xAARRGGBB
    float m_afBox[6] = {};
    std::string m_bone;
};

// A keyed turn of a bone over a motion: about one axis, out by the degrees and back.
struct SSwing
{
    size_t m_uMotion = 0;
    int m_iAxis = 0;
    float m_fDegrees = 0.0f;
    std::string m_bone;
};

// An actor's motion file: its motions, and for an actor file its skeleton and skin.
struct SMotionFile
{
    std::vector<SMotion> m_motions;
    std::vector<SBone> m_bones;
    std::string m_skin;
    std::vector<SPart> m_parts;
    std::vector<SSwing> m_swings;
    bool Empty() const { return m_motions.empty() && m_bones.empty() && m_skin.empty(); }
};

const SBone* FindBone(const std::vector<SBone>& bones, const std::string& name)
{
    for (const SBone& bone : bones)
        if (strcasecmp(bone.m_name.c_str(), name.c_str()) == 0) return &bone;
    return nullptr;
}

const SSwing* FindSwing(const SMotionFile& file, size_t motion, const std::string& bone)
{
    for (const SSwing& swing : file.m_swings)
        if (swing.m_uMotion == motion && strcasecmp(swing.m_bone.c_str(), bone.c_str()) == 0) return &swing;
    return nullptr;
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(word));
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

// The keys of a swing: a loop goes out, back, out the other way and back; a motion played
// once goes out and back, at its furthest a third of the way in.
uint32_t WriteSwing(Gap::Core::igSceneWriter& writer, const SMotion& motion, const SSwing& swing,
                    const float (&at)[3])
{
    const float t = motion.m_fSeconds, a = swing.m_fDegrees * 3.14159265f / 180.0f;
    std::vector<std::pair<float, float>> keys;
    if (motion.m_bLoop)
        keys = {{0.0f, 0.0f}, {t * 0.25f, a}, {t * 0.5f, 0.0f}, {t * 0.75f, -a}, {t, 0.0f}};
    else
        keys = {{0.0f, 0.0f}, {t / 3.0f, a}, {t, 0.0f}};
    std::vector<uint8_t> bytes;
    for (const auto& [time, angle] : keys)
    {
        const float key[7] = {time,
                              at[0],
                              at[1],
                              at[2],
                              swing.m_iAxis == 0 ? angle : 0.0f,
                              swing.m_iAxis == 1 ? angle : 0.0f,
                              swing.m_iAxis == 2 ? angle : 0.0f};
        for (const float value : key)
            PutFloat(bytes, value);
    }
    writer.beginObject("igTransformSequence1_5");
    writer.addBytes("_keys", bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer.addInt("_hasTranslation", 1);
    return writer.endObject();
}

// A box of the body under its bone: a transform to the bone's place, the bone's select
// node (the bone's index in the file's skeleton, named as the bone) and the box's geometry
// about that place: six faces of four corners, each face's normal and the part's colour,
// wound counter-clockwise as seen from outside.
void WritePart(Gap::Core::igSceneWriter& writer, const SPart& part, const std::vector<SBone>& bones,
               uint32_t skin)
{
    int32_t index = 0;
    const float* place = nullptr;
    for (size_t b = 0; b < bones.size(); ++b)
        if (strcasecmp(bones[b].m_name.c_str(), part.m_bone.c_str()) == 0)
        {
            index = int32_t(b);
            place = bones[b].m_afAt;
        }
    const float origin[3] = {0, 0, 0};
    if (!place) place = origin;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, place[0], place[1], place[2], 1};
    std::vector<uint8_t> bytes;
    for (const float value : matrix)
        PutFloat(bytes, value);
    const std::string at = part.m_name + "_at";
    writer.beginObject("igTransform");
    writer.addBytes("_name", at.data(), static_cast<uint32_t>(at.size()));
    writer.addRef("_parent", skin);
    writer.addRef("_bound", 0);
    writer.addBytes("_matrix", bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t transform = writer.endObject();
    writer.beginObject("igModelViewMatrixBoneSelect");
    writer.addBytes("_name", part.m_bone.data(), static_cast<uint32_t>(part.m_bone.size()));
    writer.addRef("_parent", transform);
    writer.addRef("_bound", 0);
    writer.addInt("_boneIndex", index);
    const uint32_t select = writer.endObject();

    std::vector<uint8_t> vertices, indices;
    const float* box = part.m_afBox;
    int corners = 0;
    for (const char face : std::string("tbnsew"))
    {
        const int axis = face == 'e' || face == 'w' ? 0 : face == 'n' || face == 's' ? 1 : 2;
        const bool upper = face == 'e' || face == 'n' || face == 't';
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (!upper) std::swap(u, v);
        float normal[3] = {0, 0, 0};
        normal[axis] = upper ? 1.0f : -1.0f;
        for (const auto& [du, dv] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}})
        {
            float p[3];
            p[axis] = box[upper ? 3 + axis : axis];
            p[u] = box[du ? 3 + u : u];
            p[v] = box[dv ? 3 + v : v];
            for (int k = 0; k < 3; ++k)
                PutFloat(vertices, p[k] - place[k]);
            for (const float n : normal)
                PutFloat(vertices, n);
            for (int k = 0; k < 6; ++k)
                PutFloat(vertices, 0.0f);
            for (int b = 0; b < 4; ++b)
                vertices.push_back(static_cast<uint8_t>(part.m_uColour >> (8 * b)));
        }
        for (const int corner : {0, 1, 2, 0, 2, 3})
        {
            indices.push_back(static_cast<uint8_t>(corners + corner));
            indices.push_back(0);
        }
        corners += 4;
    }
    writer.beginObject("igGeometryAttr");
    writer.addInt("_format", 7);
    writer.addBytes("_vertices", vertices.data(), static_cast<uint32_t>(vertices.size()));
    writer.addInt("_primType", 3);
    writer.addInt("_numPrims", 12);
    writer.addBytes("_indices", indices.data(), static_cast<uint32_t>(indices.size()));
    const uint32_t geometry = writer.endObject();
    writer.beginObject("igGeometry");
    writer.addBytes("_name", part.m_name.data(), static_cast<uint32_t>(part.m_name.size()));
    writer.addRef("_parent", select);
    writer.addRef("_attr0", geometry);
    for (const char* attr : {"_attr1", "_attr2", "_attr3"})
        writer.addRef(attr, 0);
    writer.endObject();
}

// The motions as an animation database: a skeleton of the "Motion" root and "Bip01", and
// for each motion a track of the "Motion" bone. A motion with a root travel marks it in the
// track's constant quaternion (w -999: root motion to be sampled) and moves the root
// linearly from the origin to the travel over the motion's length; one without keeps the
// root still (a single key, w 1: no root motion).
void WriteMotions(const SMotionFile& file, Gap::Core::igSceneWriter& writer)
{
    const std::vector<SMotion>& motions = file.m_motions;
    std::vector<uint32_t> animations;
    for (const SMotion& motion : motions)
    {
        writer.beginObject("igAnimation");
        writer.addBytes("_name", motion.m_name.data(), static_cast<uint32_t>(motion.m_name.size()));
        writer.addFloat("_duration", motion.m_fSeconds);
        writer.addInt("_loop", motion.m_bLoop ? 1 : 0);
        writer.addFloat("_speed", motion.m_fSpeed);
        writer.addFloat("_rootX", motion.m_afRoot[0]);
        writer.addFloat("_rootY", motion.m_afRoot[1]);
        writer.addFloat("_rootZ", motion.m_afRoot[2]);
        writer.addInt("_root", motion.m_bRoot ? 1 : 0);
        animations.push_back(writer.endObject());
    }
    // The skeleton: the file's bones, else the root and "Bip01".
    std::vector<SBone> bones = file.m_bones;
    if (bones.empty()) bones = {{"Motion", {}}, {"Bip01", {}}};
    std::string names;
    for (const SBone& bone : bones)
        names.append(bone.m_name).push_back('\0');
    writer.beginObject("igSkeleton");
    writer.addBytes("_name", "skeleton", 8);
    writer.addBytes("_boneInfoList", names.data(), static_cast<uint32_t>(names.size()));
    const uint32_t skeleton = writer.endObject();
    // The skin: a group of the skin's name over its body and its outline geometry.
    uint32_t skin = 0;
    if (!file.m_skin.empty())
    {
        // No bound: the actor's box stays the game's own, and the body is never culled by it.
        writer.beginObject("igGroup");
        writer.addBytes("_name", file.m_skin.data(), static_cast<uint32_t>(file.m_skin.size()));
        writer.addRef("_parent", 0);
        writer.addRef("_bound", 0);
        skin = writer.endObject();
        for (const SPart& part : file.m_parts)
            WritePart(writer, part, bones, skin);
        for (const char* part : {"_body", "_outline"})
        {
            const std::string name = file.m_skin + part;
            writer.beginObject("igGeometry");
            writer.addBytes("_name", name.data(), static_cast<uint32_t>(name.size()));
            writer.addRef("_parent", skin);
            for (const char* attr : {"_attr0", "_attr1", "_attr2", "_attr3"})
                writer.addRef(attr, 0);
            writer.endObject();
        }
    }
    writer.beginObject("igAnimationDatabase");
    writer.addBytes("_name", file.m_skin.empty() ? "motions" : file.m_skin.data(),
                    file.m_skin.empty() ? 7 : static_cast<uint32_t>(file.m_skin.size()));
    writer.addRef("_skeleton", skeleton);
    writer.addRef("_skinnedGraph", skin);
    writer.endObject();
    for (size_t i = 0; i < motions.size(); ++i)
    {
        const SMotion& motion = motions[i];
        // The other bones hold their places, but for those the motion swings.
        for (const SBone& bone : bones)
        {
            if (bone.m_name == "Motion") continue;
            const SSwing* swing = FindSwing(file, i, bone.m_name);
            const uint32_t source = swing ? WriteSwing(writer, motion, *swing, bone.m_afAt) : 0;
            const float still[4] = {0, 0, 0, 1};
            writer.beginObject("igAnimationTrack");
            writer.addBytes("_name", bone.m_name.data(), static_cast<uint32_t>(bone.m_name.size()));
            writer.addRef("_animation", animations[i]);
            writer.addBytes("_constantQuaternion", still, sizeof(still));
            writer.addBytes("_constantTranslation", bone.m_afAt, sizeof(bone.m_afAt));
            writer.addRef("_source", source);
            writer.endObject();
        }
        // Swings of bones the file does not place (a motion set shared by skeletons of
        // their own): the bone turns about its own place, which the skin keeps.
        for (const SSwing& swing : file.m_swings)
        {
            if (swing.m_uMotion != i || FindBone(bones, swing.m_bone)) continue;
            const float origin[3] = {0, 0, 0};
            const uint32_t source = WriteSwing(writer, motion, swing, origin);
            const float still[4] = {0, 0, 0, 1};
            writer.beginObject("igAnimationTrack");
            writer.addBytes("_name", swing.m_bone.data(), static_cast<uint32_t>(swing.m_bone.size()));
            writer.addRef("_animation", animations[i]);
            writer.addBytes("_constantQuaternion", still, sizeof(still));
            writer.addBytes("_constantTranslation", origin, sizeof(origin));
            writer.addRef("_source", source);
            writer.endObject();
        }
        if (!motion.m_bMotionTrack) continue;
        // Keys: seconds, translation, angles.
        const float* root = motion.m_afRoot;
        uint32_t sequence = 0;
        if (motion.m_bCompressed)
        {
            // Two frames a motion's length apart (one without travel). The scale is the
            // smallest power of two that holds the travel's largest component, so that
            // travels in whole steps of it come back exactly.
            float most = 0.0f;
            for (int k = 0; k < 3; ++k)
                most = std::fabs(root[k]) > most ? std::fabs(root[k]) : most;
            float scale = 1.0f / 65536.0f;
            while (most / scale > 32767.0f)
                scale *= 2.0f;
            uint8_t frames[24] = {};
            for (int k = 0; k < 3; ++k)
            {
                const auto step = uint16_t(int16_t(std::lround(root[k] / scale)));
                frames[12 + 2 * k] = uint8_t(step & 0xff);
                frames[13 + 2 * k] = uint8_t(step >> 8);
            }
            writer.beginObject("igEnbayaTransformSource");
            writer.addFloat("_frameTime", motion.m_fSeconds);
            writer.addFloat("_translationScale", scale);
            writer.addBytes("_frames", frames, motion.m_bRoot ? sizeof(frames) : sizeof(frames) / 2);
            sequence = writer.endObject();
        }
        else
        {
            const float keys[14] = {0, 0, 0, 0, 0, 0, 0, motion.m_fSeconds, root[0], root[1], root[2], 0, 0, 0};
            writer.beginObject("igTransformSequence1_5");
            writer.addBytes("_keys", keys, motion.m_bRoot ? sizeof(keys) : sizeof(keys) / 2);
            writer.addInt("_hasTranslation", 1);
            sequence = writer.endObject();
        }
        const float quaternion[4] = {root[0], root[1], root[2], motion.m_bRoot ? -999.0f : 1.0f};
        const float translation[3] = {0, 0, 0};
        writer.beginObject("igAnimationTrack");
        writer.addBytes("_name", "Motion", 6);
        writer.addRef("_animation", animations[i]);
        writer.addBytes("_constantQuaternion", quaternion, sizeof(quaternion));
        writer.addBytes("_constantTranslation", translation, sizeof(translation));
        writer.addRef("_source", sequence);
        writer.endObject();
    }
}

bool ParseNumber(const std::string& word, float& out, std::string& error)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    if (word.empty() || !end || *end)
    {
        error = "not a number: '" + word + "'";
        return false;
    }
    return true;
}

bool ParseMotion(const std::vector<std::string>& words, std::vector<SMotion>& motions, std::string& error)
{
    if (words.size() < 4)
    {
        error = "'motion' takes a name, seconds and loop or once";
        return false;
    }
    SMotion motion;
    motion.m_name = words[1];
    if (motion.m_name.size() > 63)
    {
        error = "motion name longer than 63 characters";
        return false;
    }
    if (!ParseNumber(words[2], motion.m_fSeconds, error)) return false;
    if (!(motion.m_fSeconds > 0.0f))
    {
        error = "motion length must be above 0";
        return false;
    }
    if (words[3] != "loop" && words[3] != "once")
    {
        error = "expected loop or once, not '" + words[3] + "'";
        return false;
    }
    motion.m_bLoop = words[3] == "loop";
    for (size_t i = 4; i < words.size();)
    {
        if (words[i] == "speed" && i + 1 < words.size())
        {
            if (!ParseNumber(words[i + 1], motion.m_fSpeed, error)) return false;
            i += 2;
        }
        else if (words[i] == "root" && i + 3 < words.size())
        {
            for (int k = 0; k < 3; ++k)
                if (!ParseNumber(words[i + 1 + k], motion.m_afRoot[k], error)) return false;
            motion.m_bRoot = true;
            i += 4;
        }
        else if (words[i] == "notrack")
        {
            motion.m_bMotionTrack = false;
            ++i;
        }
        else if (words[i] == "compressed")
        {
            motion.m_bCompressed = true;
            ++i;
        }
        else
        {
            error = "unknown motion option '" + words[i] + "'";
            return false;
        }
    }
    motions.push_back(motion);
    return true;
}

// "bone X Y Z NAME...": a bone of the skeleton at its place; the name is the rest of the
// line (blanks kept), at most 63 characters.
bool ParseBone(const std::vector<std::string>& words, SMotionFile& file, std::string& error)
{
    if (words.size() < 5)
    {
        error = "'bone' takes a place and a name";
        return false;
    }
    SBone bone;
    for (int k = 0; k < 3; ++k)
        if (!ParseNumber(words[1 + size_t(k)], bone.m_afAt[k], error)) return false;
    for (size_t i = 4; i < words.size(); ++i)
        bone.m_name += (i > 4 ? " " : "") + words[i];
    if (bone.m_name.size() > 63 || file.m_bones.size() >= 64)
    {
        error = "bone name longer than 63 characters, or more than 64 bones";
        return false;
    }
    for (const SBone& other : file.m_bones)
        if (strcasecmp(other.m_name.c_str(), bone.m_name.c_str()) == 0)
        {
            error = "bone '" + bone.m_name + "' given twice";
            return false;
        }
    file.m_bones.push_back(bone);
    return true;
}

// "part NAME RRGGBB MINX MINY MINZ MAXX MAXY MAXZ BONE...": a box of the skin's body on a
// bone placed before it; the name a lower-case segment name of 1 to 31 characters, at most
// 24 boxes a skin.
bool ParsePart(const std::vector<std::string>& words, SMotionFile& file, std::string& error)
{
    if (words.size() < 10)
    {
        error = "'part' takes a name, a colour RRGGBB, two corners and a bone";
        return false;
    }
    SPart part;
    part.m_name = words[1];
    if (part.m_name.empty() || part.m_name.size() > 31 ||
        part.m_name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    {
        error = "a part's name is 1 to 31 lower-case letters, digits or '_': '" + part.m_name + "'";
        return false;
    }
    char* end = nullptr;
    const unsigned long colour = std::strtoul(words[2].c_str(), &end, 16);
    if (words[2].size() != 6 || !end || *end)
    {
        error = "a part's colour is six hex digits RRGGBB, not '" + words[2] + "'";
        return false;
    }
    part.m_uColour = 0xFF000000u | uint32_t(colour);
    for (int k = 0; k < 6; ++k)
        if (!ParseNumber(words[3 + size_t(k)], part.m_afBox[k], error)) return false;
    if (!(part.m_afBox[0] < part.m_afBox[3] && part.m_afBox[1] < part.m_afBox[4] &&
          part.m_afBox[2] < part.m_afBox[5]))
    {
        error = "a part's box runs from its lower corner to its upper one";
        return false;
    }
    for (size_t i = 9; i < words.size(); ++i)
        part.m_bone += (i > 9 ? " " : "") + words[i];
    if (!FindBone(file.m_bones, part.m_bone))
    {
        error = "no bone '" + part.m_bone + "' before this line";
        return false;
    }
    for (const SPart& other : file.m_parts)
        if (other.m_name == part.m_name)
        {
            error = "part '" + part.m_name + "' given twice";
            return false;
        }
    if (file.m_parts.size() >= 24)
    {
        error = "at most 24 parts a skin";
        return false;
    }
    file.m_parts.push_back(part);
    return true;
}

// "swing MOTION x|y|z DEGREES BONE...": the bone turns about the axis over the motion
// given before; one swing a bone and motion.
bool ParseSwing(const std::vector<std::string>& words, SMotionFile& file, std::string& error)
{
    if (words.size() < 5)
    {
        error = "'swing' takes a motion, an axis x, y or z, degrees and a bone";
        return false;
    }
    SSwing swing;
    bool found = false;
    for (size_t i = 0; i < file.m_motions.size(); ++i)
        if (file.m_motions[i].m_name == words[1])
        {
            swing.m_uMotion = i;
            found = true;
        }
    if (!found)
    {
        error = "no motion '" + words[1] + "' before this line";
        return false;
    }
    if (words[2] != "x" && words[2] != "y" && words[2] != "z")
    {
        error = "a swing's axis is x, y or z, not '" + words[2] + "'";
        return false;
    }
    swing.m_iAxis = words[2][0] - 'x';
    if (!ParseNumber(words[3], swing.m_fDegrees, error)) return false;
    if (!(std::fabs(swing.m_fDegrees) <= 180.0f))
    {
        error = "a swing turns at most 180 degrees";
        return false;
    }
    for (size_t i = 4; i < words.size(); ++i)
        swing.m_bone += (i > 4 ? " " : "") + words[i];
    if (swing.m_bone.size() > 63 || FindSwing(file, swing.m_uMotion, swing.m_bone))
    {
        error = "bone name longer than 63 characters, or the bone swung twice in the motion";
        return false;
    }
    file.m_swings.push_back(swing);
    return true;
}

struct SShader
{
    std::string m_name;
    std::vector<std::string> m_programs;
};

bool EndsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// "shader NAME PROGRAM...": a name of 1 to 63 characters ("-" for none), 1 to 4 programs
// of 1 to 39 characters, each ending in ".vs" or ".ps"; one shader a file.
bool ParseShader(const std::vector<std::string>& words, std::vector<SShader>& shaders, std::string& error)
{
    if (words.size() < 3 || words.size() > 6)
    {
        error = "'shader' takes a name and 1 to 4 programs";
        return false;
    }
    if (!shaders.empty())
    {
        error = "a shader file holds one shader";
        return false;
    }
    if (words[1].size() > 63)
    {
        error = "shader name longer than 63 characters";
        return false;
    }
    SShader shader{words[1] == "-" ? std::string() : words[1], {}};
    for (size_t i = 2; i < words.size(); ++i)
    {
        if (words[i].size() > 39 || !(EndsWith(words[i], ".vs") || EndsWith(words[i], ".ps")))
        {
            error = "program '" + words[i] + "' is longer than 39 characters or ends in neither .vs nor .ps";
            return false;
        }
        shader.m_programs.push_back(words[i]);
    }
    shaders.push_back(shader);
    return true;
}

bool ParseLine(char* line, std::vector<STriangleRecord>& out, igbc::SSceneDesc& scene, SMotionFile& motions,
               std::vector<SShader>& shaders, std::string& error)
{
    if (char* hash = std::strchr(line, '#')) *hash = 0;
    std::vector<std::string> words;
    for (char* word = std::strtok(line, " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n"))
        words.emplace_back(word);
    if (words.empty()) return true;
    const std::string& kind = words[0];
    bool handled = false;
    if (!igbc::ParseSceneLine(words, scene, handled, error)) return false;
    if (handled) return true;
    if (kind == "motion") return ParseMotion(words, motions.m_motions, error);
    if (kind == "bone") return ParseBone(words, motions, error);
    if (kind == "part") return ParsePart(words, motions, error);
    if (kind == "swing") return ParseSwing(words, motions, error);
    if (kind == "skin")
    {
        if (words.size() != 2 || words[1].size() > 55 || !motions.m_skin.empty())
        {
            error = "'skin' takes one name of at most 55 characters, once";
            return false;
        }
        motions.m_skin = words[1];
        return true;
    }
    if (kind == "shader") return ParseShader(words, shaders, error);
    const size_t numbers = kind == "tri" ? 9 : kind == "quad" ? 12 : kind == "box" ? 6 : 0;
    if (!numbers)
    {
        error = "unknown line kind '" + kind + "'";
        return false;
    }
    if (words.size() < 1 + numbers || words.size() > 3 + numbers)
    {
        error = "'" + kind + "' takes " + std::to_string(numbers) + " numbers, then flags and surface";
        return false;
    }
    float v[12];
    for (size_t i = 0; i < numbers; ++i)
    {
        char* end = nullptr;
        v[i] = std::strtof(words[1 + i].c_str(), &end);
        if (!end || *end || words[1 + i].empty())
        {
            error = "not a number: '" + words[1 + i] + "'";
            return false;
        }
    }
    uint32_t extra[2] = {0x1FF, 0};
    for (size_t i = 1 + numbers, k = 0; i < words.size(); ++i, ++k)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(words[i].c_str(), &end, 0);
        if (!end || *end || errno || value > 0xFFFFFFFFul)
        {
            error = "not a 32-bit word: '" + words[i] + "'";
            return false;
        }
        extra[k] = static_cast<uint32_t>(value);
    }
    auto pt = [&v](int i) { return SPoint{v[3 * i], v[3 * i + 1], v[3 * i + 2]}; };
    if (kind == "tri")
        AddTriangle(out, pt(0), pt(1), pt(2), extra[0], extra[1]);
    else if (kind == "quad")
        AddQuad(out, pt(0), pt(1), pt(2), pt(3), extra[0], extra[1]);
    else
    {
        if (v[0] > v[3] || v[1] > v[4] || v[2] > v[5])
        {
            error = "box minimum above its maximum";
            return false;
        }
        AddBox(out, pt(0), pt(1), extra[0], extra[1]);
    }
    return true;
}

bool WriteFileSafely(const char* path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = std::string(path) + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool ok =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (std::fclose(file) != 0 || !ok || std::rename(temp.c_str(), path) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
} // namespace

namespace
{
bool EndsWith(const char* text, const char* end)
{
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && strcasecmp(text + n - m, end) == 0;
}

// A PNG image into a texture scene file.
int CompileTexture(const char* from, const char* to)
{
    FILE* in = std::fopen(from, "rb");
    if (!in)
    {
        std::fprintf(stderr, "igbc: cannot open %s\n", from);
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), in)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    Gap::Gfx::igImage image;
    char error[128] = {};
    if (!image.loadPng(bytes.data(), bytes.size(), error, sizeof(error)))
    {
        std::fprintf(stderr, "igbc: %s: %s\n", from, error);
        return 1;
    }
    const std::vector<uint8_t> file =
        Gap::Sg::buildTextureSceneFile(image.getWidth(), image.getHeight(), image.getPixels());
    FILE* out = std::fopen(to, "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0)
    {
        std::fprintf(stderr, "igbc: cannot write %s\n", to);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: igbc <description.txt|image.png> <out.igb>\n");
        return 2;
    }
    if (EndsWith(argv[1], ".png")) return CompileTexture(argv[1], argv[2]);
    FILE* in = std::fopen(argv[1], "r");
    if (!in)
    {
        std::fprintf(stderr, "igbc: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<STriangleRecord> triangles;
    igbc::SSceneDesc scene;
    SMotionFile motions;
    std::vector<SShader> shaders;
    char line[1024];
    int number = 0;
    std::string error;
    while (std::fgets(line, sizeof(line), in))
    {
        ++number;
        if (!std::strchr(line, '\n') && !std::feof(in))
            error = "line too long";
        else
            ParseLine(line, triangles, scene, motions, shaders, error);
        if (!error.empty())
        {
            std::fclose(in);
            std::fprintf(stderr, "igbc: %s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
    }
    std::fclose(in);
    if (int(!motions.Empty()) + int(!triangles.empty() || !scene.Empty()) + int(!shaders.empty()) > 1)
    {
        std::fprintf(stderr,
                     "igbc: %s: a file holds a scene (triangles, nodes), motions or shaders, not two\n",
                     argv[1]);
        return 1;
    }
    if (!shaders.empty())
    {
        const SShader& shader = shaders.front();
        std::vector<const char*> programs;
        for (const std::string& program : shader.m_programs)
            programs.push_back(program.c_str());
        if (!WriteFileSafely(argv[2], Gap::Sg::buildShaderSceneFile(shader.m_name.c_str(), programs.data(),
                                                                    int(programs.size()))))
        {
            std::fprintf(stderr, "igbc: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("igbc: %s: a shader of %zu programs\n", argv[2], shaders.front().m_programs.size());
        return 0;
    }
    if (!motions.Empty())
    {
        if (motions.m_motions.empty())
        {
            std::fprintf(stderr, "igbc: %s: an actor file needs at least one motion\n", argv[1]);
            return 1;
        }
        if (!motions.m_parts.empty() && motions.m_skin.empty())
        {
            std::fprintf(stderr, "igbc: %s: body parts need a 'skin' line\n", argv[1]);
            return 1;
        }
        Gap::Core::igSceneWriter writer;
        WriteMotions(motions, writer);
        if (!WriteFileSafely(argv[2], writer.finish()))
        {
            std::fprintf(stderr, "igbc: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("igbc: %s: %zu motions, %zu bones, %zu parts\n", argv[2], motions.m_motions.size(),
                    motions.m_bones.size(), motions.m_parts.size());
        return 0;
    }
    if (triangles.empty() && scene.Empty())
    {
        std::fprintf(stderr, "igbc: %s: no triangles\n", argv[1]);
        return 1;
    }

    Gap::Core::igSceneWriter writer;
    if (triangles.empty())
    {
        if (!igbc::WriteScenes(scene, writer, nullptr, error))
        {
            std::fprintf(stderr, "igbc: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        if (!WriteFileSafely(argv[2], writer.finish()))
        {
            std::fprintf(stderr, "igbc: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("igbc: %s: %zu scenes\n", argv[2], scene.m_scenes.size());
        return 0;
    }

    const int32_t count = static_cast<int32_t>(triangles.size());
    std::vector<Pelox::SNodeRecord> nodes(static_cast<size_t>(Pelox::HullNodeCountFor(count)));
    Pelox::BuildHullTree(triangles.data(), count, nodes.data(), static_cast<int32_t>(nodes.size()));

    writer.beginObject("igDataList");
    writer.addInt("_mElementSize", sizeof(STriangleRecord));
    writer.addBytes("_mData", triangles.data(),
                    static_cast<uint32_t>(triangles.size() * sizeof(STriangleRecord)));
    const uint32_t triangleList = writer.endObject();
    writer.beginObject("igDataList");
    writer.addInt("_mElementSize", sizeof(Pelox::SNodeRecord));
    writer.addBytes("_mData", nodes.data(), static_cast<uint32_t>(nodes.size() * sizeof(Pelox::SNodeRecord)));
    const uint32_t nodeList = writer.endObject();
    writer.beginObject("igCollideHull");
    writer.addRef("_mTriangles", triangleList);
    writer.addRef("_mNodes", nodeList);
    writer.addInt("_mNumTriangles", count);
    writer.addInt("_mNumNodes", static_cast<int32_t>(nodes.size()));
    writer.endObject();
    // The scene's root is boxed by the triangles.
    float bounds[6] = {triangles[0].m_afA[0], triangles[0].m_afA[1], triangles[0].m_afA[2],
                       triangles[0].m_afA[0], triangles[0].m_afA[1], triangles[0].m_afA[2]};
    for (const STriangleRecord& triangle : triangles)
        for (const float* corner : {triangle.m_afA, triangle.m_afB, triangle.m_afC})
            for (int k = 0; k < 3; ++k)
            {
                bounds[k] = corner[k] < bounds[k] ? corner[k] : bounds[k];
                bounds[3 + k] = corner[k] > bounds[3 + k] ? corner[k] : bounds[3 + k];
            }
    if (!igbc::WriteScenes(scene, writer, bounds, error))
    {
        std::fprintf(stderr, "igbc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteFileSafely(argv[2], writer.finish()))
    {
        std::fprintf(stderr, "igbc: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("igbc: %s: %d triangles, %zu nodes\n", argv[2], count, nodes.size());
    return 0;
}
