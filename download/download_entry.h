#pragma once
// One title in the download list: its descriptor record, local file names,
// transfer state and progress, and the worker thread that moves its bytes.
// The window thread changes its state through the operations below; the
// worker reports back to the window with messages.
#include "download/cover_picture.h"
#include "download/descriptor_record.h"
#include "download/download_progress.h"
#include "download/download_status.h"
#include "win/scoped_handle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CEngineInbox;

class CDownloadEntry : public IQDM_DownloadProgress, public IQDMDownloadStatus {
public:
    // inbox (the engine's) takes the notices of the entry's workers.
    CDownloadEntry(HWND window, CEngineInbox& inbox, DWORD maxAutoRetries, std::wstring descriptorPath,
                   std::wstring downloadFolder, const DescriptorRecord& record);
    virtual ~CDownloadEntry();
    CDownloadEntry(const CDownloadEntry&) = delete;
    CDownloadEntry& operator=(const CDownloadEntry&) = delete;

    // State operations, on the window's thread.
    bool StartTransfer(HANDLE lock);
    void Queue();
    void Pause();
    bool Resume(HANDLE lock, bool automatic);
    void Cancel();
    void MarkFailed();
    void MarkRetryWaiting();
    void MarkCompleted();
    bool IsRunning() const;
    // Waits until the transfer thread has ended, handling only sent messages.
    void WaitForWorker();
    // The number that names the entry in the window's messages and timers:
    // never a pointer, never reused while the process runs.
    LPARAM Id() const { return m_id; }
    // A notice for the user from any thread: shown by the window from its
    // own message loop; the caller does not wait for it.
    void Notify(const std::wstring& text, UINT helpStringId = 0) const;
    // Stops a running transfer as a pause does, keeping the partial file and
    // its resume record, without touching the row: used when the window closes.
    void StopKeepingData();

    // IQDM_DownloadProgress, on the worker thread.
    BOOL OnDownloadProgress(DWORD bytesSoFar, DWORD totalBytes) override;
    // IQDMDownloadStatus.
    void SetStatus(UINT stringId, ...) override;
    void SetStatusText(const wchar_t* format, ...) override;

    // What the row shows and what the list saves.
    struct CProgress {
        DWORD totalBytes = 0;
        DWORD bytesDownloaded = 0;
        DWORD startDownloadSize = 0;
        DWORD percentCompleted = 0;
        int64_t remainingSeconds = -1;
    };
    struct CFlags {
        bool cancelled = false, downloaded = false, paused = false, processing = false,
             waiting = false, error = false;
    };
    CProgress Progress() const;
    CFlags Flags() const;
    std::wstring StatusText() const;
    std::wstring InfoText() const;
    int64_t DownloadTime() const { return m_downloadTime; }
    int RetryStreak() const { return m_retryStreak; }
    int AutoRetriesUsed() const { return m_autoRetriesUsed; }
    int AnimationStep() const { return m_animationStep; }
    void AdvanceAnimation() { m_animationStep = m_animationStep >= 40 ? 0 : m_animationStep + 1; }
    int FormatIcon() const { return m_formatIcon; }
    const std::wstring& AuxiliaryText() const { return m_auxiliaryText; }

    // Restored from the saved list before the entry is shown.
    void RestoreProgress(const CProgress& progress);
    void RestoreFlags(const CFlags& flags);
    void RestoreStatusText(const std::wstring& text);
    void RestoreFinalPath(const std::wstring& finalPath);
    void RestoreDownloadTime(int64_t time) { m_downloadTime = time; }
    // Sets the number that tells its files from those of another title
    // whose name cleans up alike ("..._2.qa"); before any transfer.
    void NumberFileNames(int number);
    void ResetProgress();
    // The row's first text: the finished file's summary, else the title.
    void RebuildInfoText();

    const std::wstring& DescriptorPath() const { return m_descriptorPath; }
    const std::wstring& FinalPath() const { return m_finalPath; }
    const std::wstring& PartialPath() const { return m_partialPath; }
    const std::wstring& DownloadFolder() const { return m_downloadFolder; }
    const DescriptorRecord& Record() const { return m_record; }
    std::string ProductId() const { return std::string(FieldText(m_record.productId)); }
    std::string UserId() const { return std::string(FieldText(m_record.userId)); }
    std::string Codec() const { return std::string(FieldText(m_record.codec)); }
    std::string TitleType() const { return std::string(FieldText(m_record.qwtype)); }
    std::string BrowserType() const { return std::string(FieldText(m_record.browserType)); }
    unsigned ImportTargets() const { return m_record.importTargets; }
    int PlayTarget() const { return m_record.playTarget; }
    HWND Window() const { return m_window; }
    // The row's picture, shared with the post-download worker that decodes it.
    const std::shared_ptr<CCoverPicture>& Cover() const { return m_cover; }

private:
    friend class CEntryTransfer;
    static DWORD WINAPI TransferThread(void* entry);
    void MarkError(bool final);
    void Update();
    void SetStatusString(const std::wstring& text);
    // The summary of the title file at path; false when it does not open
    // as a title.
    static bool ReadTitleSummary(const std::wstring& path, std::wstring& summary);
    void SetInfoText(const std::wstring& text);

    HWND m_window;
    CEngineInbox& m_inbox;
    const LPARAM m_id;
    DWORD m_maxAutoRetries;
    std::atomic<int> m_autoRetriesUsed{0};
    std::wstring m_infoText;
    std::wstring m_descriptorPath;
    std::wstring m_partialPath;
    std::wstring m_statusText;
    std::wstring m_downloadFolder;
    std::wstring m_baseName;
    std::wstring m_extension;
    std::wstring m_finalPath;
    std::wstring m_auxiliaryText;
    DescriptorRecord m_record;
    std::shared_ptr<CCoverPicture> m_cover = std::make_shared<CCoverPicture>();
    CHandle m_thread;
    std::atomic<DWORD> m_totalBytes{0};
    std::atomic<DWORD> m_bytesDownloaded{0};
    std::atomic<int64_t> m_remainingSeconds{-1};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_downloaded{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_processing{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<int64_t> m_downloadTime{0};
    std::atomic<int> m_animationStep{0};
    std::atomic<bool> m_error{false};
    std::atomic<DWORD> m_rateStartTick{0};
    std::atomic<DWORD> m_startDownloadSize{0};
    std::atomic<DWORD> m_percentCompleted{0};
    std::atomic<int> m_retryStreak{0};
    HANDLE m_lock = nullptr;
    int m_formatIcon = 0;
    // The last progress update sent to the row, and how often they go.
    DWORD m_lastUpdateTick = 0;
    static constexpr DWORD kRowUpdateIntervalMs = 100;
    // Guards the texts, which the worker writes while the window draws.
    mutable std::mutex m_textLock;
};
