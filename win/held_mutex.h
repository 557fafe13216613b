#pragma once
// A named mutex that this thread holds: released once, by Release() or at
// the latest when the owner goes, whatever path it leaves by.
#include "win/scoped_handle.h"

class CHeldMutex {
public:
    CHeldMutex() = default;
    ~CHeldMutex() { Release(); }
    CHeldMutex(const CHeldMutex&) = delete;
    CHeldMutex& operator=(const CHeldMutex&) = delete;

    // Takes the mutex named name, waiting up to timeoutMs for another
    // holder; creates it, held, when there is none. False when not held.
    bool Acquire(const wchar_t* name, DWORD timeoutMs);
    void Release();
    bool Held() const { return m_held; }

private:
    CHandle m_mutex;
    bool m_held = false;
};
