/*
 * Checks the handle owner. Moving hands the handle over and leaves the source empty, Take gives up
 * ownership without closing, Close keeps the caller's last error, and a failed CreateFileW result
 * counts as invalid.
 */
#include "win/scoped_handle.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

TEST(ScopedHandleTest, OwnsOneHandleAndMovesIt)
{
    CHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event.IsValid());
    HANDLE raw = event.Get();

    CHandle moved(std::move(event));
    EXPECT_FALSE(event.IsValid());
    EXPECT_EQ(raw, moved.Get());

    HANDLE taken = moved.Take();
    EXPECT_FALSE(moved.IsValid());
    // Take gave ownership away: the handle is still open.
    EXPECT_TRUE(::SetEvent(taken));
    ::CloseHandle(taken);
}

TEST(ScopedHandleTest, CloseKeepsTheCallersLastError)
{
    CHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ::SetLastError(ERROR_ACCESS_DENIED);
    // The error set just before must survive the close inside Close, so a caller can close after a
    // failure and still read that failure's code.
    event.Close();
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ::GetLastError());
}

TEST(ScopedHandleTest, FailedCreateFileIsInvalid)
{
    CHandle file(::CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file.IsValid());
    CFindHandle search;
    EXPECT_FALSE(search.IsValid());
}

} // namespace
