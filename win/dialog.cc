/*
 * DoModal and Create load a dialog template through FindLocalizedResource, record whether the
 * dialog is modal, and pass `this` as the creation parameter. DialogProc takes the object from
 * that parameter on WM_INITDIALOG and stores it in DWLP_USER for later messages. It then routes
 * each message to the virtual handlers inside a catch-all. EndDialog closes the dialog in the way
 * that matches how it was started.
 */
#include "win/dialog.h"

#include "win/resources.h"

const DLGTEMPLATE* CDialog::FindTemplate(UINT templateId, HMODULE module) const
{
    // Returns null when the module has no matching dialog resource. Otherwise LockResource gives
    // the template in memory, which stays valid while the module is loaded.
    HRSRC resource = FindLocalizedResource(module, RT_DIALOG, MAKEINTRESOURCEW(templateId));
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    return loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
}

INT_PTR CDialog::DoModal(UINT templateId, HWND parent, HMODULE module)
{
    if (module == nullptr)
        module = ::GetModuleHandleW(nullptr);
    const DLGTEMPLATE* dialogTemplate = FindTemplate(templateId, module);
    if (dialogTemplate == nullptr)
        return -1;
    // Set before the dialog exists, because its handlers may call EndDialog while it runs.
    m_modal = true;
    return ::DialogBoxIndirectParamW(module, dialogTemplate, parent, &CDialog::DialogProc,
                                     reinterpret_cast<LPARAM>(this));
}

HWND CDialog::Create(UINT templateId, HWND parent, HMODULE module)
{
    if (module == nullptr)
        module = ::GetModuleHandleW(nullptr);
    const DLGTEMPLATE* dialogTemplate = FindTemplate(templateId, module);
    if (dialogTemplate == nullptr)
        return nullptr;
    m_modal = false;
    return ::CreateDialogIndirectParamW(module, dialogTemplate, parent, &CDialog::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(INT_PTR result)
{
    // ::EndDialog applies only to modal dialogs; a modeless dialog must be destroyed instead.
    if (m_modal)
        ::EndDialog(m_window, result);
    else
        ::DestroyWindow(m_window);
}

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

void CDialog::OnUnhandledException(UINT) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* self = nullptr;
    // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and get
    // FALSE.
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->m_window = window;
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    }
    if (self == nullptr)
        return FALSE;
    try {
        if (message == WM_INITDIALOG)
            return self->OnInitDialog();
        INT_PTR result = 0;
        bool handled = self->OnMessage(message, wParam, lParam, result);
        // After WM_NCDESTROY the window is gone. The pointer is unbound so no later message
        // reaches the object, which the owner may then delete.
        if (message == WM_NCDESTROY) {
            self->OnDestroy();
            ::SetWindowLongPtrW(window, DWLP_USER, 0);
            self->m_window = nullptr;
        }
        return handled ? result : FALSE;
    } catch (...) {
        // Returning FALSE lets the dialog manager apply its default handling to the message.
        self->OnUnhandledException(message);
        return FALSE;
    }
}
