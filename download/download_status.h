#pragma once
// Setting the status text of a download row: from a string resource or a
// format, printf-style; the row is redrawn at once.
#include <windows.h>

struct IQDMDownloadStatus {
    virtual void SetStatus(UINT stringId, ...) = 0;
    virtual void SetStatusText(const wchar_t* format, ...) = 0;

protected:
    ~IQDMDownloadStatus() = default;
};
