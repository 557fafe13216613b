/*
 * Tests how GetCommandLineInformation reads a browser-cached descriptor file. It reads the file
 * directly when it can. When the file cannot be opened, it reads a copy in the temporary folder
 * and then removes that copy. It refuses files over kMaxDescriptorBytes. Each step is logged, and
 * when the second argument is true, a failure shows a dialog. CDescriptorTestEnv supplies the
 * temporary folder and the log, and CDialogAnswerer answers the dialog.
 */
#include "download/descriptor_file.h"
#include "app/resource_ids.h"
#include "tests/download/descriptor_test_env.h"
#include "tests/support/dialog_answerer.h"
#include "win/resources.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

// The title holds non-ASCII UTF-8, so the logged content checks the conversion to wide text.
const std::string kDescriptor =
    "user_id=reader42&product_id=BK_1&codec=mp332&title=Caf\xC3\xA9&Import=QM\n";

size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    // The search restarts one character on, so overlapping matches are counted: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class DescriptorFileTest : public ::testing::Test {
protected:
    CDescriptorTestEnv env;
    CScratchFolder cache;  // where the browser keeps its files
    std::wstring path = cache / L"download[1].qdh";
    std::wstring tempCopy = env.TempFolder() + L"temp.qdh";
};

TEST_F(DescriptorFileTest, ReadsTheWholeFileAndLogsItsContent)
{
    WriteFileBytes(path, kDescriptor);
    // It succeeds, so no dialog appears even though one was allowed.
    EXPECT_EQ(kDescriptor, GetCommandLineInformation(path, true));
    EXPECT_TRUE(env.LogHas(L"CQDHelperDirectDlg::GetCommandLineInformation\n"));
    EXPECT_TRUE(env.LogHas(L"Input file \"" + path + L"\" opened successfully\n"));
    EXPECT_TRUE(env.LogHas(L"Content of QDH file is " + Utf8ToWide(kDescriptor)));
    // A direct read makes no temporary copy.
    EXPECT_FALSE(FileExists(tempCopy));
}

TEST_F(DescriptorFileTest, AFileTheBrowserStillHoldsIsReadFromATemporaryCopy)
{
    WriteFileBytes(path, kDescriptor);
    // The browser keeps the file open for deleting it later: opening it to
    // read fails, copying it does not.
    CHandle held(::CreateFileW(path.c_str(), GENERIC_READ | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    // An older, read-only copy is replaced.
    WriteFileBytes(tempCopy, "product_id=OLD");
    ::SetFileAttributesW(tempCopy.c_str(), FILE_ATTRIBUTE_READONLY);

    // The read-only attribute does not stop the stale copy from being overwritten with the current
    // content.
    EXPECT_EQ(kDescriptor, GetCommandLineInformation(path, false));
    EXPECT_TRUE(env.LogHas(L"Fail to open command line file " + path + L", last error 32\n"));
    EXPECT_FALSE(env.LogHas(L"Fail to copy"));
    EXPECT_EQ(kDescriptor, ReadFileBytes(tempCopy));
}

TEST_F(DescriptorFileTest, AMissingFileFailsAndNeverReadsAnOlderCopy)
{
    WriteFileBytes(tempCopy, "product_id=OLD");
    std::wstring missing = cache / L"missing.qdh";
    // Both the open and the copy fail with error 2. The stale temporary copy is removed rather
    // than read.
    EXPECT_EQ("", GetCommandLineInformation(missing, false));
    EXPECT_TRUE(env.LogHas(L"Fail to open command line file " + missing + L", last error 2\n"));
    EXPECT_TRUE(env.LogHas(L"Fail to copy " + missing + L" to " + tempCopy + L", last error 2\n"));
    EXPECT_FALSE(env.LogHas(L"Content of QDH file"));
    EXPECT_FALSE(FileExists(tempCopy));
}

TEST_F(DescriptorFileTest, AFailedReadTellsTheUserWhenAsked)
{
    // The answerer presses OK on the dialog the failed read raises; Join waits for it.
    CDialogAnswerer answerer(IDOK);
    EXPECT_EQ("", GetCommandLineInformation(cache / L"missing.qdh", true));
    ASSERT_TRUE(answerer.Join());
    std::wstring message = LoadResString(IDS_TEMP_INTERNET_FILES_ERROR);
    EXPECT_NE(std::wstring::npos, message.find(L"temporary Internet files")) << message;
    EXPECT_TRUE(answerer.HasControlText(message));
}

TEST_F(DescriptorFileTest, AnEmptyFileReadsAsEmptyWithoutAMessage)
{
    // An empty file is a successful read, not a failure, so the dialog flag has no effect.
    WriteFileBytes(path, "");
    // No dialog: the call would hang on one.
    EXPECT_EQ("", GetCommandLineInformation(path, true));
    EXPECT_TRUE(env.LogHas(L"Content of QDH file is \n"));
}

// A file of the given size: the descriptor's text, then zero bytes; made by
// moving the end of the file, so that a large one costs no disk.
void MakeFileOfSize(const std::wstring& path, LONGLONG size)
{
    WriteFileBytes(path, kDescriptor);
    CHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.Get()));
}

TEST_F(DescriptorFileTest, AFileLargerThanAnyDescriptorIsRefusedBeforeItIsRead)
{
    const LONGLONG limit = static_cast<LONGLONG>(kMaxDescriptorBytes);
    const std::pair<LONGLONG, bool> cases[] = {
        {limit, true}, {limit + 1, false}, {1LL << 30, false}};
    for (const auto& [size, read] : cases) {
        SCOPED_TRACE(size);
        MakeFileOfSize(path, size);
        std::string bytes = GetCommandLineInformation(path, false);
        std::wstring refused = L"Descriptor file " + path + L" is larger than 65536 bytes, not read\n";
        if (read) {
            EXPECT_EQ(static_cast<size_t>(size), bytes.size());
            EXPECT_EQ(0u, bytes.find(kDescriptor));
            EXPECT_FALSE(env.LogHas(refused));
        } else {
            EXPECT_EQ("", bytes);
            EXPECT_TRUE(env.LogHas(refused));
        }
    }
    // Only the read at the limit logs content; the refusals log none.
    EXPECT_EQ(1u, CountOf(env.LogText(), L"Content of QDH file is "));

    // Refused as an unreadable file is: the user hears of it when asked to.
    CDialogAnswerer answerer(IDOK);
    // The path still holds the 1 GiB file from the last case.
    EXPECT_EQ("", GetCommandLineInformation(path, true));
    ASSERT_TRUE(answerer.Join());
}

} // namespace
