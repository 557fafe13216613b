// The library is bound at the first call from the first of its three places
// that holds it: the installation folder, the calling program's folder, the
// system folder's Bin folder. Each case runs a fresh process, since a process
// binds the library once.
#include "tests/support/scratch_folder.h"
#include "win/registry.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

// Sets the installation folder in the machine key for one case and puts back
// what was there before.
class CInstallationFolderValue {
public:
    explicit CInstallationFolderValue(const std::wstring& folder)
    {
        m_key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_READ | KEY_WRITE);
        m_hadValue = m_key.ReadString(L"QuorvaAppDir", m_previous) == ERROR_SUCCESS;
        if (folder.empty())
            m_key.DeleteValue(L"QuorvaAppDir");
        else
            m_key.WriteString(L"QuorvaAppDir", folder);
    }
    ~CInstallationFolderValue()
    {
        if (m_hadValue)
            m_key.WriteString(L"QuorvaAppDir", m_previous);
        else
            m_key.DeleteValue(L"QuorvaAppDir");
    }

private:
    CRegKey m_key;
    std::wstring m_previous;
    bool m_hadValue = false;
};

// Runs the probe program and answers the library file it bound.
std::wstring LibraryLoadedBy(const std::wstring& probe, const std::wstring& report)
{
    std::wstring command = L"\"" + probe + L"\" \"" + report + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(probe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return L"(the probe did not start)";
    CHandle thread(process.hThread), handle(process.hProcess);
    ::WaitForSingleObject(handle.Get(), 60000);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(handle.Get(), &exitCode);
    if (exitCode != 0)
        return L"(the probe failed)";
    return Utf8ToWide(ReadFileBytes(report));
}

TEST(TitleLibraryPlacesTest, EachPlaceIsTriedInOrder)
{
    const std::wstring built = ModuleFolder() + L"QAXSDKWin.dll";
    CScratchFolder program, app;
    const std::wstring probe = program / L"qaxsdk_library_probe.exe";
    ASSERT_TRUE(::CopyFileW((ModuleFolder() + L"qaxsdk_library_probe.exe").c_str(), probe.c_str(), FALSE));
    const std::wstring appCopy = app / L"Bin\\QAXSDKWin.dll";
    const std::wstring moduleCopy = program / L"QAXSDKWin.dll";
    const std::wstring systemBin = WithTrailingBackslash(WindowsSystemFolder()) + L"Bin";
    const std::wstring systemCopy = systemBin + L"\\QAXSDKWinDll.dll";
    ASSERT_FALSE(FileExists(systemCopy)) << "left over from an earlier run";
    CreateFolderPath(app / L"Bin");
    CreateFolderPath(systemBin);
    // The system folder is the prefix's own: leave it as it was, whatever fails.
    struct CSystemCopyRemover {
        std::wstring file, folder;
        ~CSystemCopyRemover()
        {
            ::DeleteFileW(file.c_str());
            ::RemoveDirectoryW(folder.c_str());
        }
    } remover{systemCopy, systemBin};

    struct Case {
        const char* what;
        bool inApp, inModule, inSystem;
        std::wstring expected;
    } cases[] = {
        {"all three", true, true, true, appCopy},
        {"program folder and system", false, true, true, moduleCopy},
        {"system folder only", false, false, true, systemCopy},
    };
    for (const Case& c : cases) {
        CInstallationFolderValue installation(c.inApp ? WithoutTrailingBackslash(app.Path()) : L"");
        const std::pair<bool, std::wstring> places[] = {
            {c.inApp, appCopy}, {c.inModule, moduleCopy}, {c.inSystem, systemCopy}};
        for (const auto& place : places) {
            ::DeleteFileW(place.second.c_str());
            if (place.first) {
                ASSERT_TRUE(::CopyFileW(built.c_str(), place.second.c_str(), FALSE)) << c.what;
            }
        }
        std::wstring loaded = LibraryLoadedBy(probe, program / L"report.txt");
        EXPECT_EQ(0, ::lstrcmpiW(c.expected.c_str(), loaded.c_str()))
            << c.what << ": loaded " << WideToUtf8(loaded);
    }
}

} // namespace
