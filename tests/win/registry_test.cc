/*
 * Exercises the registry key wrapper on a key under the current user's Software branch, which
 * SetUp creates for each test inside a sandbox. The tests cover typed writes and reads, what
 * failed reads do to their outputs, a read length limit, strings stored without a terminator,
 * enumeration, and deleting values and whole trees.
 */
#include "tests/support/registry_sandbox.h"
#include "win/registry.h"

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Declared before key, so the sandbox is built before the key is created and destroyed after
    // the key is closed.
    CRegistrySandbox sandbox;
    CRegKey key;
    void SetUp() override { ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, L"Software\\T", KEY_ALL_ACCESS)); }
};

TEST_F(RegistryTest, ValuesRoundTripByType)
{
    // A DWORD near the top of its range, non-ASCII text and a 0xFF byte must all come back
    // unchanged.
    ASSERT_EQ(ERROR_SUCCESS, key.WriteDword(L"d", 0xFFFFFFFEu));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString(L"s", L"Grüße"));
    const BYTE bytes[] = {1, 0, 2, 0xFF};
    ASSERT_EQ(ERROR_SUCCESS, key.WriteBinary(L"b", bytes, sizeof(bytes)));

    DWORD d = 0;
    std::wstring s;
    std::vector<BYTE> b;
    EXPECT_EQ(ERROR_SUCCESS, key.ReadDword(L"d", d));
    EXPECT_EQ(0xFFFFFFFEu, d);
    EXPECT_EQ(ERROR_SUCCESS, key.ReadString(L"s", s));
    EXPECT_EQ(L"Grüße", s);
    EXPECT_EQ(ERROR_SUCCESS, key.ReadBinary(L"b", b));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), b);
}

TEST_F(RegistryTest, FailedReadsLeaveTheOutputUntouched)
{
    key.WriteString(L"text", L"12");
    key.WriteDword(L"number", 12);
    DWORD d = 77;
    std::wstring s = L"before";
    std::vector<BYTE> b(3, 9);
    // A value of the wrong type gives ERROR_UNSUPPORTED_TYPE and a missing one gives
    // ERROR_FILE_NOT_FOUND. In both cases d, s and b keep what they held.
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, key.ReadDword(L"text", d));
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, key.ReadString(L"number", s));
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, key.ReadBinary(L"text", b));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadDword(L"missing", d));
    EXPECT_EQ(77u, d);
    EXPECT_EQ(L"before", s);
    EXPECT_EQ(3u, b.size());
}

TEST_F(RegistryTest, StringLimitAndUnterminatedStrings)
{
    key.WriteString(L"long", std::wstring(256, L'x'));
    std::wstring s;
    // The limit counts characters without the terminator: 256 characters fail with limit 255 and
    // succeed with 256.
    EXPECT_EQ(ERROR_MORE_DATA, key.ReadString(L"long", s, 255));
    EXPECT_EQ(ERROR_SUCCESS, key.ReadString(L"long", s, 256));
    EXPECT_EQ(256u, s.size());

    // Another program may store a string without its terminator.
    const wchar_t raw[] = {L'a', L'b', L'c'};
    ::RegSetValueExW(key.Get(), L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof(raw));
    EXPECT_EQ(ERROR_SUCCESS, key.ReadString(L"raw", s));
    EXPECT_EQ(L"abc", s);
}

TEST_F(RegistryTest, EnumeratesNamesAndDeletesTreesDepthFirst)
{
    key.WriteDword(L"one", 1);
    key.WriteDword(L"two", 2);
    std::vector<std::wstring> names{L"kept"};
    // Names are appended to what the vector already holds, so "kept" stays first.
    ASSERT_EQ(ERROR_SUCCESS, key.EnumValueNames(names));
    EXPECT_EQ((std::vector<std::wstring>{L"kept", L"one", L"two"}), names);

    CRegKey deep;
    ASSERT_EQ(ERROR_SUCCESS, deep.Create(HKEY_CURRENT_USER, L"Software\\T\\a\\b\\c", KEY_ALL_ACCESS));
    deep.Close();
    CRegKey sibling;
    sibling.Create(HKEY_CURRENT_USER, L"Software\\T\\z", KEY_ALL_ACCESS);
    sibling.Close();
    std::vector<std::wstring> children;
    // Only direct children are listed; b and c below a do not appear.
    ASSERT_EQ(ERROR_SUCCESS, key.EnumSubKeyNames(children));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"z"}), children);

    // The test's own handle is closed before the tree is deleted. Deleting the tree again reports
    // ERROR_FILE_NOT_FOUND.
    key.Close();
    EXPECT_EQ(ERROR_SUCCESS, CRegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\T"));
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\T"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CRegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\T"));
}

TEST_F(RegistryTest, DeleteValue)
{
    key.WriteDword(L"gone", 1);
    EXPECT_EQ(ERROR_SUCCESS, key.DeleteValue(L"gone"));
    DWORD d = 0;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadDword(L"gone", d));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.DeleteValue(L"gone"));
}

} // namespace
