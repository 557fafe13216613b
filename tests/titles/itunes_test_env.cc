#include "tests/titles/itunes_test_env.h"

#include "tests/support/tab_journal.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace {

const wchar_t kStandInWindowClass[] = L"QuorvaFakeITunes";
constexpr DWORD kStandInWaitMs = 10000;

std::wstring StandInPath() { return ModuleFolder() + L"fakes\\itunes\\iTunes.exe"; }

// Runs the stand-in with arguments and waits for it; its exit code.
DWORD RunStandIn(const std::wstring& arguments)
{
    // The executable path is quoted so that a folder with spaces stays one token. CreateProcessW
    // may write into the command line, hence the writable buffer with its terminator.
    std::wstring command = L"\"" + StandInPath() + L"\" " + arguments;
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    // When the process cannot be started, its error code is returned in place of an exit code, so
    // callers can read any nonzero result as a failure.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return ::GetLastError();
    CHandle process(started.hProcess);
    CHandle thread(started.hThread);
    ::WaitForSingleObject(process.Get(), 30000);
    DWORD code = 1;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

// The stand-in registered in the prefix while the tests run, with its
// journal and script in a folder of the run.
class CStandInRegistration : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder must exist before registering, because its journal and script paths go on the
        // register command line.
        m_folder = std::make_unique<CScratchFolder>();
        ASSERT_EQ(0u, Register()) << "the iTunes stand-in could not be registered";
    }
    void TearDown() override
    {
        CITunesTestEnv::StopStandIn();
        RunStandIn(L"/unregserver");
        m_folder.reset();
    }
    static DWORD Register()
    {
        return RunStandIn(L"/regserver \"" + JournalPath() + L"\" \"" + ScriptPath() + L"\"");
    }
    static std::wstring JournalPath() { return Folder() + L"journal.txt"; }
    static std::wstring ScriptPath() { return Folder() + L"script.txt"; }

private:
    // Empty before SetUp and after TearDown, so the paths are then bare file names relative to the
    // current folder.
    static std::wstring Folder() { return m_folder ? m_folder->Path() : L""; }
    static std::unique_ptr<CScratchFolder> m_folder;
};
std::unique_ptr<CScratchFolder> CStandInRegistration::m_folder;

::testing::Environment* const g_registration = ::testing::AddGlobalTestEnvironment(new CStandInRegistration);

} // namespace

void CRecordingStatus::SetStatus(UINT stringId, ...)
{
    va_list arguments;
    va_start(arguments, stringId);
    // Reads only the first variadic argument, as a wide string, and records a null one as empty
    // text; for example, id 7 with L"x" is kept as "7:x".
    const wchar_t* text = va_arg(arguments, const wchar_t*);
    va_end(arguments);
    updates.push_back(std::to_wstring(stringId) + L":" + (text ? text : L""));
}

// Only the format string is kept, with its arguments not filled in.
void CRecordingStatus::SetStatusText(const wchar_t* format, ...) { updates.push_back(format); }

CITunesTestEnv::CITunesTestEnv() : m_log(std::make_unique<CLogDump>(m_logFolder / L"QDMDebug.log"))
{
    StopStandIn();
    ::DeleteFileW(CStandInRegistration::JournalPath().c_str());
    SetScript("");
    m_titlePath = MakeTitleFile(L"BK_QUOR_000123_mp332.qa");
    m_coverPath = m_folder / L"BK_QUOR_000123lg_image.jpg";
    // A small cover file, so the default import adds artwork.
    WriteFileBytes(m_coverPath, "\xFF\xD8\xFF\xE0 cover");
}

CITunesTestEnv::~CITunesTestEnv()
{
    StopStandIn();
    m_log.reset();
}

std::wstring CITunesTestEnv::MakeTitleFile(const std::wstring& name) const
{
    std::wstring path = m_folder / name;
    // Every title file is 512 bytes of 'a'.
    WriteFileBytes(path, std::string(512, 'a'));
    return path;
}

void CITunesTestEnv::SetScript(const std::string& lines)
{
    WriteFileBytes(CStandInRegistration::ScriptPath(), lines);
}

std::vector<CJournalLine> CITunesTestEnv::Journal() const
{
    std::vector<CJournalLine> lines;
    for (const std::vector<std::wstring>& fields : ReadTabSeparatedLines(CStandInRegistration::JournalPath())) {
        // Lines with fewer than four fields are skipped. Field 0 is parsed as a decimal tick, and
        // fields 1 to 3 fill the remaining members in order.
        if (fields.size() < 4)
            continue;
        lines.push_back({static_cast<DWORD>(std::wcstoul(fields[0].c_str(), nullptr, 10)), fields[1], fields[2],
                         fields[3]});
    }
    return lines;
}

std::vector<CJournalLine> CITunesTestEnv::LinesOf(const std::wstring& member) const
{
    std::vector<CJournalLine> found;
    for (const CJournalLine& line : Journal()) {
        if (line.member == member)
            found.push_back(line);
    }
    return found;
}

std::vector<std::wstring> CITunesTestEnv::CallsOf(const std::wstring& member) const
{
    std::vector<std::wstring> calls;
    for (const CJournalLine& line : LinesOf(member))
        calls.push_back(line.arguments);
    return calls;
}

std::wstring CITunesTestEnv::LogText() const
{
    std::string bytes = ReadFileBytes(m_logFolder / L"QDMDebug.log");
    // The log is read as raw UTF-16 code units. An odd trailing byte is dropped by the division.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// Searches the whole log, so a match may come from an earlier step of the same test.
bool CITunesTestEnv::LogHas(const std::wstring& text) const { return LogText().find(text) != std::wstring::npos; }

// The title the tests' expectations are written against: parentTitle gives the album,
// shortDescription the comment, and the numbers are 3 of 12.
CTitleRecord CITunesTestEnv::SampleTitle()
{
    CTitleRecord title;
    title.shortTitle = L"The Quiet Harbour";
    title.title = L"The Quiet Harbour: A Novel";
    title.author = L"Ada Marlow";
    title.productId = "BK_QUOR_000123";
    title.shortDescription = L"A harbour town in winter.";
    title.parentTitle = L"Harbour Stories";
    title.trackNumber = 3;
    title.trackCount = 12;
    return title;
}

void CITunesTestEnv::StopStandIn()
{
    HWND window = ::FindWindowW(kStandInWindowClass, nullptr);
    if (!window)
        return;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // The handle is opened before WM_CLOSE is posted, so the process can still be waited on even
    // if it exits at once.
    CHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (process && ::WaitForSingleObject(process.Get(), kStandInWaitMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
}

CITunesUninstalled::CITunesUninstalled()
{
    CITunesTestEnv::StopStandIn();
    // The registration stays removed for the object's life; the destructor registers again with
    // the same journal and script paths.
    EXPECT_EQ(0u, RunStandIn(L"/unregserver"));
}

CITunesUninstalled::~CITunesUninstalled() { EXPECT_EQ(0u, CStandInRegistration::Register()); }
