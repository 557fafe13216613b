// The body of an entry's worker thread: one attempt at moving the title's
// bytes into its partial file, and what follows from the result.
#include "download/download_entry.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "download/build_assemble_url.h"
#include "download/browser_fallback.h"
#include "download/qdm_internet_request.h"
#include "download/resume_record.h"
#include "download/window_messages.h"
#include "win/resources.h"
#include "win/text.h"

#include <ctime>

class CEntryTransfer : public CResumeSupport {
public:
    explicit CEntryTransfer(CDownloadEntry& entry) : m_entry(entry) {}
    void Run();

    // CResumeSupport: the user's pause or cancel also ends a credential
    // prompt loop; the validator is kept as soon as the answer names it, so
    // that a transfer killed mid-body still resumes only the same title.
    bool StopRequested() override { return m_entry.m_cancelled || m_entry.m_paused; }
    void OnValidator(const std::wstring& validator) override;

private:
    DWORD ResumeOffset();
    bool OpenPartialFile(DWORD offset);
    std::wstring RetryUserAgentText();
    void Completed();
    bool StoreUnderFinalName(const std::wstring& finalPath);
    void CorruptTitle();
    void Stopped();
    void ServerText(std::wstring errorText, bool keptData);
    void DiskFull(const std::wstring& errorText);
    void OtherFailure(const std::wstring& errorText);
    bool ScheduleRetry();
    void ShowError(const std::wstring& text);
    void Post(UINT message) { ::PostMessageW(m_entry.m_window, message, 0, m_entry.Id()); }

    CDownloadEntry& m_entry;
    std::wstring m_url;
    std::wstring m_validator;
    CHandle m_file;
};

