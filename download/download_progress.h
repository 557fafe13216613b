#pragma once
// The progress callback of a transfer: bytes so far (counted from the start
// of the file, the resumed part included) and the expected total. Returns
// non-zero to go on, zero to stop the transfer.
#include <windows.h>

struct IQDM_DownloadProgress {
    virtual BOOL OnDownloadProgress(DWORD bytesSoFar, DWORD totalBytes) = 0;

protected:
    ~IQDM_DownloadProgress() = default;
};
