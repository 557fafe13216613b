#include "download/qdm_internet_request.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/size_text.h"
#include "download/server_text.h"
#include "download/transfer_platform.h"
#include "download/user_agent.h"
#include "win/internet_handle.h"
#include "win/resources.h"
#include "win/text.h"

#include <vector>

namespace {

// What a content length that the server did not send counts as.
constexpr DWORD kUnannouncedLength = 1000;
// An error page is shown to the user, not stored: a server that announces a
// huge one gets its first part read.
constexpr DWORD kMaxServerTextBytes = 65536;
constexpr DWORD kConnectionFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE | INTERNET_FLAG_TRANSFER_BINARY;

// Holds the transfer lock; released at the latest when the transfer ends.
class CTransferLock {
public:
    explicit CTransferLock(HANDLE mutex) : m_mutex(mutex)
    {
        if (m_mutex) {
            DWORD wait = ::WaitForSingleObject(m_mutex, INFINITE);
            m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    ~CTransferLock() { Release(); }
    CTransferLock(const CTransferLock&) = delete;
    CTransferLock& operator=(const CTransferLock&) = delete;
    void Release()
    {
        if (m_held) {
            ::ReleaseMutex(m_mutex);
            m_held = false;
        }
    }

private:
    HANDLE m_mutex;
    bool m_held = false;
};

// First byte of a "bytes N-M/T" Content-Range; false when there is none.
bool ContentRangeStart(const std::wstring& range, DWORD& start)
{
    size_t digits = range.find_first_of(L"0123456789");
    if (digits == std::wstring::npos)
        return false;
    start = static_cast<DWORD>(wcstoul(range.c_str() + digits, nullptr, 10));
    return true;
}

class CHttpTransfer {
public:
    CHttpTransfer(HWND parent, const std::wstring& url, ITransferOutput& output,
                  std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                  HANDLE lock, std::wstring* errorText, bool textCheck)
        : m_parent(parent), m_url(url), m_output(output), m_contentType(contentType),
          m_progress(progress), m_resumeOffset(resumeOffset), m_lock(lock),
          m_errorText(errorText), m_textCheck(textCheck)
    {
    }

    int Run(bool podcast, const std::wstring& extraUserAgent);

private:
    int Connect(const std::wstring& userAgent);
    int SendUntilAnswered(const std::wstring& rangeHeader);
    int ReadBody();
    int AgreeOnStartOfBody(DWORD& position);
    int ReadServerText();
    int InternetFailure(DWORD error);
    void SetErrorText(const std::wstring& text)
    {
        if (m_errorText)
            *m_errorText = text;
    }
    std::wstring QueryText(DWORD info);

    HWND m_parent;
    const std::wstring& m_url;
    ITransferOutput& m_output;
    std::wstring& m_contentType;
    IQDM_DownloadProgress* m_progress;
    DWORD m_resumeOffset;
    CTransferLock m_lock;
    std::wstring* m_errorText;
    bool m_textCheck;

    // Closed in reverse order: request, connection, session.
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
    DWORD m_status = 0;
    DWORD m_contentLength = kUnannouncedLength;
    bool m_lengthAnnounced = false;
};

int CHttpTransfer::Run(bool podcast, const std::wstring& extraUserAgent)
{
    std::wstring userAgent = BuildUserAgent(podcast, extraUserAgent);
    // Offsets are unsigned: a partial file past 2 GiB must not ask for a
    // negative range.
    std::wstring rangeHeader =
        m_resumeOffset > 0 ? FormatPlatform(L"Range: bytes=%u", m_resumeOffset) : std::wstring();
    LogPrint(L"URL to open %s\n", m_url.c_str());
    LogPrint(L"User-Agent: %s\n", userAgent.c_str());
    if (!rangeHeader.empty())
        LogPrint(L"%s\n", rangeHeader.c_str());

    int result = Connect(userAgent);
    if (result != kTransferComplete)
        return result;
    result = SendUntilAnswered(rangeHeader);
    if (result != kTransferComplete)
        return result;

    LogPrint(L"Starting reading data...\n");
    m_lock.Release();
    if (!m_textCheck || !IsServerTextType(m_contentType))
        return ReadBody();
    return ReadServerText();
}

int CHttpTransfer::Connect(const std::wstring& userAgent)
{
    m_session.Reset(::InternetOpenW(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                    nullptr, INTERNET_FLAG_DONT_CACHE));
    if (!m_session)
        return InternetFailure(::GetLastError());

    URL_COMPONENTSW parts = {sizeof(parts)};
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(m_url.c_str(), 0, 0, &parts))
        return InternetFailure(::GetLastError());
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (object.empty())
        object = L"/";
    DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;

    m_connection.Reset(::InternetConnectW(m_session.Get(), host.c_str(), parts.nPort, nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, kConnectionFlags, 1));
    if (!m_connection)
        return InternetFailure(::GetLastError());
    LogPrint(L"GetHttpConnection  succeeded\n");

    m_request.Reset(::HttpOpenRequestW(m_connection.Get(), L"GET", object.c_str(), L"HTTP/1.1",
                                       nullptr, nullptr, kConnectionFlags | secure, 1));
    if (!m_request)
        return InternetFailure(::GetLastError());
    LogPrint(L"OpenRequest succeeded, pHTTP_File = 0x%p\n", m_request.Get());
    CTransferPlatform::Current().PrepareRequest(m_request.Get());
    return kTransferComplete;
}

int CHttpTransfer::SendUntilAnswered(const std::wstring& rangeHeader)
{
    for (;;) {
        if (!::HttpSendRequestW(m_request.Get(), rangeHeader.empty() ? nullptr : rangeHeader.c_str(),
                                rangeHeader.empty() ? 0 : static_cast<DWORD>(-1), nullptr, 0))
            return InternetFailure(::GetLastError());
        LogPrint(L"SendRequest succeeded\n");

        DWORD size = sizeof(m_status);
        if (!::HttpQueryInfoW(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                              &m_status, &size, nullptr)) {
            LogPrint(L"HttpQueryInfo failed, GetLastError equal to %d\n", ::GetLastError());
            return kTransferFailed;
        }
        DWORD length = 0;
        size = sizeof(length);
        m_lengthAnnounced = ::HttpQueryInfoW(m_request.Get(),
                                             HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                             &length, &size, nullptr) != FALSE;
        m_contentLength = m_lengthAnnounced ? length : kUnannouncedLength;
        m_contentType = QueryText(HTTP_QUERY_CONTENT_TYPE);

        if (m_status == HTTP_STATUS_OK)
            return kTransferComplete;
        LogPrint(L"QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, ...) retutned dwCode = %d\n",
                 m_status);
        if (m_status == HTTP_STATUS_DENIED || m_status == HTTP_STATUS_PROXY_AUTH_REQ) {
            LogPrint(L"Proxy requires authentication\n");
            DWORD answer = CTransferPlatform::Current().AskForCredentials(m_parent, m_request.Get());
            LogPrint(L"QDM_OpenURL: lptURL - \"%s\". pHTTP_File->ErrorDlg returned %d\n",
                     m_url.c_str(), answer);
            if (answer == ERROR_INTERNET_FORCE_RETRY ||
                (answer != ERROR_CANCELLED && answer != ERROR_SUCCESS))
                continue;
            return kTransferStopped;
        }
        if (m_contentLength == 0)
            return kTransferFailed;
        return kTransferComplete;
    }
}

// A resumed request must continue the partial body exactly where it ends.
// A server that ignored the range (200) or answered from byte 0 sends the
// whole body: take it afresh. One that starts anywhere else cannot be used.
int CHttpTransfer::AgreeOnStartOfBody(DWORD& position)
{
    position = m_resumeOffset;
    if (m_resumeOffset == 0)
        return kTransferComplete;
    DWORD start = m_resumeOffset;
    if (m_status == HTTP_STATUS_PARTIAL_CONTENT && !ContentRangeStart(QueryText(HTTP_QUERY_CONTENT_RANGE), start))
        start = m_resumeOffset;
    else if (m_status != HTTP_STATUS_PARTIAL_CONTENT)
        start = 0;
    if (start == m_resumeOffset)
        return kTransferComplete;
    if (start != 0) {
        LogPrint(L"Server answered the range request from byte %u instead of %u: answer refused\n",
                 start, m_resumeOffset);
        return kTransferFailed;
    }
    LogPrint(L"Server sent the whole body instead of the range from byte %u: downloading from the start\n",
             m_resumeOffset);
    if (!m_output.Restart()) {
        LogPrint(L"Cannot empty the partial file. Error %d\n", ::GetLastError());
        return kTransferFailed;
    }
    m_resumeOffset = 0;
    position = 0;
    return kTransferComplete;
}

int CHttpTransfer::ReadBody()
{
    DWORD position = 0;
    int agreed = AgreeOnStartOfBody(position);
    if (agreed != kTransferComplete)
        return agreed;

    if (m_contentLength != 0) {
        ULONGLONG freeBytes = 0;
        if (CTransferPlatform::Current().FreeBytes(m_output.Folder(), freeBytes) &&
            freeBytes < m_contentLength) {
            std::wstring format = LoadResString(IDS_DISK_SPACE_LOW);
            SetErrorText(FormatPlatform(format.c_str(), FormatSizeText(m_contentLength).c_str(),
                                        FormatSizeText(freeBytes).c_str()));
            return kTransferDiskFull;
        }
    }

    std::vector<char> buffer(kTransferChunkSize);
    const DWORD total = m_resumeOffset + m_contentLength;
    DWORD received = 0;
    bool stopped = false;
    for (;;) {
        DWORD read = 0;
        if (!::InternetReadFile(m_request.Get(), buffer.data(), kTransferChunkSize, &read))
            return InternetFailure(::GetLastError());
        if (read > 0 && !m_output.Write(buffer.data(), read)) {
            LogPrint(L"Failed to write %u bytes of the download. Error %d\n", read, ::GetLastError());
            return kTransferFailed;
        }
        received += read;
        position += read;
        if (m_progress && !m_progress->OnDownloadProgress(position, total)) {
            stopped = true;
            break;
        }
        if (read == 0)
            break;
    }
    LogPrint(L"Total bytes downloaded %u, content lenght %u\n", received, m_contentLength);
    if (stopped)
        return kTransferStopped;
    if (m_lengthAnnounced && received != m_contentLength)
        return kTransferFailed;
    return kTransferComplete;
}

int CHttpTransfer::ReadServerText()
{
    if (m_contentLength != 0) {
        DWORD wanted = m_contentLength < kMaxServerTextBytes ? m_contentLength : kMaxServerTextBytes;
        std::vector<char> page(wanted + 1, '\0');
        DWORD read = 0;
        if (!::InternetReadFile(m_request.Get(), page.data(), wanted, &read))
            return InternetFailure(::GetLastError());
        std::wstring text = AnsiToWide(std::string(page.data(), read));
        TrimServerText(text);
        SetErrorText(text);
    }
    return kTransferServerText;
}

std::wstring CHttpTransfer::QueryText(DWORD info)
{
    std::vector<wchar_t> buffer(256);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (::HttpQueryInfoW(m_request.Get(), info, buffer.data(), &size, nullptr))
            return std::wstring(buffer.data(), size / sizeof(wchar_t));
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        buffer.resize(size / sizeof(wchar_t) + 1);
    }
    return std::wstring();
}

int CHttpTransfer::InternetFailure(DWORD error)
{
    return InternetErrorResult(error, m_errorText);
}

} // namespace

