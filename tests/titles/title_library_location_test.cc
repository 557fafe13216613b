/*
 * Tests where the title library DLL is searched for and where it is loaded from. The first test
 * adds candidate files one at a time to three scratch folders. Each new file must take precedence
 * over the last one: first the system folder's Bin copy with its own file name, then the module
 * folder's copy, then the application folder's Bin copy. The application folder is accepted with
 * or without a trailing backslash. The second test writes the installation folder into a sandboxed
 * registry, makes a first library call, and checks which file the process actually loaded.
 */
#include "qaxsdk/include/QAXSDKWin.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "titles/title_library_location.h"
#include "win/registry.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleLibraryLocationTest, TakesTheFirstExistingFileInOrder)
{
    CScratchFolder app, module, system;
    const std::wstring appFile = app / L"Bin\\QAXSDKWin.dll";
    const std::wstring moduleFile = module / L"QAXSDKWin.dll";
    const std::wstring systemFile = system / L"Bin\\QAXSDKWinDll.dll";
    std::wstring appDir = WithoutTrailingBackslash(app.Path());
    std::wstring systemDir = WithoutTrailingBackslash(system.Path());

    // With none of the three files present the result is empty.
    EXPECT_EQ(L"", FindTitleLibraryIn(appDir, module.Path(), systemDir));
    CreateFolderPath(system / L"Bin");
    WriteFileBytes(systemFile, "x");
    EXPECT_EQ(systemFile, FindTitleLibraryIn(appDir, module.Path(), systemDir));
    WriteFileBytes(moduleFile, "x");
    EXPECT_EQ(moduleFile, FindTitleLibraryIn(appDir, module.Path(), systemDir));
    CreateFolderPath(app / L"Bin");
    WriteFileBytes(appFile, "x");
    EXPECT_EQ(appFile, FindTitleLibraryIn(appDir, module.Path(), systemDir));
    EXPECT_EQ(appFile, FindTitleLibraryIn(app.Path(), module.Path(), systemDir));
    // An empty application folder skips that candidate, so the module folder's copy wins.
    EXPECT_EQ(moduleFile, FindTitleLibraryIn(L"", module.Path(), systemDir));
}

// The first call of a library function loads the library: from the
// installation folder when it holds a copy, not from beside the program.
TEST(TitleLibraryLocationTest, TheDelayLoadHookLoadsFromTheInstallationFolder)
{
    // The delay load happens only once per process, so the test fails early if something loaded
    // the DLL before it.
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"QAXSDKWin.dll")) << "loaded before the test";
    CRegistrySandbox sandbox;
    CScratchFolder app;
    CreateFolderPath(app / L"Bin");
    ASSERT_TRUE(::CopyFileW((ModuleFolder() + L"QAXSDKWin.dll").c_str(),
                            (app / L"Bin\\QAXSDKWin.dll").c_str(), FALSE));
    CRegKey machine;
    ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
    machine.WriteString(L"QuorvaAppDir", WithoutTrailingBackslash(app.Path()));

    // The first call into the library triggers the delay-load hook, which reads the installation
    // folder from the registry value written just above.
    EXPECT_EQ(0, EnableDirectorySecurity(app.Path().c_str()));
    HMODULE loaded = ::GetModuleHandleW(L"QAXSDKWin.dll");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0, ::lstrcmpiW((app / L"Bin\\QAXSDKWin.dll").c_str(), ModuleFilePath(loaded).c_str()))
        << ModuleFilePath(loaded).c_str();
    // The library stays loaded for the process; let the scratch folder go.
    ::FreeLibrary(loaded);
}

} // namespace
