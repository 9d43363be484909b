// Actor files made in memory for the render tests: a skeleton of named bones at their
// places, a skin graph and one-second looping motions.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "gap/SceneFile.h"

struct SBoneAt
{
    const char* m_pszName;
    float m_afAt[3];
};

// A translation sequence of two keys (time, x, y, z and three unused values each).
inline uint32_t WriteTranslationKeys(Gap::Core::igSceneWriter& writer, const float (&keys)[14])
{
    writer.beginObject("igTransformSequence1_5");
    writer.addBytes("_keys", keys, sizeof(keys));
    writer.addInt("_hasTranslation", 1);
    return writer.endObject();
}

// One bone's track of an animation: its constant pose and, when not 0, its key sequence.
inline void WriteAnimationTrack(Gap::Core::igSceneWriter& writer, const char* bone, uint32_t animation,
                                const float (&quaternion)[4], const float (&translation)[3], uint32_t sequence)
{
    writer.beginObject("igAnimationTrack");
    writer.addBytes("_name", bone, uint32_t(std::strlen(bone)));
    writer.addRef("_animation", animation);
    writer.addBytes("_constantQuaternion", quaternion, sizeof(quaternion));
    writer.addBytes("_constantTranslation", translation, sizeof(translation));
    writer.addRef("_source", sequence);
    writer.endObject();
}

// An actor file: the bones with their places, a skin unless skin is false, and motions
// (each a second long, looping, each bone's track at its place; the hand of "reach"
// moves from its place by (0, 0, 10) over the motion).
inline Bytes ActorFile(const std::vector<SBoneAt>& bones, const std::vector<const char*>& motions,
                       bool skin = true, bool boxed = false)
{
    Gap::Core::igSceneWriter writer;
    std::vector<uint32_t> animations;
    for (const char* name : motions)
        animations.push_back(WriteLoopingAnimation(writer, name));
    std::string names;
    for (const SBoneAt& bone : bones)
        names.append(bone.m_pszName).push_back('\0');
    writer.beginObject("igSkeleton");
    writer.addBytes("_name", "body", 4);
    writer.addBytes("_boneInfoList", names.data(), uint32_t(names.size()));
    const uint32_t skeleton = writer.endObject();
    uint32_t graph = 0;
    if (skin)
    {
        uint32_t box = 0;
        if (boxed)
        {
            const float lo[3] = {-20, -20, 0}, hi[3] = {20, 20, 60};
            writer.beginObject("igAABox");
            writer.addBytes("_min", lo, sizeof(lo));
            writer.addBytes("_max", hi, sizeof(hi));
            box = writer.endObject();
        }
        writer.beginObject("igGroup");
        writer.addBytes("_name", "skin", 4);
        writer.addRef("_parent", 0);
        writer.addRef("_bound", box);
        graph = writer.endObject();
    }
    writer.beginObject("igAnimationDatabase");
    writer.addBytes("_name", "actor_db", 8);
    writer.addRef("_skeleton", skeleton);
    writer.addRef("_skinnedGraph", graph);
    writer.endObject();
    for (size_t i = 0; i < motions.size(); ++i)
        for (const SBoneAt& bone : bones)
        {
            uint32_t sequence = 0;
            if (std::strcmp(motions[i], "reach") == 0 && std::strstr(bone.m_pszName, "R Hand"))
            {
                const float* a = bone.m_afAt;
                const float keys[14] = {0, a[0], a[1], a[2], 0, 0, 0, 1, a[0], a[1], a[2] + 10, 0, 0, 0};
                sequence = WriteTranslationKeys(writer, keys);
            }
            const float still[4] = {0, 0, 0, 1};
            WriteAnimationTrack(writer, bone.m_pszName, animations[i], still, bone.m_afAt, sequence);
        }
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}

inline const std::vector<SBoneAt> kBody = {{"Motion", {0, 0, 0}},
                                           {"Bip01", {0, 0, 25}},
                                           {"Bip01 Pelvis", {0, 0, 25}},
                                           {"Bip01_L_Hand", {0, 15, 35}},
                                           {"Bip01 R Hand", {0, -15, 35}}};
