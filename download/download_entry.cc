/*
 * Holds one download's state for the window and its worker thread. The window's thread calls
 * StartTransfer, Pause, Cancel, Resume and the Mark methods, which set flags and then wait for the
 * worker. The worker reports through OnDownloadProgress, whose result tells it whether to go on,
 * and through Update. Status and info texts are shared by both threads under one mutex.
 */
#include "download/download_entry.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "download/engine_inbox.h"
#include "download/entry_naming.h"
#include "download/window_messages.h"
#include "download/window_notice.h"
#include "titles/title_summary.h"
#include "win/shell_folders.h"
#include "win/message_wait.h"
#include "win/resources.h"
#include "win/text.h"

#include <cstdarg>

namespace {

// Longer display titles are cut, with an ellipsis.
constexpr size_t kMaxInfoChars = 1024;

// Far above the window's own timer ids, which share the number space.
std::atomic<LPARAM> g_nextEntryId{0x10000};

} // namespace

CDownloadEntry::CDownloadEntry(HWND window, CEngineInbox& inbox, DWORD maxAutoRetries,
                               std::wstring descriptorPath, std::wstring downloadFolder,
                               const DescriptorRecord& record)
    : m_window(window), m_inbox(inbox), m_id(g_nextEntryId++), m_maxAutoRetries(maxAutoRetries),
      m_descriptorPath(std::move(descriptorPath)), m_record(record)
{
    m_downloadFolder = downloadFolder;
    // A missing trailing backslash is added, so "C:\D" becomes "C:\D\". The final file
    // "C:\D\<base><ext>" and the partial file "C:\D\<base>.partial" then share one base name.
    if (!m_downloadFolder.empty() && m_downloadFolder.back() != L'\\')
        m_downloadFolder += L'\\';
    CEntryNames names = NameEntry(m_record);
    m_baseName = names.baseName;
    m_extension = names.extension;
    m_formatIcon = names.formatIcon;
    m_finalPath = m_downloadFolder + m_baseName + m_extension;
    m_partialPath = m_downloadFolder + m_baseName + L".partial";
    RebuildInfoText();
}

CDownloadEntry::~CDownloadEntry()
{
    // The window never deletes an entry whose worker runs; if it did, the
    // worker must not outlive the object it writes to.
    if (m_thread)
        ::WaitForSingleObject(m_thread.Get(), INFINITE);
}

void CDownloadEntry::RebuildInfoText()
{
    // A finished title describes itself; until then the row shows the
    // display title of the descriptor.
    std::wstring text;
    bool finished = m_processing || m_downloaded;
    // A finished title whose file is missing or yields no summary also falls back to the
    // descriptor title.
    if (!finished || !FileExists(m_finalPath) || !ReadTitleSummary(m_finalPath, text)) {
        text = Utf8ToWide(FieldText(m_record.title));
        // A longer title keeps its first 1021 characters and gains "...", so a 1500-character
        // title ends up exactly 1024 characters long.
        if (text.size() > kMaxInfoChars)
            text = text.substr(0, kMaxInfoChars - 3) + L"...";
    }
    SetInfoText(text);
}

bool CDownloadEntry::ReadTitleSummary(const std::wstring& path, std::wstring& summary)
{
    std::wstring description;
    CTitleRecord title;
    return MakeTitleSummary(title, path, summary, description);
}

void CDownloadEntry::SetInfoText(const std::wstring& text)
{
    // The worker sets the texts while the window's thread reads them, so every access to them
    // takes m_textLock.
    std::lock_guard<std::mutex> guard(m_textLock);
    m_infoText = text;
}

void CDownloadEntry::Update()
{
    // This is a SendMessageW, so the worker blocks until the window has handled the update; an
    // entry without a window updates nothing.
    if (m_window)
        ::SendMessageW(m_window, UM_ENTRY_UPDATE, 0, m_id);
}

void CDownloadEntry::Notify(const std::wstring& text, UINT helpStringId) const
{
    PostNotice(m_window, m_inbox, CNotice{text, helpStringId});
}

void CDownloadEntry::SetStatusString(const std::wstring& text)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_statusText = text;
}

void CDownloadEntry::SetStatus(UINT stringId, ...)
{
    std::wstring format = LoadResString(stringId);
    va_list args;
    va_start(args, stringId);
    std::wstring text;
    FormatPlatformV(text, format.c_str(), args);
    va_end(args);
    SetStatusString(text);
    Update();
}

