#pragma once
// The two places where a transfer asks the machine or the user something:
// the proxy-credential dialog and the free space of a volume. The program
// uses the platform; a test installs its own answers.
#include <windows.h>
#include <wininet.h>
#include <string>

class CTransferPlatform {
public:
    virtual ~CTransferPlatform() = default;
    // Lets the user authenticate for this request; returns the dialog's
    // result (ERROR_INTERNET_FORCE_RETRY, ERROR_CANCELLED, ...).
    virtual DWORD AskForCredentials(HWND parent, HINTERNET request);
    // Called with each new request before it is sent. The program leaves
    // the library's defaults alone; a test may shorten its time-outs.
    virtual void PrepareRequest(HINTERNET /*request*/) {}
    // Free bytes of the volume that holds folder; false when unknown.
    virtual bool FreeBytes(const std::wstring& folder, ULONGLONG& freeBytes);

    static CTransferPlatform& Current();
    // Installs a replacement (null: the platform again); returns the previous one.
    static CTransferPlatform* Install(CTransferPlatform* platform);
};
