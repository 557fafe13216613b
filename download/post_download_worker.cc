// The one post-download worker of the download window: finished transfers
// are processed one at a time, in a single-threaded COM apartment.
#include "download/download_engine.h"

#include "app/log.h"
#include "download/download_entry.h"
#include "download/post_download.h"
#include "download/window_messages.h"
#include "win/com.h"
#include "win/message_wait.h"

namespace {

struct CPostDownloadJob {
    HWND window;
    CDownloadEntry* entry;
};

DWORD WINAPI PostDownloadThread(void* parameter)
{
    std::unique_ptr<CPostDownloadJob> job(static_cast<CPostDownloadJob*>(parameter));
    try {
        CComInit com(COINIT_APARTMENTTHREADED);
        RunPostDownload(*job->entry);
        ::KillTimer(job->window, reinterpret_cast<UINT_PTR>(job->entry));
        job->entry->MarkCompleted();
        ::SendMessageW(job->window, UM_ENTRY_UPDATE, 0, reinterpret_cast<LPARAM>(job->entry));
        ::PostMessageW(job->window, UM_POST_DOWNLOAD_FINISHED, 0, 0);
    } catch (...) {
        LogPrint(L"Unhandled exception in the post-download worker\n");
    }
    return 0;
}

} // namespace

void CDownloadEngine::OnTransferDone(CDownloadEntry& entry)
{
    // The processing animation runs until the worker has finished.
    ::SetTimer(m_window, reinterpret_cast<UINT_PTR>(&entry), 250, nullptr);
    StartPostDownload(entry);
}

void CDownloadEngine::StartPostDownload(CDownloadEntry& entry)
{
    if (m_exiting) {
        ::KillTimer(m_window, reinterpret_cast<UINT_PTR>(&entry));
        return;
    }
    WaitForPostDownload();
    auto* job = new (std::nothrow) CPostDownloadJob{m_window, &entry};
    HANDLE thread = job ? ::CreateThread(nullptr, 0, PostDownloadThread, job, CREATE_SUSPENDED, nullptr)
                        : nullptr;
    if (thread == nullptr) {
        LogPrint(L"Failed to start the post-download thread. Error %d\n", ::GetLastError());
        delete job;
        return;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    m_postDownload.Reset(thread);
    m_postDownloadBusy = true;
    ::ResumeThread(thread);
}

void CDownloadEngine::WaitForPostDownload()
{
    if (!m_postDownload)
        return;
    HANDLE worker = m_postDownload.Get();
    WaitDispatchingMessages(worker);
    // The finish message, handled while waiting, may have closed it already.
    if (m_postDownload.Get() == worker && ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0)
        m_postDownload.Close();
}

void CDownloadEngine::OnPostDownloadFinished()
{
    m_postDownloadBusy = false;
    WaitForPostDownload();
    SaveList();
    StartNext();
}
