// The engine layer's scene-file information objects and the scene-graph types that scene
// files carry: named information (one named scene of a package file) and transforms
// animated by a key sequence (the scene information is in Texture.h, the time transform in
// Sg.h). Scene files
// give graph nodes their place with a "_parent" reference, so children keep file order.
#pragma once
#include <cstdint>

#include "gap/Meta.h"
#include "gap/ObjectList.h"
#include "gap/Sg.h"
#include "gap/Texture.h"

namespace Gap::Sg
{
// Registers the scene-file fields of the graph node types (groups, transforms); the scene
// file reader calls it before its first read.
void igRegisterSceneGraphFields();
// Adds a node type's scene-file fields "_name", "_parent" and "_bound" (and "_matrix" for
// a transform) to its meta object.
void igAddSceneNodeFields(Core::igMetaObject& meta, bool transform);

// A key sequence of a transform: keys in time order (engine times in nanoseconds), each a
// translation and Euler angles (radians); the transform at a time is interpolated between
// the keys around it and held at either end. Scene-file fields: "_keys" (bytes: per key
// seven little-endian floats: seconds, tx, ty, tz, roll, pitch, yaw) and
// "_hasTranslation" (int32).
class igTransformSequence1_5 : public Core::igObject
{
  public:
    static constexpr int kMaxKeys = 64;
    static Core::igMetaObject s_meta;
    static igTransformSequence1_5* instantiateFromPool(Core::igMemoryPool* pool);
    struct Key
    {
        int64_t _time;
        Math::igVec3f _translation;
        Math::igVec3f _angles;
        // The lengths of the matrix's three rows (1 unless a sequence with scale keys sets
        // them: a camera path carries its field of view in them).
        Math::igVec3f _scale = {1.0f, 1.0f, 1.0f};
    };
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    // Sets the scale of the key (false for no such key or a length not above 0).
    bool setKeyScale(int index, const Math::igVec3f& scale);
    // False for a full sequence or a key earlier than the last one.
    bool appendKey(int64_t time, const Math::igVec3f& translation, const Math::igVec3f& angles);
    int getKeyCount() const { return m_count; }
    const Key* getKey(int index) const { return index >= 0 && index < m_count ? &m_keys[index] : nullptr; }
    const Key* getLastKey() const { return getKey(m_count - 1); }
    bool hasTranslationKeys() const { return m_hasTranslation; }
    void setHasTranslationKeys(bool on) { m_hasTranslation = on; }
    // The first key's time and the last key's time (0 and 0 without keys).
    int64_t getStartTime() const { return m_count ? m_keys[0]._time : 0; }
    int64_t getDuration() const { return m_count ? m_keys[m_count - 1]._time : 0; }
    // The transform at the time (identity without keys).
    void getTransform(int64_t time, Math::igMatrix44f& out) const;
    // How the sequence plays past its last key (igPlayMode): a file's sequence of this
    // class repeats.
    void setPlayMode(int32_t mode) { m_playMode = mode; }
    int32_t getPlayMode() const { return m_playMode; }

