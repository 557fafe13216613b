/*
 * Implements the browser-fallback prompt as a modal dialog. The dialog shows itself topmost with
 * its check box cleared. Any of the OK, Cancel or Help buttons records the check box and ends it
 * with that id. Ask runs it without an owner and returns the button together with the check-box
 * state.
 */
#include "ui/browser_prompt.h"

#include "app/log.h"
#include "app/resource_ids.h"

BOOL CPromptDownloadWithBrowserDlg::OnInitDialog()
{
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::CheckDlgButton(Handle(), IDC_DONT_SHOW_AGAIN, BST_UNCHECKED);
    return TRUE;
}

bool CPromptDownloadWithBrowserDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR&)
{
    if (message != WM_COMMAND)
        return false;
    UINT id = LOWORD(wParam);
    // Only these three ids close the dialog. The check-box state is saved before EndDialog
    // destroys the controls.
    if (id == IDOK || id == IDCANCEL || id == IDHELP) {
        m_dontShowAgain = ::IsDlgButtonChecked(Handle(), IDC_DONT_SHOW_AGAIN) == BST_CHECKED;
        EndDialog(id);
    }
    // Every WM_COMMAND is reported as handled, including commands that do not close the dialog.
    return true;
}

INT_PTR CBrowserPromptDialog::Ask(HWND, bool& dontAskAgain)
{
    // Shown from the transfer's own thread: it has no owner there, and
    // stays on top of the download window instead.
    CPromptDownloadWithBrowserDlg prompt;
    INT_PTR answer = prompt.DoModal(IDD_BROWSER_PROMPT, nullptr);
    if (answer == -1) {
        LogPrint(L"Cannot show the web browser prompt. Error %d\n", ::GetLastError());
        // A dialog that cannot be shown counts as Cancel, and dontAskAgain is left unchanged.
        return IDCANCEL;
    }
    dontAskAgain = prompt.DontShowAgain();
    return answer;
}
