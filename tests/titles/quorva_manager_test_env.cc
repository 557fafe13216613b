#include "tests/titles/quorva_manager_test_env.h"

#include "app/settings_values.h"
#include "titles/quorva_manager_install.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

constexpr DWORD kStandInWaitMs = 20000;
// The window of a stand-in that plays a QuorvaManager still starting.
const wchar_t kStartingStandInClass[] = L"QuorvaWndClassStarting";

// Recurses depth first and adds every element under prefix plus its name. The entry is created
// before the element is opened, so a storage or stream that fails to open still appears in the
// tree, with no children or no bytes.
void ReadStorage(IStorage* storage, const std::wstring& prefix, CContentTree& tree)
{
    ComPtr<IEnumSTATSTG> elements;
    ASSERT_HRESULT_SUCCEEDED(storage->EnumElements(0, nullptr, 0, &elements));
    STATSTG element;
    // Next returns S_FALSE once the enumeration is exhausted, so the loop stops on anything other
    // than S_OK.
    while (elements->Next(1, &element, nullptr) == S_OK) {
        std::wstring path = prefix + element.pwcsName;
        CContentElement& entry = tree[path];
        if (element.type == STGTY_STORAGE) {
            entry.isStorage = true;
            entry.classId = element.clsid;
            ComPtr<IStorage> child;
            // Compound files require STGM_SHARE_EXCLUSIVE for elements opened inside a storage,
            // which is why every child and stream is opened that way.
            if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                               nullptr, 0, &child)))
                ReadStorage(child.Get(), path + L"/", tree);
        } else {
            ComPtr<IStream> stream;
            if (SUCCEEDED(storage->OpenStream(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                              &stream))) {
                char buffer[4096];
                ULONG read = 0;
                // Reads 4096-byte chunks until a read yields zero bytes or fails, so a stream of
                // any length is collected whole.
                while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
                    entry.bytes.append(buffer, read);
            }
        }
        ::CoTaskMemFree(element.pwcsName);
    }
}

// Returns the process exit code, or the launch error from GetLastError when CreateProcessW fails.
// If the process is still running after the wait, GetExitCodeProcess reports STILL_ACTIVE, so the
// caller sees a nonzero result in that case too.
DWORD RunAndWait(const std::wstring& commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    // CreateProcessW may write into its command-line buffer, so it is given a writable copy rather
    // than the caller's string.
    std::wstring line = commandLine;
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return ::GetLastError();
    CHandle process(started.hProcess);
    CHandle thread(started.hThread);
    DWORD exitCode = 1;
    ::WaitForSingleObject(process.Get(), kStandInWaitMs);
    ::GetExitCodeProcess(process.Get(), &exitCode);
    return exitCode;
}

HWND WaitForStandInWindow()
{
    // Polls 200 times at 50 ms, about ten seconds, for either the ready or the still-starting
    // window class.
    for (int poll = 0; poll < 200; ++poll) {
        if (HWND window = ::FindWindowW(kQuorvaManagerWindowClass, nullptr))
            return window;
        if (HWND window = ::FindWindowW(kStartingStandInClass, nullptr))
            return window;
        ::Sleep(50);
    }
    return nullptr;
}

} // namespace

// m_log is built in the initializer list from m_logFolder, which is declared before it and so
// already exists. The registry sandbox is declared first, so every key written below goes into it.
CQuorvaManagerTestEnv::CQuorvaManagerTestEnv(const std::wstring& version)
    : m_log(std::make_unique<CLogDump>(m_logFolder / L"QDMDebug.log"))
{
    std::wstring installFolder = m_folder / L"Quorva\\";
    m_programFolder = installFolder + L"Bin\\";
    CreateFolderPath(m_programFolder);
    // With an empty version no Manager.exe is copied, giving an installation whose program file is
    // absent.
    if (!version.empty()) {
        EXPECT_TRUE(::CopyFileW(StandInPath(version).c_str(), (m_programFolder + L"Manager.exe").c_str(), FALSE));
    }
    CRegKey machine;
    EXPECT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_WRITE));
    // The install folder ends in a backslash, and the program itself lives in its Bin subfolder.
    machine.WriteString(MachineSettings::AppDir, installFolder);

    m_contentFile = m_folder / L"Library.qrv";
    m_titlePath = m_folder / L"BK_QUOR_000123_mp332.qa";
    // 1234 bytes, the figure the content tests expect in the Size stream.
    WriteFileBytes(m_titlePath, std::string(1234, 'a'));
    m_journal = m_folder / L"journal.txt";
    ::SetEnvironmentVariableW(L"QDM_FAKE_QM_JOURNAL", m_journal.c_str());
}

CQuorvaManagerTestEnv::~CQuorvaManagerTestEnv()
{
    StopStandIn();
    for (const wchar_t* name : {L"QDM_FAKE_QM_JOURNAL", L"QDM_FAKE_QM_REFUSE_KINDS", L"QDM_FAKE_QM_HOLD_CONTENT",
                                L"QDM_FAKE_QM_HIDDEN"})
        ::SetEnvironmentVariableW(name, nullptr);
    m_log.reset();
}

std::wstring CQuorvaManagerTestEnv::StandInPath(const std::wstring& version)
{
    return ModuleFolder() + L"fakes\\quorva_manager\\" + version + L"\\Manager.exe";
}

