/*
 * Implements the download list dialog. It owns the engine, the row objects and two tooltip
 * controls. m_rows holds one CDownloadRow per list box item at the same index, so InsertRow and
 * RemoveRow change both together and keep them aligned. Every message is offered to the engine
 * first, and the rest are handled here. Owner-draw messages from the list are passed to the
 * matching row, while a one-second timer asks the engine to start the next download. Notices and
 * questions are shown as topmost message boxes, and a notice's Help button opens the help page
 * named by a string id.
 */
#include "ui/download_window.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/web_address.h"
#include "download/download_entry.h"
#include "download/window_messages.h"
#include "win/resources.h"
#include "win/scope_exit.h"
#include "win/text.h"

#include <shellapi.h>

#include <algorithm>

bool RegisterDownloadWindowClass()
{
    WNDCLASSEXW dialogClass = {sizeof(dialogClass)};
    // "#32770" is the system dialog class. Its definition, including the window procedure, is
    // copied under this program's own class name.
    if (!::GetClassInfoExW(nullptr, L"#32770", &dialogClass))
        return false;
    dialogClass.hInstance = ::GetModuleHandleW(nullptr);
    dialogClass.lpszClassName = kDownloadWindowClassName;
    // A class already registered by an earlier call also counts as success.
    return ::RegisterClassExW(&dialogClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

CQDHelperDirectDlg::CQDHelperDirectDlg(std::wstring commandLineFile, CHeldMutex* startupMutex)
    : m_commandLineFile(std::move(commandLineFile)), m_startupMutex(startupMutex)
{
}

CQDHelperDirectDlg::~CQDHelperDirectDlg() = default;

HWND CQDHelperDirectDlg::List() const { return ::GetDlgItem(Handle(), IDC_DOWNLOAD_LIST); }

CDownloadRow* CQDHelperDirectDlg::Row(int index) const
{
    // Out-of-range indexes give null. This covers the item id of -1 that an empty list box sends
    // when it draws focus.
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[index].get() : nullptr;
}

BOOL CQDHelperDirectDlg::OnInitDialog()
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    // The row resources are built from the dialog's font before the list is attached, because row
    // heights come from these fonts.
    m_resources.Create(reinterpret_cast<HFONT>(::SendMessageW(Handle(), WM_GETFONT, 0, 0)), module);
    m_list.Attach(List(), *this);
    m_listTips.Create(List(), 300);
    m_buttonTips.Create(Handle(), 0);
    CreateButtonTips();
    LogPrint(L"CQDHelperDirectDlg::OnInitDialog\n");

    m_bigIcon.Reset(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXICON),
                                                    ::GetSystemMetrics(SM_CYICON), 0)));
    m_smallIcon.Reset(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                                      ::GetSystemMetrics(SM_CXSMICON),
                                                      ::GetSystemMetrics(SM_CYSMICON), 0)));
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.Get()));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    ::SetWindowLongPtrW(Handle(), GWL_EXSTYLE, ::GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_TOPMOST);

    // A second process waits for this one until its list is loaded, and
    // the list draws again, whatever way the loading ends.
    CScopeExit releaseStartup([this] {
        if (m_startupMutex)
            m_startupMutex->Release();
    });
    // The engine is given this window, and Open runs with list redraw switched off so that loading
    // many rows does not repaint after each one.
    m_engine = std::make_unique<CDownloadEngine>(Handle(), *this);
    ::DragAcceptFiles(Handle(), TRUE);
    {
        ::SendMessageW(List(), WM_SETREDRAW, FALSE, 0);
        // Turns redraw back on and invalidates the whole list, even when Open throws.
        CScopeExit redraw([this] {
            ::SendMessageW(List(), WM_SETREDRAW, TRUE, 0);
            ::InvalidateRect(List(), nullptr, TRUE);
        });
        m_engine->Open(m_commandLineFile);
    }
    ::SetTimer(Handle(), kRefreshTimerId, 1000, nullptr);
    // Returning TRUE lets the dialog manager set the default focus.
    return TRUE;
}

