#include "win/held_mutex.h"

// Releases any mutex already held, then either opens the existing named mutex and waits for it, or
// creates it already owned. An abandoned mutex counts as acquired.
bool CHeldMutex::Acquire(const wchar_t* name, DWORD timeoutMs)
{
    Release();
    m_mutex.Reset(::OpenMutexW(SYNCHRONIZE, FALSE, name));
    if (m_mutex) {
        DWORD wait = ::WaitForSingleObject(m_mutex.Get(), timeoutMs);
        m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    } else {
        m_mutex.Reset(::CreateMutexW(nullptr, TRUE, name));
        // Created by another process between the two calls: not ours yet.
        m_held = m_mutex && ::GetLastError() != ERROR_ALREADY_EXISTS;
        if (m_mutex && !m_held) {
            DWORD wait = ::WaitForSingleObject(m_mutex.Get(), timeoutMs);
            m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    // A mutex that is not held is not kept open, so a failed Acquire leaves nothing for Release to
    // do.
    if (!m_held)
        m_mutex.Close();
    return m_held;
}

void CHeldMutex::Release()
{
    if (m_held)
        ::ReleaseMutex(m_mutex.Get());
    // The flag is cleared before closing so ReleaseMutex is never called twice for one
    // acquisition.
    m_held = false;
    m_mutex.Close();
}
