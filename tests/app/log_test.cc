/*
 * Drives CLogDump and LogPrint against a real file in a scratch folder, then reads the raw bytes
 * back to check the UTF-16 layout. That layout is a byte order mark, a "// BEGIN LOG" header, the
 * messages, and a "// END LOG" footer that is written when the CLogDump is destroyed. Most tests
 * therefore open the log in an inner block, so its destructor runs before the file is read. Later
 * tests cover the size cap, restarting files that lack the mark, a held "LogEvent" that must not
 * block the program, and two helper processes writing at once.
 */
#include "app/log.h"
#include "tests/support/scratch_folder.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// The UTF-16 little-endian byte order mark, as the first two raw bytes of the file.
const std::string kBom = "\xFF\xFE";

// Reads raw file bytes as UTF-16 text, two bytes per wchar_t; an odd trailing byte is dropped by
// the division.
std::wstring Wide(const std::string& bytes)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// The reverse of Wide: the text's code units as raw bytes, two per character, so "OLD" becomes six
// bytes.
std::string Bytes(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class LogTest : public ::testing::Test {
protected:
    CScratchFolder scratch;
    // Declared after scratch so the folder exists before the path is built from it, since members
    // initialise in declaration order.
    std::wstring path = scratch / L"QDMDebug.log";

    std::wstring Contents() { return Wide(ReadFileBytes(path)); }
};

TEST_F(LogTest, ANewLogHasTheByteOrderMarkHeaderAndFooter)
{
    {
        CLogDump log(path);
        ASSERT_TRUE(log.IsOpen());
        // While the log is alive it is the one LogPrint writes to; once it is destroyed, Current
        // goes back to null.
        EXPECT_EQ(&log, CLogDump::Current());
    }
    EXPECT_EQ(nullptr, CLogDump::Current());
    std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(kBom, bytes.substr(0, 2));
    // Everything after the two mark bytes is UTF-16 text, turned into UTF-8 so std::regex can
    // match it.
    std::string text = WideToUtf8(Wide(bytes.substr(2)));
    std::regex header(
        "// BEGIN LOG\t\t\\d\\d:\\d\\d:\\d\\d "
        "(Sunday|Monday|Tuesday|Wednsday|Thursday|Friday|Saturday), "
        "(January|February|March|April|May|June|July|August|September|October|Nomember|December) "
        "\\d{1,2}, \\d{4}  QDM Version \\d+\\.\\d+\\.\\d+\\.\\d+\r\n\r\n\r\n\r\n// END LOG\r\n");
    EXPECT_TRUE(std::regex_match(text, header)) << text;
}

TEST_F(LogTest, LineEndingsFollowTheMessage)
{
    {
        CLogDump log(path);
        // LogPrint reports 1 for a line written and 0 for an empty message. As the expected text
        // below shows, a message without a final line feed gets "\r\n" added, while one ending in
        // "\n" or "\r\n" is kept as it is.
        EXPECT_EQ(1, LogPrint(L"no line feed %d", 1));
        EXPECT_EQ(1, LogPrint(L"with line feed %s\n", L"two"));
        EXPECT_EQ(0, LogPrint(L""));
        LogPrint(L"%s", L"three\r\n");
    }
    std::wstring text = Contents();
    EXPECT_NE(std::wstring::npos,
              text.find(L"\r\n\r\n\r\nno line feed 1\r\nwith line feed two\nthree\r\n\r\n// END LOG"))
        << WideToUtf8(text);
}

TEST_F(LogTest, ALongMessageIsCutAtTheFormattersLimit)
{
    std::wstring longText(3000, L'x');
    {
        CLogDump log(path);
        LogPrint(L"%s", longText.c_str());
    }
    std::wstring text = Contents();
    size_t start = text.find(L'x');
    ASSERT_NE(std::wstring::npos, start);
    size_t end = text.find(L'\r', start);
    // The message is cut to 1023 characters and the added "\r\n" follows, so 3000 'x' characters
    // leave exactly 1023 between the first 'x' and the '\r'.
    EXPECT_EQ(1023u, end - start);
}

TEST_F(LogTest, SizeLimitIsAppendedToAtExactly2MiBAndRestartedAbove)
{
    // At exactly kMaxSize bytes the file is kept and appended to; two bytes more restarts it, and
    // two keeps the length a whole number of UTF-16 units.
    struct Case {
        size_t size;
        bool kept;
    } cases[] = {{CLogDump::kMaxSize, true}, {CLogDump::kMaxSize + 2, false}};
    for (const Case& c : cases) {
        // The mark (2 bytes) plus "OLD" (6 bytes) is 8 bytes, so c.size - 8 filler bytes make the
        // file exactly c.size long.
        std::string old = kBom + Bytes(L"OLD") + std::string(c.size - 8, 'a');
        old.resize(c.size);
        WriteFileBytes(path, old);
        { CLogDump log(path); }
        std::string bytes = ReadFileBytes(path);
        ASSERT_EQ(kBom, bytes.substr(0, 2));
        if (c.kept) {
            EXPECT_GT(bytes.size(), c.size);
            EXPECT_EQ(old, bytes.substr(0, c.size));
        } else {
            // A restarted file holds only the mark, a fresh header and a footer, far below the
            // 1000-byte bound.
            EXPECT_LT(bytes.size(), 1000u);
            EXPECT_EQ(0u, Wide(bytes.substr(2)).find(L"// BEGIN LOG"));
        }
    }
}

TEST_F(LogTest, ALogWithoutByteOrderMarkIsRestarted)
{
    // An empty file has no mark either, so it is restarted just like an 8-bit text log.
    for (const std::string& old : {std::string("8-bit text log\r\n"), std::string()}) {
        WriteFileBytes(path, old);
        { CLogDump log(path); }
        std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(kBom, bytes.substr(0, 2));
        EXPECT_EQ(0u, Wide(bytes.substr(2)).find(L"// BEGIN LOG"));
    }
}

TEST_F(LogTest, AnUnopenableLogDropsMessagesQuietly)
{
    // The nested folders do not exist, so the file cannot be created, and LogPrint then returns 0.
    CLogDump log(scratch / L"no\\such\\folder\\QDMDebug.log");
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(0, LogPrint(L"dropped\n"));
}

// Holds "LogEvent" as a process that died or hangs while writing its
// header would: taken, and not given back until Release.
class CLogEventHolder {
public:
    // The event is auto-reset and created signalled, or opened if "LogEvent" already exists. A
    // zero-time wait that succeeds takes it and leaves it unsignalled. m_taken relies on m_event
    // being declared first.
    CLogEventHolder()
        : m_event(::CreateEventW(nullptr, FALSE, TRUE, L"LogEvent")),
          m_taken(m_event && ::WaitForSingleObject(m_event.Get(), 0) == WAIT_OBJECT_0)
    {
    }
    ~CLogEventHolder() { Release(); }
    bool Taken() const { return m_taken; }
    void Release()
    {
        // Only an event this object took is set again, so a holder that never got it cannot free
        // it for others.
        if (m_taken)
            ::SetEvent(m_event.Get());
        m_taken = false;
    }
    // Whether anyone could take the event now (it is left as it was found).
    bool IsFree() const
    {
        // A successful wait takes the auto-reset event, so it is set again at once to undo the
        // probe.
        if (::WaitForSingleObject(m_event.Get(), 0) != WAIT_OBJECT_0)
            return false;
        ::SetEvent(m_event.Get());
        return true;
    }

private:
    CHandle m_event;
    bool m_taken;
};

// Carries the path into the thread and the results back out; the caller reads them only after the
// thread has ended.
struct CLogRun {
    std::wstring path;
    bool open = false;
    int written = 0;
};

DWORD WINAPI LogOneLine(void* parameter)
{
    CLogRun& run = *static_cast<CLogRun*>(parameter);
    // The log is destroyed before the thread returns, so whatever it writes on closing is in the
    // file once the wait in LogOneLineWithin succeeds.
    CLogDump log(run.path);
    run.open = log.IsOpen();
    run.written = LogPrint(L"the program's work goes on\n");
    return 0;
}

// Opens a log, writes one line and closes it on a thread of its own, so
// that a wait that never ends fails the test instead of hanging it.
bool LogOneLineWithin(const std::wstring& path, DWORD milliseconds)
{
    // Freed here only once the thread has ended.
    auto* run = new CLogRun{path};
    CHandle thread(::CreateThread(nullptr, 0, &LogOneLine, run, 0, nullptr));
    if (!thread) {
        delete run;
        ADD_FAILURE() << "no thread: " << ::GetLastError();
        return false;
    }
    if (::WaitForSingleObject(thread.Get(), milliseconds) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the log did not open and close within " << milliseconds << " ms";
        return false;  // run stays with the thread that still uses it
    }
    // Read only now, after the thread has ended, so these are its final values.
    EXPECT_TRUE(run->open);
    EXPECT_EQ(1, run->written);
    delete run;
    return true;
}

TEST_F(LogTest, AHeldLogEventCostsTheHeaderAndFooterButNeverTheStart)
{
    const std::wstring earlier = L"// BEGIN LOG\t\tthe holder's section\r\n";
    // A section another process began earlier; it must survive at the very start of the file.
    WriteFileBytes(path, kBom + Bytes(earlier));
    CLogEventHolder holder;
    ASSERT_TRUE(holder.Taken());

    // The log gives up on the event after 5000 ms, as the line checked below says, well within the
    // 60000 ms the thread is allowed.
    ASSERT_TRUE(LogOneLineWithin(path, 60000));
    // An event that this process never got is never set by it.
    EXPECT_FALSE(holder.IsFree());
    std::wstring text = Contents();
    // Appended to, not started afresh under the holder's feet; no header
    // or footer of its own, but a line that says why.
    const std::wstring kept = L"\xFEFF" + earlier;
    // Decoded, the two mark bytes become the single character U+FEFF, so an untouched start puts
    // kept at offset 0.
    EXPECT_EQ(0u, text.find(kept)) << WideToUtf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L"Log header skipped: \"LogEvent\" not free within 5000 ms\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"the program's work goes on\n"));
    // Searching from past kept skips the earlier section's own header.
    EXPECT_EQ(std::wstring::npos, text.find(L"// BEGIN LOG", kept.size()));
    EXPECT_EQ(std::wstring::npos, text.find(L"// END LOG"));

    // Once it is free again, the next start writes its whole section and
    // hands the event on.
    holder.Release();
    ASSERT_TRUE(LogOneLineWithin(path, 60000));
    EXPECT_TRUE(holder.IsFree());
    text = Contents();
    EXPECT_NE(std::wstring::npos, text.find(L"// BEGIN LOG", kept.size()));
    EXPECT_NE(std::wstring::npos, text.find(L"// END LOG"));
}

// Runs the log writer helper; returns its process handle.
CHandle StartWriter(const std::wstring& logPath, const std::wstring& tag, int lines)
{
    // ModuleFolder is joined straight to the file name, and the log path is quoted so blanks in it
    // stay one argument; the tag and line count follow.
    std::wstring command = L"\"" + ModuleFolder() + L"log_writer.exe\" \"" + logPath + L"\" " +
                           tag + L" " + std::to_wstring(lines);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command-line buffer, so it gets the string's own writable
    // characters. The thread handle is closed at once, because only the process handle is needed
    // to wait.
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return CHandle();
    ::CloseHandle(process.hThread);
    return CHandle(process.hProcess);
}

TEST_F(LogTest, TwoProcessesWritingAtOnceKeepEveryLineWhole)
{
    const int lines = 400;
    CHandle first = StartWriter(path, L"A", lines);
    CHandle second = StartWriter(path, L"B", lines);
    ASSERT_TRUE(first && second);
    HANDLE both[] = {first.Get(), second.Get()};
    // Waits for both writers to exit, up to 60 seconds for the pair.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForMultipleObjects(2, both, TRUE, 60000));
    for (HANDLE process : both) {
        // Starts at 1, so a failed GetExitCodeProcess still shows as a failure.
        DWORD code = 1;
        ::GetExitCodeProcess(process, &code);
        EXPECT_EQ(0u, code);
    }

    std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(kBom, bytes.substr(0, 2));
    std::wstringstream text(Wide(bytes.substr(2)));
    std::wregex message(L"writer (A|B) line (\\d+) of a message long enough to notice a torn write");
    int begins = 0, ends = 0, seen[2] = {0, 0};
    std::wstring line;
    // Lines are split on '\n', and the '\r' of "\r\n" is stripped next, so whole lines can be
    // matched exactly.
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        std::wsmatch match;
        // Any non-empty line that is neither a header, a footer nor a whole message is two writes
        // mixed together.
        if (line.rfind(L"// BEGIN LOG\t\t", 0) == 0)
            ++begins;
        else if (line == L"// END LOG")
            ++ends;
        else if (std::regex_match(line, match, message))
            ++seen[match[1] == L"A" ? 0 : 1];
        else
            EXPECT_TRUE(line.empty()) << "torn line: " << WideToUtf8(line);
    }
    // Each writer starts and ends its own section, giving two headers, two footers and all 400
    // lines from each writer.
    EXPECT_EQ(2, begins);
    EXPECT_EQ(2, ends);
    EXPECT_EQ(lines, seen[0]);
    EXPECT_EQ(lines, seen[1]);
}

} // namespace
