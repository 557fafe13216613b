// The one post-download worker of the download window: finished transfers
// are processed one at a time, in a single-threaded COM apartment. The same
// worker decodes the rows' pictures, so that the window's thread never reads
// or decodes an image.
#include "download/download_engine.h"

#include "app/log.h"
#include "download/cover_images.h"
#include "download/download_entry.h"
#include "download/post_download.h"
#include "download/window_messages.h"
#include "win/com.h"
#include "win/message_wait.h"

#include <deque>
#include <mutex>

namespace {

// A look for one row's picture, with copies of what it needs: the entry may
// be removed before the worker gets to the look.
struct CCoverLook {
    HWND window = nullptr;
    const CDownloadEntry* entry = nullptr;  // names the row to redraw; never followed
    std::shared_ptr<CCoverPicture> picture;
    std::string productId;
    std::wstring finalPath;
};

CCoverLook LookFor(const CDownloadEntry& entry)
{
    return {entry.Window(), &entry, entry.Cover(), entry.ProductId(), entry.FinalPath()};
}

// The looks waiting for the worker. Whether a worker will still take them is
// kept under the same lock, so that no look is left behind by a worker that
// was just finishing.
class CCoverLooks {
public:
    // True when no worker will take the look: the caller starts one.
    bool Add(CCoverLook look)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_looks.push_back(std::move(look));
        if (m_workerWillLook)
            return false;
        m_workerWillLook = true;
        return true;
    }
    // A worker for a finished title starts; it takes the waiting looks when
    // its title is done.
    void WorkerStarting()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_workerWillLook = true;
    }
    // The next look; false once there is none, and the worker is then no
    // longer counted on.
    bool Next(CCoverLook& look)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_looks.empty()) {
            m_workerWillLook = false;
            return false;
        }
        look = std::move(m_looks.front());
        m_looks.pop_front();
        return true;
    }
    // The worker could not start, or stopped short: the next look starts one.
    void WorkerGone()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_workerWillLook = false;
    }

private:
    std::mutex m_lock;
    std::deque<CCoverLook> m_looks;
    bool m_workerWillLook = false;
};

CCoverLooks g_coverLooks;

// True when the look gave the row its picture.
bool LookForCover(const CCoverLook& look)
{
    // Only the look still holds the picture: its entry is gone.
    if (look.picture->Bitmap() || look.picture.use_count() == 1)
        return false;
    return look.picture->Offer(GetCoverBitmap(look.productId, look.finalPath, look.picture->Side()));
}

void LookForWaitingCovers()
{
    CCoverLook look;
    while (g_coverLooks.Next(look)) {
        if (LookForCover(look))
            ::PostMessageW(look.window, UM_ENTRY_UPDATE, 0, reinterpret_cast<LPARAM>(look.entry));
        look = CCoverLook();
    }
}

struct CPostDownloadJob {
    HWND window;
    CDownloadEntry* entry;  // null when the worker only looks for pictures
};

void FinishTitle(const CPostDownloadJob& job)
{
    RunPostDownload(*job.entry);
    // Its images have just been fetched: the completed row shows one.
    LookForCover(LookFor(*job.entry));
    ::KillTimer(job.window, reinterpret_cast<UINT_PTR>(job.entry));
    job.entry->MarkCompleted();
    ::SendMessageW(job.window, UM_ENTRY_UPDATE, 0, reinterpret_cast<LPARAM>(job.entry));
    ::PostMessageW(job.window, UM_POST_DOWNLOAD_FINISHED, 0, 0);
}

DWORD WINAPI PostDownloadThread(void* parameter)
{
    std::unique_ptr<CPostDownloadJob> job(static_cast<CPostDownloadJob*>(parameter));
    try {
        CComInit com(COINIT_APARTMENTTHREADED);
        if (job->entry)
            FinishTitle(*job);
        LookForWaitingCovers();
    } catch (...) {
        LogPrint(L"Unhandled exception in the post-download worker\n");
        g_coverLooks.WorkerGone();
    }
    return 0;
}

// Starts the worker for job; it has claimed the waiting looks.
HANDLE StartWorker(CPostDownloadJob* job)
{
    HANDLE thread = job ? ::CreateThread(nullptr, 0, PostDownloadThread, job, CREATE_SUSPENDED, nullptr)
                        : nullptr;
    if (thread == nullptr) {
        LogPrint(L"Failed to start the post-download thread. Error %d\n", ::GetLastError());
        delete job;
        g_coverLooks.WorkerGone();
        return nullptr;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    return thread;
}

} // namespace

void QueueCoverLook(const CDownloadEntry& entry, CHandle& worker)
{
    if (!g_coverLooks.Add(LookFor(entry)))
        return;
    // No worker will look any more; one that is still there is ending.
    if (worker)
        ::WaitForSingleObject(worker.Get(), INFINITE);
    worker.Reset(StartWorker(new (std::nothrow) CPostDownloadJob{entry.Window(), nullptr}));
    if (worker)
        ::ResumeThread(worker.Get());
}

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
    g_coverLooks.WorkerStarting();
    HANDLE thread = StartWorker(new (std::nothrow) CPostDownloadJob{m_window, &entry});
    if (thread == nullptr)
        return;
    m_postDownload.Reset(thread);
    m_postDownloadBusy = true;
    ::ResumeThread(thread);
}

void CDownloadEngine::WaitForPostDownload()
{
    // A look for a row's picture may start the worker anew while we wait.
    while (m_postDownload) {
        HANDLE worker = m_postDownload.Get();
        WaitDispatchingMessages(worker);
        // The finish message, handled while waiting, may have closed it already.
        if (m_postDownload.Get() != worker)
            continue;
        if (::WaitForSingleObject(worker, 0) != WAIT_OBJECT_0)
            return;
        m_postDownload.Close();
    }
}

void CDownloadEngine::OnPostDownloadFinished()
{
    m_postDownloadBusy = false;
    WaitForPostDownload();
    SaveList();
    StartNext();
}
