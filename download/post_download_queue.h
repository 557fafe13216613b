#pragma once
// The download window's one post-download worker: finished titles are
// processed one at a time, in the order they arrived, in a single-threaded
// COM apartment. The same worker decodes the rows' pictures, so that the
// window's thread never reads or decodes an image.
//
// A title's entry stays in the list while its job is queued or running (the
// engine asks Holds before removing one); a picture look carries copies of
// what it needs, because its entry may go first.
#include "win/scoped_handle.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCoverPicture;
class CDownloadEntry;

struct CFinishedTitle {
    LPARAM entryId = 0;
    bool isTitle = false;  // false when the file turned out to be no title
};

class CPostDownloadQueue {
public:
    explicit CPostDownloadQueue(HWND window);
    ~CPostDownloadQueue();
    CPostDownloadQueue(const CPostDownloadQueue&) = delete;
    CPostDownloadQueue& operator=(const CPostDownloadQueue&) = delete;

    // On the window's thread.
    void AddTitle(CDownloadEntry& entry);
    void AddCoverLook(const CDownloadEntry& entry);
    bool Holds(LPARAM entryId) const;
    bool Busy() const { return !m_held.empty(); }
    // The titles finished since the last call, in order; they are no
    // longer held.
    std::vector<CFinishedTitle> TakeFinished();
    // Lets the worker finish every title it has (pictures are dropped) and
    // waits for it to end, handling sent messages.
    void Finish();

private:
    struct CCoverLook {
        LPARAM entryId = 0;
        std::shared_ptr<CCoverPicture> picture;
        std::string productId;
        std::wstring finalPath;
    };
    struct CJob {
        CDownloadEntry* title = nullptr;  // or else a look
        CCoverLook look;
    };

    void Add(CJob job);
    static DWORD WINAPI Thread(void* queue);
    void Run();
    bool Next(CJob& job);
    void Process(const CJob& job);
    bool LookForCover(const CCoverLook& look);
    static CCoverLook LookFor(const CDownloadEntry& entry);

    HWND m_window;
    CHandle m_wake;
    CHandle m_thread;
    std::vector<LPARAM> m_held;  // window thread only
    std::mutex m_lock;           // guards what follows
    std::deque<CJob> m_jobs;
    std::vector<CFinishedTitle> m_finished;
    bool m_finishing = false;
};
