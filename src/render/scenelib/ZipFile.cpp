// The engine file class over the file manager's current file, and scene loads bracketed
// by the file manager's engine read.
#include "render/scenelib/ZipFile.h"

#include <climits>

#include "core/files/FileMgr.h"
#include "gap/SceneFile.h"

namespace Tolan::SceneLib
{
namespace
{
Gap::Core::igFile* MakeZipFile(Gap::Core::igMemoryPool* pool)
{
    return tolanZipFile::instantiateFromPool(pool);
}
} // namespace

tolanZipFile* tolanZipFile::instantiateFromPool(Gap::Core::igMemoryPool* pool)
{
    return Gap::Core::instantiateFromPool<tolanZipFile>(pool);
}

int64_t tolanZipFile::read(void* buffer, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0) return 0;
    // Sizes are signed 32-bit in the file manager: a larger request is refused whole.
    if (!buffer || count > size_t(INT32_MAX) / elementSize) return -1;
    const int32_t bytes = int32_t(elementSize * count);
    const int32_t got = GetFileMgr(false).FileRead(buffer, bytes, 0);
    if (got < 0) return -1;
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
        scene.clear();
        return scene.readFromFile(nullptr, pool);
    }
    const bool ok = scene.readFromFile(name, pool);
    files.EndEngineRead();
    return ok;
}
} // namespace Tolan::SceneLib