void CQDHelperDirectDlg::CreateButtonTips()
{
    m_buttonTips.SetControlTool(::GetDlgItem(Handle(), IDHELP), LoadResString(IDS_TIP_HELP_BUTTON));
    m_buttonTips.SetControlTool(::GetDlgItem(Handle(), IDC_CLEAR_COMPLETED),
                                LoadResString(IDS_TIP_CLEAR_COMPLETED));
    std::wstring folder = GetDownloadFolder(kAskNever, Handle());
    // The folder button gets a tooltip only when a download folder can be found without asking the
    // user.
    if (!folder.empty())
        m_buttonTips.SetControlTool(::GetDlgItem(Handle(), IDC_DOWNLOADS_FOLDER),
                                    FormatPlatform(LoadResString(IDS_TIP_DOWNLOADS_FOLDER).c_str(),
                                                   folder.c_str()));
}

void CQDHelperDirectDlg::OnUnhandledException(UINT message)
{
    LogPrint(L"Unhandled exception in CQDHelperDirectDlg, message 0x%04x\n", message);
}

bool CQDHelperDirectDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    // The engine gets first refusal. Dialog procedures return their answer through DWLP_MSGRESULT,
    // not the return value.
    if (m_engine) {
        LRESULT answer = 0;
        if (m_engine->HandleMessage(message, wParam, lParam, answer)) {
            ::SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, answer);
            result = TRUE;
            return true;
        }
    }
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return true;
    case WM_TIMER:
        if (wParam == kRefreshTimerId && m_engine)
            m_engine->StartNext();
        return true;
    case WM_MEASUREITEM:
        if (wParam == IDC_DOWNLOAD_LIST) {
            // Every row has the same height: it follows from the fonts alone.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = m_resources.RowHeight();
            result = TRUE;
            return true;
        }
        return false;
    case WM_DRAWITEM:
        if (wParam == IDC_DOWNLOAD_LIST) {
            DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        }
        return false;
    case WM_QUERYENDSESSION:
        ::SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, TRUE);
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        // A nonzero wParam means the session really ends. The engine gets to finish its work
        // before the dialog closes with a distinct result.
        if (wParam && m_engine) {
            m_engine->EndSession();
            EndDialog(kDownloadWindowEndedWithSession);
        }
        return true;
    case WM_DESTROY:
        ::KillTimer(Handle(), kRefreshTimerId);
        if (m_engine)
            m_userAlias = m_engine->UserAlias();
        m_engine.reset();
        m_list.Detach();
        return false;
    default:
        return false;
    }
}

void CQDHelperDirectDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDCANCEL:
        // When Close returns false, the window stays open.
        if (!m_engine || m_engine->Close())
            EndDialog(IDCANCEL);
        break;
    case IDC_CLEAR_COMPLETED:
        ClearAllCompleted();
        break;
    case IDC_DOWNLOADS_FOLDER: {
        std::wstring folder = GetDownloadFolder(kAskNever, Handle());
        if (!folder.empty())
            ::ShellExecuteW(Handle(), L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        break;
    }
    case IDHELP:
        OpenWebAddress(LoadResString(IDS_ERROR_HELP_URL));
        break;
    default:
        break;
    }
}

// From the last row up, so that the rows still to look at keep their places.
void CQDHelperDirectDlg::ClearAllCompleted()
{
    for (int index = static_cast<int>(m_rows.size()) - 1; index >= 0; --index) {
        CDownloadEntry& entry = m_rows[index]->Entry();
        CDownloadEntry::CFlags flags = entry.Flags();
        // Both finished and failed entries are cleared. The message is sent synchronously, so a
        // row may be removed before the loop moves to the next lower index.
        if (flags.downloaded || flags.error)
            ::SendMessageW(Handle(), UM_CLEAR_DOWNLOAD, 0, entry.Id());
    }
}

void CQDHelperDirectDlg::InsertRow(int index, CDownloadEntry& entry)
{
    // The index is clamped into the valid range. With 4 rows, index 10 becomes 4 and index -3
    // becomes 0.
    index = std::max(0, std::min(index, static_cast<int>(m_rows.size())));
    m_rows.insert(m_rows.begin() + index, std::make_unique<CDownloadRow>(entry, m_resources, m_listTips));
    LRESULT at = ::SendMessageW(List(), LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(entry.InfoText().c_str()));
    // If the list box refuses the string, the row just added is taken out again so both still have
    // the same number of items.
    if (at < 0) {
        m_rows.erase(m_rows.begin() + index);
        return;
    }
    // The entry's id, so that other processes (and tests) can name a row's
    // entry in the engine's messages.
    ::SendMessageW(List(), LB_SETITEMDATA, at, entry.Id());
}

