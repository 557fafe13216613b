// Drives a running download window from another process, the way a click
// on a row's link does: the row's entry is taken from the list box's item
// data and the link's message is posted to the window.
// Usage: qdm_window_driver.exe pause|resume|cancel|clear <row>
//        qdm_window_driver.exe rows   (prints the number of rows)
//        qdm_window_driver.exe answer <button id>   (answers a question box)
//        qdm_window_driver.exe notice   (prints the text of a notice or question)
//        qdm_window_driver.exe titles   (prints each row's title, top first)
//        qdm_window_driver.exe watch <seconds>   (asks the window every 100 ms
//            whether it answers; prints the slowest answer in ms, or "hung")
#include "app/resource_ids.h"
#include "download/window_messages.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    // A question of the program (its caption is the program's name): press
    // the button with this id.
    // The text of a notice or question of the program, printed as UTF-8.
    if (argc == 2 && wcscmp(argv[1], L"notice") == 0) {
        HWND box = ::FindWindowW(L"#32770", L"Quorva Download Manager");
        HWND text = box ? ::GetDlgItem(box, 0xFFFF) : nullptr;
        wchar_t buffer[4096] = L"";
        if (!text || !::GetWindowTextW(text, buffer, 4096))
            return 1;
        char utf8[16384] = "";
        ::WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8, sizeof(utf8), nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"answer") == 0) {
        HWND box = ::FindWindowW(L"#32770", L"Quorva Download Manager");
        return box && ::PostMessageW(box, WM_COMMAND, _wtoi(argv[2]), 0) ? 0 : 1;
    }
    HWND window = ::FindWindowW(kDownloadWindowClassName, nullptr);
    HWND list = window ? ::GetDlgItem(window, IDC_DOWNLOAD_LIST) : nullptr;
    if (list == nullptr || argc < 2)
        return 2;
    if (wcscmp(argv[1], L"rows") == 0) {
        std::printf("%ld\n", static_cast<long>(::SendMessageW(list, LB_GETCOUNT, 0, 0)));
        return 0;
    }
    if (wcscmp(argv[1], L"titles") == 0) {
        LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            wchar_t title[1100] = L"";
            if (::SendMessageW(list, LB_GETTEXTLEN, row, 0) < 1100)
                ::SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(title));
            char utf8[4400] = "";
            ::WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
            std::printf("%s\n", utf8);
        }
        return 0;
    }
    if (argc < 3)
        return 2;
    if (wcscmp(argv[1], L"watch") == 0) {
        DWORD end = ::GetTickCount() + static_cast<DWORD>(_wtoi(argv[2])) * 1000;
        DWORD slowest = 0;
        while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
            DWORD start = ::GetTickCount();
            DWORD_PTR answer = 0;
            if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) {
                std::printf("hung\n");
                return 1;
            }
            slowest = std::max(slowest, ::GetTickCount() - start);
            ::Sleep(100);
        }
        std::printf("%lu\n", static_cast<unsigned long>(slowest));
        return 0;
    }
    struct Command {
        const wchar_t* name;
        UINT message;
    } commands[] = {{L"pause", UM_PAUSE_DOWNLOAD},
                    {L"resume", UM_RESUME_DOWNLOAD},
                    {L"cancel", UM_CANCEL_DOWNLOAD},
                    {L"clear", UM_CLEAR_DOWNLOAD}};
    LRESULT entry = ::SendMessageW(list, LB_GETITEMDATA, _wtoi(argv[2]), 0);
    if (entry == LB_ERR)
        return 3;
    for (const Command& command : commands) {
        if (wcscmp(argv[1], command.name) == 0)
            return ::PostMessageW(window, command.message, 0, entry) ? 0 : 1;
    }
    return 2;
}
