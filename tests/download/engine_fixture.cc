/*
 * Gives each engine test a fresh store simulator, a machine key whose programs folder is the
 * scratch download folder, player import turned off, and a content host pointing at the simulator.
 * OpenWindow and CloseWindow create and close the download window as the user would. The helpers
 * write descriptors, find entries by product, pump this thread's messages until a condition holds,
 * send the window's messages with entry ids, and filter the simulator's journal by product.
 */
#include "tests/download/engine_fixture.h"

#include "app/resource_ids.h"
#include "app/settings.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

void EngineTest::SetUp()
{
    ASSERT_TRUE(store.IsRunning()) << "the store simulator is not running";
    store.Reset();
    CRegKey machine;
    ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
    machine.WriteString(L"QuorvaProgramsDir", WithoutTrailingBackslash(downloads.Path()));
    // The players are the import tests' business: these tests download only.
    SetSettingDword(L"", L"Import Into WMP", 0);
    SetSettingDword(L"", L"Import Into QM", 0);
    CRegKey endpoints;
    ASSERT_EQ(ERROR_SUCCESS, endpoints.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva\\Endpoints", KEY_ALL_ACCESS));
    endpoints.WriteString(L"ContentHost", store.BaseUrl().substr(7));
    // The window class must be registered before OpenWindow can create the dialog.
    ASSERT_TRUE(RegisterDownloadWindowClass());
}

void EngineTest::TearDown()
{
    if (window && window->Handle())
        CloseWindow();
}

void EngineTest::OpenWindow()
{
    window = std::make_unique<CScriptedDownloadWindow>();
    HWND created = window->Create(IDD_DOWNLOAD_WINDOW, nullptr);
    // On failure, reports the last error, the handle and whether it is a visible window.
    ASSERT_NE(nullptr, created) << "error " << ::GetLastError() << " handle " << window->Handle() << " isw " << ::IsWindow(window->Handle()) << " vis " << ::IsWindowVisible(window->Handle());
}

void EngineTest::CloseWindow()
{
    if (!window || !window->Handle())
        return;
    ::SendMessageW(window->Handle(), WM_COMMAND, IDCANCEL, 0);
    PumpUntil([&] { return window->Handle() == nullptr; }, 10000);
    window.reset();
}

std::wstring EngineTest::Descriptor(const std::wstring& productId, unsigned size, const std::wstring& extra)
{
    store.AddProduct(productId, L"mp332", size, 17);
    return WriteDescriptor(productId, "reader@example.com", "Title " + WideToUtf8(productId), extra);
}

std::wstring EngineTest::WriteDescriptor(const std::wstring& productId, const std::string& userId,
                                         const std::string& title, const std::wstring& extra)
{
    // The descriptor is one line of key=value pairs joined by "&".
    std::string text = "user_id=" + userId + "&product_id=" + WideToUtf8(productId) + "&title=" + title +
                       "&assemble_url=" + WideToUtf8(store.BaseUrl()) +
                       "/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=" + WideToUtf8(extra) + "\n";
    // Named by title and user too: one product may be in several descriptors.
    std::wstring path = descriptors / (productId + L"_" + Utf8ToWide(userId) + L".qdh");
    WriteFileBytes(path, text);
    return path;
}

CDownloadEntry* EngineTest::Find(const std::string& productId)
{
    for (CDownloadEntry* entry : Engine().Entries()) {
        if (entry->ProductId() == productId)
            return entry;
    }
    return nullptr;
}

bool EngineTest::PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (!condition()) {
        // The unsigned subtraction still gives the elapsed time when the tick count wraps.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Dialog keyboard handling goes first, but only while a window with a handle exists,
            // since closing may have destroyed it.
            if (!window || !window->Handle() || !::IsDialogMessageW(window->Handle(), &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
    return true;
}

// Messages carry the entry's id, or 0 for no entry, never a pointer.
void EngineTest::Send(UINT message, CDownloadEntry* entry, WPARAM wParam)
{
    ::SendMessageW(window->Handle(), message, wParam, entry ? entry->Id() : 0);
}

std::vector<std::string> EngineTest::Requests(const std::string& productId)
{
    std::vector<std::string> found;
    for (const std::string& line : store.Journal()) {
        // The trailing "&" keeps product Q1 from matching Q10's requests.
        if (CStoreSimClient::Field(line, "query").find("product_id=" + productId + "&") != std::string::npos)
            found.push_back(line);
    }
    return found;
}
