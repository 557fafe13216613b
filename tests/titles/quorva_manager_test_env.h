#pragma once
// What the QuorvaManager import tests share: a registry of their own with
// QuorvaManager installed in a scratch folder (the stand-in's Manager.exe of
// a chosen version), its content file, a title file to import, a log of
// their own, and the stand-in run as a process that writes a journal.
#include "app/log.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "titles/title_record.h"
#include "win/com.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// One element of a content file read back: a storage with its class or a
// stream with its bytes.
struct CContentElement {
    bool isStorage = false;
    CLSID classId = {};
    std::string bytes;
};
// Paths as "Inbox/Item/Stream".
using CContentTree = std::map<std::wstring, CContentElement>;

class CQuorvaManagerTestEnv {
public:
    // version: the stand-in installed as Manager.exe; empty for none.
    explicit CQuorvaManagerTestEnv(const std::wstring& version = L"5.1.0.3");
    ~CQuorvaManagerTestEnv();
    CQuorvaManagerTestEnv(const CQuorvaManagerTestEnv&) = delete;
    CQuorvaManagerTestEnv& operator=(const CQuorvaManagerTestEnv&) = delete;

    const std::wstring& ProgramFolder() const { return m_programFolder; }
    const std::wstring& ContentFile() const { return m_contentFile; }
    const std::wstring& TitlePath() const { return m_titlePath; }
    std::wstring Folder() const { return m_folder.Path(); }

    // A content file made by the stand-in, with or without an inbox, named in
    // QuorvaManager's settings.
    void MakeContentFile(bool withInbox = true);
    CContentTree ReadContentFile() const;
    // The names directly below a storage path ("" for the root).
    std::vector<std::wstring> ChildNames(const CContentTree& tree, const std::wstring& parent) const;

    // The stand-in as a running QuorvaManager; options are its environment.
    void StartStandIn(const std::map<std::wstring, std::wstring>& options = {});
    // Closes a stand-in, whoever started it, and waits for it.
    void StopStandIn();
    std::vector<std::string> JournalLines() const;

    std::wstring LogText() const;
    bool LogHas(const std::wstring& text) const;

    static std::wstring StandInPath(const std::wstring& version);
    static CTitleRecord SampleTitle();

private:
    CRegistrySandbox m_registry;
    CScratchFolder m_folder;
    CScratchFolder m_logFolder;
    std::unique_ptr<CLogDump> m_log;
    std::wstring m_programFolder;
    std::wstring m_contentFile;
    std::wstring m_titlePath;
    std::wstring m_journal;
};

// The text of a text stream: its bytes less the one terminating zero.
std::string StreamTextOf(const CContentElement& element);
