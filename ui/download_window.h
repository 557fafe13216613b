#pragma once
// The download window: the list of the user's downloads, run modally by the
// download role. The engine does the work; the window shows its rows and
// passes it the messages.
#include "download/download_engine.h"
#include "download/download_list_view.h"
#include "win/dialog.h"

#include <memory>
#include <string>

// Registers kDownloadWindowClassName, a copy of the system dialog class.
bool RegisterDownloadWindowClass();

class CQDHelperDirectDlg : public CDialog, public IDownloadListView {
public:
    // startupMutex (may be null) is released once the window has loaded its
    // command-line file, so that a second process waiting for it finds it.
    CQDHelperDirectDlg(std::wstring commandLineFile, HANDLE startupMutex);
    ~CQDHelperDirectDlg() override;

    CDownloadEngine* Engine() const { return m_engine.get(); }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnUnhandledException(UINT message) override;

    // IDownloadListView
    void InsertRow(int index, CDownloadEntry& entry) override;
    void RemoveRow(int index, CDownloadEntry& entry) override;
    void RedrawRow(int index, CDownloadEntry& entry) override;
    std::wstring Caption() override;
    void SetCaption(const std::wstring& caption) override;
    bool AskYesNo(UINT stringId) override;
    void ShowNotice(const std::wstring& text, UINT helpStringId) override;

private:
    void OnCommand(UINT id);
    void DrawRow(const DRAWITEMSTRUCT& item);
    void ClearAllCompleted();
    HWND List() const;

    std::wstring m_commandLineFile;
    HANDLE m_startupMutex;
    std::unique_ptr<CDownloadEngine> m_engine;
};