  private:
    Key m_keys[kMaxKeys] = {};
    int m_count = 0;
    bool m_hasTranslation = true;
    int32_t m_playMode = 0;
};

// How a key sequence plays past its last key.
enum igPlayMode : int32_t
{
    kPlayRepeat = 0,
    kPlayOnce = 1,
    kPlaySwing = 2,
};

// A key sequence with its play mode stored. Scene-file fields: "_keys" and
// "_hasTranslation" (as igTransformSequence1_5's) and "_playMode" (igPlayMode).
class igTransformSequence : public igTransformSequence1_5
{
  public:
    static Core::igMetaObject s_meta;
    static igTransformSequence* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// A key sequence that also scales each key's rows: the form motion paths are stored in.
// Scene-file fields: "_keys" and "_hasTranslation" (as igTransformSequence1_5's) and
// "_scaleKeys" (three floats per key, in key order: the lengths of the matrix rows).
class igCompressedAnimationSequenceQS : public igTransformSequence1_5
{
  public:
    static Core::igMetaObject s_meta;
    static igCompressedAnimationSequenceQS* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// A compressed key sequence: keys a fixed frame time apart, from 0, each stored as six
// 16-bit integers (translation in steps of the translation scale, Euler angles in steps of
// pi / 32767), decoded into the sequence's keys as the file is read. Scene-file fields,
// in this order: "_frameTime" (seconds, above 0), "_translationScale" (units per step,
// above 0) and "_frames" (bytes: per key six little-endian int16: tx, ty, tz, roll,
// pitch, yaw). A file with the frames before the two scales, frames of a broken size,
// more keys than the sequence holds or keys past a million seconds is refused.
class igEnbayaTransformSource : public igTransformSequence1_5
{
  public:
    static Core::igMetaObject s_meta;
    static igEnbayaTransformSource* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFrameTime(float seconds) { m_frameTime = seconds; }
    float getFrameTime() const { return m_frameTime; }
    void setTranslationScale(float scale) { m_translationScale = scale; }
    float getTranslationScale() const { return m_translationScale; }
    // Decodes the frames into keys; false (nothing kept) for frames the rules refuse or
    // a sequence that holds keys already.
    bool setFrames(const uint8_t* bytes, uint32_t size);

  private:
    float m_frameTime = 0.0f;
    float m_translationScale = 0.0f;
};

// A transform whose matrix a key sequence sets for a time. Scene-file fields: "_name",
// "_parent", "_matrix" (as igTransform's) and "_source" (the sequence).
class igAnimatedTransform : public igTransform
{
  public:
    static Core::igMetaObject s_meta;
    static igAnimatedTransform* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setSource(igTransformSequence1_5* source) { m_source = source; }
    igTransformSequence1_5* getSource() const { return m_source.get(); }
    // The matrix at the local time: the sequence's transform, or the stored one without it.
    void updateMatrix(int64_t time);

  private:
    igSmartPointer<igTransformSequence1_5> m_source;
};

// The key times of a morph: the times at which a morphed geometry takes each of its
// shapes. Scene-file field: "_keyTimes" (seconds, one float per key, not decreasing).
class igMorphSequence : public Core::igObject
{
  public:
    static constexpr int kMaxKeys = 64;
    static Core::igMetaObject s_meta;
    static igMorphSequence* instantiateFromPool(Core::igMemoryPool* pool);
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    // False for a full sequence or a time earlier than the last key's.
    bool appendKey(int64_t time);
    int getKeyCount() const { return m_count; }
    // The first and the last key's time (0 without keys).
    int64_t getStartTime() const { return m_count ? m_times[0] : 0; }
    int64_t getEndTime() const { return m_count ? m_times[m_count - 1] : 0; }
    // How the morph plays past its last key (igPlayMode; repeats unless set).
    void setPlayMode(int32_t mode) { m_playMode = mode; }
    int32_t getPlayMode() const { return m_playMode; }

  private:
    int64_t m_times[kMaxKeys] = {};
    int m_count = 0;
    int32_t m_playMode = 0;
};

// A node drawn as a geometry morphed over time by its morph sequence. Scene-file fields:
// "_name", "_parent", "_bound" (as a node's) and "_morphSequence".
class igMorphInstance : public igNode
{
  public:
    static Core::igMetaObject s_meta;
    static igMorphInstance* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMorphSequence(igMorphSequence* sequence) { m_sequence = sequence; }
    igMorphSequence* getMorphSequence() const { return m_sequence.get(); }

