#pragma once
// The download window's engine: the list of entries, the limit on running
// transfers, the user's actions, automatic retries, the post-download worker,
// persistence of the list. It runs on the window's thread and reacts to the
// window's messages; workers report to it only by messages that name an
// entry by its id.
//
// An entry is deleted only when nothing uses it: not while its transfer or
// its post-download job runs, and not while an operation of the engine is
// in progress further up the stack (a Yes/No box, a wait for a worker):
// such a removal, and any import, waits until that operation has ended.
#include "download/descriptor_record.h"
#include "download/download_persistence.h"
#include "download/download_list_view.h"
#include "download/engine_inbox.h"
#include "win/scoped_handle.h"

#include <memory>
#include <string>
#include <vector>

class CDownloadEntry;
class CPostDownloadQueue;

class CDownloadEngine {
public:
    CDownloadEngine(HWND window, IDownloadListView& view);
    ~CDownloadEngine();
    CDownloadEngine(const CDownloadEngine&) = delete;
    CDownloadEngine& operator=(const CDownloadEngine&) = delete;

    // Start-up: restores the saved list, then imports the command-line file
    // (unless empty or "/Downloads").
    void Open(const std::wstring& commandLineFile);
    // The window is asked to close: false when the user keeps it open.
    bool Close();
    // Windows is ending the session: the list is saved as it stands.
    void EndSession();

    // Window messages of the engine (UM_*, WM_TIMER with an entry's id,
    // WM_COPYDATA, WM_DROPFILES). True when handled; result set.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Queues the path for import and wakes the window; any thread.
    void QueueDescriptor(const std::wstring& path, bool startNow);
    bool ImportDescriptor(const std::wstring& path, bool startNow, bool showInList);
    void StartNext();
    bool CanStartTransfer();
    int RunningCount() const;
    // Post-download work is queued or running.
    bool PostDownloadBusy() const;
    DWORD MaxDownloads() const;

    const std::vector<CDownloadEntry*>& Entries() const { return m_entries; }
    // The entry with that id, or null when there is none (any more).
    CDownloadEntry* Find(LPARAM id) const;
    // The customer of the latest descriptor; it outlives the rows.
    const std::wstring& UserAlias() const { return m_userAlias; }
    HANDLE TransferLock() const { return m_lock.Get(); }
    DWORD MaxAutoRetries() const { return m_maxAutoRetries; }

    // Saves the list: new sub-keys first, then the stale ones go, so that an
    // interruption at any moment leaves a readable list. Nothing is saved
    // while the list is being restored.
    void SaveList();

private:
    // Counts the engine's operations in progress; the last one to end runs
    // what waited for it.
    class COperation {
    public:
        explicit COperation(CDownloadEngine& engine);
        ~COperation();
        COperation(const COperation&) = delete;
        COperation& operator=(const COperation&) = delete;
        // Another operation is in progress further up the stack.
        bool Nested() const { return m_engine.m_operations > 1; }

    private:
        CDownloadEngine& m_engine;
    };

    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, const COperation& operation);
    int IndexOf(const CDownloadEntry* entry) const;
    void Redraw(CDownloadEntry& entry);
    void RefreshCaption();
    // Its transfer or post-download job still uses it.
    bool InUse(const CDownloadEntry& entry) const;
    void RemoveEntry(CDownloadEntry& entry);
    void DeleteEntry(CDownloadEntry* entry);
    void RunDeferred();
    void ImportWaiting(const COperation& operation);
    // descriptorPath follows the file when the last title takes it over.
    bool ImportRecord(std::wstring& descriptorPath, const DescriptorRecord& record, bool startNow,
                      bool showInList, bool lastTitle);
    void RestoreSaved(const CSavedDownload& saved);
    void AddEntry(std::unique_ptr<CDownloadEntry> entry, bool showInList);

    void OnCancel(CDownloadEntry& entry);
    void OnPause(CDownloadEntry& entry);
    void OnClear(CDownloadEntry& entry, const COperation& operation);
    void OnResume(CDownloadEntry& entry, bool automatic);
    void OnFailed(CDownloadEntry& entry);
    void OnRetry(CDownloadEntry& entry);
    void OnTransferDone(CDownloadEntry& entry);
    void OnFind(CDownloadEntry& entry);
    void OnTimer(CDownloadEntry& entry);
    void OnPostDownloadFinished();
    void OnShowNotice();
    LRESULT OnCopyData(const COPYDATASTRUCT* data);
    void OnDropFiles(HDROP drop);

    HWND m_window;
    IDownloadListView& m_view;
    std::vector<CDownloadEntry*> m_entries;
    CHandle m_lock;
    DWORD m_maxAutoRetries = 0;
    CEngineInbox m_inbox;
    std::unique_ptr<CPostDownloadQueue> m_postDownload;
    int m_operations = 0;
    std::vector<LPARAM> m_deferredRemovals;
    bool m_importsDeferred = false;
    bool m_closeDeferred = false;
    bool m_closing = false;
    bool m_restoring = false;
    // Saved sub-keys that could not be restored now: kept for a later start.
    std::vector<std::wstring> m_keptKeys;
    CDownloadListStore m_listStore;
    std::wstring m_caption;
    std::wstring m_userAlias;
};
