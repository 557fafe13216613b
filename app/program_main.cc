// Entry point of QuorvaDownloadManager.exe.
#include "app/application.h"
#include "app/log.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    // The log lives from before the application starts until after it ends.
    CLogDump log(DefaultLogFilePath());
    CQuorvaDownloadManagerApp application(commandLine ? commandLine : L"");
    int exitCode = 1;
    try {
        exitCode = application.InitInstance();
    } catch (...) {
        LogPrint(L"Unhandled exception in the program's start-up\n");
    }
    application.ExitInstance();
    return exitCode;
}
