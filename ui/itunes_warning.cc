/*
 * Shows a modal, topmost warning whose caption and body text are formats filled in with the
 * player's name, unless a per-user settings value already silences it. Show checks the registry
 * first, runs CiTunesWarning modally, and stores the silencing value through SetSettingDword only
 * when the box was ticked as the dialog closed with OK or Cancel.
 */
#include "ui/itunes_warning.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "ui/itunes_warning_ids.h"
#include "win/registry.h"
#include "win/text.h"

#include <vector>

void CiTunesWarning::FormatWithPlayerName(HWND window)
{
    // The length excludes the terminator, so the buffer takes one more slot; an empty text still
    // gives a terminated empty string to format.
    int length = ::GetWindowTextLengthW(window);
    std::vector<wchar_t> format(length + 1);
    ::GetWindowTextW(window, format.data(), length + 1);
    ::SetWindowTextW(window, FormatPlatform(format.data(), m_playerName.c_str()).c_str());
}

BOOL CiTunesWarning::OnInitDialog()
{
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The caption is formatted first, then the body text control fetched by its id.
    FormatWithPlayerName(Handle());
    FormatWithPlayerName(::GetDlgItem(Handle(), IDC_FORMAT_WARNING_TEXT));
    return TRUE;
}

bool CiTunesWarning::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR&)
{
    if (message != WM_COMMAND)
        return false;
    UINT id = LOWORD(wParam);
    // Either button records the check box, so cancelling with the box ticked also silences the
    // warning; every WM_COMMAND counts as handled.
    if (id == IDOK || id == IDCANCEL) {
        m_dontShowAgain = ::IsDlgButtonChecked(Handle(), IDC_DONT_SHOW_AGAIN) == BST_CHECKED;
        EndDialog(id);
    }
    return true;
}

void CFormatWarningDialog::Show(const std::wstring& playerName)
{
    // Any value of that name silences the warning, whatever its data; a
    // settings key that cannot be read shows nothing either.
    CRegKey settings;
    if (settings.Open(HKEY_CURRENT_USER, kSettingsKeyPath, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (settings.ReadRaw(Settings::DoNotShowFormat1ITunesWarn, type, data) == ERROR_SUCCESS)
        return;
    settings.Close();

    CiTunesWarning warning(playerName);
    // DoModal returns -1 when the dialog cannot be created; GetLastError gives the reason, and
    // nothing is stored.
    if (warning.DoModal(IDD_ITUNES_WARNING, nullptr) == -1) {
        LogPrint(L"Cannot show the format warning. Error %d\n", ::GetLastError());
        return;
    }
    if (warning.DontShowAgain())
        SetSettingDword(L"", Settings::DoNotShowFormat1ITunesWarn, 1);
}
