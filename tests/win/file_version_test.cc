/*
 * Checks version comparison and reading. IsNewerThan is true only when the left version is
 * strictly greater, and a failed read of a version resource leaves the output as it was.
 */
#include "qdm_version.h"
#include "win/file_version.h"

#include <gtest/gtest.h>

namespace {

CFileVersion Version(WORD a, WORD b, WORD c, WORD d)
{
    CFileVersion v;
    v.part[0] = a;
    v.part[1] = b;
    v.part[2] = c;
    v.part[3] = d;
    return v;
}

TEST(FileVersionTest, ComparesPartByPartStrictly)
{
    struct Case {
        CFileVersion left, right;
        bool newer;
    } cases[] = {
        {Version(11, 0, 5600, 0), Version(11, 0, 5600, 0), false},
        {Version(11, 0, 5600, 1), Version(11, 0, 5600, 0), true},
        {Version(11, 0, 5599, 9999), Version(11, 0, 5600, 0), false},
        {Version(12, 0, 0, 0), Version(11, 65535, 65535, 65535), true},
        {Version(10, 0, 0, 0), Version(11, 0, 0, 0), false},
        {Version(1, 2, 0, 0), Version(1, 1, 9, 9), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.newer, c.left.IsNewerThan(c.right)) << c.left.ToString().c_str();
    EXPECT_EQ(L"11.0.5600.65535", Version(11, 0, 5600, 65535).ToString());
}

TEST(FileVersionTest, ReadsTheVersionResourceOfTheRunningFile)
{
    CFileVersion own;
    // A null module means the running test program, whose version must equal the version macros.
    ASSERT_TRUE(ReadModuleFileVersion(nullptr, own));
    EXPECT_EQ(Version(QDM_VERSION_MAJOR, QDM_VERSION_MINOR, QDM_VERSION_PATCH, QDM_VERSION_TWEAK)
                  .ToString(),
              own.ToString());
    CFileVersion missing = Version(9, 9, 9, 9);
    EXPECT_FALSE(ReadFileVersion(L"C:\\no\\such\\file.dll", missing));
    EXPECT_EQ(L"9.9.9.9", missing.ToString());
}

} // namespace
