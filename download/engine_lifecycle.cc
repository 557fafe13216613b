// Opening and closing the download window's engine, and saving its list.
#include "download/download_engine.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "win/shell_folders.h"

void CDownloadEngine::Open(const std::wstring& commandLineFile)
{
    for (const CSavedDownload& saved : ReadSavedDownloads())
        ImportDescriptor(saved.descriptorPath, false, false, saved.index);

    LogPrint(L"CQDHelperDirectDlg::GetCommandLineFile\n");
    LogPrint(L"Command line %s\n", commandLineFile.c_str());
    if (!commandLineFile.empty() && commandLineFile != L"/Downloads" && FileExists(commandLineFile))
        ImportDescriptor(commandLineFile, true, false, -1);
    SaveList();
}

void CDownloadEngine::SaveList()
{
    if (!SaveDownloadList(m_entries))
        LogPrint(L"Failed to save the download list\n");
}

void CDownloadEngine::EndSession()
{
    SaveList();
}

bool CDownloadEngine::Close()
{
    try {
        bool asked = false;
        if (m_postDownloadBusy) {
            if (!m_view.AskYesNo(IDS_CONFIRM_CANCEL))
                return false;
            asked = true;
            m_exiting = true;
            WaitForPostDownload();
        }
        if (!asked && RunningCount() > 0 && !m_view.AskYesNo(IDS_CONFIRM_CANCEL))
            return false;

        // A transfer still running is stopped as a pause stops it: its
        // partial file and resume record stay, and it comes back paused.
        for (CDownloadEntry* entry : m_entries)
            entry->StopKeepingData();
        SaveList();
        while (!m_entries.empty()) {
            CDownloadEntry* entry = m_entries.back();
            ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(entry));
            m_view.RemoveRow(static_cast<int>(m_entries.size()) - 1, *entry);
            m_entries.pop_back();
            delete entry;
        }
        WaitForPostDownload();
        return true;
    } catch (...) {
        LogPrint(L"Unhandled exception in CQDHelperDirectDlg::OnCancel()\n");
        return true;
    }
}
