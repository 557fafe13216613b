#pragma once
// The one HTTP GET of the program: resume by byte range, proxy
// authentication through the platform's dialog, a free-space check, server
// error pages told apart from bodies, and progress after every chunk.
#include "download/download_progress.h"
#include "download/transfer_output.h"
#include "download/transfer_result.h"

#include <string>

// What a transfer that resumes a title needs beyond the call's own
// parameters. Callers that fetch a page or a file once pass none.
class CResumeSupport {
public:
    virtual ~CResumeSupport() = default;
    // Sent as If-Range with a resume, so that a title changed on the server
    // comes whole instead of being spliced onto the old part.
    std::wstring ifRange;
    // Out: the body's end was announced and reached, not merely the end of
    // the stream, which is all a server that sends no length gives.
    bool lengthVerified = false;
    // Asked while no bytes flow (around credential prompts): the user
    // paused, cancelled or closed the window.
    virtual bool StopRequested() { return false; }
    // The title's validator on the server (a strong ETag, else its
    // Last-Modified date; empty when it sent neither), before the body is read.
    virtual void OnValidator(const std::wstring& /*validator*/) {}
};

// Fetches url into output. resumeOffset > 0 asks for the rest of a partial
// body (only an answer that proves where its bytes belong is stored; any
// other leaves output as it was); lock (an unnamed mutex, may be null) is held from the start of the
// request until its response headers have been examined, so that concurrent
// transfers set up their connections one at a time. With textCheck, a text
// answer (text/html, text/plain) is a server error page: its text goes to
// errorText and the result is kTransferServerText. Never throws.
int QDM_OpenURL(HWND parent, const std::wstring& url, ITransferOutput& output,
                std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                bool podcast, const std::wstring& extraUserAgent, HANDLE lock,
                std::wstring* errorText, bool textCheck, CResumeSupport* resume = nullptr);

// A content type that marks a server's text page (text/html, text/plain).
bool IsServerTextType(const std::wstring& contentType);

// An error of the Internet library as a result: its message (trimmed) into
// errorText and the log; kTransferTimedOut for a time-out, else kTransferFailed.
int InternetErrorResult(DWORD error, std::wstring* errorText);

// Bytes read per call: progress is reported after each read.
constexpr DWORD kTransferChunkSize = 8000;
// A user who keeps supplying credentials that the server refuses is asked
// this many times, then the transfer stops.
constexpr int kMaxCredentialPrompts = 3;
