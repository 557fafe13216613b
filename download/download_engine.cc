#include "download/download_engine.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "app/folders.h"
#include "app/web_address.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "download/post_download.h"
#include "download/resume_record.h"
#include "download/window_messages.h"
#include "win/resources.h"
#include "win/text.h"

#include <shellapi.h>

#include <algorithm>

CDownloadEngine::CDownloadEngine(HWND window, IDownloadListView& view)
    : m_window(window), m_view(view), m_lock(::CreateMutexW(nullptr, FALSE, nullptr))
{
    m_maxAutoRetries = GetMaxAutoDownloads();
}

CDownloadEngine::~CDownloadEngine()
{
    WaitForPostDownload();
    for (CDownloadEntry* entry : m_entries) {
        entry->StopKeepingData();
        delete entry;
    }
}

int CDownloadEngine::IndexOf(const CDownloadEntry* entry) const
{
    auto found = std::find(m_entries.begin(), m_entries.end(), entry);
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

CDownloadEntry* CDownloadEngine::EntryFrom(LPARAM lParam) const
{
    auto* entry = reinterpret_cast<CDownloadEntry*>(lParam);
    return IndexOf(entry) >= 0 ? entry : nullptr;
}

DWORD CDownloadEngine::MaxDownloads() const
{
    DWORD limit = GetSetting(Settings::MaxDownloads);
    return limit == 0 ? Settings::MaxDownloads.defaultValue : limit;
}

int CDownloadEngine::RunningCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](CDownloadEntry* entry) { return entry->IsRunning(); }));
}

bool CDownloadEngine::CanStartTransfer()
{
    RefreshCaption();
    return static_cast<DWORD>(RunningCount()) < MaxDownloads();
}

void CDownloadEngine::StartNext()
{
    int running = RunningCount();
    int limit = static_cast<int>(MaxDownloads());
    int started = 0;
    for (size_t i = 0; running < limit && started < limit - running && i < m_entries.size(); ++i) {
        CDownloadEntry* entry = m_entries[i];
        if (!entry->IsRunning() && entry->Flags().waiting && entry->StartTransfer(m_lock.Get()))
            ++started;
    }
    RefreshCaption();
}

void CDownloadEngine::RefreshCaption()
{
    if (m_caption.empty())
        m_caption = m_view.Caption();
    int running = RunningCount();
    std::wstring caption = running == 0   ? m_caption
                           : running == 1 ? LoadResString(IDS_CAPTION_ONE)
                                          : FormatPlatform(LoadResString(IDS_CAPTION_MANY).c_str(), running);
    if (caption != m_view.Caption())
        m_view.SetCaption(caption);
}

void CDownloadEngine::Redraw(CDownloadEntry& entry)
{
    int index = IndexOf(&entry);
    if (index >= 0)
        m_view.RedrawRow(index, entry);
}

void CDownloadEngine::QueueDescriptor(const std::wstring& path, bool startNow)
{
    wchar_t* copy = new (std::nothrow) wchar_t[path.size() + 1];
    if (copy == nullptr)
        return;
    wcscpy(copy, path.c_str());
    if (!::PostMessageW(m_window, UM_IMPORT_DESCRIPTOR, startNow ? 1 : 0, reinterpret_cast<LPARAM>(copy)))
        delete[] copy;
}

bool CDownloadEngine::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message == UM_IMPORT_DESCRIPTOR) {
        std::unique_ptr<wchar_t[]> path(reinterpret_cast<wchar_t*>(lParam));
        if (path)
            ImportDescriptor(path.get(), wParam != 0, true, -1);
        return true;
    }
    if (message == UM_SHOW_NOTICE) {
        std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(lParam));
        if (text)
            m_view.ShowNotice(text.get(), static_cast<UINT>(wParam));
        return true;
    }
    if (message == UM_POST_DOWNLOAD_FINISHED) {
        OnPostDownloadFinished();
        return true;
    }
    if (message == WM_COPYDATA) {
        result = OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return true;
    }
    if (message == WM_DROPFILES) {
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return true;
    }
    if (message == WM_TIMER) {
        CDownloadEntry* entry = EntryFrom(static_cast<LPARAM>(wParam));
        if (entry)
            OnTimer(*entry);
        return entry != nullptr;
    }
    if (message < UM_ENTRY_UPDATE || message > UM_RETRY_DOWNLOAD)
        return false;

    CDownloadEntry* entry = EntryFrom(lParam);
    if (entry == nullptr) {
        result = message == UM_CLEAR_DOWNLOAD ? 0 : -1;
        return true;
    }
    switch (message) {
    case UM_ENTRY_UPDATE:
        Redraw(*entry);
        RefreshCaption();
        break;
    case UM_TRANSFER_DONE:
        OnTransferDone(*entry);
        break;
    case UM_CANCEL_DOWNLOAD:
        OnCancel(*entry);
        break;
    case UM_PAUSE_DOWNLOAD:
        OnPause(*entry);
        break;
    case UM_CLEAR_DOWNLOAD:
        OnClear(*entry);
        break;
    case UM_RESUME_DOWNLOAD:
        OnResume(*entry, wParam != 0);
        break;
    case UM_DOWNLOAD_FAILED:
        OnFailed(*entry);
        break;
    case UM_FIND_FILE:
        OnFind(*entry);
        break;
    case UM_ERROR_HELP: {
        std::wstring address = entry->AuxiliaryText();
        if (address.empty())
            address = LoadResString(IDS_ERROR_HELP_URL);
        OpenWebAddress(address);
        break;
    }
    case UM_RETRY_DOWNLOAD:
        OnRetry(*entry);
        break;
    case UM_PLAY_TITLE:
        PlayDownloadedTitle(*entry);
        break;
    default:
        break;
    }
    return true;
}

