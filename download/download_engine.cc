/*
 * Runs the download list on the window's thread. Every message enters through HandleMessage, which
 * opens a COperation and dispatches the message. Entry messages carry the entry's id and reach the
 * entry through Find, so a message for a removed entry finds nothing. Removals and imports asked
 * for during a nested operation are done by RunDeferred when the outermost one ends. Actions that
 * free a slot call StartNext.
 */
#include "download/download_engine.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "app/folders.h"
#include "app/web_address.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "download/cover_images.h"
#include "download/post_download.h"
#include "download/post_download_queue.h"
#include "download/resume_record.h"
#include "download/window_messages.h"
#include "win/resources.h"
#include "win/text.h"

#include <shellapi.h>

#include <algorithm>

// The unnamed mutex starts unowned and is handed to every transfer as its lock. The retry limit is
// read once here, so a later change of that setting does not reach this engine.
CDownloadEngine::CDownloadEngine(HWND window, IDownloadListView& view)
    : m_window(window), m_view(view), m_lock(::CreateMutexW(nullptr, FALSE, nullptr)),
      m_postDownload(std::make_unique<CPostDownloadQueue>(window))
{
    m_maxAutoRetries = GetMaxAutoDownloads();
}

CDownloadEngine::~CDownloadEngine()
{
    // Workers are stopped first, keeping their partial files, then the post-download queue is
    // finished; only after both is any entry deleted.
    for (CDownloadEntry* entry : m_entries)
        entry->StopKeepingData();
    m_postDownload->Finish();
    for (CDownloadEntry* entry : m_entries)
        delete entry;
}

CDownloadEngine::COperation::COperation(CDownloadEngine& engine) : m_engine(engine)
{
    ++m_engine.m_operations;
}

CDownloadEngine::COperation::~COperation()
{
    // Only the outermost operation, at a count of 1, runs the deferred work; an inner one just
    // decrements.
    if (m_engine.m_operations == 1)
        m_engine.RunDeferred();
    --m_engine.m_operations;
}

// What waited for the operations in progress: removals, imports, closing.
// Runs as the last operation ends (still counted, so that nothing it does
// defers itself again).
void CDownloadEngine::RunDeferred()
{
    try {
        std::vector<LPARAM> removals;
        removals.swap(m_deferredRemovals);
        for (LPARAM id : removals) {
            CDownloadEntry* entry = Find(id);
            // Each deferred id is looked up and checked again, because the entry may already be
            // gone or may have been started since the request.
            if (entry && !InUse(*entry)) {
                RemoveEntry(*entry);
                RefreshCaption();
                SaveList();
            }
        }
        if (m_importsDeferred) {
            m_importsDeferred = false;
            ::PostMessageW(m_window, UM_IMPORT_DESCRIPTOR, 0, 0);
        }
        if (m_closeDeferred) {
            m_closeDeferred = false;
            ::PostMessageW(m_window, WM_COMMAND, IDCANCEL, 0);
        }
    } catch (...) {
        LogPrint(L"Unhandled exception in CDownloadEngine::RunDeferred()\n");
    }
}

int CDownloadEngine::IndexOf(const CDownloadEntry* entry) const
{
    auto found = std::find(m_entries.begin(), m_entries.end(), entry);
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

CDownloadEntry* CDownloadEngine::Find(LPARAM id) const
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [id](const CDownloadEntry* entry) { return entry->Id() == id; });
    return found == m_entries.end() ? nullptr : *found;
}

bool CDownloadEngine::InUse(const CDownloadEntry& entry) const
{
    return entry.IsRunning() || entry.Flags().processing || m_postDownload->Holds(entry.Id());
}

bool CDownloadEngine::PostDownloadBusy() const
{
    return m_postDownload->Busy();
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
    // The caption is refreshed here as a side effect, so every caller that asks for a slot also
    // updates the title.
    RefreshCaption();
    return static_cast<DWORD>(RunningCount()) < MaxDownloads();
}

