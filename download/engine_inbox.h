#pragma once
// What other threads and processes hand the download window: descriptor
// paths to import and notices to show. They wait here, behind a lock, and
// only a wake-up with no pointer in it goes to the window, so that no
// message from outside can make the window free or read memory it names.
#include <deque>
#include <mutex>
#include <string>

struct CDescriptorRequest {
    std::wstring path;
    bool startNow = false;
};

struct CNotice {
    std::wstring text;
    unsigned helpStringId = 0;
};

class CEngineInbox {
public:
    void AddDescriptor(CDescriptorRequest request);
    bool TakeDescriptor(CDescriptorRequest& request);
    void AddNotice(CNotice notice);
    bool TakeNotice(CNotice& notice);

private:
    std::mutex m_lock;
    std::deque<CDescriptorRequest> m_descriptors;
    std::deque<CNotice> m_notices;
};
