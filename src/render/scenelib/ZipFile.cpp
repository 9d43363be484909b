// The engine file class over the file manager's current file, and scene loads bracketed
// by the file manager's engine read.
#include "render/scenelib/ZipFile.h"

#include <climits>

#include "core/files/FileMgr.h"
#include "gap/SceneFile.h"
#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
namespace
{
// Lets the engine's scene reader take its bytes from the file manager. RegisterZipFile() hands
// over a factory for tolanZipFile, and LoadEngineScene() puts a scene read between
// BeginEngineRead() and EndEngineRead(). The reads in between arrive at tolanZipFile::read(),
// which passes them on to FileRead() and keeps no position of its own. Registration therefore
// belongs before the first scene load.
Gap::Core::igFile* MakeZipFile(Gap::Core::igMemoryPool* pool)
{
    return tolanZipFile::instantiateFromPool(pool);
}
} // namespace

Gap::Core::igMetaObject tolanZipFile::s_meta("tolanZipFile", &Gap::Core::igFile::s_meta, sizeof(tolanZipFile),
                                             Gap::Core::igCreateMetaInstance<tolanZipFile>,
                                             Gap::Core::igDeferRegistration{});
Gap::Core::igMetaObject igProxyFile::s_meta("igProxyFile", &Gap::Core::igFile::s_meta, sizeof(igProxyFile),
                                            Gap::Core::igCreateMetaInstance<igProxyFile>,
                                            Gap::Core::igDeferRegistration{});

namespace
{
// The proxy's buffer is never filled from a file.
bool RefuseBytes(Gap::Core::igObject*, const uint8_t*, uint32_t)
{
    return false;
}
} // namespace

const Gap::Core::igMetaObject* tolanZipFile::getClassMeta()
{
    using T = tolanZipFile;
    using namespace Gap::Core;
    // "_buffer" is described by name and kind alone; the other three entries are bound to their
    // members.
    static const igMetaField list[] = {
        fields::Number<T, &T::_bIsOpen>("_bIsOpen", kFieldBool),
        fields::Field("_buffer", kFieldRawRef),
        fields::Number<T, &T::_iBufferSize>("_iBufferSize", kFieldInt32),
        fields::Number<T, &T::_iSeekPosition>("_iSeekPosition", kFieldInt32),
    };
    return fields::RegisterOnce(s_meta, list);
}

const Gap::Core::igMetaObject* igProxyFile::getClassMeta()
{
    using T = igProxyFile;
    using namespace Gap::Core;
    static const igMetaField list[] = {
        fields::Number<T, &T::_offset>("_offset", kFieldInt32),
        fields::Number<T, &T::_size>("_size", kFieldUnsignedInt),
        fields::Number<T, &T::_isBinary>("_isBinary", kFieldBool),
        []
        {
            // The field is changed inside a lambda that runs at once, so the static list already
            // holds the refusing setter when it is registered.
            igMetaField f = fields::Field("_fBuf", kFieldMemoryRef);
            f.m_setBytes = &RefuseBytes;
            return f;
        }(),
    };
    return fields::RegisterOnce(s_meta, list);
}

igProxyFile* CreateProxyFile(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igProxyFile*>(igProxyFile::getClassMeta()->create(pool));
}

tolanZipFile* tolanZipFile::instantiateFromPool(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanZipFile*>(getClassMeta()->create(pool));
}

int64_t tolanZipFile::read(void* buffer, size_t elementSize, size_t count)
{
    // Tested before the buffer, so an empty request answers 0 even with a null buffer.
    if (elementSize == 0 || count == 0) return 0;
    // Sizes are signed 32-bit in the file manager: the product is taken without
    // overflow, and a request beyond that range is refused whole.
    if (!buffer || elementSize > size_t(INT32_MAX) || count > size_t(INT32_MAX) / elementSize) return -1;
    // Fits after the check above: with elements of 4 bytes, count is at most 536870911, which
    // makes 2147483644 bytes.
    const int32_t bytes = int32_t(elementSize * count);
    const int32_t got = GetFileMgr(false).FileRead(buffer, bytes, 0);
    if (got < 0) return -1;
    // Counts whole elements only: 38 bytes read for elements of 4 answer 9, and the last 2 bytes
    // go uncounted.
    return int64_t(size_t(got) / elementSize);
}

void RegisterZipFile()
{
    SetEngineReadFileFactory(&MakeZipFile);
}

bool LoadEngineScene(Gap::Core::igSceneFile& scene, const char* name, Gap::Core::igMemoryPool* pool)
{
    IFileMgr& files = GetFileMgr(false);
    if (!name || !files.BeginEngineRead(name))
    {
        // No engine read has begun on this path, so it must not reach EndEngineRead().
        scene.clear();
        return scene.readFromFile(nullptr, pool);
    }
    // The result is kept so that EndEngineRead() also runs after a failed read; returning it
    // directly would leave the engine read open.
    const bool ok = scene.readFromFile(name, pool);
    files.EndEngineRead();
    return ok;
}
} // namespace Tolan::SceneLib