void CDownloadEngine::OnCancel(CDownloadEntry& entry)
{
    if (m_exiting)
        return;
    try {
        if (!m_view.AskYesNo(IDS_CONFIRM_CANCEL) || m_exiting)
            return;
        HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        entry.Cancel();
        ::SetCursor(previous);
        Redraw(entry);
        SaveList();
        StartNext();
    } catch (...) {
        LogPrint(L"Unhandled exception in CQDHelperDirectDlg::OnCancelDownload()\n");
    }
}

void CDownloadEngine::OnPause(CDownloadEntry& entry)
{
    entry.Pause();
    RefreshCaption();
    Redraw(entry);
    StartNext();
}

void CDownloadEngine::OnClear(CDownloadEntry& entry)
{
    ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(&entry));
    DeleteResumeRecord(entry.Record(), entry.PartialPath());
    RemoveEntry(entry);
    RefreshCaption();
    SaveList();
}

void CDownloadEngine::RemoveEntry(CDownloadEntry& entry)
{
    int index = IndexOf(&entry);
    if (index < 0)
        return;
    m_view.RemoveRow(index, entry);
    m_entries.erase(m_entries.begin() + index);
    entry.StopKeepingData();
    delete &entry;
}

void CDownloadEngine::OnResume(CDownloadEntry& entry, bool automatic)
{
    ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(&entry));
    if (!CanStartTransfer())
        entry.Queue();
    else
        entry.Resume(m_lock.Get(), automatic);
    Redraw(entry);
}

void CDownloadEngine::OnFailed(CDownloadEntry& entry)
{
    ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(&entry));
    entry.MarkFailed();
    RefreshCaption();
    Redraw(entry);
    SaveList();
    StartNext();
}

void CDownloadEngine::OnRetry(CDownloadEntry& entry)
{
    entry.MarkRetryWaiting();
    RefreshCaption();
    Redraw(entry);
    DWORD period = GetSetting(Settings::RetryPeriod);
    ::SetTimer(m_window, reinterpret_cast<UINT_PTR>(&entry), (period < 1 ? 1 : period) * 1000, nullptr);
}

void CDownloadEngine::OnTimer(CDownloadEntry& entry)
{
    if (entry.Flags().processing) {
        entry.AdvanceAnimation();
        ::SendMessageW(m_window, UM_ENTRY_UPDATE, 0, reinterpret_cast<LPARAM>(&entry));
        return;
    }
    ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(&entry));
    ::PostMessageW(m_window, UM_RESUME_DOWNLOAD, 1, reinterpret_cast<LPARAM>(&entry));
}

void CDownloadEngine::OnFind(CDownloadEntry& entry)
{
    wchar_t windows[MAX_PATH] = L"";
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring explorer = std::wstring(windows) + L"\\explorer.exe";
    std::wstring command = L"\"" + explorer + L"\" /select,\"" + entry.FinalPath() + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(explorer.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        LogPrint(L"CreateProcess\tfailed with command line '%s'. Error %d\n", command.c_str(),
                 ::GetLastError());
        return;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

LRESULT CDownloadEngine::OnCopyData(const COPYDATASTRUCT* data)
{
    if (data == nullptr || data->dwData != 9 || data->lpData == nullptr || data->cbData < sizeof(wchar_t))
        return FALSE;
    // The sender's terminator is not trusted: the text ends where cbData says.
    const wchar_t* text = static_cast<const wchar_t*>(data->lpData);
    std::wstring path(text, data->cbData / sizeof(wchar_t));
    size_t end = path.find(L'\0');
    if (end != std::wstring::npos)
        path.resize(end);
    if (path.empty())
        return FALSE;
    // "/Downloads" only asks for the list, which the sender brings forward.
    if (path != L"/Downloads")
        QueueDescriptor(path, true);
    return TRUE;
}

void CDownloadEngine::OnDropFiles(HDROP drop)
{
    UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        ::DragQueryFileW(drop, i, &path[0], length + 1);
        path.resize(length);
        size_t dot = path.find_last_of(L'.');
        if (dot != std::wstring::npos && ::lstrcmpiW(path.c_str() + dot, L".qdh") == 0)
            QueueDescriptor(path, true);
    }
    ::DragFinish(drop);
}
