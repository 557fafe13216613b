/*
 * Performs one HTTP GET through the WinINet library, either for the whole title or, when a partial
 * file exists, from a byte offset with Range and, if a plain validator is known, If-Range.
 * CHttpTransfer opens session, connection and request in turn and sends until the answer no longer
 * asks for credentials. PlanAnswer then decides whether the body is stored through ReceiveBody,
 * the partial file is already the whole title, a server text page is shown, or the answer is
 * refused. Each step returns kTransferComplete to let the next one run, or else the result code
 * the caller gets. The transfer mutex is held from construction until the request is answered, and
 * is never held while the body is read.
 */
#include "download/qdm_internet_request.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/size_text.h"
#include "download/http_answer.h"
#include "download/server_text.h"
#include "download/transfer_platform.h"
#include "download/user_agent.h"
#include "win/internet_handle.h"
#include "win/resources.h"
#include "win/text.h"

#include <vector>

namespace {

// An error page is shown to the user, not stored: a server that announces a
// huge one gets its first part read.
constexpr DWORD kMaxServerTextBytes = 65536;
// RELOAD and DONT_CACHE make each request go to the server and keep its bytes out of the WinINet
// cache.
constexpr DWORD kConnectionFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE | INTERNET_FLAG_TRANSFER_BINARY;

// Holds the transfer lock; released at the latest when the transfer ends.
class CTransferLock {
public:
    // A null mutex means no lock is taken. WAIT_ABANDONED also counts as held, because ownership
    // passes even when the previous owner ended without releasing it. Release frees only a mutex
    // this object actually owns.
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
    // This can be called more than once: Run releases early, and the destructor's call then does
    // nothing.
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

// The response body of a request, read through the Internet library; the
// error of a failed read is kept for the result.
class CRequestBody : public IBodySource {
public:
    explicit CRequestBody(HINTERNET request) : m_request(request) {}
    // A failed read keeps its error for InternetFailure. A successful read of zero bytes is how
    // WinINet marks the end of the body.
    bool Read(char* buffer, uint32_t capacity, uint32_t& read) override
    {
        DWORD got = 0;
        if (!::InternetReadFile(m_request, buffer, capacity, &got)) {
            m_error = ::GetLastError();
            return false;
        }
        read = got;
        return true;
    }
    DWORD Error() const { return m_error; }

private:
    HINTERNET m_request;
    DWORD m_error = ERROR_SUCCESS;
};

// A header value fit to be sent back: no control characters, so that a
// hostile server cannot add headers to our next request through it.
bool IsPlainHeaderValue(const std::wstring& value)
{
    // Any C0 control character, CR and LF included, or DEL rejects the value; for example an ETag
    // with an embedded CR LF is never echoed. An empty value is refused too, so Run never sends an
    // empty If-Range.
    for (wchar_t c : value) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return !value.empty();
}

// Holds references to the caller's url, output and contentType, so it lives only for one
// QDM_OpenURL call. m_lock is built before the handles, so construction blocks until the transfer
// mutex is owned, and a transfer that ends early keeps the mutex until its destructor.
class CHttpTransfer {
public:
    CHttpTransfer(HWND parent, const std::wstring& url, ITransferOutput& output,
                  std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                  HANDLE lock, std::wstring* errorText, bool textCheck, CResumeSupport* resume)
        : m_parent(parent), m_url(url), m_output(output), m_contentType(contentType),
          m_progress(progress), m_resumeOffset(resumeOffset), m_lock(lock),
          m_errorText(errorText), m_textCheck(textCheck), m_resume(resume)
    {
    }

    int Run(bool podcast, const std::wstring& extraUserAgent);

private:
    int Connect(const std::wstring& userAgent);
    int SendUntilAnswered(const std::wstring& headers);
    void ReadAnswerHead(DWORD status);
    bool CredentialsSupplied(int& prompts);
    int UseAnswer();
    int ReadBody(const CAnswerPlan& plan);
    int AlreadyComplete();
    int Refused(const CAnswerPlan& plan);
    int ReadServerText();
    int InternetFailure(DWORD error);
    bool StopRequested() const { return m_resume && m_resume->StopRequested(); }
    void SetErrorText(const std::wstring& text)
    {
        if (m_errorText)
            *m_errorText = text;
    }
    std::wstring QueryText(DWORD info);
    std::wstring Validator();

    HWND m_parent;
    const std::wstring& m_url;
    ITransferOutput& m_output;
    std::wstring& m_contentType;
    IQDM_DownloadProgress* m_progress;
    DWORD m_resumeOffset;
    CTransferLock m_lock;
    std::wstring* m_errorText;
    bool m_textCheck;
    CResumeSupport* m_resume;

