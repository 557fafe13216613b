/*
 * Writes response bodies to a caller's open file or to a growing memory buffer, both restartable
 * from byte zero.
 */
#include "download/transfer_output.h"

#include "win/shell_folders.h"

bool CFileOutput::Write(const char* data, uint32_t size)
{
    DWORD written = 0;
    // A short write counts as failure, not only a failed call.
    return ::WriteFile(m_file, data, size, &written, nullptr) && written == size;
}

bool CFileOutput::Restart()
{
    // Rewinds and truncates to empty, so an answer taken afresh overwrites the old partial file
    // instead of following it.
    return ::SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ::SetEndOfFile(m_file);
}

std::wstring CFileOutput::Folder() const
{
    return FolderOfPath(m_path);
}

bool CMemoryOutput::Write(const char* data, uint32_t size)
{
    m_bytes.insert(m_bytes.end(), data, data + size);
    return true;
}

bool CMemoryOutput::Restart()
{
    m_bytes.clear();
    return true;
}
