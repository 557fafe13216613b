/*
 * Maps handles to shared entries under one table lock; CLockedTitle finds an entry, then holds
 * that entry's own lock for as long as it lives. Handles count up from 1 and are not reused.
 * Removal takes the entry out of the map first, then waits on its lock, so a call already inside
 * finishes before the entry goes.
 */
#include "qaxsdk/title_handles.h"

#include <map>

namespace {

struct CHandleTable {
    std::mutex lock;
    std::map<QAXHANDLE, std::shared_ptr<CTitleHandleEntry>> entries;
    QAXHANDLE last = 0;
};

CHandleTable& Table()
{
    static CHandleTable table;
    return table;
}

std::shared_ptr<CTitleHandleEntry> FindEntry(QAXHANDLE handle)
{
    CHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(handle);
    return found == table.entries.end() ? nullptr : found->second;
}

} // namespace

CLockedTitle::CLockedTitle(QAXHANDLE handle) : m_entry(FindEntry(handle))
{
    if (m_entry)
        m_lock = std::unique_lock<std::mutex>(m_entry->lock);
}

QAXHANDLE AddTitleHandle(std::shared_ptr<CTitleHandleEntry> entry)
{
    CHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // At 0xFFFFFFFF no handles are left; returning 0 keeps the counter from wrapping onto values
    // already handed out.
    if (table.last == 0xFFFFFFFFu)
        return 0;
    QAXHANDLE handle = ++table.last;
    table.entries.emplace(handle, std::move(entry));
    return handle;
}

bool RemoveTitleHandle(QAXHANDLE handle)
{
    std::shared_ptr<CTitleHandleEntry> entry;
    CHandleTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.entries.find(handle);
        if (found == table.entries.end())
            return false;
        entry = std::move(found->second);
        table.entries.erase(found);
    }
    // A call still using the title finishes before the title goes away.
    std::lock_guard<std::mutex> wait(entry->lock);
    return true;
}
