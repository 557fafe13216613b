/*
 * Runs the shell's folder browser modally with this object as the callback data, so the static
 * callbacks can reach it. On initialisation the browser is made topmost and asked to select the
 * initial folder; while no selection change has been reported, a 250 ms timer keyed by the
 * object's address asks again, at most eight more times. Each selection change writes the folder's
 * path, or nothing, into the status line. A folder is stored only when the choice maps to a
 * file-system path.
 */
#include "win/browse_folder_dialog.h"

#include <shlobj.h>

CBrowseFolderDlg::CBrowseFolderDlg(HWND parent, std::wstring title, std::wstring initialFolder)
    : m_parent(parent), m_title(std::move(title)), m_initialFolder(std::move(initialFolder))
{
}

INT_PTR CBrowseFolderDlg::DoModal()
{
    // State is reset so a reused object starts fresh.
    m_folder.clear();
    m_selectionSeen = false;
    m_selectAttempts = 0;
    BROWSEINFOW info = {};
    info.hwndOwner = m_parent;
    info.lpszTitle = m_title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = &CBrowseFolderDlg::Callback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    // A cancelled browser returns null; a returned item list belongs to the caller and is freed
    // with CoTaskMemFree.
    LPITEMIDLIST chosen = ::SHBrowseForFolderW(&info);
    if (chosen == nullptr)
        return IDCANCEL;
    wchar_t path[MAX_PATH] = L"";
    BOOL isFolder = ::SHGetPathFromIDListW(chosen, path);
    ::CoTaskMemFree(chosen);
    // A chosen item with no file-system path counts as a cancel.
    if (!isFolder || path[0] == L'\0')
        return IDCANCEL;
    m_folder = path;
    return IDOK;
}

void CBrowseFolderDlg::OnSelectionChanged(HWND window, LPCITEMIDLIST item)
{
    m_selectionSeen = true;
    wchar_t path[MAX_PATH] = L"";
    // Items without a file-system path blank the status line.
    if (item == nullptr || !::SHGetPathFromIDListW(item, path))
        path[0] = L'\0';
    ::SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
}

void CBrowseFolderDlg::SelectInitialFolder(HWND window)
{
    if (m_initialFolder.empty())
        return;
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(m_initialFolder.c_str()));
    // A shell that is still building its folder tree may ignore the first
    // request: ask again shortly until a selection has been made.
    if (!m_selectionSeen && m_selectAttempts++ < kMaxSelectAttempts)
        ::SetTimer(window, reinterpret_cast<UINT_PTR>(this), 250, &CBrowseFolderDlg::RetrySelection);
}

void CALLBACK CBrowseFolderDlg::RetrySelection(HWND window, UINT, UINT_PTR timer, DWORD)
{
    // The timer's id is the object's address; it is killed first so each request fires once, and a
    // new one is set only by the retry.
    try {
        ::KillTimer(window, timer);
        auto* self = reinterpret_cast<CBrowseFolderDlg*>(timer);
        // A selection reported in the meantime ends the retries.
        if (!self->m_selectionSeen)
            self->SelectInitialFolder(window);
    } catch (...) {
    }
}

int CALLBACK CBrowseFolderDlg::Callback(HWND window, UINT message, LPARAM param, LPARAM data)
{
    // No exception may return into the shell; the callback always answers 0.
    try {
        auto* self = reinterpret_cast<CBrowseFolderDlg*>(data);
        if (message == BFFM_INITIALIZED) {
            ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            self->SelectInitialFolder(window);
        } else if (message == BFFM_SELCHANGED) {
            self->OnSelectionChanged(window, reinterpret_cast<LPCITEMIDLIST>(param));
        }
    } catch (...) {
    }
    return 0;
}
