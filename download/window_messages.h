#pragma once
// Messages of the download window. The second parameter names the entry by
// its id (CDownloadEntry::Id), never by a pointer: any process on the desktop
// can post these.
#include <windows.h>

enum : UINT {
    UM_IMPORT_DESCRIPTOR = WM_USER + 0x233, // posted: a wake-up, the paths wait in the engine's inbox
    UM_ENTRY_UPDATE = WM_USER + 0x234,      // sent by entries: redraw the row
    UM_TRANSFER_DONE = WM_USER + 0x235,     // posted by a transfer: it succeeded
    UM_CANCEL_DOWNLOAD = WM_USER + 0x236,
    UM_PAUSE_DOWNLOAD = WM_USER + 0x237,
    UM_CLEAR_DOWNLOAD = WM_USER + 0x238,
    UM_RESUME_DOWNLOAD = WM_USER + 0x239, // wParam 0 by the user, 1 by the retry timer
    UM_DOWNLOAD_FAILED = WM_USER + 0x23A,
    UM_PLAY_TITLE = WM_USER + 0x23B,
    UM_FIND_FILE = WM_USER + 0x23C,
    UM_ERROR_HELP = WM_USER + 0x23D,
    UM_RETRY_DOWNLOAD = WM_USER + 0x23E,
    UM_SHOW_NOTICE = WM_USER + 0x23F, // posted: a wake-up, the texts wait in the engine's inbox
};

// Posted by the post-download worker when it has finished a title: the
// window completes the titles the worker reports finished.
constexpr UINT UM_POST_DOWNLOAD_FINISHED = WM_USER + 0x240;
// The class the download window registers (a copy of the system dialog
// class) and other processes find it by.
constexpr const wchar_t* kDownloadWindowClassName = L"QDMDialog";
// The 1-second timer of the download window.
constexpr UINT_PTR kRefreshTimerId = 164;