    // Closed in reverse order: request, connection, session.
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
    CHttpAnswer m_answer;
    CAnswerPlan m_plan;
};

// For example, a resume offset of 1000 gives "Range: bytes=1000-". If-Range is added only with a
// range, so a fresh download never carries a validator.
int CHttpTransfer::Run(bool podcast, const std::wstring& extraUserAgent)
{
    std::wstring userAgent = BuildUserAgent(podcast, extraUserAgent);
    // An open-ended range: "bytes=N" without the hyphen is no valid range
    // and real servers refuse it. Offsets are unsigned: a partial file past
    // 2 GiB must not ask for a negative range.
    std::wstring rangeHeader =
        m_resumeOffset > 0 ? FormatPlatform(L"Range: bytes=%u-", m_resumeOffset) : std::wstring();
    std::wstring headers = rangeHeader;
    LogPrint(L"URL to open %s\n", m_url.c_str());
    LogPrint(L"User-Agent: %s\n", userAgent.c_str());
    if (!rangeHeader.empty()) {
        LogPrint(L"%s\n", rangeHeader.c_str());
        if (m_resume && IsPlainHeaderValue(m_resume->ifRange)) {
            std::wstring ifRange = L"If-Range: " + m_resume->ifRange;
            LogPrint(L"%s\n", ifRange.c_str());
            headers += L"\r\n" + ifRange;
        }
    }

    int result = Connect(userAgent);
    if (result != kTransferComplete)
        return result;
    result = SendUntilAnswered(headers);
    if (result != kTransferComplete)
        return result;

    LogPrint(L"Starting reading data...\n");
    // Connecting, sending and any credential prompt are serialised through the mutex; reading the
    // body is not.
    m_lock.Release();
    return UseAnswer();
}

int CHttpTransfer::Connect(const std::wstring& userAgent)
{
    m_session.Reset(::InternetOpenW(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                    nullptr, INTERNET_FLAG_DONT_CACHE));
    if (!m_session)
        return InternetFailure(::GetLastError());

    // A nonzero length with null pointers makes InternetCrackUrlW return pointers into m_url,
    // which are copied out with their lengths.
    URL_COMPONENTSW parts = {sizeof(parts)};
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(m_url.c_str(), 0, 0, &parts))
        return InternetFailure(::GetLastError());
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query string is appended to the path. A URL with no path, such as a bare host, asks for
    // "/".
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

int CHttpTransfer::SendUntilAnswered(const std::wstring& headers)
{
    int prompts = 0;
    for (;;) {
        // A length of -1 tells WinINet that the headers are null-terminated. The same request
        // handle is resent after the user supplies credentials.
        if (!::HttpSendRequestW(m_request.Get(), headers.empty() ? nullptr : headers.c_str(),
                                headers.empty() ? 0 : static_cast<DWORD>(-1), nullptr, 0))
            return InternetFailure(::GetLastError());
        LogPrint(L"SendRequest succeeded\n");

        DWORD status = 0;
        DWORD size = sizeof(status);
        // Without a status no plan can be made, so the transfer fails without error text.
        if (!::HttpQueryInfoW(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                              &status, &size, nullptr)) {
            LogPrint(L"HttpQueryInfo failed, GetLastError equal to %d\n", ::GetLastError());
            return kTransferFailed;
        }
        ReadAnswerHead(status);
        m_plan = PlanAnswer(m_answer, m_resumeOffset, m_textCheck);
        if (status != HTTP_STATUS_OK)
            LogPrint(L"QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, ...) retutned dwCode = %d\n",
                     status);
        // Error statuses also return here; UseAnswer decides what to do with them from the plan.
        if (m_plan.use != CAnswerUse::Credentials)
            return kTransferComplete;
        if (!CredentialsSupplied(prompts))
            return kTransferStopped;
    }
}

void CHttpTransfer::ReadAnswerHead(DWORD status)
{
    // The answer is rebuilt on each attempt, so nothing from an answer that asked for credentials
    // carries into the next one.
    m_answer = CHttpAnswer();
    m_answer.status = status;
    DWORD length = 0;
    DWORD size = sizeof(length);
    m_answer.lengthAnnounced = ::HttpQueryInfoW(m_request.Get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                                &length, &size, nullptr) != FALSE;
    // Without a Content-Length, contentLength is 0 and lengthAnnounced tells the two cases apart.
    m_answer.contentLength = m_answer.lengthAnnounced ? length : 0;
    m_answer.contentRange = WideToUtf8(QueryText(HTTP_QUERY_CONTENT_RANGE));
    // The caller's content type is overwritten on every answer, even one that is later refused.
    m_contentType = QueryText(HTTP_QUERY_CONTENT_TYPE);
    m_answer.textPage = IsServerTextType(m_contentType);
}

// The request goes again only when the user supplied credentials, a few
// times at most: with no window to ask in, or once the user gave up,
// paused or closed, the transfer stops instead of asking the server for ever.
bool CHttpTransfer::CredentialsSupplied(int& prompts)
{
    LogPrint(L"Proxy requires authentication\n");
    // Each call counts one prompt. After kMaxCredentialPrompts prompts, or with no parent window,
    // or once a stop is requested, SendUntilAnswered returns kTransferStopped.
    if (m_parent == nullptr || StopRequested() || prompts >= kMaxCredentialPrompts) {
        LogPrint(L"QDM_OpenURL: lptURL - \"%s\". No credentials asked for (%d asked before)\n",
                 m_url.c_str(), prompts);
        return false;
    }
    ++prompts;
    DWORD answer = CTransferPlatform::Current().AskForCredentials(m_parent, m_request.Get());
    LogPrint(L"QDM_OpenURL: lptURL - \"%s\". pHTTP_File->ErrorDlg returned %d\n", m_url.c_str(), answer);
    // Only ERROR_INTERNET_FORCE_RETRY, the dialog's request to resend, repeats the request, and
    // only if no stop was asked for during the dialog.
    return answer == ERROR_INTERNET_FORCE_RETRY && !StopRequested();
}

int CHttpTransfer::UseAnswer()
{
    switch (m_plan.use) {
    case CAnswerUse::Body:
    case CAnswerUse::BodyAfresh:
        return ReadBody(m_plan);
    case CAnswerUse::AlreadyComplete:
        return AlreadyComplete();
    case CAnswerUse::ServerText:
        return ReadServerText();
    // SendUntilAnswered returns complete only for other uses, so Credentials cannot arrive here;
    // it shares Refused's result.
    case CAnswerUse::Credentials: // answered by SendUntilAnswered
    case CAnswerUse::Refused:
        break;
    }
    return Refused(m_plan);
}

int CHttpTransfer::ReadBody(const CAnswerPlan& plan)
{
    if (plan.use == CAnswerUse::BodyAfresh)
        LogPrint(L"Server sent the whole body instead of the range from byte %u: downloading from the start\n",
                 m_resumeOffset);
    // The validator is stored before any bytes arrive, so a later resume of this body can send
    // If-Range.
    if (m_resume)
        m_resume->OnValidator(Validator());

    // For a ranged answer the HTTP Content-Length is the part still to come, so free space is
    // compared against that part and not the whole title.
    DWORD announced = m_answer.lengthAnnounced ? m_answer.contentLength : kUnannouncedLength;
    if (announced != 0) {
        ULONGLONG freeBytes = 0;
        // A failed free-space query lets the transfer go on. When the query succeeds with less
        // free space than announced, the user gets a text naming both sizes, and nothing is read.
        if (CTransferPlatform::Current().FreeBytes(m_output.Folder(), freeBytes) && freeBytes < announced) {
            std::wstring format = LoadResString(IDS_DISK_SPACE_LOW);
            SetErrorText(FormatPlatform(format.c_str(), FormatSizeText(announced).c_str(),
                                        FormatSizeText(freeBytes).c_str()));
            return kTransferDiskFull;
        }
    }

    CRequestBody source(m_request.Get());
    // Returns true, to go on, when there is no progress sink or the sink does not return FALSE.
    auto progress = [this](uint32_t position, uint32_t total) {
        return m_progress == nullptr || m_progress->OnDownloadProgress(position, total) != FALSE;
    };
    CBodyResult body = ReceiveBody(plan, kTransferChunkSize, source, m_output, progress);
    LogPrint(L"Total bytes downloaded %u, content lenght %u\n", body.received, announced);
    switch (body.outcome) {
    case CBodyOutcome::Complete:
        if (m_resume)
            m_resume->lengthVerified = plan.endKnown;
        return kTransferComplete;
    case CBodyOutcome::Stopped:
        return kTransferStopped;
    case CBodyOutcome::ReadFailed:
        return InternetFailure(source.Error());
    case CBodyOutcome::WriteFailed:
        LogPrint(L"Failed to write the download at byte %u. Error %d\n", body.position, ::GetLastError());
        return kTransferFailed;
    case CBodyOutcome::RestartFailed:
        LogPrint(L"Cannot empty the partial file. Error %d\n", ::GetLastError());
        return kTransferFailed;
    // A body that ended before its known end falls through to the failure below.
    case CBodyOutcome::Incomplete:
        break;
    }
    LogPrint(L"The connection ended at byte %u, before the whole title arrived\n", body.position);
    return kTransferFailed;
}

// The server holds no more than the partial file: it is the whole title.
int CHttpTransfer::AlreadyComplete()
{
    LogPrint(L"The server has no bytes past %u: the partial file holds the whole title\n", m_resumeOffset);
    // Position equals total, so a progress display shows the title as full.
    if (m_progress)
        m_progress->OnDownloadProgress(m_resumeOffset, m_resumeOffset);
    if (m_resume)
        m_resume->lengthVerified = true;
    return kTransferComplete;
}

int CHttpTransfer::Refused(const CAnswerPlan& plan)
{
    LogPrint(L"Answer %d refused, the partial file is kept: %s\n", m_answer.status,
             Utf8ToWide(plan.reason).c_str());
    // The partial file is left untouched, and the user sees the refused status code.
    SetErrorText(FormatPlatform(LoadResString(IDS_SERVER_ANSWER_REFUSED).c_str(), m_answer.status));
    return kTransferFailed;
}

int CHttpTransfer::ReadServerText()
{
    DWORD announced = m_answer.lengthAnnounced ? m_answer.contentLength : kUnannouncedLength;
    if (announced != 0) {
        // For example, an announced 200000 bytes reads 65536. A single read may return fewer
        // bytes, and only those are shown. With a length of zero nothing is read and the error
        // text is left as it was.
        DWORD wanted = announced < kMaxServerTextBytes ? announced : kMaxServerTextBytes;
        // The extra byte keeps the buffer zero-terminated even after a full read.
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
    // Starts with 256 characters. On ERROR_INSUFFICIENT_BUFFER, size holds the bytes needed, and
    // the query is tried once more with room for them plus one character. Any other failure, such
    // as a missing header, gives an empty string.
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

// A weak ETag cannot be used in If-Range: the date serves then.
std::wstring CHttpTransfer::Validator()
{
    std::wstring tag = QueryText(HTTP_QUERY_ETAG);
    // A strong, plain ETag is preferred. A weak one, a missing one or one with control characters
    // falls back to Last-Modified. If neither is plain, the result is empty and no If-Range is
    // ever built from it.
    if (IsPlainHeaderValue(tag) && tag.compare(0, 2, L"W/") != 0)
        return tag;
    std::wstring modified = QueryText(HTTP_QUERY_LAST_MODIFIED);
    return IsPlainHeaderValue(modified) ? modified : std::wstring();
}

int CHttpTransfer::InternetFailure(DWORD error)
{
    return InternetErrorResult(error, m_errorText);
}

} // namespace

bool IsServerTextType(const std::wstring& contentType)
{
    // This is a substring, case-sensitive match, so "text/html; charset=utf-8" counts as a text
    // page but "Text/HTML" does not.
    return contentType.find(L"text/html") != std::wstring::npos ||
           contentType.find(L"text/plain") != std::wstring::npos;
}

int InternetErrorResult(DWORD error, std::wstring* errorText)
{
    wchar_t message[2048] = L"";
    // Looking in the wininet module gives WinINet's own codes a message;
    // FORMAT_MESSAGE_FROM_SYSTEM covers other codes.
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    ::GetModuleHandleW(L"wininet.dll"), error, 0, message, 2048,
                                    nullptr);
    // A failed FormatMessage returns 0, which gives an empty text; the caller's error text is
    // still overwritten with it.
    std::wstring text(message, length < 2048 ? length : 0);
    // Only a trailing CR LF that follows at least one character is cut.
    if (text.size() >= 3 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
        text.resize(text.size() - 2);
    TrimServerText(text);
    if (errorText)
        *errorText = text;
    LogPrint(L"Internet exception, error %d, %s\n", error, text.c_str());
    // A timeout gets its own result; every other error is a plain failure.
    return error == ERROR_INTERNET_TIMEOUT ? kTransferTimedOut : kTransferFailed;
}

int QDM_OpenURL(HWND parent, const std::wstring& url, ITransferOutput& output,
                std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                bool podcast, const std::wstring& extraUserAgent, HANDLE lock,
                std::wstring* errorText, bool textCheck, CResumeSupport* resume)
{
    // Any exception, including one from the constructor, becomes a failure. Unwinding closes the
    // handles and frees the mutex through the members' destructors.
    try {
        CHttpTransfer transfer(parent, url, output, contentType, progress, resumeOffset, lock,
                               errorText, textCheck, resume);
        return transfer.Run(podcast, extraUserAgent);
    } catch (...) {
        LogPrint(L"Unhandled exception in QDM_OpenURL\n");
        return kTransferFailed;
    }
}
