/*
 * Holds the built-in platform and an atomically swappable replacement; Current hands out whichever
 * is installed, so tests can substitute credential and disk-space answers.
 */
#include "download/transfer_platform.h"

#include <atomic>

namespace {
CTransferPlatform g_platform;
std::atomic<CTransferPlatform*> g_installed{nullptr};
} // namespace

DWORD CTransferPlatform::AskForCredentials(HWND parent, HINTERNET request)
{
    // Shows the library's credential dialog as for a refused password, letting it store the
    // entered data and change the request's options.
    return ::InternetErrorDlg(parent, request, ERROR_INTERNET_INCORRECT_PASSWORD,
                              FLAGS_ERROR_UI_FLAGS_GENERATE_DATA | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS,
                              nullptr);
}

bool CTransferPlatform::FreeBytes(const std::wstring& folder, ULONGLONG& freeBytes)
{
    ULARGE_INTEGER available, total, totalFree;
    // An empty folder, as memory output gives, or a failed query yields false: space unknown, no
    // check.
    if (folder.empty() || !::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &totalFree))
        return false;
    // The volume's total free bytes, not the smaller amount a per-user quota may allow.
    freeBytes = totalFree.QuadPart;
    return true;
}

CTransferPlatform& CTransferPlatform::Current()
{
    CTransferPlatform* installed = g_installed.load();
    return installed ? *installed : g_platform;
}

CTransferPlatform* CTransferPlatform::Install(CTransferPlatform* platform)
{
    // Returning the previous platform lets a test reinstall it afterwards.
    return g_installed.exchange(platform);
}
