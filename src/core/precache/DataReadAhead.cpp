// The data-file cache's answer to what a cached document load reads.
#include "core/precache/DataReadAhead.h"

#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "core/files/FileSetReadAhead.h"
#include "core/precache/PrecacheMgr.h"

// Turns a document or package name into the path its load would open and queues that path on the
// caller's set, once the cases where that file would not be read are ruled out.
bool QueueCachedDocumentReadAhead(CFileSetReadAhead& set, const char* name, uint32_t poolId, uint32_t flags)
{
    if (!name || !name[0] || GetFileMgr(false).UseZips()) return false;
    CXmlCache& cache = GetXmlCache();
    if (cache.IsLoaded(name, poolId) || (poolId != kPoolGame && cache.IsLoaded(name, kPoolGame))) return false;
    char path[xmlb::kNameSize];
    // The && keeps path from being queued when MakeDataPath fails, since nothing else has filled
    // the buffer.
    return xmlb::MakeDataPath(name, path, sizeof(path)) && set.Queue(path, flags);
}

bool QueuePackageListReadAhead(CFileSetReadAhead& set, const char* package, uint32_t flags)
{
    if (!package || !package[0] || GetFileMgr(true).UseZips()) return false;
    char path[CPrecacheMgr::kPathSize];
    CPrecacheMgr::MakeListPath(package, path);
    return set.Queue(path, flags);
}
