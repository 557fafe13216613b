#include "win/message_wait.h"

void WaitDispatchingMessages(HANDLE object)
{
    for (;;) {
        DWORD wait = ::MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT);
        if (wait != WAIT_OBJECT_0 + 1)
            return;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leave the quit for the loop that owns the thread.
                ::PostQuitMessage(static_cast<int>(message.wParam));
                ::WaitForSingleObject(object, INFINITE);
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}
