/*
 * Runs one worker thread, started by the first job, that takes title jobs and picture looks from a
 * locked deque in arrival order inside a single-threaded COM apartment. The window thread adds
 * jobs and wakes the worker through an event. The worker reports each title through m_finished and
 * a posted UM_POST_DOWNLOAD_FINISHED, and the window collects them with TakeFinished, which also
 * releases the entry's hold. Finish makes the worker drop waiting looks, process the remaining
 * titles and exit; a later Add then starts a new thread.
 */
#include "download/post_download_queue.h"

#include "app/log.h"
#include "download/cover_images.h"
#include "download/cover_picture.h"
#include "download/download_entry.h"
#include "download/post_download.h"
#include "download/window_messages.h"
#include "win/com.h"
#include "win/message_wait.h"

#include <algorithm>

// The wake event resets itself when the waiting worker returns, so each SetEvent wakes it at most
// once.
CPostDownloadQueue::CPostDownloadQueue(HWND window)
    : m_window(window), m_wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CPostDownloadQueue::~CPostDownloadQueue() { Finish(); }

CPostDownloadQueue::CCoverLook CPostDownloadQueue::LookFor(const CDownloadEntry& entry)
{
    return {entry.Id(), entry.Cover(), entry.ProductId(), entry.FinalPath()};
}

// The id is held before the job is queued. Holds is therefore true from this call until
// TakeFinished returns the title, so the entry the job points to stays in the list meanwhile.
void CPostDownloadQueue::AddTitle(CDownloadEntry& entry)
{
    m_held.push_back(entry.Id());
    CJob job;
    job.title = &entry;
    Add(std::move(job));
}

void CPostDownloadQueue::AddCoverLook(const CDownloadEntry& entry)
{
    CJob job;
    job.look = LookFor(entry);
    Add(std::move(job));
}

bool CPostDownloadQueue::Holds(LPARAM entryId) const
{
    return std::find(m_held.begin(), m_held.end(), entryId) != m_held.end();
}

void CPostDownloadQueue::Add(CJob job)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back(std::move(job));
    }
    // m_thread is touched only on the window thread, so this check needs no lock. The thread
    // starts suspended so that its priority is lowered before it runs any job.
    if (!m_thread) {
        m_thread.Reset(::CreateThread(nullptr, 0, &CPostDownloadQueue::Thread, this, CREATE_SUSPENDED, nullptr));
        if (!m_thread) {
            // Nothing will take the jobs: a title is reported back at once,
            // unprocessed, so that its row does not wait for ever.
            LogPrint(L"Failed to start the post-download thread. Error %d\n", ::GetLastError());
            std::lock_guard<std::mutex> hold(m_lock);
            // Waiting looks are dropped without a report; titles are reported with isTitle true,
            // the same as a title whose processing threw.
            for (const CJob& waiting : m_jobs) {
                if (waiting.title)
                    m_finished.push_back({waiting.title->Id(), true});
            }
            m_jobs.clear();
            ::PostMessageW(m_window, UM_POST_DOWNLOAD_FINISHED, 0, 0);
            return;
        }
        ::SetThreadPriority(m_thread.Get(), THREAD_PRIORITY_BELOW_NORMAL);
        ::ResumeThread(m_thread.Get());
    }
    ::SetEvent(m_wake.Get());
}

std::vector<CFinishedTitle> CPostDownloadQueue::TakeFinished()
{
    std::vector<CFinishedTitle> finished;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The swap hands over the titles in order and leaves m_finished empty, so no title is
        // reported twice.
        finished.swap(m_finished);
    }
    // m_held belongs to the window thread, so it is trimmed outside the lock.
    for (const CFinishedTitle& title : finished)
        m_held.erase(std::remove(m_held.begin(), m_held.end(), title.entryId), m_held.end());
    return finished;
}

void CPostDownloadQueue::Finish()
{
    if (!m_thread)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finishing = true;
    }
    ::SetEvent(m_wake.Get());
    // Sent messages are handled while waiting, so the window thread can still answer calls sent to
    // it while the worker ends.
    WaitHandlingSentMessages(m_thread.Get());
    m_thread.Close();
    std::lock_guard<std::mutex> hold(m_lock);
    // This is cleared only after the thread is closed, so a later Add starts a new worker that
    // keeps its looks again.
    m_finishing = false;
}

DWORD WINAPI CPostDownloadQueue::Thread(void* queue)
{
    static_cast<CPostDownloadQueue*>(queue)->Run();
    return 0;
}

// The next job; false once the window asks the worker to end and no title
// is left. Pictures are not looked for any more by then.
bool CPostDownloadQueue::Next(CJob& job)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_finishing) {
                // While finishing, looks are removed on every pass, but a title added meanwhile is
                // still taken.
                m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                            [](const CJob& waiting) { return waiting.title == nullptr; }),
                             m_jobs.end());
            }
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                return true;
            }
            if (m_finishing)
                return false;
        }
        // Idle: messages for windows that the players' code made on this
        // thread are still delivered.
        HANDLE wake = m_wake.Get();
        // Every return except WAIT_OBJECT_0 + 1 ends the wait, and the job list is checked again.
        while (::MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
}

void CPostDownloadQueue::Run()
{
    CComInit com(COINIT_APARTMENTTHREADED);
    CJob job;
    while (Next(job)) {
        Process(job);
        // Resetting the job drops its share of the picture and its strings before the worker may
        // sit idle.
        job = CJob();
    }
}

void CPostDownloadQueue::Process(const CJob& job)
{
    if (job.title == nullptr) {
        try {
            if (LookForCover(job.look))
                ::PostMessageW(m_window, UM_ENTRY_UPDATE, 0, job.look.entryId);
        } catch (...) {
            LogPrint(L"Unhandled exception while looking for a cover\n");
        }
        return;
    }
    // isTitle starts as true so that a title whose processing threw is reported like one that was
    // processed.
    CFinishedTitle finished{job.title->Id(), true};
    try {
        finished.isTitle = RunPostDownload(*job.title);
        // Its images have just been fetched: the completed row shows one.
        if (finished.isTitle)
            LookForCover(LookFor(*job.title));
    } catch (...) {
        LogPrint(L"Unhandled exception in the post-download worker\n");
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finished.push_back(finished);
    }
    ::PostMessageW(m_window, UM_POST_DOWNLOAD_FINISHED, 0, 0);
}

// True when the look gave the row its picture.
bool CPostDownloadQueue::LookForCover(const CCoverLook& look)
{
    // Only the look still holds the picture: its entry is gone.
    if (look.picture->Bitmap() || look.picture.use_count() == 1)
        return false;
    return look.picture->Offer(GetCoverBitmap(look.productId, look.finalPath, look.picture->Side()));
}
