#pragma once
// Waiting on a thread's window thread for an object that another thread may
// signal only after a synchronous SendMessage to this thread: messages keep
// being dispatched until the object is signalled.
#include <windows.h>

void WaitDispatchingMessages(HANDLE object);
