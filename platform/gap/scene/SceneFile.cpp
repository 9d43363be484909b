// Reading scene files into typed objects, with every length, count, type and reference
// checked before use, and writing them for tools.
#include "gap/SceneFile.h"

#include "gap/File.h"
#include "gap/SceneInfo.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Gap::Core
{
namespace
{
// A bounded reader over the image; every read checks the room left.
struct SCursor
{
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;

    bool Has(size_t n) const { return n <= m_size - m_at; }
    bool U8(uint8_t& v)
    {
        if (!Has(1)) return false;
        v = m_data[m_at++];
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (!Has(2)) return false;
        v = static_cast<uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (!Has(4)) return false;
        v = static_cast<uint32_t>(m_data[m_at]) | (static_cast<uint32_t>(m_data[m_at + 1]) << 8) |
            (static_cast<uint32_t>(m_data[m_at + 2]) << 16) | (static_cast<uint32_t>(m_data[m_at + 3]) << 24);
        m_at += 4;
        return true;
    }
    // A name of 1 to 63 bytes, copied zero-terminated.
    bool Name(char (&out)[igMetaObject::kMaxNameLength + 1])
    {
        uint16_t n = 0;
        if (!U16(n) || n == 0 || n > igMetaObject::kMaxNameLength || !Has(n)) return false;
        std::memcpy(out, m_data + m_at, n);
        out[n] = 0;
        m_at += n;
        return std::strlen(out) == n;
    }
    // Skips a name the checking pass has already read and matched.
    void SkipName() { m_at += 2 + (m_data[m_at] | (m_data[m_at + 1] << 8)); }
    // Reads a field name and compares it with the expected one in place: 1 when it
    // matches, 0 when it is a well-formed other name, -1 when it is malformed (empty,
    // too long, cut short or holding a zero byte), as Name() would refuse it.
    int MatchName(const char* expected, size_t expectedLength)
    {
        uint16_t n = 0;
        if (!U16(n) || n == 0 || n > igMetaObject::kMaxNameLength || !Has(n)) return -1;
        const uint8_t* at = m_data + m_at;
        m_at += n;
        if (n == expectedLength && std::memcmp(at, expected, n) == 0) return 1;
        return std::memchr(at, 0, n) ? -1 : 0;
    }
};
} // namespace

bool igSceneFile::fail(const char* what, size_t offset)
{
    std::snprintf(m_error, sizeof(m_error), "scene file refused: %s (at byte %zu)", what, offset);
    return false;
}

void igSceneFile::clear()
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_objects[i]->release();
    m_count = 0;
}

igObject* igSceneFile::getObject(int index) const
{
    return index >= 0 && static_cast<uint32_t>(index) < m_count ? m_objects[index] : nullptr;
}

const igMetaObject* igSceneFile::getMeta(int index) const
{
    return index >= 0 && static_cast<uint32_t>(index) < m_count ? m_metas[index] : nullptr;
}

igObject* igSceneFile::findFirst(const igMetaObject* meta) const
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_metas[i]->isOfType(meta)) return m_objects[i];
    return nullptr;
}

bool igSceneFile::readFromMemory(const void* data, size_t size, igMemoryPool* pool)
{
    clear();
    m_error[0] = 0;
    // The graph node types' fields are registered before the first read needs them.
    Sg::igRegisterSceneGraphFields();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes) return fail("no data", 0);
    // The first pass checks the whole image and creates the objects; the second fills
    // their fields, when every reference target exists.
    if (!parse(bytes, size, pool, false) || !parse(bytes, size, pool, true))
    {
        clear();
        return false;
    }
    return true;
}

