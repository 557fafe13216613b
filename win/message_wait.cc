#include "win/message_wait.h"

#include "win/scoped_handle.h"

void WaitHandlingSentMessages(HANDLE object)
{
    // A sent message handled while waiting may close the caller's handle
    // (and a new object may get its value): wait on a copy of our own.
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), object, ::GetCurrentProcess(), &copy, SYNCHRONIZE,
                           FALSE, 0))
        return;
    CHandle waited(copy);
    for (;;) {
        // A peek limited to sent messages delivers those that wait and
        // removes nothing from the posted queue.
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &copy, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (woken != WAIT_OBJECT_0 + 1)
            return;
    }
}
