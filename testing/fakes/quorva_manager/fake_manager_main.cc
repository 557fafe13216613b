// A stand-in for QuorvaManager in tests: its main window of class
// "QuorvaWndClass" takes title files by WM_COPYDATA and writes down what it
// got; its command-line tools make and show content files.
//   Manager.exe                                   run as QuorvaManager
//   Manager.exe /MakeContentFile <path> [/NoInbox]
//   Manager.exe /DumpContentFile <path> <output>
#include "testing/fakes/quorva_manager/fake_content_file.h"
#include "testing/fakes/quorva_manager/fake_options.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Skips the program name, so the first element is the first real argument; a failed parse gives an
// empty list.
std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; list != nullptr && i < count; ++i)
        arguments.push_back(list[i]);
    ::LocalFree(list);
    return arguments;
}

bool Refuses(ULONG_PTR kind)
{
    // Commas are put around both the list and the kind so that only whole entries match. "1,12"
    // becomes ",1,12,", which contains ",12," but not ",2,". Entries with spaces never match.
    std::wstring refused = L"," + FakeOption(L"RefuseKinds", L"QDM_FAKE_QM_REFUSE_KINDS") + L",";
    return refused.find(L"," + std::to_wstring(kind) + L",") != std::wstring::npos;
}

LRESULT TakeCopyData(const COPYDATASTRUCT& data)
{
    // Copies exactly cbData bytes. The text stops at the first zero byte, while terminated records
    // whether the last byte was zero, so the journal shows both what was sent and how it ended.
    std::string bytes(static_cast<const char*>(data.lpData), data.cbData);
    bool terminated = !bytes.empty() && bytes.back() == '\0';
    // The answer becomes WM_COPYDATA's result: 0 for refused kinds, 1 for all others.
    LRESULT answer = Refuses(data.dwData) ? 0 : 1;
    WriteJournalLine("{\"event\":\"copydata\",\"kind\":" + std::to_string(data.dwData) +
                     ",\"size\":" + std::to_string(data.cbData) +
                     ",\"text\":" + JsonBytesText(bytes.substr(0, bytes.find('\0')), CP_ACP) +
                     ",\"terminated\":" + (terminated ? "true" : "false") +
                     ",\"answer\":" + std::to_string(answer) + "}");
    return answer;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        return TakeCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    // Closing the window ends the message loop in RunAsQuorvaManager.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

std::string StartLine(const std::vector<std::wstring>& arguments)
{
    wchar_t folder[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    std::string list;
    for (const std::wstring& argument : arguments)
        list += (list.empty() ? "" : ",") + JsonText(argument);
    // FAKE_QM_VERSION_TEXT is pasted between string literals, so it must expand to a narrow string
    // literal.
    return "{\"event\":\"start\",\"version\":\"" FAKE_QM_VERSION_TEXT "\",\"arguments\":[" + list +
           "],\"folder\":" + JsonText(folder) + ",\"process\":" + std::to_string(::GetCurrentProcessId()) + "}";
}

// QuorvaManager keeps its content file open while it runs.
IStorage* HoldContentFile()
{
    std::wstring path = FakeOption(L"HoldContentFile", L"QDM_FAKE_QM_HOLD_CONTENT");
    IStorage* held = nullptr;
    if (path.empty())
        return held;
    // The journal records the result code as 8 hex digits even on failure. In that case held stays
    // null and nothing is released later.
    HRESULT hr = ::StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &held);
    char result[16];
    std::snprintf(result, sizeof(result), "0x%08lx", static_cast<unsigned long>(hr));
    WriteJournalLine("{\"event\":\"hold\",\"path\":" + JsonText(path) + ",\"result\":\"" + result + "\"}");
    return held;
}

int RunAsQuorvaManager(HINSTANCE instance, const std::vector<std::wstring>& arguments)
{
    ::CoInitialize(nullptr);
    WriteJournalLine(StartLine(arguments));
    // COM is set up just above because opening the content file needs it. The file then stays held
    // until the message loop ends.
    IStorage* held = HoldContentFile();

    // A QuorvaManager still starting has no window of its class yet: the
    // hidden stand-in's window has a class of its own, for tests to close it.
    bool hidden = FakeOption(L"Hidden", L"QDM_FAKE_QM_HIDDEN") == L"1";
    const wchar_t* className = hidden ? L"QuorvaWndClassStarting" : L"QuorvaWndClass";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(className, L"QuorvaManager (test stand-in)", WS_OVERLAPPEDWINDOW, 40, 40, 320,
                                  200, nullptr, nullptr, instance, nullptr);
    if (!hidden)
        ::ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    // GetMessageW returns -1 on error, which also ends the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The exit line is written only after the content file is released, so a test that sees it
    // knows the file is free.
    if (held)
        held->Release();
    WriteJournalLine("{\"event\":\"exit\"}");
    ::CoUninitialize();
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    std::vector<std::wstring> arguments = Arguments();
    // /NoInbox counts only as the third argument; any other third argument still makes the inbox.
    if (arguments.size() >= 2 && arguments[0] == L"/MakeContentFile")
        return MakeContentFile(arguments[1], !(arguments.size() >= 3 && arguments[2] == L"/NoInbox")) ? 0 : 1;
    if (arguments.size() >= 3 && arguments[0] == L"/DumpContentFile")
        return DumpContentFile(arguments[1], arguments[2]) ? 0 : 1;
    // Anything else, including a tool switch with too few arguments, starts the window.
    return RunAsQuorvaManager(instance, arguments);
}
