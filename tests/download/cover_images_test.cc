// Cover images: their names, fetching them from the content host, and
// turning them into the rows' pictures.
#include "app/log.h"
#include "download/cover_image_key.h"
#include "download/cover_image_size.h"
#include "download/cover_images.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/store_sim_client.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <memory>

// Each case pairs a product id with the key CoverImageKey should derive from it.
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
    // Underscores become slashes and letters go upper case. Unlike the key, the content id keeps
    // the trailing letters.
    EXPECT_EQ("BK/ABCD/000123AB", CoverContentId("bk_abcd_000123ab"));
}

// A title file names its own product id: it must not be able to place or
// read an image outside the images folder, nor reach another path on the
// content host.
TEST(CoverImageKeyTest, AProductIdThatIsNoPlainNameNamesNoImage)
{
    for (const char* hostile : {"..\\..\\Windows\\evil", "../x", "a/b", "c:x", "a b", "x?y=1", "", "a..b"}) {
        EXPECT_FALSE(IsSafeCoverName(hostile)) << hostile;
        // An unsafe name yields empty strings rather than a partial path or URL.
        EXPECT_EQ(L"", CoverImagePath(hostile, L"lg_image.jpg")) << hostile;
        EXPECT_EQ(L"", RemoteCoverUrl(hostile, L"lg_image.jpg")) << hostile;
    }
    const std::wstring path = CoverImagePath("BK_ABCD_000123ab", L"lg_image.jpg");
    // The derived key and the image name are joined with no separator.
    EXPECT_NE(std::wstring::npos, path.find(L"\\Quorva Device Images\\BK_ABCD_000123lg_image.jpg")) << WideToUtf8(path);
}

// Each test starts from a reset store simulator and a sandboxed registry that points ContentHost
// at it.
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

    // Deletes the three cached images so a test neither sees nor leaves files from an earlier run.
    // Missing files are simply not deleted.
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
    // Only the large and medium images are expected; full_image.jpg is not checked here.
    FetchCoverImages("BK_COVER_01", "");
    EXPECT_TRUE(FileExists(CoverImagePath("BK_COVER_01", L"lg_image.jpg")));
    const std::wstring medium = CoverImagePath("BK_COVER_01", L"med_image.jpg");
    ASSERT_TRUE(FileExists(medium));

    std::vector<char> bytes;
    // The bytes are fetched again into memory to test decoding apart from the file.
    ASSERT_TRUE(DownloadFile(RemoteCoverUrl("BK_COVER_01", L"med_image.jpg"), bytes));
    // The second argument is the side length: the bitmap comes back 80 by 80.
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
    // The two kinds are a text body and no body. Neither can be downloaded, and neither leaves an
    // image file after a fetch.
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

namespace {

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// The offset of the first frame header's height in a JPEG.
size_t JpegFrameSizeAt(const std::vector<char>& jpeg)
{
    // Starts after the two-byte start marker. The bound keeps the marker, length and frame sizes
    // inside the buffer.
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
        // These are the JPEG baseline and progressive frame markers. The height follows the marker
        // (2), length (2) and precision (1) bytes.
        if (marker == 0xC0 || marker == 0xC2)
            return at + 5;
        // A segment length counts its own two bytes but not the marker's, so the next marker is 2
        // + length further on.
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    }
    // 0 means no frame was found; a real offset is at least 7.
    return 0;
}

} // namespace

TEST(CoverImageSizeTest, TheSizeComesFromTheHeaderOfEachKindOfPicture)
{
    struct Case {
        std::string bytes;
        bool known;
        uint32_t width, height;
    };
    const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string("\0\0\x01\x2C\0\0\0\xC8", 8);
    const std::string bmp = std::string("BM", 2) + std::string(12, '\0') + std::string("\x28\0\0\0", 4) +
                            std::string("\x64\0\0\0\x38\xFF\xFF\xFF", 8);  // 100 wide, 200 high top-down
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xFF\xC2\0\x0B\x08\x0F\xA0\x13\x88\x01", 19);
    const Case cases[] = {
        {png, true, 300, 200},
        {std::string("GIF89a\x40\x01\xF0\0", 10), true, 320, 240},
        {bmp, true, 100, 200},
        {std::string("BM", 2) + std::string(12, '\0') + std::string("\x0C\0\0\0\x10\0\x20\0", 8), true, 16, 32},
        {jpeg, true, 5000, 4000},                               // a fill byte before a progressive frame
        {jpeg.substr(0, 16), false, 0, 0},                      // cut short
        {std::string("\xFF\xD8\xFF\xDA\0\x02", 6), false, 0, 0},  // a scan before any frame
        {std::string("GIF89a\0\0\x10\0", 10), false, 0, 0},     // no width
        {png.substr(0, 20), false, 0, 0},
        {"<html>Not Found</html>", false, 0, 0},
        {"", false, 0, 0},
    };
    // A refused header must leave the size at zero, as the unknown cases expect.
    for (const Case& c : cases) {
        CImageSize size;
        // The byte count in the message identifies the failing case.
        ASSERT_EQ(c.known, ReadImageSize(c.bytes.data(), c.bytes.size(), size)) << c.bytes.size();
        EXPECT_EQ(c.width, size.width);
        EXPECT_EQ(c.height, size.height);
    }
}