bool igSceneFile::parse(const uint8_t* data, size_t size, igMemoryPool* pool, bool fill)
{
    SCursor in = {data, size, 0};
    uint32_t magic = 0, version = 0, count = 0, body = 0;
    if (!in.U32(magic) || !in.U32(version) || !in.U32(count) || !in.U32(body))
        return fail("shorter than its header", size);
    if (std::memcmp(data, "QIGB", 4) != 0) return fail("not a scene file", 0);
    if (version != kVersion) return fail("unknown version", 4);
    if (count > kMaxObjects) return fail("too many objects", 8);
    if (body != size - kHeaderSize) return fail("body size does not match the file size", 12);

    char name[igMetaObject::kMaxNameLength + 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t objectAt = in.m_at;
        const igMetaObject* meta = nullptr;
        uint16_t fields = 0;
        if (fill)
        {
            // The checking pass read and matched the type name and the field count.
            in.SkipName();
            meta = m_metas[i];
            in.U16(fields);
        }
        else
        {
            if (!in.Name(name)) return fail("bad object type name", objectAt);
            meta = igMetaObject::find(name);
            if (!meta)
            {
                // The name as printable text: a damaged file's bytes are shown as '?'.
                for (char* c = name; *c; ++c)
                    if (*c < 0x20 || *c > 0x7e || *c == '"') *c = '?';
                char what[igMetaObject::kMaxNameLength + 40];
                std::snprintf(what, sizeof(what), "object type \"%s\" is not registered", name);
                return fail(what, objectAt);
            }
            if (!in.U16(fields)) return fail("object cut short", in.m_at);
            if (fields != meta->getStoredFieldCount())
                return fail("field count does not match the object type", in.m_at);
            igObject* object = meta->create(pool);
            if (!object) return fail("object type cannot be created", objectAt);
            object->addRef();
            m_objects[i] = object;
            m_metas[i] = meta;
            m_count = i + 1;
        }
        igObject* object = m_objects[i];
        // The file holds the stored fields, in the meta object's order.
        for (int f = 0, metaIndex = 0; f < fields; ++f, ++metaIndex)
        {
            while (!meta->getField(metaIndex)->isStored())
                ++metaIndex;
            const igMetaField& field = *meta->getField(metaIndex);
            const size_t fieldAt = in.m_at;
            if (fill)
            {
                in.SkipName(); // the name and the kind, matched by the checking pass
                ++in.m_at;
            }
            else
            {
                const int named = in.MatchName(field.m_name, std::strlen(field.m_name));
                uint8_t kind = 0;
                if (named < 0 || !in.U8(kind)) return fail("bad field header", fieldAt);
                if (!named || kind != field.m_kind)
                    return fail("field does not match the object type", fieldAt);
            }
            uint32_t value = 0;
            switch (field.m_kind)
            {
            case kFieldInt32:
            case kFieldFloat:
            case kFieldBool:
            case kFieldUnsignedInt:
                if (!in.U32(value)) return fail("field value cut short", in.m_at);
                if (!fill) break;
                if (field.m_kind == kFieldBool)
                    field.m_setInt(object, value != 0);
                else if (field.m_kind != kFieldFloat)
                    field.m_setInt(object, static_cast<int32_t>(value));
                else
                {
                    float f32;
                    std::memcpy(&f32, &value, sizeof(f32));
                    field.m_setFloat(object, f32);
                }
                break;
            case kFieldObjectRef:
                if (!in.U32(value)) return fail("field value cut short", in.m_at);
                if (value > count) return fail("reference to a missing object", fieldAt);
                // In the checking pass only earlier objects exist yet; later ones are
                // checked when the fields are filled.
                if (fill && value)
                {
                    if (!m_metas[value - 1]->isOfType(field.m_refMeta))
                        return fail("reference to an object of the wrong type", fieldAt);
                    field.m_setRef(object, m_objects[value - 1]);
                }
                break;
            case kFieldVec4f:
            {
                uint32_t words[4];
                for (uint32_t& word : words)
                    if (!in.U32(word)) return fail("field value cut short", in.m_at);
                if (!fill) break;
                float vector[4];
                std::memcpy(vector, words, sizeof(vector));
                field.m_setVec4(object, vector);
                break;
            }
            case kFieldLong:
            {
                uint32_t high = 0;
                if (!in.U32(value) || !in.U32(high)) return fail("field value cut short", in.m_at);
                if (fill) field.m_setLong(object, int64_t(uint64_t(high) << 32 | value));
                break;
            }
            case kFieldRawRef:
                // A pointer the file cannot carry: only null is accepted.
                if (!in.U32(value)) return fail("field value cut short", in.m_at);
                if (value) return fail("raw reference that is not null", fieldAt);
                break;
            case kFieldObjectRefArray:
            {
                if (!in.U32(value)) return fail("field value cut short", in.m_at);
                if (value > uint32_t(field.m_arraySize)) return fail("reference array too long", fieldAt);
                const uint32_t entries = value;
                if (!in.Has(size_t(entries) * 4)) return fail("reference array runs past the end", fieldAt);
                for (uint32_t e = 0; e < entries; ++e)
                {
                    uint32_t target = 0;
                    in.U32(target);
                    if (target > count) return fail("reference to a missing object", fieldAt);
                    if (fill && target)
                    {
                        if (!m_metas[target - 1]->isOfType(field.m_refMeta))
                            return fail("reference to an object of the wrong type", fieldAt);
                        field.m_setRefAt(object, int32_t(e), m_objects[target - 1]);
                    }
                }
                break;
            }
            case kFieldBytes:
            case kFieldMemoryRef:
                if (!in.U32(value)) return fail("field value cut short", in.m_at);
                if (!in.Has(value)) return fail("byte field runs past the end", fieldAt);
                if (fill && !field.m_setBytes(object, data + in.m_at, value))
                    return fail("no memory for a byte field", fieldAt);
                in.m_at += value;
                break;
            default:
                return fail("unknown field kind", fieldAt);
            }
        }
    }
    if (in.m_at != size) return fail("bytes after the last object", in.m_at);
    return true;
}