void CDownloadEngine::StartNext()
{
    if (m_closing || m_restoring)
        return;
    COperation operation(*this);
    int running = RunningCount();
    int limit = static_cast<int>(MaxDownloads());
    // The waiting ones, top first, as ids: starting a transfer waits for its
    // old worker. Runs every second, so the list is walked once.
    std::vector<LPARAM> ids;
    for (CDownloadEntry* entry : m_entries) {
        if (entry->Flags().waiting)
            ids.push_back(entry->Id());
    }
    for (size_t i = 0; running < limit && i < ids.size(); ++i) {
        // Each id is looked up and its state checked again. StartTransfer waits for the entry's
        // old worker, and messages handled during that wait can change the state of the entries
        // still to come.
        CDownloadEntry* entry = Find(ids[i]);
        if (entry && !entry->IsRunning() && entry->Flags().waiting && entry->StartTransfer(m_lock.Get()))
            ++running;
    }
    RefreshCaption();
}

void CDownloadEngine::RefreshCaption()
{
    // The caption read on the first call is kept and shown again whenever no transfer runs.
    if (m_caption.empty())
        m_caption = m_view.Caption();
    int running = RunningCount();
    // With 0 running the kept caption returns, with 1 the single-transfer string, and with 3 the
    // many-transfers string formatted with 3.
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
    // The path goes through the inbox and the window is woken only by a posted message, so the
    // import itself happens on the window's thread.
    m_inbox.AddDescriptor(CDescriptorRequest{path, startNow});
    ::PostMessageW(m_window, UM_IMPORT_DESCRIPTOR, 0, 0);
}

// One descriptor per wake-up, the next one woken anew: a burst of hand-overs
// never keeps the window from its other messages for long.
void CDownloadEngine::ImportWaiting(const COperation& operation)
{
    if (m_closing)
        return;
    // A nested call, or one during a restore, only records the request; RunDeferred posts a fresh
    // wake-up when the outermost operation ends.
    if (operation.Nested() || m_restoring) {
        m_importsDeferred = true;
        return;
    }
    CDescriptorRequest request;
    if (!m_inbox.TakeDescriptor(request))
        return;
    ::PostMessageW(m_window, UM_IMPORT_DESCRIPTOR, 0, 0);
    ImportDescriptor(request.path, request.startNow, true);
}

void CDownloadEngine::OnShowNotice()
{
    CNotice notice;
    if (m_inbox.TakeNotice(notice))
        m_view.ShowNotice(notice.text, notice.helpStringId);
}

bool CDownloadEngine::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    COperation operation(*this);
    return Dispatch(message, wParam, lParam, result, operation);
}

