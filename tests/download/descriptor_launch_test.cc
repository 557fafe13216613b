/*
 * Checks that LaunchDescriptors writes a descriptor file for each record it accepts, starts the
 * given program once per file and moves each returned window into its grid cell. It also checks
 * that WriteDescriptorFile replaces an older file and logs what it refuses or cannot create. Each
 * test gets a CDescriptorTestEnv, so descriptor files are expected under env.TempFolder() and log
 * lines are read back from that environment's own log. Windows from a launch are closed, and their
 * processes waited for, before the test ends.
 */
#include "download/descriptor_parser.h"
#include "download/descriptor_text.h"
#include "download/descriptor_writer.h"
#include "download/window_grid.h"
#include "tests/download/descriptor_test_env.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Only record 0 is filled, because the capacity passed is 1. The descriptor name expected for a
// record joins product_id, user_id and codec with underscores, e.g. "RSS_1_listener_mp332.qdh".
DescriptorRecord Episode(const std::string& productId)
{
    DescriptorRecord record{};
    ParseDescriptor("user_id=listener&product_id=" + productId +
                        "&title=Episode_rss&assemble_url=http://h/cgi-bin/qw_assemble_title.pl&"
                        "DownloadType=podcast&codec=mp332&transfer_player=1&order_number=42",
                    &record, 1);
    return record;
}

// The helper is expected to show its command-line argument as its window title. A title longer
// than the MAX_PATH buffer comes back cut.
std::wstring WindowText(HWND window)
{
    wchar_t text[MAX_PATH] = L"";
    ::GetWindowTextW(window, text, MAX_PATH);
    return text;
}

// Closes the helper windows and waits for their processes to end.
void CloseInstances(const std::vector<HWND>& windows)
{
    // Each process is opened before WM_CLOSE is posted, so it can still be waited on after its
    // window is gone. SYNCHRONIZE is the only access right the wait needs.
    std::vector<CHandle> processes;
    for (HWND window : windows) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        processes.emplace_back(::OpenProcess(SYNCHRONIZE, FALSE, processId));
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // The waits run one after another, up to 20000 ms each, so four windows can take up to 80
    // seconds in the worst case.
    for (const CHandle& process : processes)
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.Get(), 20000));
}

class DescriptorLaunchTest : public ::testing::Test {
protected:
    CDescriptorTestEnv env;
    std::wstring helper = ModuleFolder() + L"descriptor_window_helper.exe";
};

TEST_F(DescriptorLaunchTest, StartsOneInstancePerRecordAndTilesTheirWindows)
{
    // The third record's product_id holds backslashes and "..", so it is refused and only four
    // windows come back.
    std::vector<DescriptorRecord> records = {Episode("RSS_1"), Episode("RSS_2"),
                                             Episode("..\\..\\escape"), Episode("RSS_3"),
                                             Episode("RSS_4")};
    // The loop below pairs windows[i] with products[i]. That relies on the windows coming back in
    // record order, with the refused record left out.
    std::vector<HWND> windows = LaunchDescriptors(records.data(), 5, helper);
    ASSERT_EQ(4u, windows.size());

    // Refused with a line of its own; the others went on.
    EXPECT_TRUE(env.LogHas(L"Descriptor record refused: its product_id is not safe in a file name, "
                           L"registry key or URL\n"));
    EXPECT_FALSE(FileExists(env.TempFolder() + L"..\\..\\escape_listener_mp332.qdh"));

    // For 4 windows the grid is 2 rows by 2 columns. Each window's top-left corner must match the
    // cell that GridPosition computes from that window's own measured size.
    CGridShape shape = GridShapeFor(4);
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const char* products[] = {"RSS_1", "RSS_2", "RSS_3", "RSS_4"};
    for (size_t i = 0; i < windows.size(); ++i) {
        std::wstring descriptor =
            env.TempFolder() + Utf8ToWide(products[i]) + L"_listener_mp332.qdh";
        // Each instance got its own descriptor, quoted, as its one argument.
        EXPECT_EQ(descriptor, WindowText(windows[i]));
        DescriptorRecord expected = Episode(products[i]);
        // The file's bytes must equal the formatted text of a freshly parsed record with the same
        // product.
        EXPECT_EQ(FormatDescriptorText(expected), ReadFileBytes(descriptor));

        RECT rect{};
        ASSERT_TRUE(::GetWindowRect(windows[i], &rect));
        CGridPosition position{};
        ASSERT_TRUE(GridPosition(shape, static_cast<int>(i), screenWidth, screenHeight,
                                 rect.right - rect.left, rect.bottom - rect.top, position));
        EXPECT_EQ(position.x, rect.left) << i;
        EXPECT_EQ(position.y, rect.top) << i;
    }
    CloseInstances(windows);
}

TEST_F(DescriptorLaunchTest, AProgramThatCannotStartIsLoggedAndFindsNoWindow)
{
    DescriptorRecord record = Episode("RSS_9");
    std::wstring missing = env.TempFolder() + L"no-such-program.exe";
    // An empty result means no window is returned for a record whose program failed to start.
    EXPECT_TRUE(LaunchDescriptors(&record, 1, missing).empty());
    // The whole logged command line is wrapped in quotes. Inside it, the program and the
    // descriptor path are each quoted, and 2 is the Win32 error code for a file that is not found.
    EXPECT_TRUE(env.LogHas(L"Failed to start \"\"" + missing + L"\" \"" + env.TempFolder() +
                           L"RSS_9_listener_mp332.qdh\"\". Error 2.\n"));
}

TEST_F(DescriptorLaunchTest, TheWriterReplacesAnOlderFileAndReportsWhatItCannotCreate)
{
    DescriptorRecord record = Episode("RSS_5");
    std::wstring path = env.TempFolder() + L"RSS_5_listener_mp332.qdh";
    // The older content is longer than the new text, and the file is made read-only and hidden.
    // The writer therefore has to get past both attributes and also truncate the file.
    WriteFileBytes(path, "older and longer descriptor text");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(path, WriteDescriptorFile(env.TempFolder(), record, "user_id=x"));
    EXPECT_EQ("user_id=x", ReadFileBytes(path));
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    EXPECT_EQ(0u, attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    std::wstring noFolder = env.TempFolder() + L"missing\\";
    // A folder that does not exist makes the writer return an empty path, and Win32 error 3 (path
    // not found) is logged with the full file path.
    EXPECT_EQ(L"", WriteDescriptorFile(noFolder, record, "user_id=x"));
    EXPECT_TRUE(env.LogHas(L"Failed to create file \"" + noFolder +
                           L"RSS_5_listener_mp332.qdh\". Error 3.\n"));

    for (const char* hostile : {"codec=mp3/../../x", "user_id=a\r\nHost: evil"}) {
        // Each bad value is parsed over a copy of the good record, so product_id stays RSS_5 and
        // only the one field under test holds an unsafe value.
        DescriptorRecord bad = record;
        ParseDescriptor(std::string("product_id=RSS_5&") + hostile, &bad, 1);
        EXPECT_EQ(L"", WriteDescriptorFile(env.TempFolder(), bad, "x")) << hostile;
    }
    EXPECT_TRUE(env.LogHas(L"its codec is not safe"));
    EXPECT_TRUE(env.LogHas(L"its user_id is not safe"));
}

} // namespace