void CQDHelperDirectDlg::RemoveRow(int index, CDownloadEntry&)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    // The row is taken out of the vector first, so the vector and the list box agree on indexes,
    // and the object lives until its tooltips are removed.
    std::unique_ptr<CDownloadRow> row = std::move(m_rows[index]);
    m_rows.erase(m_rows.begin() + index);
    row->RemoveTools(List());
    ::SendMessageW(List(), LB_DELETESTRING, index, 0);
}

// Updates arrive from every transfer as it runs: only invalidate, and let
// painting coalesce them.
void CQDHelperDirectDlg::RedrawRow(int index, CDownloadEntry&)
{
    RECT row;
    // Invalidated without erasing, because DrawRow paints the whole item, background included.
    if (::SendMessageW(List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) != LB_ERR)
        ::InvalidateRect(List(), &row, FALSE);
}

// Runs for every row inserted or removed: only the rows that have been drawn
// have tooltips to move, so that filling a long list stays linear.
void CQDHelperDirectDlg::OnRowsMoved()
{
    HWND list = List();
    for (size_t index = 0; index < m_rows.size(); ++index) {
        // Rows that were never drawn have no tooltips to move.
        if (!m_rows[index]->HasTools())
            continue;
        RECT item;
        if (::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR)
            m_rows[index]->MoveTools(list, item);
    }
}

// Drawn off screen and copied in one go, so that a row updated many times a
// second does not flicker.
void CQDHelperDirectDlg::DrawRow(const DRAWITEMSTRUCT& item)
{
    CDownloadRow* row = Row(static_cast<int>(item.itemID));
    if (row == nullptr)
        return;
    const RECT& rect = item.rcItem;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC memory = ::CreateCompatibleDC(item.hDC);
    HBITMAP bitmap = ::CreateCompatibleBitmap(item.hDC, width, height);
    // If an off-screen surface cannot be made, the row is drawn straight into the list's own
    // device context.
    if (!memory || !bitmap) {
        if (bitmap)
            ::DeleteObject(bitmap);
        if (memory)
            ::DeleteDC(memory);
        row->Draw(item.hDC, item.hwndItem, rect, static_cast<int>(item.itemID));
        return;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetViewportOrgEx(memory, -rect.left, -rect.top, nullptr);
    row->Draw(memory, item.hwndItem, rect, static_cast<int>(item.itemID));
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::BitBlt(item.hDC, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

std::wstring CQDHelperDirectDlg::Caption()
{
    // Captions longer than 255 characters are cut off.
    wchar_t text[256] = L"";
    ::GetWindowTextW(Handle(), text, 256);
    return text;
}

void CQDHelperDirectDlg::SetCaption(const std::wstring& caption)
{
    ::SetWindowTextW(Handle(), caption.c_str());
}

bool CQDHelperDirectDlg::AskYesNo(UINT stringId)
{
    // Returns true only for Yes.
    return ::MessageBoxW(Handle(), LoadResString(stringId).c_str(), LoadResString(IDS_APP_TITLE).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

namespace {

// Help on a notice closes it and opens the help page its context names.
void CALLBACK NoticeHelp(LPHELPINFO help)
{
    // The item is the Help button, or the box itself; a button pressed by
    // message alone names neither, and then the box is the active window.
    HWND box = static_cast<HWND>(help->hItemHandle);
    wchar_t className[16] = L"";
    // A child control's class is not "#32770", so its parent, the box itself, is used instead.
    if (box && ::GetClassNameW(box, className, 16) && lstrcmpW(className, L"#32770") != 0)
        box = ::GetParent(box);
    if (!box)
        box = ::GetActiveWindow();
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    // The context id carries a string id, which ShowNotice sets, naming the help page to open.
    OpenWebAddress(LoadResString(static_cast<UINT>(help->dwContextId)));
}

} // namespace

void CQDHelperDirectDlg::ShowNotice(const std::wstring& text, UINT helpStringId)
{
    MSGBOXPARAMSW box = {sizeof(box)};
    box.hwndOwner = Handle();
    box.lpszText = text.c_str();
    const std::wstring caption = LoadResString(IDS_APP_TITLE);
    box.lpszCaption = caption.c_str();
    // The Help button and its callback are added only for a nonzero help string id.
    box.dwStyle = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST | (helpStringId ? MB_HELP : 0);
    box.dwContextHelpId = helpStringId;
    box.lpfnMsgBoxCallback = helpStringId ? NoticeHelp : nullptr;
    ::MessageBoxIndirectW(&box);
}
