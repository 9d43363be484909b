// A file set's read-ahead: one read-ahead batch held for the set's lifetime.
#include "core/files/FileSetReadAhead.h"

#include "core/files/ArchiveReadAhead.h"
#include "core/files/FileMgr.h"

CFileSetReadAhead::CFileSetReadAhead() : m_iBatch(BeginArchiveReadAhead()) {}

CFileSetReadAhead::~CFileSetReadAhead()
{
    EndArchiveReadAhead(m_iBatch);
}

bool CFileSetReadAhead::Queue(const char* path, uint32_t flags, int32_t reads)
{
    SFolderArchiveEntry entry;
    return path && path[0] && reads >= 1 && FindArchivedFileEntry(path, entry) &&
           QueueArchiveReadAheads(m_iBatch, entry, flags | m_uQueueFlags, reads);
}
