// A file set's read-ahead: one read-ahead batch held for the set's lifetime.
#include "core/files/FileSetReadAhead.h"

#include "core/files/ArchiveReadAhead.h"
#include "core/files/FileMgr.h"

CFileSetReadAhead::CFileSetReadAhead() : m_iBatch(BeginArchiveReadAhead()) {}

CFileSetReadAhead::~CFileSetReadAhead()
{
    EndArchiveReadAhead(m_iBatch);
}

bool CFileSetReadAhead::Queue(const char* path)
{
    SFolderArchiveEntry entry;
    return path && path[0] && FindArchivedFileEntry(path, entry) && QueueArchiveReadAhead(m_iBatch, entry);
}
