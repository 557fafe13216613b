#pragma once
// The base of every dialog of the program: the template comes from the
// module's resources in the user's language, `this` travels in the
// WM_INITDIALOG parameter and is bound to the window until it is destroyed,
// and every handler runs inside a catch-all that logs.
#include <windows.h>

class CDialog {
public:
    virtual ~CDialog() = default;

    // Runs the dialog modally; its result, or -1 when it cannot be created.
    INT_PTR DoModal(UINT templateId, HWND parent, HMODULE module = nullptr);
    // Creates it modeless (the caller's loop must use IsDialogMessage).
    HWND Create(UINT templateId, HWND parent, HMODULE module = nullptr);

    HWND Handle() const { return m_window; }
    void EndDialog(INT_PTR result);

protected:
    // Return TRUE to let the dialog manager set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // Return true when handled; result is the dialog procedure's answer
    // (set through DWLP_MSGRESULT where the message needs it).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    virtual void OnDestroy() {}
    // Where the dialog's handlers report exceptions they did not catch.
    virtual void OnUnhandledException(UINT message);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    const DLGTEMPLATE* FindTemplate(UINT templateId, HMODULE module) const;

    HWND m_window = nullptr;
    bool m_modal = false;
};