// Adds a log in its own scratch folder, so refusals can be checked line by line.
class CoverSafetyTest : public CoverFetchTest {
protected:
    CScratchFolder logFolder;
    std::unique_ptr<CLogDump> log = std::make_unique<CLogDump>(logFolder / L"QDMDebug.log");

    std::wstring LogText()
    {
        const std::string bytes = ReadFileBytes(logFolder / L"QDMDebug.log");
        // Divides by 2 because Windows wchar_t is two bytes.
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    }
};

TEST_F(CoverSafetyTest, AnErrorAnswerOrABodyCutShortIsNoCoverAndLeavesNoFile)
{
    store.AddProduct(L"BK_COVER_03", L"mp332", 1000, 1);
    const std::wstring medium = CoverImagePath("BK_COVER_03", L"med_image.jpg");
    const std::wstring url = RemoteCoverUrl("BK_COVER_03", L"med_image.jpg");
    std::vector<char> whole;
    ASSERT_TRUE(DownloadFile(url, whole));

    // For "short", the store sends half the body: with a 1000-byte image the line reads "500 of
    // 1000 bytes".
    const std::pair<const wchar_t*, std::wstring> cases[] = {
        {L"error", L"CDownloadEntry::DownloadFile: Status 404 for URL - \"" + url + L"\".\n"},
        {L"short", L"CDownloadEntry::DownloadFile: " + std::to_wstring(whole.size() / 2) + L" of " +
                       std::to_wstring(whole.size()) + L" bytes read from URL - \"" + url + L"\".\n"},
    };
    for (const auto& [kind, line] : cases) {
        Forget("BK_COVER_03");
        store.Control(L"cover", L"product_id=BK_COVER_03&kind=" + std::wstring(kind));
        std::vector<char> bytes;
        EXPECT_FALSE(DownloadFile(url, bytes)) << WideToUtf8(kind);
        EXPECT_NE(std::wstring::npos, LogText().find(line)) << WideToUtf8(kind);

        // The file forms: nothing new, not even a part of the image.
        EXPECT_FALSE(DownloadFile(url, medium)) << WideToUtf8(kind);
        FetchCoverImages("BK_COVER_03", "");
        for (const wchar_t* name : {L"lg_image.jpg", L"med_image.jpg", L"full_image.jpg"}) {
            const std::wstring path = CoverImagePath("BK_COVER_03", name);
            EXPECT_FALSE(FileExists(path)) << WideToUtf8(kind) << " " << WideToUtf8(name);
            // No ".partial" file may remain either.
            EXPECT_FALSE(FileExists(path + L".partial")) << WideToUtf8(kind) << " " << WideToUtf8(name);
        }
        // An image kept from before stays as it was.
        WriteFileBytes(medium, "kept");
        EXPECT_FALSE(DownloadFile(url, medium)) << WideToUtf8(kind);
        EXPECT_EQ("kept", ReadFileBytes(medium)) << WideToUtf8(kind);
    }

    // A whole answer replaces the older file at once.
    store.Control(L"cover", L"product_id=BK_COVER_03&kind=jpeg");
    ASSERT_TRUE(DownloadFile(url, medium));
    EXPECT_TRUE(ReadFileBytes(medium) == std::string(whole.begin(), whole.end()));
    EXPECT_FALSE(FileExists(medium + L".partial"));
    Forget("BK_COVER_03");
}

TEST_F(CoverSafetyTest, APictureOverTheLimitOrOfNoKnownSizeIsRefusedBeforeDecoding)
{
    store.AddProduct(L"BK_COVER_04", L"mp332", 1000, 1);
    std::vector<char> jpeg;
    ASSERT_TRUE(DownloadFile(RemoteCoverUrl("BK_COVER_04", L"med_image.jpg"), jpeg));
    // Offset 0 would mean no frame header, and the splice below would corrupt the start of the
    // file.
    const size_t at = JpegFrameSizeAt(jpeg);
    ASSERT_NE(0u, at);

    // 5000 x 4000 is 20 megapixels: the header alone refuses it.
    std::vector<char> huge = jpeg;
    const char sides[] = {'\x0F', '\xA0', '\x13', '\x88'};  // height 4000, width 5000
    // The four bytes overwrite the height and width in place; the rest of the file is unchanged.
    std::copy(sides, sides + 4, huge.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(nullptr, DecodeCoverImage(huge, 80));
    // 5000 × 4000 is 20,000,000 pixels, more than the 16,777,216 limit in the message.
    EXPECT_NE(std::wstring::npos, LogText().find(L"Cover picture refused: 5000 x 4000 pixels is more than 16777216\n"));

    EXPECT_EQ(nullptr, DecodeCoverImage(Bytes("not a picture at all"), 80));
    EXPECT_NE(std::wstring::npos, LogText().find(L"Cover picture refused: its size cannot be read\n"));

    // The real cover, within the limit, still decodes.
    HBITMAP bitmap = DecodeCoverImage(jpeg, 94);
    ASSERT_NE(nullptr, bitmap);
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof(info), &info);
    EXPECT_EQ(94, info.bmWidth);
    ::DeleteObject(bitmap);
}