bool IsServerTextType(const std::wstring& contentType)
{
    return contentType.find(L"text/html") != std::wstring::npos ||
           contentType.find(L"text/plain") != std::wstring::npos;
}

int InternetErrorResult(DWORD error, std::wstring* errorText)
{
    wchar_t message[2048] = L"";
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    ::GetModuleHandleW(L"wininet.dll"), error, 0, message, 2048,
                                    nullptr);
    std::wstring text(message, length < 2048 ? length : 0);
    if (text.size() >= 3 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
        text.resize(text.size() - 2);
    TrimServerText(text);
    if (errorText)
        *errorText = text;
    LogPrint(L"Internet exception, error %d, %s\n", error, text.c_str());
    return error == ERROR_INTERNET_TIMEOUT ? kTransferTimedOut : kTransferFailed;
}

int QDM_OpenURL(HWND parent, const std::wstring& url, ITransferOutput& output,
                std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                bool podcast, const std::wstring& extraUserAgent, HANDLE lock,
                std::wstring* errorText, bool textCheck)
{
    try {
        CHttpTransfer transfer(parent, url, output, contentType, progress, resumeOffset, lock,
                               errorText, textCheck);
        return transfer.Run(podcast, extraUserAgent);
    } catch (...) {
        LogPrint(L"Unhandled exception in QDM_OpenURL\n");
        return kTransferFailed;
    }
}
