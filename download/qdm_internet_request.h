#pragma once
// The one HTTP GET of the program: resume by byte range, proxy
// authentication through the platform's dialog, a free-space check, server
// error pages told apart from bodies, and progress after every chunk.
#include "download/download_progress.h"
#include "download/transfer_output.h"
#include "download/transfer_result.h"

#include <string>

// Fetches url into output. resumeOffset > 0 asks for the rest of a partial
// body; lock (an unnamed mutex, may be null) is held from the start of the
// request until its response headers have been examined, so that concurrent
// transfers set up their connections one at a time. With textCheck, a text
// answer (text/html, text/plain) is a server error page: its text goes to
// errorText and the result is kTransferServerText. Never throws.
int QDM_OpenURL(HWND parent, const std::wstring& url, ITransferOutput& output,
                std::wstring& contentType, IQDM_DownloadProgress* progress, DWORD resumeOffset,
                bool podcast, const std::wstring& extraUserAgent, HANDLE lock,
                std::wstring* errorText, bool textCheck);

// A content type that marks a server's text page (text/html, text/plain).
bool IsServerTextType(const std::wstring& contentType);

// An error of the Internet library as a result: its message (trimmed) into
// errorText and the log; kTransferTimedOut for a time-out, else kTransferFailed.
int InternetErrorResult(DWORD error, std::wstring* errorText);

// Bytes read per call: progress is reported after each read.
constexpr DWORD kTransferChunkSize = 8000;
