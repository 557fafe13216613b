#pragma once
// What the iTunes import tests share: the iTunes stand-in registered in the
// test prefix for the whole run (its class, local server and journal), and
// for each test a registry of its own, a log of its own, a title and cover
// file to import, the stand-in's script, and a status sink that records.
#include "app/log.h"
#include "download/download_status.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "titles/title_record.h"

#include <memory>
#include <string>
#include <vector>

// One call the stand-in received.
struct CJournalLine {
    DWORD tick = 0;
    std::wstring member;     // "Object.Member"
    std::wstring arguments;  // "|"-separated
    std::wstring result;     // "0x%08x"
};

// Records what the import tells the row.
class CRecordingStatus : public IQDMDownloadStatus {
public:
    void SetStatus(UINT stringId, ...) override;
    void SetStatusText(const wchar_t* format, ...) override;
    // "<id>:<first text argument>" for each status set.
    std::vector<std::wstring> updates;
};

class CITunesTestEnv {
public:
    CITunesTestEnv();
    ~CITunesTestEnv();
    CITunesTestEnv(const CITunesTestEnv&) = delete;
    CITunesTestEnv& operator=(const CITunesTestEnv&) = delete;

    // The stand-in's script for its next start (see its fake_journal.h).
    void SetScript(const std::string& lines);
    std::vector<CJournalLine> Journal() const;
    // The arguments of every call of member, in order.
    std::vector<std::wstring> CallsOf(const std::wstring& member) const;
    std::vector<CJournalLine> LinesOf(const std::wstring& member) const;

    std::wstring LogText() const;
    bool LogHas(const std::wstring& text) const;

    const std::wstring& TitlePath() const { return m_titlePath; }
    const std::wstring& CoverPath() const { return m_coverPath; }
    std::wstring Folder() const { return m_folder.Path(); }
    // A title file of the given name in the scratch folder.
    std::wstring MakeTitleFile(const std::wstring& name) const;

    static CTitleRecord SampleTitle();
    // Closes a running stand-in and waits until it has gone.
    static void StopStandIn();

private:
    CRegistrySandbox m_registry;
    CScratchFolder m_folder;
    CScratchFolder m_logFolder;
    std::unique_ptr<CLogDump> m_log;
    std::wstring m_titlePath;
    std::wstring m_coverPath;
};

// iTunes uninstalled for the lifetime of the object: the stand-in's
// registration is removed from the prefix and made again afterwards.
class CITunesUninstalled {
public:
    CITunesUninstalled();
    ~CITunesUninstalled();
    CITunesUninstalled(const CITunesUninstalled&) = delete;
    CITunesUninstalled& operator=(const CITunesUninstalled&) = delete;
};