  private:
    igSmartPointer<igMorphSequence> m_sequence;
};

// Every key time range of the sequences of animated transforms and morph instances below
// the node: the earliest first key and the latest last key (both 0 without a sequence),
// and whether some sequence has more than one key. Groups nested deeper than 64 levels
// are not walked.
void ComputeAnimationTimeRange(const igNode* root, int64_t& start, int64_t& end, bool& animated);
// The first transform of the name below the node (the node itself included), or null.
igTransform* FindNamedTransform(igNode* root, const char* name);
// The box around the bounds of the node and every node below it (with the transforms on
// the way applied); false when none has a bound.
bool MakeBoundingBox(const igNode* root, Math::igVec3f& minimum, Math::igVec3f& maximum);

// The bounding-box maker: the axis-aligned box around a subtree (MakeBoundingBox) as a box
// object made in the pool; null when nothing below has a bound.
class igBoundingBoxesMaker : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    static igBoundingBoxesMaker* instantiateFromPool(Core::igMemoryPool* pool);
    igSmartPointer<Math::igAABox> make(const igNode* root, Core::igMemoryPool* pool) const;
};

// The engine's volume factory: a bounding volume made for a node in a pool. The volumes
// this engine makes are axis-aligned boxes around what the node holds; null when nothing
// below it has a bound.
class igVolumeFactory
{
  public:
    static igSmartPointer<Math::igAABox> makeBoundingVolume(const igNode* node, Core::igMemoryPool* pool);
};

// A light of a scene. Scene-file field: "_name".
// A light of a scene file. Scene-file fields: "_name", "_lightType" (0 directional, 1
// point), "_position" and "_direction" (3 floats each), "_ambient", "_diffuse" and
// "_specular" (4 floats each) and "_attenuation" (constant, linear, quadratic).
class igLight : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igLight* instantiateFromPool(Core::igMemoryPool* pool);
    int32_t _lightType = 1;
    Math::igVec3f _position = {0.0f, 0.0f, 0.0f};
    Math::igVec3f _direction = {0.0f, 0.0f, -1.0f};
    float _ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float _diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float _specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Math::igVec3f _attenuation = {1.0f, 0.0f, 0.0f};
    // Whether it is switched on (the lights that light fake-lit geometry).
    bool _enabled = true;
};

// A group that lights its subtree with its lights. Scene-file fields: "_name", "_parent",
// "_flags" (bit 0: on; a light set that is off lights nothing) and "_light0" to "_light3".
class igLightSet : public igGroup
{
  public:
    static constexpr int kMaxLights = 8;
    static Core::igMetaObject s_meta;
    static igLightSet* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    // False for null or a full list.
    bool appendLight(igLight* light);
    int getLightCount() const { return m_count; }
    igLight* getLight(int index) const
    {
        return index >= 0 && index < m_count ? m_lights[index].get() : nullptr;
    }
    void clearLights();
    // Takes the light at the index out of the list (false outside it).
    bool removeLight(int index);
    int32_t _flags = 1;

  private:
    igSmartPointer<igLight> m_lights[kMaxLights];
    int m_count = 0;
};

// The light state a subtree is drawn with: a light set whose lights are the states' list.
class igLightStateSet : public igLightSet
{
  public:
    static Core::igMetaObject s_meta;
    static igLightStateSet* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// A data pump of a file: a named source of animated values. Scene-file field: "_name".
class igDataPump : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igDataPump* instantiateFromPool(Core::igMemoryPool* pool);
    // Brings the pump's values to the time (nanoseconds); the null layer's pumps carry
    // no values and count their updates.
    virtual void update(int64_t time)
    {
        m_lastUpdate = time;
        ++m_updates;
    }
    int64_t getLastUpdateTime() const { return m_lastUpdate; }
    int32_t getUpdateCount() const { return m_updates; }

  private:
    int64_t m_lastUpdate = 0;
    int32_t m_updates = 0;
};

// The data pumps of a file. Scene-file fields: "_pump0" to "_pump3".
class igDataPumpInfo : public Core::igInfo
{
  public:
    static Core::igMetaObject s_meta;
    static igDataPumpInfo* instantiateFromPool(Core::igMemoryPool* pool);
    igSmartPointer<Core::igObjectList> _dataPumpList;
};

} // namespace Gap::Sg

namespace Gap::Core
{
// One named entry of a package file: the objects that make that scene. Scene-file fields:
// "_name" (bytes) and "_object0" to "_object3" (objects appended to the list in order).
class igNamedObjectInfo : public igInfo
{
  public:
    static constexpr int kMaxFields = 4;
    static igMetaObject s_meta;
    static igNamedObjectInfo* instantiateFromPool(igMemoryPool* pool);
    igObjectList& getObjects();
    const igObjectList* getObjectList() const { return m_objects.get(); }

  private:
    igSmartPointer<igObjectList> m_objects;
};
} // namespace Gap::Core
