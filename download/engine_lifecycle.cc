// Opening and closing the download window's engine, and saving its list.
#include "download/download_engine.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "download/post_download_queue.h"
#include "win/shell_folders.h"

void CDownloadEngine::Open(const std::wstring& commandLineFile)
{
    COperation operation(*this);
    // Nothing is saved until every saved entry had its chance: a save
    // removes the sub-keys of the entries it does not know.
    m_restoring = true;
    for (const CSavedDownload& saved : ReadSavedDownloads())
        RestoreSaved(saved);
    m_restoring = false;

    LogPrint(L"CQDHelperDirectDlg::GetCommandLineFile\n");
    LogPrint(L"Command line %s\n", commandLineFile.c_str());
    if (!commandLineFile.empty() && commandLineFile != L"/Downloads" && FileExists(commandLineFile))
        ImportDescriptor(commandLineFile, true, false);
    SaveList();
}

void CDownloadEngine::SaveList()
{
    if (m_restoring)
        return;
    if (!m_listStore.Save(m_entries, m_keptKeys))
        LogPrint(L"Failed to save the download list\n");
}

void CDownloadEngine::EndSession()
{
    SaveList();
}

bool CDownloadEngine::Close()
{
    COperation operation(*this);
    try {
        if (m_closing)
            return false;
        // Asked from inside another operation (a question, a wait): the
        // window closes once that has ended.
        if (operation.Nested()) {
            m_closeDeferred = true;
            return false;
        }
        if ((PostDownloadBusy() || RunningCount() > 0) && !m_view.AskYesNo(IDS_CONFIRM_CANCEL))
            return false;
        m_closing = true;

        // A transfer still running is stopped as a pause stops it: its
        // partial file and resume record stay, and it comes back paused.
        // The titles already downloaded are processed to the end.
        for (CDownloadEntry* entry : std::vector<CDownloadEntry*>(m_entries)) {
            ::KillTimer(m_window, entry->Id());
            entry->StopKeepingData();
            // Its transfer has just finished: the message that says so
            // would come too late.
            if (entry->Flags().processing && !m_postDownload->Holds(entry->Id()))
                m_postDownload->AddTitle(*entry);
        }
        m_postDownload->Finish();
        OnPostDownloadFinished();
        SaveList();
        while (!m_entries.empty()) {
            CDownloadEntry* entry = m_entries.back();
            m_view.RemoveRow(static_cast<int>(m_entries.size()) - 1, *entry);
            m_entries.pop_back();
            DeleteEntry(entry);
        }
        return true;
    } catch (...) {
        LogPrint(L"Unhandled exception in CQDHelperDirectDlg::OnCancel()\n");
        return true;
    }
}
