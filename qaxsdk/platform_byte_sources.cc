/*
 * Two byte sources for the title reader: a local file read with positioned Win32 reads, and a
 * caller's stream driven through its callbacks. Each Open factory returns null on failure and
 * fixes the size when it opens. ReadAt refuses any range past that size, and the check is written
 * as count > size - offset so that offset + count cannot wrap.
 */
#include "qaxsdk/platform_byte_sources.h"

#include <limits>

std::unique_ptr<CFileByteSource> CFileByteSource::Open(const std::wstring& path)
{
    // Others may go on writing or renaming the file: a title is read while the
    // download manager or a player holds it too.
    CHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size))
        return nullptr;
    std::unique_ptr<CFileByteSource> source(new CFileByteSource);
    source->m_file = std::move(file);
    source->m_size = static_cast<uint64_t>(size.QuadPart);
    return source;
}

bool CFileByteSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset > m_size || count > m_size - offset || count > std::numeric_limits<DWORD>::max())
        return false;
    // The OVERLAPPED offset gives each read its own position, so no earlier read affects where
    // this one starts.
    OVERLAPPED position = {};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return count == 0 ||
           (::ReadFile(m_file.Get(), buffer, static_cast<DWORD>(count), &read, &position) && read == count);
}

std::unique_ptr<CStreamByteSource> CStreamByteSource::Open(const QAXStreamCallbacks& callbacks)
{
    if (callbacks.signature != QAX_STREAM_SIGNATURE || callbacks.read == nullptr ||
        callbacks.seek == nullptr || callbacks.tell == nullptr)
        return nullptr;
    std::unique_ptr<CStreamByteSource> source(new CStreamByteSource(callbacks));
    // m_opened is set only after open succeeds, so a failed open never gets a matching close from
    // the destructor.
    if (callbacks.open != nullptr && callbacks.open(callbacks.context) != 0)
        return nullptr;
    source->m_opened = true;
    DWORD length = 0;
    // The length is found by seeking to the end (origin 2, offset 0) and asking for the offset.
    // tell reports a DWORD, so the size is at most 2^32 - 1 bytes.
    if (callbacks.seek(callbacks.context, 0, 2) != 0 || callbacks.tell(callbacks.context, &length) != 0)
        return nullptr;
    source->m_size = length;
    return source;
}

CStreamByteSource::~CStreamByteSource()
{
    if (m_opened && m_callbacks.close != nullptr)
        m_callbacks.close(m_callbacks.context);
}

bool CStreamByteSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset > m_size || count > m_size - offset)
        return false;
    if (count == 0)
        return true;
    // The stream has one shared position, so every read first seeks from the start.
    return m_callbacks.seek(m_callbacks.context, static_cast<LONG>(offset), 0) == 0 &&
           m_callbacks.read(m_callbacks.context, buffer, static_cast<DWORD>(count)) == 0;
}