bool CDownloadEngine::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                               const COperation& operation)
{
    result = 0;
    switch (message) {
    case UM_IMPORT_DESCRIPTOR:
        ImportWaiting(operation);
        return true;
    case UM_SHOW_NOTICE:
        OnShowNotice();
        return true;
    case UM_POST_DOWNLOAD_FINISHED:
        OnPostDownloadFinished();
        return true;
    case WM_COPYDATA:
        result = OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return true;
    case WM_TIMER: {
        // Timer ids are entry ids. A timer that matches no entry is reported as unhandled, so the
        // window's own timers still reach the window.
        CDownloadEntry* entry = Find(static_cast<LPARAM>(wParam));
        if (entry)
            OnTimer(*entry);
        return entry != nullptr;
    }
    default:
        break;
    }
    // The per-entry messages form one numeric range, from UM_ENTRY_UPDATE to UM_RETRY_DOWNLOAD,
    // and carry the entry id in lParam.
    if (message < UM_ENTRY_UPDATE || message > UM_RETRY_DOWNLOAD)
        return false;

    CDownloadEntry* entry = Find(lParam);
    if (entry == nullptr) {
        // A clear for an entry that is already gone answers 0, as if it succeeded; every other
        // entry message answers -1.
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
        OnClear(*entry, operation);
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

namespace {

// The user paused or cancelled it; a failure its worker reports after that
// changes nothing.
bool StoppedByUser(const CDownloadEntry& entry)
{
    CDownloadEntry::CFlags flags = entry.Flags();
    return !flags.error && (flags.paused || flags.cancelled);
}

// A finished title, or one being processed, has nothing left to cancel,
// pause or resume.
bool PastTransfer(const CDownloadEntry& entry)
{
    CDownloadEntry::CFlags flags = entry.Flags();
    return flags.processing || flags.downloaded;
}

} // namespace

void CDownloadEngine::OnCancel(CDownloadEntry& entry)
{
    // Nothing is done while the window closes, or for an entry whose transfer is over or whose
    // post-download job holds it.
    if (m_closing || PastTransfer(entry) || m_postDownload->Holds(entry.Id()))
        return;
    if (!m_view.AskYesNo(IDS_CONFIRM_CANCEL) || m_closing)
        return;
    // The transfer may have ended while the question was open. The entry
    // itself is still there: removals wait for this operation.
    if (PastTransfer(entry) || m_postDownload->Holds(entry.Id()))
        return;
    ::KillTimer(m_window, entry.Id());
    // The wait cursor covers Cancel, which blocks until the worker has ended.
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    entry.Cancel();
    ::SetCursor(previous);
    Redraw(entry);
    SaveList();
    StartNext();
}

void CDownloadEngine::OnPause(CDownloadEntry& entry)
{
    if (m_closing || PastTransfer(entry) || m_postDownload->Holds(entry.Id()))
        return;
    ::KillTimer(m_window, entry.Id());
    entry.Pause();
    RefreshCaption();
    Redraw(entry);
    SaveList();
    StartNext();
}

void CDownloadEngine::OnClear(CDownloadEntry& entry, const COperation& operation)
{
    if (InUse(entry)) {
        LogPrint(L"\"%s\" is still in progress and stays in the list\n", entry.FinalPath().c_str());
        return;
    }
    // When nested, the removal waits for RunDeferred, which checks InUse again before removing.
    if (operation.Nested()) {
        m_deferredRemovals.push_back(entry.Id());
        return;
    }
    RemoveEntry(entry);
    RefreshCaption();
    SaveList();
}

void CDownloadEngine::RemoveEntry(CDownloadEntry& entry)
{
    int index = IndexOf(&entry);
    if (index < 0)
        return;
    ::KillTimer(m_window, entry.Id());
    DeleteResumeRecord(entry.Record(), entry.PartialPath());
    m_view.RemoveRow(index, entry);
    // The entry is erased before the search below, so it does not count as another user of its own
    // product id.
    m_entries.erase(m_entries.begin() + index);
    // Its pictures go with it, unless another entry shows the same title.
    const std::string productId = entry.ProductId();
    // The product id was copied before the entry goes, and the covers are deleted only when no
    // remaining entry has the same product id.
    if (std::none_of(m_entries.begin(), m_entries.end(),
                     [&](const CDownloadEntry* other) { return other->ProductId() == productId; }))
        DeleteCoverImages(productId);
    DeleteEntry(&entry);
}

void CDownloadEngine::DeleteEntry(CDownloadEntry* entry)
{
    entry->StopKeepingData();
    delete entry;
}

void CDownloadEngine::OnResume(CDownloadEntry& entry, bool automatic)
{
    // A second click, or a retry timer that fired after the user acted,
    // finds the entry already running, queued, paused or cancelled.
    if (m_closing || entry.IsRunning() || PastTransfer(entry) || m_postDownload->Holds(entry.Id()))
        return;
    CDownloadEntry::CFlags flags = entry.Flags();
    // An automatic resume, posted by the retry timer, acts only on an entry that waits for its
    // retry: error set and not cancelled. A final failure is also cancelled, so it is skipped.
    if (automatic && !(flags.error && !flags.cancelled))
        return;
    // A manual resume of an entry that is already queued does nothing, so the entry keeps its
    // place in the queue.
    if (!automatic && flags.waiting)
        return;
    ::KillTimer(m_window, entry.Id());
    // Without a free slot the entry is queued for StartNext; otherwise it resumes at once.
    if (!CanStartTransfer())
        entry.Queue();
    else
        entry.Resume(m_lock.Get(), automatic);
    Redraw(entry);
}

void CDownloadEngine::OnFailed(CDownloadEntry& entry)
{
    // A failure reported after the user paused or cancelled only lets the old worker end; the
    // flags the user set stay as they are.
    if (StoppedByUser(entry)) {
        entry.WaitForWorker();
        return;
    }
    ::KillTimer(m_window, entry.Id());
    entry.MarkFailed();
    RefreshCaption();
    Redraw(entry);
    SaveList();
    StartNext();
}

void CDownloadEngine::OnRetry(CDownloadEntry& entry)
{
    if (m_closing || StoppedByUser(entry)) {
        entry.WaitForWorker();
        return;
    }
    entry.MarkRetryWaiting();
    RefreshCaption();
    Redraw(entry);
    // The retry period is in seconds with a floor of one: a setting of 0 gives a 1000 ms timer,
    // and a setting of 30 gives 30000 ms.
    DWORD period = GetSetting(Settings::RetryPeriod);
    ::SetTimer(m_window, entry.Id(), (period < 1 ? 1 : period) * 1000, nullptr);
    StartNext();
}

void CDownloadEngine::OnTimer(CDownloadEntry& entry)
{
    // The same timer id serves the 250 ms processing animation and the retry wait, and the
    // processing flag tells them apart. A retry timer is killed at once and posts a resume with
    // wParam 1, which marks it automatic.
    if (entry.Flags().processing) {
        entry.AdvanceAnimation();
        Redraw(entry);
        return;
    }
    ::KillTimer(m_window, entry.Id());
    ::PostMessageW(m_window, UM_RESUME_DOWNLOAD, 1, entry.Id());
}

void CDownloadEngine::OnTransferDone(CDownloadEntry& entry)
{
    // Taken already while the window closed, or posted by no transfer of ours.
    if (m_postDownload->Holds(entry.Id()) || !entry.Flags().processing)
        return;
    // The processing animation runs until the worker has finished.
    ::SetTimer(m_window, entry.Id(), 250, nullptr);
    m_postDownload->AddTitle(entry);
    RefreshCaption();
    StartNext();
}

void CDownloadEngine::OnPostDownloadFinished()
{
    for (const CFinishedTitle& finished : m_postDownload->TakeFinished()) {
        CDownloadEntry* entry = Find(finished.entryId);
        if (entry == nullptr)
            continue;
        ::KillTimer(m_window, entry->Id());
        // isTitle decides the outcome: true marks the entry completed, and false marks it as a
        // final failure.
        if (finished.isTitle)
            entry->MarkCompleted();
        else
            entry->MarkFailed();
        Redraw(*entry);
    }
    SaveList();
    StartNext();
}

void CDownloadEngine::OnFind(CDownloadEntry& entry)
{
    wchar_t windows[MAX_PATH] = L"";
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring explorer = std::wstring(windows) + L"\\explorer.exe";
    // Explorer opens the folder with the finished file selected; the path is quoted so spaces do
    // not split it.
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
    // Only data with dwData 9 and room for at least one wide character is accepted.
    if (data == nullptr || data->dwData != 9 || data->lpData == nullptr || data->cbData < sizeof(wchar_t))
        return FALSE;
    // The sender's terminator is not trusted: the text ends where cbData says.
    const wchar_t* text = static_cast<const wchar_t*>(data->lpData);
    // An odd trailing byte is dropped by the division: a cbData of 11 gives 5 characters.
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
    // Index 0xFFFFFFFF makes DragQueryFileW return the number of dropped files.
    UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        // The length excludes the terminator, so one more character is reserved for the copy and
        // cut off again afterwards.
        std::wstring path(length + 1, L'\0');
        ::DragQueryFileW(drop, i, &path[0], length + 1);
        path.resize(length);
        size_t dot = path.find_last_of(L'.');
        // The extension is compared without case, so "Title.QDH" is queued; files without a dot or
        // with another extension are ignored.
        if (dot != std::wstring::npos && ::lstrcmpiW(path.c_str() + dot, L".qdh") == 0)
            QueueDescriptor(path, true);
    }
    ::DragFinish(drop);
}
