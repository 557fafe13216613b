#pragma once
// The program from process start to process end: the common preparation,
// the role the command line chooses, and the exit.
#include "app/command_line.h"

#include <string>

class CQuorvaDownloadManagerApp {
public:
    // commandLine: as given after the program's name.
    explicit CQuorvaDownloadManagerApp(std::wstring commandLine);

    // Runs the start-up sequence and the role; returns the exit code.
    int InitInstance();
    void ExitInstance();

    const std::wstring& Title() const { return m_title; }

private:
    void PrepareProcess();
    void RunRole(QdmRole role);

    std::wstring m_commandLine;
    std::wstring m_title;
};

// Opens the installation keys and folders to every user, so that the
// installer's machine-wide settings stay writable from any account.
void OpenInstallationToAllUsers();
