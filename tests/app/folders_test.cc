/*
 * Exercises the folder helpers inside a registry sandbox and a scratch folder. It covers where the
 * download folder comes from and when the user is asked, the data, log and default folders, the
 * Downloads shortcut in the documents, and where the maximum of automatic downloads comes from.
 * Dialog cases start a CDialogAnswerer with the button it presses, then check with Join that a
 * dialog appeared and inspect its texts.
 */
#include "app/folders.h"
#include "app/log.h"
#include "app/settings_values.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "win/com.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

// Builds the failure message: the caption and every control text, joined by " | ".
std::string ControlTexts(const CDialogAnswerer& user)
{
    std::string all = WideToUtf8(user.Caption());
    for (const std::wstring& text : user.ControlTexts())
        all += " | " + WideToUtf8(text);
    return all;
}

class FoldersTest : public ::testing::Test {
protected:
    CRegistrySandbox sandbox;
    CScratchFolder scratch;

    // Writes the stored download folder under the local machine key, which the sandbox holds.
    void StoreProgramsDir(const std::wstring& folder)
    {
        CRegKey machine;
        ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
        ASSERT_EQ(ERROR_SUCCESS, machine.WriteString(L"QuorvaProgramsDir", folder));
    }
    std::wstring StoredProgramsDir()
    {
        CRegKey machine;
        std::wstring value;
        machine.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_READ);
        machine.ReadString(L"QuorvaProgramsDir", value);
        return value;
    }
};

// Whether the stored value ends in a backslash or not, the result has exactly one.
TEST_F(FoldersTest, AStoredFolderIsReturnedWithATrailingBackslash)
{
    std::wstring folder = WithoutTrailingBackslash(scratch.Path());
    for (const std::wstring& stored : {folder, folder + L"\\"}) {
        StoreProgramsDir(stored);
        EXPECT_EQ(folder + L"\\", GetDownloadFolder(kAskNever, nullptr));
        EXPECT_EQ(folder + L"\\", GetDownloadFolder(kAskWhenUnusable, nullptr));
    }
}

// With kAskNever a missing folder gives empty text and no dialog; with kAskWhenUnusable the
// browser appears, and cancelling gives empty text.
TEST_F(FoldersTest, AMissingFolderGivesNothingWithoutAskingAndAsksOtherwise)
{
    StoreProgramsDir(scratch / L"removed drive");
    EXPECT_EQ(L"", GetDownloadFolder(kAskNever, nullptr));

    CLogDump log(scratch / L"folders.log");
    CDialogAnswerer user(IDCANCEL);
    EXPECT_EQ(L"", GetDownloadFolder(kAskWhenUnusable, nullptr));
    ASSERT_TRUE(user.Join()) << "no folder browser was shown";
    EXPECT_TRUE(user.HasControlText(L"Download Folder")) << ControlTexts(user);
    // The stored value stays as it was when the user cancels.
    EXPECT_EQ(scratch / L"removed drive", StoredProgramsDir());
}

// kAskAlways asks even though the stored folder exists; the answer is returned with a backslash
// and stored without one.
TEST_F(FoldersTest, ModeOneAlwaysAsksAndStoresTheChoice)
{
    std::wstring folder = WithoutTrailingBackslash(scratch.Path());
    StoreProgramsDir(folder);
    CDialogAnswerer user(IDOK);
    std::wstring chosen = GetDownloadFolder(kAskAlways, nullptr);
    ASSERT_TRUE(user.Join());
    // The browser opened on the stored folder, and confirming keeps it.
    EXPECT_TRUE(user.HasControlText(folder));
    EXPECT_EQ(0, ::lstrcmpiW((folder + L"\\").c_str(), chosen.c_str())) << chosen.c_str();
    EXPECT_EQ(0, ::lstrcmpiW(folder.c_str(), StoredProgramsDir().c_str()));
}

// With nothing stored, the browser shows the default download folder, and confirming stores it.
TEST_F(FoldersTest, WithoutAStoredFolderTheBrowserStartsAtTheDefaultDownloadFolder)
{
    CDialogAnswerer user(IDOK);
    std::wstring chosen = GetDownloadFolder(kAskWhenUnusable, nullptr);
    ASSERT_TRUE(user.Join());
    std::wstring defaultFolder = GetDefaultDownloadFolder();
    EXPECT_TRUE(user.HasControlText(defaultFolder)) << "status line";
    EXPECT_EQ(0, ::lstrcmpiW((defaultFolder + L"\\").c_str(), chosen.c_str())) << chosen.c_str();
    EXPECT_EQ(0, ::lstrcmpiW(defaultFolder.c_str(), StoredProgramsDir().c_str()));
}

