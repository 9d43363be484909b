// Read-ahead of data documents that a caller loads through the data-file cache.
#pragma once
#include <cstdint>

class CFileSetReadAhead;

// Queues the file that loading the document from the data-file cache under the pool
// (XmlbDocument::Load with fromCache) would read now: nothing when the cache holds it
// under the pool, or under the game pool its misses load into, or when the cache serves
// zips and reads nothing on a miss. False when nothing was queued. Flags are those of
// QueueArchiveReadAhead.
bool QueueCachedDocumentReadAhead(CFileSetReadAhead& set, const char* name, uint32_t poolId, uint32_t flags = 0);

// Queues the list file of the package (as CPrecacheMgr::LoadPackage names it), which a
// package load always reads when no bundle serves it: nothing when the file manager serves
// zips, where a bundle of the package is looked for first.
bool QueuePackageListReadAhead(CFileSetReadAhead& set, const char* package, uint32_t flags = 0);
