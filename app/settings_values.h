#pragma once
// Every settings value of the program with its default, in one place. DWORD
// switches are 0 or 1. Values that have no default ("absent") are read with
// the accessors directly by the code that needs to tell absence apart.
#include "app/settings.h"

struct CDwordSetting {
    const wchar_t* name;
    DWORD defaultValue;
};

struct CStringSetting {
    const wchar_t* name;
    const wchar_t* defaultValue;
};

namespace Settings {

// Directly in the settings key.
constexpr CDwordSetting MaxDownloads{L"Max Downloads", 2};
// 0 means: take "Max Auto Downloads" of the installation information file.
constexpr CDwordSetting MaxAutoDownloads{L"Max Auto Downloads", 0};
constexpr CDwordSetting RetryCount{L"Retry Count", 5};
constexpr CDwordSetting RetryPeriod{L"Retry Period", 3};
constexpr CDwordSetting PromptUseWebBrowser{L"Prompt Use Web browser for Downloads", 1};
constexpr CStringSetting AssemblyScript{L"Assembly Script", L""};
constexpr CStringSetting AssemblyFullUrl{L"Assembly Full Url", L""};
constexpr CStringSetting QaxAssemblyScript{L"QAX Assembly Script", L""};
constexpr CStringSetting QaxAssemblyFullUrl{L"QAX Assembly Full Url", L""};
constexpr CDwordSetting ImportIntoQM{L"Import Into QM", 1};
constexpr CDwordSetting StartQM{L"StartQM", 0};
constexpr CDwordSetting StartITunes{L"StartiTunes", 0};
constexpr CDwordSetting ITunesPlayListCreated{L"iTunesPlayListCreated", 0};
constexpr const wchar_t* DoNotShowFormat1ITunesWarn = L"DoNotShowFormat1iTunesWarn";
constexpr CDwordSetting ImportIntoWMP{L"Import Into WMP", 1};
constexpr CDwordSetting StartWMP{L"StartWMP", 0};
constexpr CDwordSetting AllowDuplicatedImports{L"Allow Duplicated Imports", 1};
constexpr CStringSetting DefaultPlayer{L"Default Player", L""};
constexpr CDwordSetting AlwaysResetAssociation{L"AlwaysRestAssociation", 1};
constexpr CDwordSetting FirstTimeRun{L"First Time Run", 1};
constexpr const wchar_t* DownloadManagerInstalled = L"QuorvaDownloadManInst";
constexpr CDwordSetting DoNotDisplayMessageOnExit{L"Do not Display Message On Exit", 0};
constexpr const wchar_t* LastUpdateCheckDate = L"LastUpdateCheckDate";
constexpr const wchar_t* UpgradeUrlInf = L"UpgradeURL_INF";
constexpr const wchar_t* UpgradeUrlExe = L"UpgradeURL_EXE";
constexpr CDwordSetting ShowAllIssues{L"Show All Issues", 0};
constexpr CDwordSetting PodcastFormat{L"PodCast Format", 1};
constexpr CDwordSetting ShowInfoTip{L"ShowInfoTip", 1};
// Its default differs by reader: 1 in the podcast options, 0 in the folder import.
constexpr const wchar_t* StartQMRssFolders = L"StartQM_RSSFolders";
constexpr CDwordSetting StartWMPRssFolders{L"StartWMP_RSSFolders", 0};
constexpr CDwordSetting ShowQuorvaTip{L"ShowQuorvaTip", 1};

// Sub-keys of the settings key.
constexpr const wchar_t* DownloadsSubPath = L"\\Downloads";
constexpr const wchar_t* ImportTitlesSubPath = L"\\Import Titles";
constexpr CStringSetting SearchDirectory{L"Search Directory", L""};
constexpr CDwordSetting LookInSubfolders{L"Look In Subfolders", 1};
constexpr const wchar_t* RssFoldersSubPath = L"\\RSSFolders";
constexpr const wchar_t* RssFoldersModTimeSubPath = L"\\RSSFoldersModTime";
constexpr const wchar_t* NotifySubPath = L"\\Notify";

} // namespace Settings

// Settings shared with the desktop library application (current user).
namespace ManagerSettings {
constexpr const wchar_t* KeyPath = L"Software\\Quorva\\Manager\\Settings";
constexpr const wchar_t* ImportInSubfolder = L"Import In Subfolder";
} // namespace ManagerSettings

// Installation facts shared with the maker's other software (local machine).
namespace MachineSettings {
constexpr const wchar_t* KeyPath = L"SOFTWARE\\Quorva";
constexpr const wchar_t* OtherKeyPath = L"SOFTWARE\\Brantwell";
constexpr const wchar_t* UserKeyPath = L"Software\\Quorva";
constexpr const wchar_t* PodcastKeyPath = L"SOFTWARE\\Quorva\\QuorvaPodCast\\";
constexpr const wchar_t* AppDir = L"QuorvaAppDir";
constexpr const wchar_t* ProgramsDir = L"QuorvaProgramsDir";
constexpr const wchar_t* CookieUrl = L"Cookie Url";
// Machine-key strings are read into buffers of this many characters.
constexpr size_t MaxPathChars = 260;
} // namespace MachineSettings

inline DWORD GetSetting(const CDwordSetting& setting)
{
    return GetSettingDword(L"", setting.name, setting.defaultValue);
}

inline std::wstring GetSetting(const CStringSetting& setting)
{
    return GetSettingString(L"", setting.name, setting.defaultValue);
}

inline bool SetSetting(const CDwordSetting& setting, DWORD value)
{
    return SetSettingDword(L"", setting.name, value);
}
