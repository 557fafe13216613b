#pragma once
// The download window's engine: the list of entries, the limit on running
// transfers, the user's actions, automatic retries, the post-download worker,
// persistence of the list. It runs on the window's thread and reacts to the
// window's messages; workers report to it only by messages.
#include "download/descriptor_record.h"
#include "download/download_list_view.h"
#include "win/scoped_handle.h"

#include <memory>
#include <string>
#include <vector>

class CDownloadEntry;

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

    // Copies the path and posts it to the window for import.
    void QueueDescriptor(const std::wstring& path, bool startNow);
    bool ImportDescriptor(const std::wstring& path, bool startNow, bool showInList, int registryIndex);
    void StartNext();
    bool CanStartTransfer();
    int RunningCount() const;
    // Post-download work has started and not yet reported its end.
    bool PostDownloadBusy() const { return m_postDownloadBusy; }
    DWORD MaxDownloads() const;

    const std::vector<CDownloadEntry*>& Entries() const { return m_entries; }
    // The customer of the latest descriptor; it outlives the rows.
    const std::wstring& UserAlias() const { return m_userAlias; }
    HANDLE TransferLock() const { return m_lock.Get(); }
    DWORD MaxAutoRetries() const { return m_maxAutoRetries; }

    // Saves the list: new sub-keys first, then the stale ones go, so that an
    // interruption at any moment leaves a readable list.
    void SaveList();

private:
    int IndexOf(const CDownloadEntry* entry) const;
    CDownloadEntry* EntryFrom(LPARAM lParam) const;
    void Redraw(CDownloadEntry& entry);
    void RefreshCaption();
    void RemoveEntry(CDownloadEntry& entry);
    // descriptorPath follows the file when the last title takes it over.
    bool ImportRecord(std::wstring& descriptorPath, const DescriptorRecord& record, bool startNow,
                      bool showInList, int registryIndex, bool lastTitle);

    void OnCancel(CDownloadEntry& entry);
    void OnPause(CDownloadEntry& entry);
    void OnClear(CDownloadEntry& entry);
    void OnResume(CDownloadEntry& entry, bool automatic);
    void OnFailed(CDownloadEntry& entry);
    void OnRetry(CDownloadEntry& entry);
    void OnTransferDone(CDownloadEntry& entry);
    void OnFind(CDownloadEntry& entry);
    void OnTimer(CDownloadEntry& entry);
    void OnPostDownloadFinished();
    LRESULT OnCopyData(const COPYDATASTRUCT* data);
    void OnDropFiles(HDROP drop);
    void StartPostDownload(CDownloadEntry& entry);
    void WaitForPostDownload();

    HWND m_window;
    IDownloadListView& m_view;
    std::vector<CDownloadEntry*> m_entries;
    CHandle m_lock;
    DWORD m_maxAutoRetries = 0;
    CHandle m_postDownload;
    bool m_postDownloadBusy = false;
    bool m_exiting = false;
    std::wstring m_caption;
    std::wstring m_userAlias;
};
