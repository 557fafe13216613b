/*
 * Queues the notice before posting the wake-up, so it is waiting when the window looks.
 */
#include "download/window_notice.h"

#include "download/window_messages.h"

void PostNotice(HWND window, CEngineInbox& inbox, CNotice notice)
{
    inbox.AddNotice(std::move(notice));
    ::PostMessageW(window, UM_SHOW_NOTICE, 0, 0);
}
