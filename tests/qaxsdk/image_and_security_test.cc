// LoadImageFromData decodes cover art through the platform's picture loader
// and fits it to a size; the security helpers open objects to every user.
#include "qaxsdk/include/QAXSDKWin.h"
#include "tests/qaxsdk/open_title.h"
#include "tests/qaxsdk/test_titles.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "win/scoped_handle.h"

#include <gtest/gtest.h>

namespace {

// The cover bytes come from the hex text stored under "@car" in the title's expectations.
std::string CoverOf(const wchar_t* name)
{
    return HexToBytes(TestTitleExpectations(name)["@car"]);
}

// The bitmap's pixel at (x, y) as 0x00RRGGBB.
DWORD PixelAt(HBITMAP bitmap, int x, int y)
{
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof info, &info);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for top-down rows, so row y counts from the top, as the index below
    // assumes.
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel fills one DWORD with blue in the low byte, so a blue background reads
    // 0x0000FF once the unused high byte is masked off.
    header.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(size_t(info.bmWidth) * info.bmHeight);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return pixels[size_t(y) * info.bmWidth + x] & 0x00FFFFFF;
}

constexpr DWORD kSquare = 0xC81E1E;  // the cover's middle square, (200, 30, 30)

struct FitCase {
    const char* what;
    int width, height, flags;
    int wantWidth, wantHeight;
};

TEST(LoadImageFromDataTest, FitsTheCoverToTheAskedSize)
{
    const std::string cover = CoverOf(L"full.qax");  // a 48 x 32 BMP
    // Keeping proportions scales 48 x 32 by 64/48, giving a height of 42.67 rounded to 43;
    // centring keeps the asked 64 x 64 and fills the bands around the picture with the background.
    // A flags value of -1 sets every bit, centring included.
    const FitCase cases[] = {
        {"own size", 0, 0, 0, 48, 32},
        {"stretched", 64, 64, 0, 64, 64},
        {"proportions kept", 64, 64, QAX_IMAGE_KEEP_ASPECT, 64, 43},
        {"centred on the background", 64, 64, QAX_IMAGE_KEEP_ASPECT | QAX_IMAGE_CENTER, 64, 64},
        {"-1 keeps and centres", 64, 64, -1, 64, 64},
    };
    for (const FitCase& c : cases) {
        // Width and height go in as the asked size, with 0 meaning the image's own, and come back
        // as the bitmap's size.
        int width = c.width, height = c.height;
        CGdiObject bitmap(LoadImageFromData(cover.data(), static_cast<DWORD>(cover.size()), &width,
                                            &height, RGB(0, 0, 255), c.flags));
        ASSERT_TRUE(bitmap.IsValid()) << c.what;
        EXPECT_EQ(c.wantWidth, width) << c.what;
        EXPECT_EQ(c.wantHeight, height) << c.what;
        // In every case here the middle pixel falls in the cover's square, so it shows the picture
        // was drawn.
        EXPECT_EQ(kSquare, PixelAt(static_cast<HBITMAP>(bitmap.Get()), width / 2, height / 2)) << c.what;
        if (c.flags & QAX_IMAGE_CENTER) {
            // With centring, the corner lies in a band outside the 64 x 43 picture, so it must be
            // the blue background passed in.
            EXPECT_EQ(0x0000FFu, PixelAt(static_cast<HBITMAP>(bitmap.Get()), 0, 0)) << "background, " << c.what;
        }
    }
}

TEST(LoadImageFromDataTest, ReadsPngCoversAndRefusesWhatIsNoImage)
{
    const std::string png = CoverOf(L"stereo.qa");  // a 20 x 30 PNG
    // Zero sizes ask for the PNG's own 20 x 30, with no background colour and no flags.
    int width = 0, height = 0;
    CGdiObject bitmap(LoadImageFromData(png.data(), static_cast<DWORD>(png.size()), &width, &height,
                                        CLR_INVALID, 0));
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(20, width);
    EXPECT_EQ(30, height);
    EXPECT_EQ(kSquare, PixelAt(static_cast<HBITMAP>(bitmap.Get()), 10, 15));

    // Plain text, a PNG cut to its first 40 bytes and a null pointer each give no bitmap; null
    // size pointers are accepted on these failures.
    const char junk[] = "no picture in here at all";
    EXPECT_EQ(nullptr, LoadImageFromData(junk, sizeof junk, nullptr, nullptr, CLR_INVALID, 0));
    EXPECT_EQ(nullptr, LoadImageFromData(png.data(), 40, nullptr, nullptr, CLR_INVALID, 0));
    EXPECT_EQ(nullptr, LoadImageFromData(nullptr, 10, nullptr, nullptr, CLR_INVALID, 0));
}

TEST(SecurityHelpersTest, OpenExistingObjectsAndReportMissingOnes)
{
    CScratchFolder folder;
    WriteFileBytes(folder / L"title.qa", "x");
    // Each helper returns 0 on success and non-zero when the file, folder or key does not exist.
    EXPECT_EQ(0, SetFileEveryoneAllowedAccess((folder / L"title.qa").c_str()));
    EXPECT_EQ(0, EnableDirectorySecurity(folder.Path().c_str()));
    EXPECT_NE(0, SetFileEveryoneAllowedAccess((folder / L"missing.qa").c_str()));
    EXPECT_NE(0, EnableDirectorySecurity((folder / L"missing").c_str()));

    CRegistrySandbox sandbox;
    CRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, L"Software\\Quorva\\Shared", KEY_ALL_ACCESS));
    EXPECT_EQ(0, EnableRegistryKeySecurity(HKEY_CURRENT_USER, L"Software\\Quorva\\Shared"));
    EXPECT_NE(0, EnableRegistryKeySecurity(HKEY_CURRENT_USER, L"Software\\Quorva\\Missing"));
}

} // namespace