void CDownloadEntry::SetStatusText(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text;
    FormatPlatformV(text, format, args);
    va_end(args);
    SetStatusString(text);
    Update();
}

std::wstring CDownloadEntry::StatusText() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_statusText;
}

std::wstring CDownloadEntry::InfoText() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_infoText;
}

CDownloadEntry::CProgress CDownloadEntry::Progress() const
{
    CProgress progress;
    progress.totalBytes = m_totalBytes;
    progress.bytesDownloaded = m_bytesDownloaded;
    progress.startDownloadSize = m_startDownloadSize;
    progress.percentCompleted = m_percentCompleted;
    progress.remainingSeconds = m_remainingSeconds;
    return progress;
}

CDownloadEntry::CFlags CDownloadEntry::Flags() const
{
    CFlags flags;
    flags.cancelled = m_cancelled;
    flags.downloaded = m_downloaded;
    flags.paused = m_paused;
    flags.processing = m_processing;
    flags.waiting = m_waiting;
    flags.error = m_error;
    return flags;
}

bool CDownloadEntry::IsRunning() const
{
    // Running means a worker handle exists and is not yet signalled; a finished worker whose
    // handle is still held counts as stopped.
    return m_thread && ::WaitForSingleObject(m_thread.Get(), 0) == WAIT_TIMEOUT;
}

void CDownloadEntry::WaitForWorker()
{
    if (!m_thread)
        return;
    // The worker's Update is a SendMessageW to this thread, so this wait must let sent messages
    // through. The handle is closed only once the thread has ended.
    WaitHandlingSentMessages(m_thread.Get());
    if (::WaitForSingleObject(m_thread.Get(), 0) == WAIT_OBJECT_0)
        m_thread.Close();
}