bool igSceneFile::readFromFile(const char* path, igMemoryPool* pool)
{
    clear();
    m_error[0] = 0;
    // Through an engine file object, so that a file class installed for an engine read
    // (a file the game's file manager opened) serves the bytes. The header gives the
    // size: the file is read in order, never sought.
    igSmartPointer<igFile> file(path ? igFileContext::get().instantiateFile(pool) : nullptr);
    if (!file || !file->open(path, "rb")) return fail("cannot open the file", 0);
    uint8_t header[kHeaderSize];
    bool ok = file->read(header, 1, kHeaderSize) == int64_t(kHeaderSize);
    uint32_t body = 0;
    if (ok)
    {
        body = uint32_t(header[12]) | uint32_t(header[13]) << 8 | uint32_t(header[14]) << 16 |
               uint32_t(header[15]) << 24;
        ok = body <= kMaxFileSize - kHeaderSize;
    }
    // One allocation of the whole image, left uninitialised: the read fills it.
    std::unique_ptr<uint8_t[]> bytes;
    if (ok)
    {
        bytes.reset(new (std::nothrow) uint8_t[kHeaderSize + body]);
        ok = bytes != nullptr;
    }
    if (ok)
    {
        std::memcpy(bytes.get(), header, kHeaderSize);
        ok = body == 0 || file->read(bytes.get() + kHeaderSize, 1, body) == int64_t(body);
    }
    // A file longer than its header says is damaged; a file class without a position of
    // its own answers -1 here as at the end.
    const bool longer = ok && file->getc() != -1;
    file->close();
    if (!ok) return fail("cannot read the file, or it is too large", 0);
    if (longer) return fail("body size does not match the file size", 12);
    return readFromMemory(bytes.get(), kHeaderSize + body, pool);
}

void igSceneWriter::putU16(uint16_t v)
{
    m_body.push_back(static_cast<uint8_t>(v));
    m_body.push_back(static_cast<uint8_t>(v >> 8));
}

void igSceneWriter::putU32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_body.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void igSceneWriter::putName(const char* name)
{
    const size_t n = name ? std::strlen(name) : 0;
    putU16(static_cast<uint16_t>(n));
    m_body.insert(m_body.end(), name, name + n);
}

void igSceneWriter::beginObject(const char* typeName)
{
    putName(typeName);
    m_fieldCountAt = m_body.size();
    m_fields = 0;
    putU16(0);
}

void igSceneWriter::beginField(const char* name, igMetaFieldKind kind)
{
    putName(name);
    m_body.push_back(kind);
    ++m_fields;
}

