// Read-ahead of data documents that a caller loads through the data-file cache.
#pragma once
#include <cstdint>

class CFileSetReadAhead;

// Queues the file that loading the document from the data-file cache under the pool
// (XmlbDocument::Load with fromCache) would read now: nothing when the cache holds it
// under the pool, or under the game pool its misses load into, or when the cache serves
// zips and reads nothing on a miss. False when nothing was queued.
bool QueueCachedDocumentReadAhead(CFileSetReadAhead& set, const char* name, uint32_t poolId);
