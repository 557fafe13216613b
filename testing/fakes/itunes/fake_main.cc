// A stand-in for iTunes in the test prefixes: a program named iTunes.exe
// that serves iTunes' application class as a local COM server and writes
// every call it gets to a journal.
//   iTunes.exe /regserver <journal> <script>   registers it
//   iTunes.exe /unregserver                    removes the registration
//   iTunes.exe [-Embedding | file]             runs it until its window is closed
#include "testing/fakes/itunes/fake_dispatch.h"
#include "testing/fakes/itunes/fake_ids.h"
#include "testing/fakes/itunes/fake_journal.h"
#include "testing/fakes/itunes/fake_objects.h"
#include "testing/fakes/itunes/fake_registration.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// Tests close the stand-in through this window.
const wchar_t kWindowClass[] = L"QuorvaFakeITunes";
// A stand-in nobody talks to any more ends by itself, so that a test that
// failed to close it cannot keep the prefix busy.
constexpr DWORD kIdleLimitMs = 60000;
constexpr UINT_PTR kIdleTimer = 1;

class CApplicationFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the process.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        HRESULT hr = outer ? CLASS_E_NOAGGREGATION : Script().NextResult(L"Application.CreateInstance");
        if (SUCCEEDED(hr)) {
            IDispatch* application = NewFakeApplication();
            hr = application->QueryInterface(iid, object);
            application->Release();
        }
        WriteJournal(L"Application.CreateInstance", L"", hr);
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kIdleTimer) {
        if (CFakeObject::LiveObjects() == 0 && ::GetTickCount() - CFakeObject::LastCallTick() > kIdleLimitMs)
            ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

int RunServer(const wchar_t* commandLine)
{
    LoadFakeConfiguration();
    CreateFakeLibrary();
    WriteJournal(L"Process.Start", commandLine, S_OK);
    CFakeObject::NoteActivity();

    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        return 1;
    static CApplicationFactory factory;
    DWORD cookie = 0;
    hr = ::CoRegisterClassObject(kITunesApplication, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    if (SUCCEEDED(hr)) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassW(&windowClass);
        HWND window = ::CreateWindowW(kWindowClass, L"iTunes", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
        ::SetTimer(window, kIdleTimer, 1000, nullptr);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::CoRevokeClassObject(cookie);
    }
    WriteJournal(L"Process.End", L"", hr);
    ::CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    int result = 0;
    if (count >= 2 && ::lstrcmpiW(arguments[1], L"/regserver") == 0) {
        ::CoInitialize(nullptr);
        result = RegisterFake(count > 2 ? arguments[2] : L"", count > 3 ? arguments[3] : L"");
        ::CoUninitialize();
    } else if (count >= 2 && ::lstrcmpiW(arguments[1], L"/unregserver") == 0) {
        result = UnregisterFake();
    } else {
        result = RunServer(commandLine);
    }
    ::LocalFree(arguments);
    return result;
}