bool CDownloadEntry::StartTransfer(HANDLE lock)
{
    m_lock = lock;
    m_waiting = false;
    Update();
    WaitForWorker();
    DWORD id = 0;
    // The thread is created suspended so that its handle is stored in m_thread before it runs, and
    // IsRunning sees it from the start.
    HANDLE thread = ::CreateThread(nullptr, 0, &CDownloadEntry::TransferThread, this,
                                   CREATE_SUSPENDED, &id);
    if (thread == nullptr) {
        LogPrint(L"Failed to start the download thread. Error %d\n", ::GetLastError());
        return false;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    m_thread.Reset(thread);
    ::ResumeThread(thread);
    return true;
}

void CDownloadEntry::Queue()
{
    m_cancelled = false;
    m_error = false;
    m_paused = false;
    m_processing = false;
    m_downloaded = false;
    m_waiting = true;
    Update();
}

void CDownloadEntry::Pause()
{
    // A pause during the wait for an automatic retry ends that wait.
    m_paused = true;
    m_error = false;
    m_waiting = false;
    Update();
    // The paused flag makes the worker's next OnDownloadProgress return FALSE; the status is set
    // only after the worker has ended.
    WaitForWorker();
    SetStatus(IDS_STATUS_PAUSED);
}

void CDownloadEntry::StopKeepingData()
{
    // Only a running worker is marked paused; unlike Cancel, this leaves the partial file in
    // place.
    if (IsRunning()) {
        m_paused = true;
        m_waiting = false;
    }
    WaitForWorker();
}

bool CDownloadEntry::Resume(HANDLE lock, bool automatic)
{
    if (m_thread && IsRunning())
        return false;
    // A manual resume starts a fresh count of retries; an automatic one keeps counting toward the
    // limit.
    if (!automatic) {
        m_retryStreak = 0;
        m_autoRetriesUsed = 0;
    }
    m_cancelled = false;
    m_paused = false;
    m_error = false;
    return StartTransfer(lock);
}

void CDownloadEntry::ResetProgress()
{
    m_rateStartTick = 0;
    m_totalBytes = 0;
    m_bytesDownloaded = 0;
    m_percentCompleted = 0;
    m_remainingSeconds = -1;
}

void CDownloadEntry::Cancel()
{
    m_cancelled = true;
    m_waiting = false;
    SetStatus(IDS_STATUS_CANCELING);
    // The partial file is deleted only after the worker has ended and no longer writes to it.
    WaitForWorker();
    ::DeleteFileW(m_partialPath.c_str());
    ResetProgress();
    m_retryStreak = 0;
    m_autoRetriesUsed = 0;
    Update();
}

void CDownloadEntry::MarkFailed() { MarkError(true); }

void CDownloadEntry::MarkRetryWaiting() { MarkError(false); }

// A final failure is also cancelled; one that waits for its retry is not.
void CDownloadEntry::MarkError(bool final)
{
    m_cancelled = final;
    m_error = true;
    m_paused = true;
    m_waiting = false;
    Update();
    // The row is updated before the wait to show the new state at once, and again after it, when
    // the worker has ended.
    WaitForWorker();
    Update();
}

void CDownloadEntry::MarkCompleted()
{
    WaitForWorker();
    m_retryStreak = 0;
    m_autoRetriesUsed = 0;
    m_downloaded = true;
    SetStatusString(LoadResString(IDS_STATUS_COMPLETED));
    m_processing = false;
    m_percentCompleted = 100;
    Update();
    RebuildInfoText();
}

BOOL CDownloadEntry::OnDownloadProgress(DWORD bytesSoFar, DWORD totalBytes)
{
    DWORD now = ::GetTickCount();
    bool newTotal = totalBytes != m_totalBytes;
    if (newTotal) {
        m_totalBytes = totalBytes;
        // The rate clock starts one second back, so the first estimate is not near zero just
        // because almost no time has passed.
        m_rateStartTick = now - 1000;
        SetStatusString(LoadResString(IDS_STATUS_DOWNLOADING));
    }
    m_retryStreak = 0;
    m_bytesDownloaded = bytesSoFar;
    DWORD total = m_totalBytes;
    // A total of 0 leaves the percentage unchanged; 250,000 bytes of 1,000,000 gives 25.
    if (total != 0)
        m_percentCompleted = static_cast<DWORD>(static_cast<double>(bytesSoFar) / total * 100.0);
    if (bytesSoFar != 0) {
        uint64_t elapsed = static_cast<DWORD>(now - m_rateStartTick);
        uint64_t left = total >= bytesSoFar ? total - bytesSoFar : 0;
        // The time spent is scaled by the bytes still due: 750,000 bytes left after 250,000 bytes
        // in 10,000 ms gives 750000*10000/250000/1000 = 30 seconds.
        m_remainingSeconds = static_cast<int64_t>(left * elapsed / bytesSoFar / 1000);
    }
    // A chunk arrives every few microseconds on a fast line, and each
    // update is a synchronous round trip to the window's thread: the row is
    // updated when it has something new to show, not once per chunk.
    if (newTotal || bytesSoFar >= total || now - m_lastUpdateTick >= kRowUpdateIntervalMs) {
        m_lastUpdateTick = now;
        Update();
    }
    // TRUE lets the worker continue; a cancel or pause set by the window's thread stops it.
    return !m_cancelled && !m_paused;
}

void CDownloadEntry::RestoreProgress(const CProgress& progress)
{
    m_totalBytes = progress.totalBytes;
    m_bytesDownloaded = progress.bytesDownloaded;
    m_startDownloadSize = progress.startDownloadSize;
    m_percentCompleted = progress.percentCompleted;
    m_remainingSeconds = progress.remainingSeconds;
}

void CDownloadEntry::RestoreFlags(const CFlags& flags)
{
    m_cancelled = flags.cancelled;
    m_paused = flags.paused;
    m_downloaded = flags.downloaded;
    m_error = flags.error;
    m_processing = flags.processing;
    m_waiting = flags.waiting;
}

void CDownloadEntry::RestoreStatusText(const std::wstring& text) { SetStatusString(text); }

void CDownloadEntry::NumberFileNames(int number)
{
    // Numbering restarts from the record's base name, so numbering twice gives "<base>_3", not
    // "<base>_2_3".
    m_baseName = NameEntry(m_record).baseName + L"_" + std::to_wstring(number);
    m_finalPath = m_downloadFolder + m_baseName + m_extension;
    m_partialPath = m_downloadFolder + m_baseName + L".partial";
}

void CDownloadEntry::RestoreFinalPath(const std::wstring& finalPath)
{
    m_finalPath = finalPath;
    m_downloadFolder = FolderOfPath(finalPath);
    // Only the last dot of the part after the folder splits off the extension, so dots in folder
    // names do not matter.
    std::wstring name = finalPath.substr(m_downloadFolder.size());
    size_t dot = name.find_last_of(L'.');
    m_baseName = dot == std::wstring::npos ? name : name.substr(0, dot);
    m_partialPath = m_downloadFolder + m_baseName + L".partial";
}
