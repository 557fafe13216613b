#include "win/message_wait.h"

#include "win/scoped_handle.h"

void WaitDispatchingMessages(HANDLE object)
{
    // The messages handled while waiting may close the caller's handle (and
    // a new object may get its value): wait on a copy of our own.
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), object, ::GetCurrentProcess(), &copy, SYNCHRONIZE,
                           FALSE, 0))
        return;
    CHandle waited(copy);
    for (;;) {
        if (::WaitForSingleObject(waited.Get(), 0) != WAIT_TIMEOUT)
            return;
        // A wait wakes only for input that arrives after it starts, or with
        // MWMO_INPUTAVAILABLE for input not yet looked at: messages already
        // queued (a worker's SendMessage among them) are handled first.
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leave the quit for the loop that owns the thread.
                ::PostQuitMessage(static_cast<int>(message.wParam));
                ::WaitForSingleObject(waited.Get(), INFINITE);
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjectsEx(1, &copy, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
