#pragma once
// Waiting on a window's thread for a worker that may, before it ends, make
// a synchronous SendMessage to that thread.
#include <windows.h>

// Handles only the messages that other threads and processes send (never
// the posted ones: no click, timer or queued request runs inside the wait)
// until the object is signalled.
void WaitHandlingSentMessages(HANDLE object);
