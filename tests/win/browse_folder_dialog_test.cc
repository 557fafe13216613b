/*
 * Runs the folder picker modally while a helper answers it with a given button. Then checks the
 * texts the dialog showed and the path it returns: the initial folder on OK, an empty path on
 * cancel.
 */
#include "tests/support/dialog_answerer.h"
#include "tests/support/scratch_folder.h"
#include "win/browse_folder_dialog.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowseFolderDialogTest, OpensOnTheInitialFolderAndShowsItsPath)
{
    CScratchFolder scratch;
    std::wstring folder = WithoutTrailingBackslash(scratch.Path());
    CBrowseFolderDlg dialog(nullptr, L"Download Folder", folder);
    CDialogAnswerer user(IDOK);
    INT_PTR answer = dialog.DoModal();
    ASSERT_TRUE(user.Join());
    EXPECT_EQ(IDOK, answer);
    EXPECT_TRUE(user.HasControlText(L"Download Folder"));
    // The status line shows the selected folder's path.
    EXPECT_TRUE(user.HasControlText(folder)) << "status line missing";
    // The comparison ignores case. The initial path is passed without a trailing backslash so that
    // it can equal the returned path.
    EXPECT_EQ(0, ::lstrcmpiW(folder.c_str(), dialog.GetFolderPath().c_str()))
        << dialog.GetFolderPath().c_str();
}

TEST(BrowseFolderDialogTest, CancelReturnsNoFolder)
{
    CBrowseFolderDlg dialog(nullptr, L"Download Folder", L"C:\\");
    CDialogAnswerer user(IDCANCEL);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    ASSERT_TRUE(user.Join());
    EXPECT_TRUE(dialog.GetFolderPath().empty());
}

} // namespace