CTitleRecord CQuorvaManagerTestEnv::SampleTitle()
{
    CTitleRecord title;
    title.shortTitle = L"The Quiet Harbour";
    title.title = L"The Quiet Harbour: A Novel";
    title.author = L"Ada Marlow";
    title.productId = "BK_QUOR_000123";
    title.publicationDate = L"12-MAR-2004";
    title.longDescription = L"A long description.";
    title.provider = L"Quorva Audio";
    title.narrator = L"Ben Hale";
    title.copyright = L"(c) 2004";
    title.userAlias = L"listener";
    title.coverArt = {0xFF, 0xD8, 0xFF, 0x00, 0x42};
    // 61999 ms, stored in the Time stream as "61", so the import drops the partial second.
    title.durationMs = 61999;
    return title;
}

void CQuorvaManagerTestEnv::MakeContentFile(bool withInbox)
{
    ASSERT_EQ(0u, RunAndWait(L"\"" + StandInPath(L"5.1.0.3") + L"\" /MakeContentFile \"" + m_contentFile + L"\"" +
                             (withInbox ? L"" : L" /NoInbox")));
    CRegKey settings;
    ASSERT_EQ(ERROR_SUCCESS, settings.Create(HKEY_CURRENT_USER, ManagerSettings::KeyPath, KEY_WRITE));
    // The "File" value in QuorvaManager's user settings is where the import and
    // IsQuorvaManagerInstalled look for the content file.
    settings.WriteString(L"File", m_contentFile);
}

CContentTree CQuorvaManagerTestEnv::ReadContentFile() const
{
    CContentTree tree;
    ComPtr<IStorage> root;
    HRESULT hr = ::StgOpenStorage(m_contentFile.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                  &root);
    EXPECT_HRESULT_SUCCEEDED(hr);
    if (SUCCEEDED(hr))
        ReadStorage(root.Get(), L"", tree);
    return tree;
}

std::vector<std::wstring> CQuorvaManagerTestEnv::ChildNames(const CContentTree& tree,
                                                            const std::wstring& parent) const
{
    // The root has no prefix; any other parent matches only paths that start with its name
    // followed by "/".
    std::wstring prefix = parent.empty() ? L"" : parent + L"/";
    std::vector<std::wstring> names;
    for (const auto& element : tree) {
        const std::wstring& path = element.first;
        // A further "/" after the prefix means a grandchild, so it is skipped. For example, with
        // parent "Library Inbox", "Library Inbox/BK_QUOR_000123" is kept, while "Library
        // Inbox/BK_QUOR_000123/Title" is not. The map's ordering returns the names sorted, which
        // is the order the tests' expected vectors use.
        if (path.compare(0, prefix.size(), prefix) == 0 && path.find(L'/', prefix.size()) == std::wstring::npos)
            names.push_back(path.substr(prefix.size()));
    }
    return names;
}

void CQuorvaManagerTestEnv::StartStandIn(const std::map<std::wstring, std::wstring>& options)
{
    for (const auto& option : options)
        ::SetEnvironmentVariableW(option.first.c_str(), option.second.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    std::wstring path = m_programFolder + L"Manager.exe";
    ASSERT_TRUE(::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                 m_programFolder.c_str(), &startup, &started));
    ::CloseHandle(started.hProcess);
    ::CloseHandle(started.hThread);
    // The options are removed again right after the launch, so a later launch does not inherit
    // them.
    for (const auto& option : options)
        ::SetEnvironmentVariableW(option.first.c_str(), nullptr);
    ASSERT_NE(nullptr, WaitForStandInWindow());
}

void CQuorvaManagerTestEnv::StopStandIn()
{
    HWND window = ::FindWindowW(kQuorvaManagerWindowClass, nullptr);
    if (!window)
        window = ::FindWindowW(kStartingStandInClass, nullptr);
    if (!window)
        return;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // The process handle is opened before WM_CLOSE is posted, so the process can still be waited
    // on after it starts closing. If OpenProcess fails, the close is posted but not waited for.
    CHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (process && ::WaitForSingleObject(process.Get(), kStandInWaitMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
}

std::vector<std::string> CQuorvaManagerTestEnv::JournalLines() const
{
    std::string text = FileExists(m_journal) ? ReadFileBytes(m_journal) : std::string();
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by '\n' becomes a line, so a final line without a newline is dropped.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::wstring CQuorvaManagerTestEnv::LogText() const
{
    std::string bytes = ReadFileBytes(m_logFolder / L"QDMDebug.log");
    // The log is taken as raw UTF-16; an odd trailing byte is discarded by the halving.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

bool CQuorvaManagerTestEnv::LogHas(const std::wstring& text) const
{
    return LogText().find(text) != std::wstring::npos;
}

std::string StreamTextOf(const CContentElement& element)
{
    // An empty element fails both expectations and yields an empty string instead of reading
    // back() of nothing.
    EXPECT_FALSE(element.bytes.empty());
    EXPECT_EQ('\0', element.bytes.back()) << "a text stream ends in one zero byte";
    return element.bytes.empty() ? std::string() : element.bytes.substr(0, element.bytes.size() - 1);
}
