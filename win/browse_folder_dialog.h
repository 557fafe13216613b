#pragma once
// The shell's folder browser with a status line: it opens with the initial
// folder selected and shows the selected folder's path as the selection
// changes. The calling thread must have COM initialised.
#include <windows.h>
#include <shlobj.h>
#include <string>

class CBrowseFolderDlg {
public:
    CBrowseFolderDlg(HWND parent, std::wstring title, std::wstring initialFolder);

    // IDOK with a file-system folder chosen, else IDCANCEL.
    INT_PTR DoModal();
    const std::wstring& GetFolderPath() const { return m_folder; }

private:
    static int CALLBACK Callback(HWND window, UINT message, LPARAM param, LPARAM data);
    void OnSelectionChanged(HWND window, LPCITEMIDLIST item);
    void SelectInitialFolder(HWND window);
    static void CALLBACK RetrySelection(HWND window, UINT message, UINT_PTR timer, DWORD time);

    HWND m_parent;
    std::wstring m_title;
    std::wstring m_initialFolder;
    std::wstring m_folder;
    bool m_selectionSeen = false;
    int m_selectAttempts = 0;
    static constexpr int kMaxSelectAttempts = 8;
};