void igSceneWriter::addInt(const char* name, int32_t value)
{
    beginField(name, kFieldInt32);
    putU32(static_cast<uint32_t>(value));
}

void igSceneWriter::addFloat(const char* name, float value)
{
    beginField(name, kFieldFloat);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    putU32(bits);
}

void igSceneWriter::addRef(const char* name, uint32_t index)
{
    beginField(name, kFieldObjectRef);
    putU32(index);
}

void igSceneWriter::addWord(const char* name, igMetaFieldKind kind, uint32_t value)
{
    beginField(name, kind);
    putU32(value);
}

void igSceneWriter::addVec4(const char* name, const float (&value)[4])
{
    beginField(name, kFieldVec4f);
    for (float f : value)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        putU32(bits);
    }
}

void igSceneWriter::addLong(const char* name, int64_t value)
{
    beginField(name, kFieldLong);
    putU32(uint32_t(uint64_t(value)));
    putU32(uint32_t(uint64_t(value) >> 32));
}

void igSceneWriter::addRefArray(const char* name, const uint32_t* indices, uint32_t count)
{
    beginField(name, kFieldObjectRefArray);
    putU32(count);
    for (uint32_t i = 0; i < count; ++i)
        putU32(indices[i]);
}

void igSceneWriter::addBytes(const char* name, const void* bytes, uint32_t size)
{
    beginField(name, kFieldBytes);
    putU32(size);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (size) m_body.insert(m_body.end(), p, p + size);
}

uint32_t igSceneWriter::endObject()
{
    m_body[m_fieldCountAt] = static_cast<uint8_t>(m_fields);
    m_body[m_fieldCountAt + 1] = static_cast<uint8_t>(m_fields >> 8);
    return ++m_objects;
}

std::vector<uint8_t> igSceneWriter::finish() const
{
    std::vector<uint8_t> out = {'Q', 'I', 'G', 'B'};
    auto put = [&out](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(igSceneFile::kVersion);
    put(m_objects);
    put(static_cast<uint32_t>(m_body.size()));
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

// ---------------------------------------------------------------------------------
// The resource manager

igIGBFile* igIGBFile::instantiateFromPool(igMemoryPool* pool)
{
    igIGBFile* file = Gap::Core::instantiateFromPool<igIGBFile>(pool);
    if (file) file->m_directory = new igSceneFile();
    return file;
}

igIGBFile::~igIGBFile()
{
    delete m_directory;
}

igResource& igResource::get()
{
    // Kept to the end of the process: the files it keeps live in pools that may go first.
    static igResource* s_resource = new igResource();
    return *s_resource;
}

igSmartPointer<igIGBFile> igResource::load(const char* name, igMemoryPool* pool)
{
    m_error[0] = 0;
    const size_t length = name ? strnlen(name, kMaxName + 1) : 0;
    if (length == 0 || length > size_t(kMaxName))
    {
        snprintf(m_error, sizeof(m_error), "%s", "no usable file name");
        return nullptr;
    }
    igSmartPointer<igIGBFile> file = igIGBFile::instantiateFromPool(pool);
    if (!file) return nullptr;
    if (!file->getDirectory().readFromFile(name, pool))
    {
        snprintf(m_error, sizeof(m_error), "%s", file->getDirectory().getError());
        return nullptr;
    }
    if (!_asynchronousLoadState || _postProcessAsynchronousFilesState) file->postProcess();
    SEntry* slot = nullptr;
    for (SEntry& entry : m_entries)
        if (!slot && (!entry.m_file || strcmp(entry.m_name, name) == 0)) slot = &entry;
    // A full table keeps nothing more; the caller's reference holds the file.
    if (slot)
    {
        memcpy(slot->m_name, name, length + 1);
        slot->m_file = file;
    }
    return file;
}

void igResource::unload(const char* name)
{
    for (SEntry& entry : m_entries)
        if (name && entry.m_file && strcmp(entry.m_name, name) == 0) entry.m_file = nullptr;
}

int igResource::getKeptCount() const
{
    int count = 0;
    for (const SEntry& entry : m_entries)
        count += entry.m_file ? 1 : 0;
    return count;
}
} // namespace Gap::Core