namespace {

// "Retry Count" limited by the automatic retries, when those are set.
DWORD RetryCount(DWORD maxAutoRetries)
{
    DWORD count = GetSetting(Settings::RetryCount);
    if (maxAutoRetries > 0 && maxAutoRetries < count)
        count = maxAutoRetries;
    return count;
}

std::wstring ElapsedClock(DWORD milliseconds)
{
    DWORD seconds = milliseconds / 1000;
    return FormatPlatform(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace

DWORD WINAPI CDownloadEntry::TransferThread(void* entry)
{
    try {
        CEntryTransfer(*static_cast<CDownloadEntry*>(entry)).Run();
    } catch (...) {
        LogPrint(L"Unhandled exception in the download thread\n");
    }
    return 0;
}

void CEntryTransfer::Run()
{
    DescriptorRecord& record = m_entry.m_record;
    bool podcast = false;
    if (FieldText(record.downloadType) == "podcast") {
        StoreField(record.downloadType, "Now");
        podcast = true;
    }
    m_url = Utf8ToWide(BuildAssembleUrl(record));
    m_entry.SetStatus(IDS_STATUS_PREPARING);
    LogPrint(L"Target Quorva audio file path \"%s\"\n", m_entry.m_partialPath.c_str());

    DWORD offset = ResumeOffset();
    if (!OpenPartialFile(offset))
        return;
    m_entry.m_totalBytes = 0;
    m_entry.m_bytesDownloaded = 0;
    m_entry.m_remainingSeconds = -1;
    DWORD start = ::GetTickCount();

    CFileOutput output(m_file.Get(), m_entry.m_partialPath);
    std::wstring contentType, errorText;
    int result = QDM_OpenURL(m_entry.m_window, m_url, output, contentType, &m_entry, offset, podcast,
                             RetryUserAgentText(), m_entry.m_lock, &errorText, true, this);
    LogPrint(L"Download of %s took %s with result %d\n", m_url.c_str(),
             ElapsedClock(::GetTickCount() - start).c_str(), result);
    // Text that this transfer stored is a server's page, not the title.
    DWORD position = ::SetFilePointer(m_file.Get(), 0, nullptr, FILE_CURRENT);
    if (IsServerTextType(contentType) && position != INVALID_SET_FILE_POINTER && position > offset)
        result = kTransferServerText;
    // The title is called done only once its bytes are on the disk.
    if (result == kTransferComplete && !::FlushFileBuffers(m_file.Get()))
        LogPrint(L"Cannot flush \"%s\" to the disk. Error %d\n", m_entry.m_partialPath.c_str(), ::GetLastError());
    m_file.Close();
    // The user's pause or cancel wins over a failure that followed it.
    if (result != kTransferComplete && result != kTransferServerText && StopRequested())
        result = kTransferStopped;

    switch (result) {
    case kTransferComplete:
        Completed();
        break;
    case kTransferStopped:
        Stopped();
        break;
    case kTransferServerText:
        ServerText(errorText, offset > 0);
        break;
    case kTransferDiskFull:
        DiskFull(errorText);
        break;
    default:
        OtherFailure(errorText);
        break;
    }
}

DWORD CEntryTransfer::ResumeOffset()
{
    const DescriptorRecord& record = m_entry.m_record;
    DWORD offset = 0;
    CResumeRecord saved;
    WIN32_FILE_ATTRIBUTE_DATA partial;
    if (::GetFileAttributesExW(m_entry.m_partialPath.c_str(), GetFileExInfoStandard, &partial) &&
        !(partial.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ReadResumeRecord(record, m_entry.m_partialPath, saved) && saved.url == m_url &&
        saved.localPath == m_entry.m_partialPath)
        offset = partial.nFileSizeLow;
    m_entry.m_startDownloadSize = offset;
    LogPrint(L"Start to download to local %s file from position %u\n", m_entry.m_partialPath.c_str(),
             offset);
    // The partial file holds the version of the title that the validator
    // names; a fresh file holds none yet.
    m_validator = offset > 0 ? saved.validator : std::wstring();
    ifRange = m_validator;
    WriteResumeRecord(record, CResumeRecord{m_url, m_entry.m_partialPath, m_validator});
    return offset;
}

bool CEntryTransfer::OpenPartialFile(DWORD offset)
{
    const std::wstring& path = m_entry.m_partialPath;
    DWORD disposition = offset > 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
    for (int attempt = 0; attempt < 2 && !m_file; ++attempt) {
        m_file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                   nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (!m_file && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            ::RemoveDirectoryW(path.c_str());
        else
            break;
    }
    if (!m_file) {
        DWORD error = ::GetLastError();
        LogPrint(L"Unable to open local file \"%s\". Error %d.\n", path.c_str(), error);
        std::wstring message = LoadResString(IDS_UNABLE_TO_OPEN_FILE);
        size_t placeholder = message.find(L"%1");
        if (placeholder != std::wstring::npos)
            message.replace(placeholder, 2, path);
        // The row says why and offers Retry, instead of looking busy.
        m_entry.SetStatusString(message);
        ShowError(message);
        Post(UM_DOWNLOAD_FAILED);
        return false;
    }
    if (offset > 0)
        ::SetFilePointer(m_file.Get(), 0, nullptr, FILE_END);
    return true;
}

std::wstring CEntryTransfer::RetryUserAgentText()
{
    int streak = m_entry.m_retryStreak;
    if (streak <= 0)
        return std::wstring();
    DWORD period = GetSetting(Settings::RetryPeriod);
    return FormatPlatform(L" %d/%d/%d; ", streak, RetryCount(m_entry.m_maxAutoRetries),
                          period < 1 ? 1 : period);
}

void CEntryTransfer::OnValidator(const std::wstring& validator)
{
    if (validator == m_validator)
        return;
    m_validator = validator;
    WriteResumeValidator(m_entry.m_record, validator);
}

void CEntryTransfer::Completed()
{
    m_entry.SetStatusString(LoadResString(IDS_STATUS_COMPLETED_CLEANUP));
    // Opening the file as a title both checks it and gives the row its text.
    std::wstring summary;
    if (!CDownloadEntry::ReadTitleSummary(m_entry.m_partialPath, summary)) {
        // With no length announced, the end of the stream may have been a
        // dropped connection: the file stays partial and is resumed.
        if (!lengthVerified) {
            LogPrint(L"\"%s\" ended without a length and is no whole title yet: resuming later\n",
                     m_entry.m_partialPath.c_str());
            OtherFailure(LoadResString(IDS_CONNECTION_INTERRUPTED));
            return;
        }
        CorruptTitle();
        return;
    }
    std::wstring finalPath = m_entry.m_partialPath;
    finalPath.replace(finalPath.size() - 8, 8, m_entry.m_extension);
    if (!StoreUnderFinalName(finalPath))
        return;
    DeleteResumeRecord(m_entry.m_record, m_entry.m_partialPath);
    m_entry.m_finalPath = finalPath;
    m_entry.m_downloadTime = static_cast<int64_t>(std::time(nullptr));
    m_entry.m_processing = true;
    m_entry.SetInfoText(summary);
    m_entry.Update();
    Post(UM_TRANSFER_DONE);
}

// Replaces any older file of that name in one step. A file held open by a
// player or a scanner keeps the title in its partial file, with its resume
// record, until a later try finds the name free.
bool CEntryTransfer::StoreUnderFinalName(const std::wstring& finalPath)
{
    DWORD attributes = ::GetFileAttributesW(finalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(finalPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (::MoveFileExW(m_entry.m_partialPath.c_str(), finalPath.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    LogPrint(L"Error moving file %s to %s, last error %d\n", m_entry.m_partialPath.c_str(), finalPath.c_str(),
             ::GetLastError());
    OtherFailure(FormatPlatform(LoadResString(IDS_TITLE_FILE_IN_USE).c_str(), finalPath.c_str()));
    return false;
}

// A body of the announced length that is no title will not become one by
// resuming it: it goes, and the user may download it again.
void CEntryTransfer::CorruptTitle()
{
    LogPrint(L"Downloaded QA file \"%s\" is corrupt\n", m_entry.m_partialPath.c_str());
    ::DeleteFileW(m_entry.m_partialPath.c_str());
    DeleteResumeRecord(m_entry.m_record, m_entry.m_partialPath);
    m_entry.SetStatus(IDS_CORRUPT_TITLE);
    // Told before the row is marked failed: the window shows the notice
    // from its own loop, not from inside its wait for this thread.
    m_entry.Notify(LoadResString(IDS_CORRUPT_TITLE));
    Post(UM_DOWNLOAD_FAILED);
}

void CEntryTransfer::Stopped()
{
    if (m_entry.m_paused)
        m_entry.SetStatusText(L"Download paused");
    else if (m_entry.m_cancelled)
        m_entry.SetStatus(IDS_STATUS_CANCELLED_CLEANUP);
    else {
        // Nobody stopped it: the proxy's credentials were not given. That
        // is no passing failure to retry by itself, but the user may.
        LogPrint(L"No credentials were given for the proxy: the download stops\n");
        m_entry.SetStatusString(LoadResString(IDS_CREDENTIALS_CANCELLED));
        Post(UM_DOWNLOAD_FAILED);
    }
}

// The server's page is shown. What an earlier transfer stored stays, with
// its resume record: a page in place of the rest of a title (a busy server,
// a lost session) is no reason to throw away what arrived, so it is tried
// again like any failure and the page is shown once no try is left.
void CEntryTransfer::ServerText(std::wstring errorText, bool keptData)
{
    if (errorText.empty() && !keptData) {
        std::string head(1000, '\0');
        CHandle file(::CreateFileW(m_entry.m_partialPath.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD read = 0;
        if (file)
            ::ReadFile(file.Get(), &head[0], 1000, &read, nullptr);
        errorText = AnsiToWide(head.substr(0, read));
    }
    LogPrint(L"Server error %s\n", errorText.c_str());
    std::wstring status = LoadResString(IDS_STATUS_CONTENT_ERROR) + L"\n" + errorText;
    m_entry.SetStatusString(status);
    if (keptData) {
        if (ScheduleRetry())
            return;
        m_entry.Update();
        ShowError(status);
        Post(UM_DOWNLOAD_FAILED);
        return;
    }
    ShowError(status);
    DeleteResumeRecord(m_entry.m_record, m_entry.m_partialPath);
    ::DeleteFileW(m_entry.m_partialPath.c_str());
    Post(UM_DOWNLOAD_FAILED);
}

void CEntryTransfer::DiskFull(const std::wstring& errorText)
{
    LogPrint(L"%s\n", errorText.c_str());
    m_entry.SetStatusString(errorText);
    ShowError(errorText);
    Post(UM_DOWNLOAD_FAILED);
}

void CEntryTransfer::OtherFailure(const std::wstring& errorText)
{
    m_entry.SetStatusString(errorText);
    if (ScheduleRetry())
        return;
    Post(UM_DOWNLOAD_FAILED);
    WIN32_FILE_ATTRIBUTE_DATA partial;
    bool hasData = ::GetFileAttributesExW(m_entry.m_partialPath.c_str(), GetFileExInfoStandard, &partial) &&
                   (partial.nFileSizeLow != 0 || partial.nFileSizeHigh != 0);
    if (!hasData) {
        OfferBrowserDownload(m_entry.m_window, m_url);
        return;
    }
    m_entry.Notify(LoadResString(IDS_CONNECTION_INTERRUPTED));
    m_entry.SetStatus(IDS_STATUS_ERROR_CLEANUP);
}

// Asks the window for an automatic retry while the limits allow one.
bool CEntryTransfer::ScheduleRetry()
{
    if (StopRequested())
        return false;
    DWORD retryCount = RetryCount(m_entry.m_maxAutoRetries);
    if (static_cast<DWORD>(m_entry.m_retryStreak) >= retryCount ||
        static_cast<DWORD>(m_entry.m_autoRetriesUsed) >= m_entry.m_maxAutoRetries)
        return false;
    ++m_entry.m_retryStreak;
    ++m_entry.m_autoRetriesUsed;
    m_entry.SetStatus(IDS_STATUS_RETRYING, static_cast<int>(m_entry.m_retryStreak), static_cast<int>(retryCount));
    Post(UM_RETRY_DOWNLOAD);
    return true;
}

void CEntryTransfer::ShowError(const std::wstring& text)
{
    ::MessageBoxW(nullptr, text.c_str(), LoadResString(IDS_APP_TITLE).c_str(),
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}
