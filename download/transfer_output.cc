#include "download/transfer_output.h"

bool CFileOutput::Write(const char* data, uint32_t size)
{
    DWORD written = 0;
    return ::WriteFile(m_file, data, size, &written, nullptr) && written == size;
}

bool CFileOutput::Restart()
{
    return ::SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ::SetEndOfFile(m_file);
}

std::wstring CFileOutput::Folder() const
{
    size_t slash = m_path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : m_path.substr(0, slash + 1);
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
