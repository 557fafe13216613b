/*
 * Writes a UTF-16 log file shared by every process of the program. The first CLogDump constructed
 * becomes the process's current log, which LogPrint writes to. A named event lets one process at a
 * time start or end a section with a header or footer. A byte-range lock orders each message
 * across processes, and only the call that took the event sets it again.
 */
#include "app/log.h"

#include "app/folders.h"
#include "win/file_version.h"
#include "win/text.h"

#include <atomic>
#include <mutex>
#include <cstdarg>

namespace {

// Set only by the first living CLogDump and cleared only by that same instance.
std::atomic<CLogDump*> g_currentLog{nullptr};

const wchar_t* const kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednsday",
                                    L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",    L"April",
                                      L"May",     L"June",     L"July",     L"August",
                                      L"September", L"October", L"Nomember", L"December"};

std::wstring HeaderText()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    std::wstring header = L"// BEGIN LOG";
    header += L"\t\t";
    // wMonth runs from 1 to 12: (1 + 11) % 12 = 0 picks the first name and (12 + 11) % 12 = 11 the
    // last.
    header += FormatPlatform(L"%02d:%02d:%02d %s, %s %d, %d", now.wHour, now.wMinute,
                             now.wSecond, kDayNames[now.wDayOfWeek % 7],
                             kMonthNames[(now.wMonth + 11) % 12], now.wDay, now.wYear);
    CFileVersion version;
    // The version is added only when the module's version can be read.
    if (ReadModuleFileVersion(nullptr, version)) {
        header += FormatPlatform(L"  QDM Version %d.%d.%d.%d", version.part[0], version.part[1],
                                 version.part[2], version.part[3]);
    }
    header += L"\r\n\r\n\r\n";
    return header;
}

} // namespace

CLogDump::CLogDump(const std::wstring& path) noexcept
{
    try {
        // A failing Open leaves an instance without a file, and its writes then return 0.
        Open(path);
    } catch (...) {
    }
    CLogDump* expected = nullptr;
    // Registers this instance only if no other is current, so a second log does not take over
    // LogPrint.
    g_currentLog.compare_exchange_strong(expected, this);
}

CLogDump::~CLogDump()
{
    CLogDump* expected = this;
    g_currentLog.compare_exchange_strong(expected, nullptr);
    try {
        Close();
    } catch (...) {
    }
}

CLogDump* CLogDump::Current() noexcept { return g_currentLog.load(); }

void CLogDump::Open(const std::wstring& path)
{
    m_event.Reset(::OpenEventW(EVENT_ALL_ACCESS, FALSE, L"LogEvent"));
    if (!m_event)
        m_event.Reset(::CreateEventW(nullptr, FALSE, TRUE, L"LogEvent"));
    bool mayWrite = TakeEvent();

    if (!path.empty()) {
        m_file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (m_file && mayWrite) {
        BYTE start[2] = {0, 0};
        DWORD read = 0;
        ::ReadFile(m_file.Get(), start, sizeof(start), &read, nullptr);
        DWORD sizeHigh = 0;
        DWORD size = ::GetFileSize(m_file.Get(), &sizeHigh);
        // A file over kMaxSize, or one without the UTF-16 little-endian byte-order mark in its
        // first two bytes, is truncated and restarted with the mark.
        bool tooLarge = sizeHigh != 0 || size > kMaxSize;
        bool hasBom = read == 2 && start[0] == 0xFF && start[1] == 0xFE;
        if (tooLarge || !hasBom) {
            ::SetFilePointer(m_file.Get(), 0, nullptr, FILE_BEGIN);
            ::SetEndOfFile(m_file.Get());
            static const BYTE bom[2] = {0xFF, 0xFE};
            DWORD written = 0;
            ::WriteFile(m_file.Get(), bom, sizeof(bom), &written, nullptr);
        }
        Write(HeaderText());
    } else if (m_file) {
        // Without the event another process may be starting the file afresh:
        // only append, and say why this section has no header.
        Write(FormatPlatform(L"Log header skipped: \"LogEvent\" not free within %d ms\n",
                             static_cast<int>(kEventTimeoutMs)));
    }

    // Frees the event only when this call took it.
    if (mayWrite && m_event)
        ::SetEvent(m_event.Get());
}

void CLogDump::Close()
{
    bool mayWrite = TakeEvent();
    if (m_file) {
        // One write, so that another process's line cannot split the footer.
        if (mayWrite)
            Write(L"\r\n// END LOG\r\n");
        m_file.Close();
    }
    // Only the holder may free it: setting an event this process never got
    // would let two processes into the header at once.
    if (mayWrite && m_event)
        ::SetEvent(m_event.Get());
    m_event.Close();
}

bool CLogDump::TakeEvent() noexcept
{
    if (!m_event)
        return true;
    if (::WaitForSingleObject(m_event.Get(), kEventTimeoutMs) != WAIT_OBJECT_0)
        return false;
    ::ResetEvent(m_event.Get());
    return true;
}

int CLogDump::Write(const std::wstring& text) noexcept
{
    // Returns 0 when there is no file or the text is empty, and 1 on a successful write.
    if (!m_file || text.empty())
        return 0;
    // Every process has its own file position, and appends of processes
    // writing at once are not atomic everywhere: each message takes a lock
    // on a byte far past any real log size, shared by all processes, then
    // writes at the end of the file.
    std::lock_guard<std::mutex> threads(m_writeLock);
    OVERLAPPED lockRange = {};
    lockRange.Offset = 0xFFFFFFFE;
    lockRange.OffsetHigh = 0x7FFFFFFF;
    // If the lock fails, the text is still written, just without cross-process ordering.
    BOOL locked = ::LockFileEx(m_file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockRange);
    ::SetFilePointer(m_file.Get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    BOOL ok = ::WriteFile(m_file.Get(), text.data(),
                          static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::FlushFileBuffers(m_file.Get());
    if (locked)
        ::UnlockFileEx(m_file.Get(), 0, 1, 0, &lockRange);
    return ok ? 1 : 0;
}

int LogPrint(const wchar_t* format, ...) noexcept
{
    try {
        va_list args;
        va_start(args, format);
        std::wstring text;
        int formatted = FormatPlatformV(text, format, args);
        va_end(args);
        // A formatting failure returns the negative result and writes nothing.
        if (formatted < 0)
            return formatted;
        // Only a missing "\n" adds "\r\n"; text ending in a bare "\n" is left as it is.
        if (!text.empty() && text.back() != L'\n')
            text += L"\r\n";
        CLogDump* log = CLogDump::Current();
        // With no current log the text is dropped and 0 is returned.
        return log ? log->Write(text) : 0;
    } catch (...) {
        return 0;
    }
}

std::wstring DefaultLogFilePath()
{
    std::wstring folder = GetLogFolder();
    // Empty when there is no log folder, so a log built from this path opens no file.
    return folder.empty() ? std::wstring() : folder + L"QDMDebug.log";
}
