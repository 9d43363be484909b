// The engine layer's scene files: a list of typed objects, each created by its meta
// name and filled with its fields in order. The reader checks every length, count and
// reference and refuses a damaged file with a message; the writer builds files for tools.
//
// Layout (little-endian): "QIGB", u32 version 1, u32 object count, u32 body size (the
// bytes after this 16-byte header). Each object: u16 type-name length, the name; u16
// field count; each field: u16 name length, the name, u8 kind, then the value: int32 or
// float (4 bytes), object reference (u32: 0 none, else 1-based object index), or bytes
// (u32 length, then the bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gap/Meta.h"

namespace Gap
{
namespace Core
{
class igSceneFile
{
  public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kMaxObjects = 1024;
    static constexpr uint32_t kMaxFileSize = 64u << 20;
    static constexpr uint32_t kHeaderSize = 16;

    // Provided, so that a value-initialized scene file ("new igSceneFile()") does not
    // clear its 16 KB of entries either: only the initialized members below are set.
    igSceneFile() {}
    ~igSceneFile() { clear(); }
    igSceneFile(const igSceneFile&) = delete;
    igSceneFile& operator=(const igSceneFile&) = delete;

    // Replaces the contents with the objects of the image (objects made in the pool, the
    // default pool when null). False with getError() set, and no objects, when the image
    // is damaged or names a type that is not registered.
    bool readFromMemory(const void* data, size_t size, igMemoryPool* pool = nullptr);
    bool readFromFile(const char* path, igMemoryPool* pool = nullptr);
    void clear();

    const char* getError() const { return m_error; }
    int getObjectCount() const { return static_cast<int>(m_count); }
    igObject* getObject(int index) const;
    const igMetaObject* getMeta(int index) const;
    // The first object of the type or a type derived from it, or null.
    igObject* findFirst(const igMetaObject* meta) const;

  private:
    bool fail(const char* what, size_t offset);
    bool parse(const uint8_t* data, size_t size, igMemoryPool* pool, bool fill);

    // The first m_count entries hold a reference to an object and its type each; the rest
    // are never read, so a scene file on the stack does not clear them.
    igObject* m_objects[kMaxObjects];
    const igMetaObject* m_metas[kMaxObjects];
    uint32_t m_count = 0;
    char m_error[192] = {};
};

// A scene file the engine's resource manager loaded: its objects (the directory), whose
// post-processing is deferred while loads are asynchronous.
class igIGBFile : public igObject
{
  public:
    static igIGBFile* instantiateFromPool(igMemoryPool* pool);
    ~igIGBFile() override;
    igSceneFile& getDirectory() { return *m_directory; }
    bool isPostProcessed() const { return m_postProcessed; }
    // Runs the deferred post-processing of the loaded objects (once).
    void postProcess() { m_postProcessed = true; }

  private:
    friend class igResource;
    igSceneFile* m_directory = nullptr;
    bool m_postProcessed = false;
};

// The engine's resource manager: the settings of its loads and the files it keeps by
// name until they are unloaded.
class igResource
{
  public:
    static constexpr int kMaxEntries = 32;
    static constexpr int kMaxName = 127;
    static igResource& get();

    igMemoryPool* _temporaryMemoryPool = nullptr;
    int32_t _IGBChunkSize = 0;
    bool _asynchronousLoadState = false;
    bool _postProcessAsynchronousFilesState = true;

    // Loads the file through an engine file (objects in the pool); null with the reader's
    // error (getLastError) when it cannot be read. Post-processing runs now unless loads
    // are asynchronous without post-processing. The file stays kept under its name.
    igSmartPointer<igIGBFile> load(const char* name, igMemoryPool* pool = nullptr);
    // Drops the kept file of the name; holders of the file keep it.
    void unload(const char* name);
    int getKeptCount() const;
    const char* getLastError() const { return m_error; }

  private:
    struct SEntry
    {
        char m_name[kMaxName + 1];
        igSmartPointer<igIGBFile> m_file;
    };
    SEntry m_entries[kMaxEntries];
    char m_error[192] = {};
};

// Builds a scene-file image, one object at a time.
class igSceneWriter
{
  public:
    void beginObject(const char* typeName);
    void addInt(const char* name, int32_t value);
    void addFloat(const char* name, float value);
    // index: the 1-based index of the target object (0 = none).
    void addRef(const char* name, uint32_t index);
    void addBytes(const char* name, const void* bytes, uint32_t size);
    // A bool, unsigned int or null raw reference (kind given), a vector, a long and an
    // object-reference array (indices as addRef takes them).
    void addWord(const char* name, igMetaFieldKind kind, uint32_t value);
    void addVec4(const char* name, const float (&value)[4]);
    void addLong(const char* name, int64_t value);
    void addRefArray(const char* name, const uint32_t* indices, uint32_t count);
    // Ends the object and returns its 1-based index.
    uint32_t endObject();
    // The whole file.
    std::vector<uint8_t> finish() const;

  private:
    void putU16(uint16_t v);
    void putU32(uint32_t v);
    void putName(const char* name);
    void beginField(const char* name, igMetaFieldKind kind);

    std::vector<uint8_t> m_body;
    size_t m_fieldCountAt = 0;
    uint16_t m_fields = 0;
    uint32_t m_objects = 0;
};

} // namespace Core
} // namespace Gap
