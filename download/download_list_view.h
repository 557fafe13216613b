#pragma once
// What the download engine needs of the window that shows its list: rows
// in list order, the caption, and the questions and notices for the user.
#include <windows.h>
#include <string>

class CDownloadEntry;

struct IDownloadListView {
    virtual void InsertRow(int index, CDownloadEntry& entry) = 0;
    virtual void RemoveRow(int index, CDownloadEntry& entry) = 0;
    virtual void RedrawRow(int index, CDownloadEntry& entry) = 0;
    virtual std::wstring Caption() = 0;
    virtual void SetCaption(const std::wstring& caption) = 0;
    // A yes-or-no question (string resource); true for yes.
    virtual bool AskYesNo(UINT stringId) = 0;
    // An error notice; helpStringId, when not 0, names a help address
    // offered with a Help button.
    virtual void ShowNotice(const std::wstring& text, UINT helpStringId) = 0;

protected:
    ~IDownloadListView() = default;
};
