// The data-file cache's answer to what a cached document load reads.
#include "core/precache/DataReadAhead.h"

#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "core/files/FileSetReadAhead.h"

bool QueueCachedDocumentReadAhead(CFileSetReadAhead& set, const char* name, uint32_t poolId)
{
    if (!name || !name[0] || GetFileMgr(false).UseZips()) return false;
    CXmlCache& cache = GetXmlCache();
    if (cache.IsLoaded(name, poolId) || (poolId != kPoolGame && cache.IsLoaded(name, kPoolGame))) return false;
    char path[xmlb::kNameSize];
    return xmlb::MakeDataPath(name, path, sizeof(path)) && set.Queue(path);
}
