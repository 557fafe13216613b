// Stands in for the program's main window in another process: a hidden
// dialog titled "Quorva Download Manager" that writes to a journal what
// reaches it (WM_COPYDATA, being shown). An optional second title opens a
// window of that title too (a settings or podcast window).
// Usage: qdm_main_window_stand_in.exe <journal> [<other title> [visible]]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::FILE* g_journal = nullptr;

void Note(const std::string& line)
{
    std::fputs((line + "\n").c_str(), g_journal);
    std::fflush(g_journal);
}

std::string Utf8(const wchar_t* text, int chars)
{
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, chars, nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, chars, &out[0], size, nullptr, nullptr);
    return out;
}

INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const int chars = static_cast<int>(data->cbData / sizeof(wchar_t));
        Note("copydata " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " +
             Utf8(static_cast<const wchar_t*>(data->lpData), chars));
        ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_SHOWWINDOW:
        if (wParam) {
            wchar_t title[128] = L"";
            int chars = ::GetWindowTextW(window, title, 128);
            Note("shown " + Utf8(title, chars));
        }
        return FALSE;
    case WM_CLOSE:
        ::PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

// A dialog template with no controls: class "#32770", the given title.
HWND CreateEmptyDialog(const wchar_t* title, bool visible)
{
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass;
        wchar_t title[128];
    } dialog = {};
    dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | (visible ? WS_VISIBLE : 0);
    dialog.header.cx = 160;
    dialog.header.cy = 60;
    lstrcpynW(dialog.title, title, 128);
    return ::CreateDialogIndirectParamW(nullptr, &dialog.header, nullptr, Proc, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || _wfopen_s(&g_journal, argv[1], L"a") != 0)
        return 2;
    HWND main = CreateEmptyDialog(L"Quorva Download Manager", false);
    if (argc >= 3)
        CreateEmptyDialog(argv[2], argc >= 4);
    if (!main)
        return 3;
    Note("ready");
    // Ends by itself so that a failed test leaves no process behind.
    ::SetTimer(nullptr, 0, 120000, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        if (!::IsDialogMessageW(main, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    std::fclose(g_journal);
    return 0;
}
