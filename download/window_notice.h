#pragma once
// A notice for the user from any thread: it waits in the engine's inbox and
// the download window, woken by a message without a pointer, shows it from
// its own loop (with a Help button when helpStringId names a help page).
// The caller goes on at once.
#include "download/engine_inbox.h"

#include <windows.h>

void PostNotice(HWND window, CEngineInbox& inbox, CNotice notice);