// An empty base returns the program folder unchanged; a base folder gets a product subfolder
// appended and created. The log and default download folders both sit under the data folder in the
// documents, and the download folder is created.
TEST_F(FoldersTest, DataFolderFallsBackToTheProgramFolder)
{
    EXPECT_EQ(L"C:\\Program\\", DataFolderFor(L"", L"C:\\Program\\"));
    std::wstring data = DataFolderFor(WithoutTrailingBackslash(scratch.Path()), L"C:\\Program\\");
    EXPECT_EQ(scratch / L"Quorva\\", data);
    EXPECT_TRUE(DirectoryExists(data));

    std::wstring documents = GetSpecialFolder(CSIDL_PERSONAL, false);
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(WithTrailingBackslash(documents) + L"Quorva\\", GetDataFolder());
    EXPECT_EQ(GetDataFolder() + L"Logs\\", GetLogFolder());
    EXPECT_EQ(GetDataFolder() + L"Programs\\Downloads", GetDefaultDownloadFolder());
    EXPECT_TRUE(DirectoryExists(GetDefaultDownloadFolder()));
}

class DownloadsShortcutTest : public FoldersTest {
protected:
    // A fixed path under the documents; SetUp and TearDown delete it so that no link is left over
    // from another test.
    std::wstring linkPath =
        WithTrailingBackslash(GetSpecialFolder(CSIDL_PERSONAL, true)) + L"Quorva\\Downloads.lnk";
    void SetUp() override { ::DeleteFileW(linkPath.c_str()); }
    void TearDown() override { ::DeleteFileW(linkPath.c_str()); }

    // Gives empty text when the link is missing or unreadable.
    std::wstring LinkTarget()
    {
        ComPtr<IShellLinkW> link;
        ComPtr<IPersistFile> file;
        wchar_t target[MAX_PATH] = L"";
        if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void**>(link.GetAddressOf()))) &&
            SUCCEEDED(link.As(&file)) && SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)))
            link->GetPath(target, MAX_PATH, nullptr, 0);
        return target;
    }
};

// With nothing stored, no link is made. After that the link follows each stored folder, and a
// second refresh repoints it.
TEST_F(DownloadsShortcutTest, PointsAtAFolderOutsideTheDocumentsAndFollowsAChange)
{
    RefreshDownloadsShortcut();
    EXPECT_FALSE(FileExists(linkPath)) << "no folder stored, no link";

    CScratchFolder other;
    StoreProgramsDir(WithoutTrailingBackslash(scratch.Path()));
    RefreshDownloadsShortcut();
    EXPECT_EQ(0, ::lstrcmpiW(WithoutTrailingBackslash(scratch.Path()).c_str(), LinkTarget().c_str()))
        << LinkTarget().c_str();

    StoreProgramsDir(WithoutTrailingBackslash(other.Path()));
    RefreshDownloadsShortcut();
    EXPECT_EQ(0, ::lstrcmpiW(WithoutTrailingBackslash(other.Path()).c_str(), LinkTarget().c_str()));
}

// The default download folder lies inside the documents, so no shortcut is made for it.
TEST_F(DownloadsShortcutTest, NoLinkForAFolderInsideTheDocuments)
{
    StoreProgramsDir(GetDefaultDownloadFolder());
    RefreshDownloadsShortcut();
    EXPECT_FALSE(FileExists(linkPath));
}

TEST_F(FoldersTest, MaxAutoDownloadsComesFromTheInstallationFileWhenTheSettingIsZero)
{
    // No installation folder, no file: the built-in 30.
    EXPECT_EQ(GetLogFolder() + L"QM Install1.INF", GetInstallInfoFilePath());
    EXPECT_EQ(30u, GetMaxAutoDownloads());

    // An INF file under Bin of the scratch folder supplies 7.
    CreateFolderPath(scratch / L"Bin");
    WriteFileBytes(scratch / L"Bin\\QM Install1.INF", "[QDM]\r\nMax Auto Downloads=7\r\n");
    CRegKey machine;
    ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
    // Making the scratch folder the application folder moves the INF path to its Bin subfolder.
    machine.WriteString(L"QuorvaAppDir", WithoutTrailingBackslash(scratch.Path()));
    EXPECT_EQ(scratch / L"Bin\\QM Install1.INF", GetInstallInfoFilePath());
    EXPECT_EQ(7u, GetMaxAutoDownloads());

    // A nonzero setting overrides the file: 3 wins over 7.
    SetSettingDword(L"", L"Max Auto Downloads", 3);
    EXPECT_EQ(3u, GetMaxAutoDownloads());
}

} // namespace
