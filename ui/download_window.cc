#include "ui/download_window.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/size_text.h"
#include "download/download_entry.h"
#include "download/window_messages.h"
#include "win/resources.h"
#include "win/text.h"

#include <shellapi.h>

namespace {
constexpr int kRowHeight = 90;
}

bool RegisterDownloadWindowClass()
{
    WNDCLASSEXW dialogClass = {sizeof(dialogClass)};
    if (!::GetClassInfoExW(nullptr, L"#32770", &dialogClass))
        return false;
    dialogClass.hInstance = ::GetModuleHandleW(nullptr);
    dialogClass.lpszClassName = kDownloadWindowClassName;
    return ::RegisterClassExW(&dialogClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

CQDHelperDirectDlg::CQDHelperDirectDlg(std::wstring commandLineFile, HANDLE startupMutex)
    : m_commandLineFile(std::move(commandLineFile)), m_startupMutex(startupMutex)
{
}

CQDHelperDirectDlg::~CQDHelperDirectDlg() = default;

HWND CQDHelperDirectDlg::List() const { return ::GetDlgItem(Handle(), IDC_DOWNLOAD_LIST); }

BOOL CQDHelperDirectDlg::OnInitDialog()
{
    m_engine = std::make_unique<CDownloadEngine>(Handle(), *this);
    ::DragAcceptFiles(Handle(), TRUE);
    m_engine->Open(m_commandLineFile);
    ::SetTimer(Handle(), kRefreshTimerId, 1000, nullptr);
    if (m_startupMutex)
        ::ReleaseMutex(m_startupMutex);
    return TRUE;
}

void CQDHelperDirectDlg::OnUnhandledException(UINT message)
{
    LogPrint(L"Unhandled exception in CQDHelperDirectDlg, message 0x%04x\n", message);
}

bool CQDHelperDirectDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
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
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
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
        if (wParam && m_engine)
            m_engine->EndSession();
        return true;
    case WM_DESTROY:
        ::KillTimer(Handle(), kRefreshTimerId);
        m_engine.reset();
        return false;
    default:
        return false;
    }
}

void CQDHelperDirectDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDCANCEL:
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
        ::ShellExecuteW(Handle(), L"open", LoadResString(IDS_ERROR_HELP_URL).c_str(), nullptr,
                        nullptr, SW_SHOWNORMAL);
        break;
    default:
        break;
    }
}

void CQDHelperDirectDlg::ClearAllCompleted()
{
    std::vector<CDownloadEntry*> done;
    for (CDownloadEntry* entry : m_engine->Entries()) {
        if (entry->Flags().downloaded)
            done.push_back(entry);
    }
    for (CDownloadEntry* entry : done)
        ::SendMessageW(Handle(), UM_CLEAR_DOWNLOAD, 0, reinterpret_cast<LPARAM>(entry));
}

void CQDHelperDirectDlg::InsertRow(int index, CDownloadEntry& entry)
{
    ::SendMessageW(List(), LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(entry.InfoText().c_str()));
    ::SendMessageW(List(), LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(&entry));
}

void CQDHelperDirectDlg::RemoveRow(int index, CDownloadEntry&)
{
    ::SendMessageW(List(), LB_DELETESTRING, index, 0);
}

// Updates arrive once per chunk from every transfer: only invalidate, and
// let painting coalesce them.
void CQDHelperDirectDlg::RedrawRow(int index, CDownloadEntry&)
{
    RECT row;
    if (::SendMessageW(List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) != LB_ERR)
        ::InvalidateRect(List(), &row, FALSE);
}

void CQDHelperDirectDlg::DrawRow(const DRAWITEMSTRUCT& item)
{
    if (item.itemID == static_cast<UINT>(-1))
        return;
    auto* entry = reinterpret_cast<CDownloadEntry*>(
        ::SendMessageW(item.hwndItem, LB_GETITEMDATA, item.itemID, 0));
    COLORREF background = item.itemID % 2 ? RGB(0xF6, 0xF5, 0xED) : RGB(0xFF, 0xFF, 0xFF);
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(item.hDC, &item.rcItem, brush);
    ::DeleteObject(brush);
    if (entry == nullptr || reinterpret_cast<LRESULT>(entry) == LB_ERR)
        return;
    CDownloadEntry::CProgress progress = entry->Progress();
    std::wstring lines = entry->InfoText() + L"\n" + entry->StatusText() + L"\n" +
                         FormatSizeText(progress.bytesDownloaded) + L" / " +
                         FormatSizeText(progress.totalBytes) + L"  (" +
                         std::to_wstring(progress.percentCompleted) + L"%)";
    RECT text = item.rcItem;
    text.left += 85;
    text.top += 5;
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::DrawTextW(item.hDC, lines.c_str(), -1, &text, DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

std::wstring CQDHelperDirectDlg::Caption()
{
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
    return ::MessageBoxW(Handle(), LoadResString(stringId).c_str(), LoadResString(IDS_APP_TITLE).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

void CQDHelperDirectDlg::ShowNotice(const std::wstring& text, UINT helpStringId)
{
    UINT style = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST | (helpStringId ? MB_HELP : 0);
    ::MessageBoxW(Handle(), text.c_str(), L"Quorva Download Manager", style);
}
