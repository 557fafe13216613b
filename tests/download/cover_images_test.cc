// Cover images: their names, fetching them from the content host, and
// turning them into the rows' pictures.
#include "download/cover_image_key.h"
#include "download/cover_images.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/store_sim_client.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

TEST(CoverImageKeyTest, FormatSuffixesAndEditionLettersGoMarketCodesStay)
{
    struct Case {
        const char* productId;
        const char* key;
    } cases[] = {
        {"BK_ABCD_000123", "BK_ABCD_000123"},
        {"BK_ABCD_000123ab", "BK_ABCD_000123"},       // two lower-case letters
        {"BK_ABCD_000123a", "BK_ABCD_000123"},        // one
        {"BK_ABCD_000123aUK", "BK_ABCD_000123UK"},    // a letter before the market code
        {"BK_ABCD_000123de", "BK_ABCD_000123de"},     // the market code alone
        {"BK_ABCD_000123_mp332", "BK_ABCD_000123"},
        {"BK_ABCD_000123b_rev1_qax", "BK_ABCD_000123"},
        {"BK_ABCD_000123_acelp85_acelp16", "BK_ABCD_000123"},
        {"ab", "ab"},                                 // too short to lose letters
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, CoverImageKey(c.productId)) << c.productId;
    EXPECT_EQ("BK/ABCD/000123AB", CoverContentId("bk_abcd_000123ab"));
}

// A title file names its own product id: it must not be able to place or
// read an image outside the images folder, nor reach another path on the
// content host.
TEST(CoverImageKeyTest, AProductIdThatIsNoPlainNameNamesNoImage)
{
    for (const char* hostile : {"..\\..\\Windows\\evil", "../x", "a/b", "c:x", "a b", "x?y=1", "", "a..b"}) {
        EXPECT_FALSE(IsSafeCoverName(hostile)) << hostile;
        EXPECT_EQ(L"", CoverImagePath(hostile, L"lg_image.jpg")) << hostile;
        EXPECT_EQ(L"", RemoteCoverUrl(hostile, L"lg_image.jpg")) << hostile;
    }
    const std::wstring path = CoverImagePath("BK_ABCD_000123ab", L"lg_image.jpg");
    EXPECT_NE(std::wstring::npos, path.find(L"\\Quorva Device Images\\BK_ABCD_000123lg_image.jpg")) << WideToUtf8(path);
}

class CoverFetchTest : public ::testing::Test {
protected:
    CRegistrySandbox sandbox;
    CStoreSimClient store;

    void SetUp() override
    {
        ASSERT_TRUE(store.IsRunning());
        store.Reset();
        CRegKey endpoints;
        ASSERT_EQ(ERROR_SUCCESS, endpoints.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva\\Endpoints", KEY_ALL_ACCESS));
        endpoints.WriteString(L"ContentHost", store.BaseUrl().substr(7));
    }

    void Forget(const std::string& productId)
    {
        for (const wchar_t* name : {L"lg_image.jpg", L"med_image.jpg", L"full_image.jpg"})
            ::DeleteFileW(CoverImagePath(productId, name).c_str());
    }
};

TEST_F(CoverFetchTest, TheLargeAndMediumImagesAreFetchedAndTheMediumOneDecodes)
{
    store.AddProduct(L"BK_COVER_01", L"mp332", 1000, 1);
    Forget("BK_COVER_01");
    FetchCoverImages("BK_COVER_01", "");
    EXPECT_TRUE(FileExists(CoverImagePath("BK_COVER_01", L"lg_image.jpg")));
    const std::wstring medium = CoverImagePath("BK_COVER_01", L"med_image.jpg");
    ASSERT_TRUE(FileExists(medium));

    std::vector<char> bytes;
    ASSERT_TRUE(DownloadFile(RemoteCoverUrl("BK_COVER_01", L"med_image.jpg"), bytes));
    HBITMAP bitmap = DecodeCoverImage(bytes, 80);
    ASSERT_NE(nullptr, bitmap);
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof(info), &info);
    EXPECT_EQ(80, info.bmWidth);
    EXPECT_EQ(80, info.bmHeight);
    ::DeleteObject(bitmap);
    Forget("BK_COVER_01");
}

TEST_F(CoverFetchTest, AServerThatAnswersTextOrNothingGivesNoImageAndNoFile)
{
    store.AddProduct(L"BK_COVER_02", L"mp332", 1000, 1);
    Forget("BK_COVER_02");
    for (const wchar_t* kind : {L"text", L"none"}) {
        store.Control(L"cover", L"product_id=BK_COVER_02&kind=" + std::wstring(kind));
        std::vector<char> bytes;
        EXPECT_FALSE(DownloadFile(RemoteCoverUrl("BK_COVER_02", L"med_image.jpg"), bytes)) << WideToUtf8(kind);
        FetchCoverImages("BK_COVER_02", "");
        for (const wchar_t* name : {L"lg_image.jpg", L"med_image.jpg", L"full_image.jpg"})
            EXPECT_FALSE(FileExists(CoverImagePath("BK_COVER_02", name))) << WideToUtf8(kind);
    }
    // Bytes that are no picture decode to nothing.
    EXPECT_EQ(nullptr, DecodeCoverImage(std::vector<char>(500, 'x'), 80));
}
