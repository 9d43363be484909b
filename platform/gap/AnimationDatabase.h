// The engine layer's animation database of an actor's motion file: its skeleton (bone
// names in order) and the tracks of its animations, each for one bone by name, with a
// constant quaternion and translation and an optional key sequence as its source.
#pragma once
#include <cstdint>

#include "gap/Animation.h"
#include "gap/Meta.h"
#include "gap/ObjectList.h"
#include "gap/SceneInfo.h"

namespace Gap::Sg
{
// Registers the scene-file fields of these types; the scene file reader calls it.
void igRegisterAnimationDatabaseFields();

// A skeleton. Scene-file fields: "_name" and "_boneInfoList" (bytes: the bone names in
// order, each ended by a 0 byte; at most 64 bones of at most 63 characters).
class igSkeleton : public Core::igNamedObject
{
  public:
    static constexpr int kMaxBones = 64;
    static Core::igMetaObject s_meta;
    static igSkeleton* instantiateFromPool(Core::igMemoryPool* pool);
    int getBoneCount() const { return m_count; }
    const char* getBoneName(int index) const { return index >= 0 && index < m_count ? m_names[index] : ""; }
    // The index of the bone of the name (case-insensitive), -1 when there is none.
    int findBone(const char* name) const;
    bool setBoneNames(const uint8_t* bytes, uint32_t size);

  private:
    char m_names[kMaxBones][Core::igNamedObject::kMaxName + 1] = {};
    int m_count = 0;
};

// A track of an animation for the bone of its name. Scene-file fields: "_name",
// "_animation" (the animation it belongs to), "_constantQuaternion" (4 floats),
// "_constantTranslation" (3 floats) and "_source" (a key sequence, or none).
class igAnimationTrack : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igAnimationTrack* instantiateFromPool(Core::igMemoryPool* pool);
    igAnimation* _animation = nullptr; // not held: the file holds its animations
    float _constantQuaternion[4] = {0, 0, 0, 1};
    float _constantTranslation[3] = {0, 0, 0};
    igSmartPointer<igTransformSequence1_5> _source;
};

// The binding of an animation to a skeleton: for each bone, the index of the animation's
// track of that bone in the file's track list (-1 for none). Made when first needed and
// dropped to save memory; never read from a file.
class igAnimationBinding : public Core::igObject
{
  public:
    static igAnimationBinding* instantiateFromPool(Core::igMemoryPool* pool);
    const igSkeleton* _skeleton = nullptr;
    int16_t _boneTracks[igSkeleton::kMaxBones] = {};
};

// The database: the skeleton of the file's animations and the graph of its skin. Scene-file
// fields: "_skeleton" and "_skinnedGraph" (a node, or none).
class igAnimationDatabase : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igAnimationDatabase* instantiateFromPool(Core::igMemoryPool* pool);
    igSmartPointer<igSkeleton> _skeleton;
    igSmartPointer<igNode> _skinnedGraph;
};
} // namespace Gap::Sg
