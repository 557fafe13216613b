// The names QuorvaManager's content file gives titles and parent folders.
#include "titles/quorva_manager_names.h"

#include <gtest/gtest.h>

namespace {

TEST(QuorvaManagerNamesTest, ItemNamesKeepTwentySevenCharacters)
{
    EXPECT_EQ(L"BK_QUOR_000123", ItemStorageBaseName(L"BK_QUOR_000123"));
    // 31 characters keep their first 27.
    EXPECT_EQ(L"123456789012345678901234567", ItemStorageBaseName(L"1234567890123456789012345678901"));
    // A short base keeps its whole "(7)" after the cut.
    EXPECT_EQ(L"BK_QUOR_000123(7)", CutItemStorageName(NumberedItemStorageName(L"BK_QUOR_000123", 7)));
    // A long base name loses its number when cut again.
    std::wstring base(25, L'x');
    // 25 characters plus "(1)" are 28, so the cut drops the closing parenthesis.
    EXPECT_EQ(base + L"(1", CutItemStorageName(NumberedItemStorageName(base, 1)));
    // A 27-character base loses the whole "(12)".
    EXPECT_EQ(std::wstring(27, L'y'), CutItemStorageName(NumberedItemStorageName(std::wstring(27, L'y'), 12)));
}

TEST(QuorvaManagerNamesTest, FolderNamesAreCutAndLoseFileNameCharacters)
{
    const struct {
        const wchar_t* parentTitle;
        const wchar_t* folder;
    } cases[] = {
        {L"Morning Edition", L"Morning Edition"},
        {L"A/B\\C:D*E?F\"G<H>I|J", L"A_B_C_D_E_F_G_H_I_J"},
        {L"The Complete Harbour Stories!", L"The Complete Harbour Stories"},
        {L"123456789012345678901234567:90", L"123456789012345678901234567_"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder, FolderStorageName(c.parentTitle)) << c.parentTitle;
}

TEST(QuorvaManagerNamesTest, ProductIdsEndingInALetterStayOutOfTheParentFolder)
{
    // An id stays out only when its number part ends in a letter. A suffix after a further
    // underscore, in either case, does not count, and an empty id counts as in the folder.
    const struct {
        const char* productId;
        bool inFolder;
    } cases[] = {
        {"PD_QUOR_000123", true},
        {"PD_QUOR_000123_mp332", true},
        {"PD_QUOR_000123_QAX", true},
        {"PD_QUOR_000123_mp332_qax", true},
        {"PD_QUOR_000123de", false},
        {"PD_QUOR_000123B", false},
        {"PD_QUOR_000123b_qax", false},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inFolder, ProductIdBelongsInParentFolder(c.productId)) << c.productId;
}

} // namespace
