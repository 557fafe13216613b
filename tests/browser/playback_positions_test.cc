/*
 * Tests for gathering playback position files and finding their folder. The fixture's sandbox
 * redirects the registry and stores its scratch "positions" folder as PlaybackPosDir. SetUp adds a
 * "downloads" folder and names it as QuorvaProgramsDir. GatherPlaybackPositionFiles should move
 * ".pos" files from that folder and from the module folder into the positions folder, marked
 * hidden and system. GetPlaybackPositionsFolder uses the stored folder when it exists, and
 * otherwise makes one in the documents folder.
 */
#include "titles/playback_positions.h"
#include "tests/browser/registration_sandbox.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

const DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A missing path gives INVALID_FILE_ATTRIBUTES, whose bits are all set, so it must be rejected
// before the mask test.
bool HasAttributes(const std::wstring& path, DWORD wanted)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & wanted) == wanted;
}

// The members are built in declaration order, so the sandbox and its scratch folder exist before
// both paths are formed from it.
class PlaybackPositionsTest : public ::testing::Test {
protected:
    CRegistrationSandbox sandbox;
    // Both paths end in a backslash, so file names can be appended directly.
    std::wstring downloads = sandbox.Scratch() / L"downloads\\";
    std::wstring positions = sandbox.Scratch() / L"positions\\";

    void SetUp() override
    {
        CreateFolderPath(downloads);
        CRegKey machine;
        ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
        // The folder is stored without its trailing backslash, as a folder value in the sandboxed
        // HKLM.
        machine.WriteString(L"QuorvaProgramsDir", WithoutTrailingBackslash(downloads));
    }
};

// ".pos" matches in any case, but not as a prefix of a longer extension or on a directory. The
// module-folder file carries the process id so that runs sharing that folder do not collide.
TEST_F(PlaybackPositionsTest, PositionFilesOfTheDownloadAndProgramFoldersEndHiddenInOnePlace)
{
    WriteFileBytes(downloads + L"Book.pos", "12");
    WriteFileBytes(downloads + L"Other.POS", "34");
    WriteFileBytes(downloads + L"Notes.posx", "not a position");
    CreateFolderPath(downloads + L"Folder.pos");
    std::wstring fromProgram = L"program-" + std::to_wstring(::GetCurrentProcessId()) + L".pos";
    WriteFileBytes(ModuleFolder() + fromProgram, "56");

    EXPECT_TRUE(GatherPlaybackPositionFiles());
    for (const wchar_t* name : {L"Book.pos", L"Other.POS"}) {
        EXPECT_FALSE(FileExists(downloads + name)) << WideToUtf8(name);
        EXPECT_TRUE(HasAttributes(positions + name, kHiddenSystem)) << WideToUtf8(name);
    }
    // The move keeps the content, not only the name.
    EXPECT_EQ("12", ReadFileBytes(positions + L"Book.pos"));
    EXPECT_FALSE(FileExists(ModuleFolder() + fromProgram));
    EXPECT_TRUE(HasAttributes(positions + fromProgram, kHiddenSystem));
    EXPECT_TRUE(FileExists(downloads + L"Notes.posx")) << "only the .pos extension itself";
    EXPECT_TRUE(DirectoryExists(downloads + L"Folder.pos")) << "folders stay";
}

// An existing destination is not overwritten: the call reports false, logs, and leaves both files
// in place.
TEST_F(PlaybackPositionsTest, AFileOfTheSameNameThereAlreadyKeepsBothCopies)
{
    WriteFileBytes(positions + L"Book.pos", "old");
    WriteFileBytes(downloads + L"Book.pos", "new");
    EXPECT_FALSE(GatherPlaybackPositionFiles());
    EXPECT_EQ("old", ReadFileBytes(positions + L"Book.pos"));
    EXPECT_EQ("new", ReadFileBytes(downloads + L"Book.pos"));
    EXPECT_NE(std::wstring::npos, sandbox.LogText().find(L"Cannot move playback position file"));
}

// Two stored values are tried: a missing value and a folder that does not exist. Each falls back
// to the same documents subfolder and writes it back without a trailing backslash.
TEST_F(PlaybackPositionsTest, WithoutAUsableStoredFolderOneIsMadeHiddenInTheDocuments)
{
    std::wstring expected =
        WithTrailingBackslash(GetSpecialFolder(CSIDL_PERSONAL, true)) + L"Quorva\\Playback Positions";
    // Only a folder this test made is removed afterwards; one the user already had is kept.
    bool existedBefore = DirectoryExists(expected);
    for (const wchar_t* stored : {L"", L"C:\\no such folder"}) {
        CRegKey machine;
        ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
        if (*stored)
            machine.WriteString(L"PlaybackPosDir", stored);
        else
            machine.DeleteValue(L"PlaybackPosDir");

        std::wstring folder;
        ASSERT_TRUE(GetPlaybackPositionsFolder(folder));
        // The returned folder carries a trailing backslash that the stored value lacks.
        EXPECT_EQ(expected + L"\\", folder);
        EXPECT_TRUE(HasAttributes(expected, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
        std::wstring written;
        machine.ReadString(L"PlaybackPosDir", written);
        EXPECT_EQ(expected, written);
    }
    if (!existedBefore)
        ::RemoveDirectoryW(expected.c_str());
}

TEST_F(PlaybackPositionsTest, AStoredFolderThatExistsIsUsedAsItIs)
{
    std::wstring folder;
    ASSERT_TRUE(GetPlaybackPositionsFolder(folder));
    // The sandbox made and stored this folder, so it comes back unchanged, with a trailing
    // backslash added.
    EXPECT_EQ(positions, folder);
}

} // namespace
