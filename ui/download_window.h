#pragma once
// The download window: the list of the user's downloads, run modally by the
// download role. The engine does the work; the window shows its rows and
// passes it the messages.
#include "download/download_engine.h"
#include "download/download_list_view.h"
#include "ui/download_row.h"
#include "ui/qdm_list_box.h"
#include "ui/qdm_tooltip.h"
#include "ui/row_resources.h"
#include "win/dialog.h"
#include "win/held_mutex.h"

#include <memory>
#include <string>
#include <vector>

// The window's result when Windows ended the session under it: no usage
// trace goes out while the system shuts down.
constexpr int kDownloadWindowEndedWithSession = 7;

// Registers kDownloadWindowClassName, a copy of the system dialog class.
bool RegisterDownloadWindowClass();

class CQDHelperDirectDlg : public CDialog, public IDownloadListView, private IQDMListRows {
public:
    // startupMutex (may be null) is released once the window has loaded its
    // command-line file, so that a second process waiting for it finds it.
    CQDHelperDirectDlg(std::wstring commandLineFile, CHeldMutex* startupMutex);
    ~CQDHelperDirectDlg() override;

    CDownloadEngine* Engine() const { return m_engine.get(); }
    // The customer of the newest download, kept when the window closes.
    const std::wstring& UserAlias() const { return m_userAlias; }
    HWND List() const;
    const CQDMToolTipCtrl& ListTips() const { return m_listTips; }
    const CQDMToolTipCtrl& ButtonTips() const { return m_buttonTips; }
    // The row object of a list row; null when there is none.
    CDownloadRow* Row(int index) const;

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
    // IQDMListRows
    IQDM_ProcessMessage* RowAt(int index) override { return Row(index); }
    void OnRowsMoved() override;

    void CreateButtonTips();
    void OnCommand(UINT id);
    void DrawRow(const DRAWITEMSTRUCT& item);
    void ClearAllCompleted();

    std::wstring m_commandLineFile;
    CHeldMutex* m_startupMutex;
    CRowResources m_resources;
    CQDMToolTipCtrl m_listTips;
    CQDMToolTipCtrl m_buttonTips;
    CQDMListBox m_list;
    CIcon m_bigIcon, m_smallIcon;
    // One per list row, in row order.
    std::vector<std::unique_ptr<CDownloadRow>> m_rows;
    std::unique_ptr<CDownloadEngine> m_engine;
    std::wstring m_userAlias;
};
