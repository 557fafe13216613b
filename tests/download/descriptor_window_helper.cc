// Stands in for an instance of the program started on a descriptor: shows a
// window of the download window's class, titled with the path it was given,
// and stays until that window is closed.
#include <windows.h>

namespace {

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const wchar_t* title = argv && argc > 1 ? argv[1] : L"";

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HelperWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"QDMDialog";
    if (!::RegisterClassW(&windowClass))
        return 1;
    HWND window = ::CreateWindowExW(0, L"QDMDialog", title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                    0, 0, 300, 180, nullptr, nullptr, instance, nullptr);
    ::LocalFree(argv);
    if (!window)
        return 1;
    ::ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
