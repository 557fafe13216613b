#include "app/application.h"

#include "app/download_role.h"
#include "app/folders.h"
#include "app/installer_verbs.h"
#include "app/log.h"
#include "app/previous_instance.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "browser/file_types.h"
#include "browser/registration_actions.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "ui/download_window.h"
#include "win/registry.h"
#include "win/resources.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <vector>

namespace {

// The parameters after the program's name, as the shell splits them.
std::vector<std::wstring> CommandLineParameters()
{
    std::vector<std::wstring> parameters;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr)
        return parameters;
    for (int i = 1; i < count; ++i)
        parameters.emplace_back(words[i]);
    ::LocalFree(words);
    return parameters;
}

std::wstring WithoutQuotes(const std::wstring& text)
{
    std::wstring result;
    for (wchar_t c : text) {
        if (c != L'"')
            result += c;
    }
    size_t first = result.find_first_not_of(L" \t");
    size_t last = result.find_last_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : result.substr(first, last - first + 1);
}

void DiscardQueuedMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

void OpenInstallationToAllUsers()
{
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath);
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::OtherKeyPath);
    EnableRegistryKeySecurity(HKEY_CURRENT_USER, MachineSettings::UserKeyPath);

    CRegKey machine;
    if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) != ERROR_SUCCESS)
        return;
    for (const wchar_t* name : {MachineSettings::AppDir, MachineSettings::ProgramsDir}) {
        std::wstring folder;
        if (machine.ReadString(name, folder, MachineSettings::MaxPathChars) == ERROR_SUCCESS &&
            !folder.empty())
            EnableDirectorySecurity(folder.c_str());
    }
}

CQuorvaDownloadManagerApp::CQuorvaDownloadManagerApp(std::wstring commandLine)
    : m_commandLine(std::move(commandLine))
{
}

// What every start does, whatever its role.
void CQuorvaDownloadManagerApp::PrepareProcess()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::OleInitialize(nullptr);
    // Hosting of ActiveX controls in windows arrives with the podcast pages.
    UseUserLanguageForResources();
    RegisterDownloadWindowClass();
    OpenInstallationToAllUsers();
    // Publishing the version cookie arrives with the browser-cookie work.
    RegisterLowRiskTypes();
    LogPrint(L"Command line: \"%s\"\n", ::GetCommandLineW());
    m_title = LoadResString(IDS_APP_TITLE);
    RegisterQuorvaAudioTypes();
    RefreshDownloadsShortcut();
}

int CQuorvaDownloadManagerApp::InitInstance()
{
    PrepareProcess();

    CQDHelperCmdLine parser;
    parser.Parse(CommandLineParameters());
    const QdmInstallerVerb verb = InstallerVerbOf(m_commandLine);
    if (verb != QdmInstallerVerb::None && verb != QdmInstallerVerb::NoOptionsDialog) {
        RunInstallerVerb(verb);
        return 0;
    }
    if (GetSetting(Settings::AlwaysResetAssociation) != 0) {
        LogPrint(L"Performing MIME type associations...\n");
        PerformRegistrationActions();
    }
    if (m_commandLine.empty() || verb == QdmInstallerVerb::NoOptionsDialog) {
        parser.SetRole(QdmRole::IdleStart);
        // The first start without a file is over once it began; the import
        // offer of a first start arrives with the bulk import.
        SetSetting(Settings::FirstTimeRun, 0);
    }
    RunRole(parser.Role());
    DiscardQueuedMessages();
    // The weekly update check arrives with the update work.
    return 0;
}

void CQuorvaDownloadManagerApp::RunRole(QdmRole role)
{
    switch (role) {
    case QdmRole::Download:
        RunDownloadRole(WithoutQuotes(m_commandLine));
        break;
    case QdmRole::IdleStart:
    case QdmRole::LogonStart:
        // Without a previous instance the main window and its tray icon run
        // here; they arrive with the main-window work.
        SwitchToPreviousInstance();
        break;
    case QdmRole::SubscriptionFile:
        // Without a main window to take it, the file is read here; that
        // arrives with the podcast work.
        HandSubscriptionOver(m_commandLine);
        break;
    case QdmRole::Register:
    case QdmRole::Unregister:
        break;
    }
}

void CQuorvaDownloadManagerApp::ExitInstance()
{
    try {
        LogPrint(L"CQuorvaDownloadManagerApp::ExitInstance() start\n");
        LogPrint(L"CQuorvaDownloadManagerApp::ExitInstance() end\n");
        ::OleUninitialize();
    } catch (...) {
        LogPrint(L"Unhandled exception in CQuorvaDownloadManagerApp::ExitInstance\n");
    }
}
