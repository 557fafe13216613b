#pragma once
// The open titles of the process, by handle. A handle maps to its session
// and a lock, so that one title may be used from several threads and a
// stale or made-up handle gives an error instead of a crash.
#include "qaxsdk/include/QAXSDKWin.h"
#include "qaxsdk/title_session.h"

#include <memory>
#include <mutex>

struct CTitleHandleEntry {
    std::mutex lock;
    CTitleSession session;
};

// The entry, held for the lifetime of the object; IsValid false for an
// unknown handle.
class CLockedTitle {
public:
    explicit CLockedTitle(QAXHANDLE handle);
    bool IsValid() const { return m_entry != nullptr; }
    CTitleSession* operator->() { return &m_entry->session; }

private:
    std::shared_ptr<CTitleHandleEntry> m_entry;
    std::unique_lock<std::mutex> m_lock;
};

// Registers an opened session; 0 when no handle is left.
QAXHANDLE AddTitleHandle(std::shared_ptr<CTitleHandleEntry> entry);
// False for an unknown handle.
bool RemoveTitleHandle(QAXHANDLE handle);
