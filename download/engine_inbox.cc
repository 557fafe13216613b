/*
 * Holds descriptor requests and notices in two first-in, first-out queues behind one mutex. Add
 * appends at the back, and Take moves the front item into the caller's variable, returning false
 * and leaving it untouched when that queue is empty.
 */
#include "download/engine_inbox.h"

namespace {

template <typename Item>
bool TakeFront(std::mutex& lock, std::deque<Item>& items, Item& item)
{
    std::lock_guard<std::mutex> hold(lock);
    if (items.empty())
        return false;
    item = std::move(items.front());
    items.pop_front();
    return true;
}

} // namespace

void CEngineInbox::AddDescriptor(CDescriptorRequest request)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_descriptors.push_back(std::move(request));
}

bool CEngineInbox::TakeDescriptor(CDescriptorRequest& request)
{
    return TakeFront(m_lock, m_descriptors, request);
}

void CEngineInbox::AddNotice(CNotice notice)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_notices.push_back(std::move(notice));
}

bool CEngineInbox::TakeNotice(CNotice& notice)
{
    return TakeFront(m_lock, m_notices, notice);
}
